#include "services/banking/transfer_links.h"

#include "storage/database.h"
#include "storage/sql_marks.h"

namespace banking {

bool is_interbank_nominal(const QVariant& nominal_code)
{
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

TransferSides find_transfer(DatabaseService& db, qint64 line_id)
{
    TransferSides sides;
    const Records stored = db.query(
        QStringLiteral("SELECT transfer_journal_id, bank_account_id FROM bank_transactions WHERE id = ?"), {line_id});
    if (stored.isEmpty() || stored.first().value(QStringLiteral("transfer_journal_id")).isNull())
        return sides;
    const QVariant link = stored.first().value(QStringLiteral("transfer_journal_id"));
    sides.linked = true;
    const Records other = db.query(QStringLiteral("SELECT * FROM bank_transactions WHERE transfer_journal_id = ? "
                                                  "AND id <> ? AND bank_account_id <> ? ORDER BY id LIMIT 1"),
                                   {link, line_id, stored.first().value(QStringLiteral("bank_account_id"))});
    if (!other.isEmpty())
        sides.other_side = other.first();
    if (!db.query(QStringLiteral("SELECT 1 FROM journal_entries WHERE id = ?"), {link}).isEmpty())
        sides.journal = link.toLongLong();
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
