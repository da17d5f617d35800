/*
 * Follows the journal id stored on a bank line to the rest of its transfer, and writes that id in
 * the first place. The lookup reads the line, asks the linking rule which of the journal's lines
 * it trusts, and ends in one of three ways: no link, a link not followed, or a linked transfer.
 * Nothing is kept between calls, so each answer reflects the tables as they stand.
 */
#include "services/banking/transfer_links.h"

#include "core/dates.h"
#include "ledger/transfer_linking.h"
#include "storage/database.h"
#include "storage/sql_marks.h"

#include <algorithm>

namespace banking {

bool is_interbank_nominal(const QVariant& nominal_code)
{
    // Null, blank and padded codes are settled here: " 5001 " counts as 5001, and a code of spaces
    // alone counts as none.
    const QString code = nominal_code.isNull() ? QString() : nominal_code.toString().trimmed();
    return code.isEmpty() || code == QLatin1String("5001");
}

QString bank_account_chart_code(DatabaseService& db, qint64 bank_account_id)
{
    const Records rows =
        db.query(QStringLiteral("SELECT IFNULL(coa_code, '') AS coa_code FROM bank_accounts WHERE id = ?"),
                 {bank_account_id});
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("coa_code")).toString().trimmed();
}

QString shown_journal(const UnfollowedLink& link)
{
    if (!link.journal_exists)
        return QString();
    return (link.reference.isEmpty() ? QStringLiteral("a journal") : QStringLiteral("journal ") + link.reference) +
           QStringLiteral(" of ") + shown_stored_date(link.date);
}

TransferSides find_transfer(DatabaseService& db, qint64 line_id)
{
    TransferSides sides;
    const Records stored = db.query(
        QStringLiteral("SELECT transfer_journal_id, bank_account_id, amount FROM bank_transactions WHERE id = ?"), {line_id});
    // A line id that is not stored ends like a line without a link: `linked` stays false and
    // `unfollowed` stays empty.
    if (stored.isEmpty() || stored.first().value(QStringLiteral("transfer_journal_id")).isNull())
        return sides;
    const qint64 journal = stored.first().value(QStringLiteral("transfer_journal_id")).toLongLong();
    const qint64 bank = stored.first().value(QStringLiteral("bank_account_id")).toLongLong();
    // A zero amount counts as money out, here and in the comparison below.
    const bool money_in = stored.first().value(QStringLiteral("amount")).toDouble() > 0;
    // A link the rule does not trust is no link: the line goes, or moves, alone.
    const QVector<transfer_linking::TrustedLine> trusted = transfer_linking::lines_trusted_with(db.connection(), journal);
    const auto own = std::find_if(trusted.cbegin(), trusted.cend(),
                                  [line_id](const transfer_linking::TrustedLine& line) { return line.id == line_id; });
    // The line itself must be among the trusted ones; other trusted lines of the same journal do
    // not make its link good.
    if (own == trusted.cend()) {
        UnfollowedLink unfollowed;
        unfollowed.journal = journal;
        const Records named =
            db.query(QStringLiteral("SELECT reference, entry_date FROM journal_entries WHERE id = ?"), {journal});
        // With the journal's row gone, `journal_exists` stays false and `shown_journal` gives an
        // empty text.
        if (!named.isEmpty()) {
            unfollowed.journal_exists = true;
            unfollowed.reference = named.first().value(QStringLiteral("reference")).toString().trimmed();
            unfollowed.date = named.first().value(QStringLiteral("entry_date")).toString();
        }
        sides.unfollowed = unfollowed;
        return sides;
    }
    sides.linked = true;
    sides.journal = journal;
    for (const transfer_linking::TrustedLine& line : trusted) {
        // For -100 on bank 1, +100 on bank 2 matches, but -5 on bank 2 does not. The first match
        // wins; without one, `linked` and `journal` stay set while `other_side` is empty.
        if (line.bank_account_id != bank && (line.amount > 0) != money_in) {
            sides.other_side =
                db.query(QStringLiteral("SELECT * FROM bank_transactions WHERE id = ?"), {line.id}).first();
            break;
        }
    }
    return sides;
}

void link_transfer(DatabaseService& db, qint64 journal_id, const QVector<qint64>& line_ids)
{
    if (line_ids.isEmpty())
        return;
    QVariantList params{journal_id};
    params += sql_params(line_ids);
    db.execute(QStringLiteral("UPDATE bank_transactions SET transfer_journal_id = ? WHERE id IN (") +
                   sql_marks(line_ids.size()) + QLatin1Char(')'),
               params);
}

}  // namespace banking
