#include "services/banking/transfer_links.h"

#include "storage/database.h"

namespace banking {

bool is_interbank_nominal(const QVariant& nominal_code)
{
    const QString code = nominal_code.isNull() ? QString() : nominal_code.toString().trimmed();
    return code.isEmpty() || code == QLatin1String("5001");
}

BankLineKey bank_line_key(const Record& line)
{
    BankLineKey key;
    key.id = line.value(QStringLiteral("id")).toLongLong();
    key.bank_account_id = line.value(QStringLiteral("bank_account_id")).toLongLong();
    key.date = line.value(QStringLiteral("transaction_date")).toString();
    key.description = line.value(QStringLiteral("description")).toString();
    key.amount = line.value(QStringLiteral("amount")).toDouble();
    return key;
}

QString bank_account_chart_code(DatabaseService& db, qint64 bank_account_id)
{
    const Records rows =
        db.query(QStringLiteral("SELECT IFNULL(coa_code, '') AS coa_code FROM bank_accounts WHERE id = ?"),
                 {bank_account_id});
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("coa_code")).toString().trimmed();
}

std::optional<Record> find_transfer_other_side(DatabaseService& db, const BankLineKey& line)
{
    if (line.amount == 0.0)
        return std::nullopt;
    const Records rows = db.query(
        QStringLiteral("SELECT * FROM bank_transactions WHERE bank_account_id <> ? AND id <> ? "
                       "AND transaction_date = ? AND IFNULL(description, '') = ? "
                       "AND (nominal_code IS NULL OR trim(nominal_code) IN ('', '5001')) "
                       "AND (CASE WHEN ? > 0 THEN amount < 0 ELSE amount > 0 END) ORDER BY id LIMIT 1"),
        {line.bank_account_id, line.id, line.date, line.description, line.amount});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<qint64> find_transfer_journal(DatabaseService& db, const BankLineKey& line, const QString& bank_code,
                                            const QString& other_code)
{
    const QString has_line = QStringLiteral(
        " AND (? = '' OR EXISTS (SELECT 1 FROM journal_entry_lines l WHERE l.journal_entry_id = j.id "
        "AND trim(l.account_code) = ?))");
    const Records rows = db.query(
        QStringLiteral("SELECT j.id FROM journal_entries j WHERE j.entry_date = ? AND IFNULL(j.description, '') = ?") +
            has_line + has_line +
            QStringLiteral(" ORDER BY CASE WHEN j.reference LIKE 'TRF-%' THEN 0 ELSE 1 END, j.id DESC LIMIT 1"),
        {line.date, line.description, bank_code, bank_code, other_code, other_code});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(QStringLiteral("id")).toLongLong();
}

}  // namespace banking
