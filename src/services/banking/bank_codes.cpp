/*
 * Hands out Bank & Cash chart codes and creates the chart accounts behind them. Each function that
 * creates an account looks in the chart first and inserts only when it finds nothing, so calling
 * it again returns the same code. The search for a free code reserves nothing: the code counts as
 * taken only once its chart account is inserted.
 */
#include "services/banking/bank_codes.h"

#include "storage/database.h"

#include <QSet>

#include <stdexcept>

namespace {

constexpr int kFirstBankCode = 5000;
constexpr int kLastBankCode = 5499;

bool chart_has_code(DatabaseService& db, const QString& code)
{
    return !db.query(QStringLiteral("SELECT 1 FROM chart_of_accounts WHERE code = ?"), {code}).isEmpty();
}

void insert_bank_and_cash_account(DatabaseService& db, const QString& code, const QString& name, bool is_system)
{
    db.execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, type, category, is_active, is_locked, "
                              "is_system) VALUES (?, ?, 'Asset', ?, 1, 0, ?)"),
               {code, name, bank_codes::bank_and_cash_category, is_system ? 1 : 0});
}

}  // namespace

QString get_next_available_bank_code(DatabaseService& db)
{
    QSet<int> taken;
    // Codes with any character other than a digit are left out here, and toInt drops those too
    // long for an int. With 5002, 5003 and 5005 in the chart the search below returns 5004.
    db.query_each(QStringLiteral("SELECT code FROM chart_of_accounts WHERE code <> '' AND code NOT GLOB '*[^0-9]*'"),
                  {}, [&](const RowView& row) {
                      bool ok = false;
                      const int code = row.text(0).toInt(&ok);
                      if (ok && code >= kFirstBankCode && code <= kLastBankCode)
                          taken.insert(code);
                  });
    // 5000 (bank control) and 5001 (Interbank Transfers) are never a bank account's code.
    for (int code = kFirstBankCode + 2; code <= kLastBankCode; ++code) {
        if (!taken.contains(code))
            return QString::number(code);
    }
    return QString();
}

QString create_or_get_bank_coa(DatabaseService& db, const QString& bank_account_name, const QString& coa_code)
{
    if (!chart_has_code(db, coa_code))
        insert_bank_and_cash_account(db, coa_code, bank_account_name, false);
    return coa_code;
}

QString get_or_create_interbank_transfers_account(DatabaseService& db)
{
    const QString code = bank_codes::interbank_transfers_code;
    if (!chart_has_code(db, code))
        insert_bank_and_cash_account(db, code, QStringLiteral("Interbank Transfers"), true);
    return code;
}

QString get_or_create_control_account(DatabaseService& db)
{
    // Found by name and category, not by code, so a control account on a code other than 5490 is
    // still used. Among several the lowest rowid wins, which keeps the answer the same from call
    // to call.
    const Records found = db.query(QStringLiteral("SELECT code FROM chart_of_accounts WHERE name = ? AND category = ? "
                                                  "ORDER BY rowid LIMIT 1"),
                                   {bank_codes::control_account_name, bank_codes::bank_and_cash_category});
    if (!found.isEmpty())
        return found.first().value(QStringLiteral("code")).toString();
    QString code = bank_codes::preferred_control_code;
    // Reached only when no control account exists, so a chart account on 5490 here is some other
    // account and must not be taken over.
    if (chart_has_code(db, code)) {
        code = get_next_available_bank_code(db);
        if (code.isEmpty())
            throw std::runtime_error(bank_codes::no_free_code_text.toStdString());
    }
    insert_bank_and_cash_account(db, code, bank_codes::control_account_name, false);
    return code;
}
