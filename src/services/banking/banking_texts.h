#pragma once

#include <QString>

// Texts several banking operations share.
namespace banking_texts {

inline const QString period_locked_title = QStringLiteral("Period Locked");
inline const QString period_locked_text =
    QStringLiteral("Transaction date falls in a locked period.\n\n"
                   "Transactions dated on or before the year-end closing date cannot be created or modified.\n"
                   "Use Accountant YE Journal for adjustments in closed periods.");

// An inter-bank line without the link to its transfer is deleted or changed alone, and the
// question or the answer says so after these words; `lines` is "This line has", "3 lines had" …
inline QString without_transfer_link(const QString& lines)
{
    return lines + QStringLiteral(" no link to the other side or the journal of an interbank transfer: ");
}

// What the answer says such a line's deletion or edit left.
inline const QString transfer_left_as_it_was =
    QStringLiteral("any such other side or journal was left as it is. Verify System shows what stays.");

// An inter-bank line whose link names a journal that is not shown to be its own transfer's, or one
// that is gone, is deleted or changed alone as well; the question or the answer says so after
// these words. `journal` names it ("journal TRF-1 of 12/03/2025"), empty when it is gone; `answer`
// puts the words in the past, for what was done.
inline QString unfollowed_link(const QString& journal, bool answer)
{
    const QString named =
        journal.isEmpty()
            ? QStringLiteral("a journal that no longer exists")
            : journal + QStringLiteral(", which is not shown by its date and figures to be this line's own interbank "
                                       "transfer");
    return (answer ? QStringLiteral("This line's link named ") : QStringLiteral("This line's link names ")) + named +
           (answer ? QStringLiteral(", so the link was not followed: ")
                   : QStringLiteral(", so the link is not followed: "));
}

// What such a line's deletion or edit leaves as it is.
inline QString unfollowed_left(bool journal_exists, bool answer)
{
    if (!journal_exists)
        return answer ? QStringLiteral("any other side of it was left as it is.")
                      : QStringLiteral("any other side of it is left as it is.");
    return answer ? QStringLiteral("that journal and any other side of it were left as they are.")
                  : QStringLiteral("that journal and any other side of it are left as they are.");
}

}  // namespace banking_texts
