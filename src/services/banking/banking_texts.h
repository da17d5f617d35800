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

}  // namespace banking_texts
