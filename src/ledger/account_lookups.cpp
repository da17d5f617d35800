/*
 * Finds the chart accounts that play a fixed role, and decides whether an account is a control
 * account. Each call queries the chart afresh, so a renamed or added account counts from the next
 * call. Some lookups fall back to a fixed code and others return an empty string, which callers
 * have to test for.
 */
#include "ledger/account_lookups.h"

#include "storage/database.h"

#include <QRegularExpression>

namespace {

// The first account in stored order matching `where`; LIKE ignores the case of ASCII letters.
QString first_account_where(DatabaseService& db, const QString& where)
{
    // The condition is pasted in as SQL text, so pass fixed text only, never a value.
    const Records rows = db.query(QStringLiteral("SELECT code FROM chart_of_accounts WHERE ") + where +
                                  QStringLiteral(" ORDER BY rowid LIMIT 1"));
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("code")).toString();
}

}  // namespace

QString find_debtors_account(DatabaseService& db)
{
    return first_account_where(
        db, QStringLiteral("name LIKE '%Trade Debtors%' OR name LIKE '%Accounts Receivable%'"));
}

QString find_creditors_account(DatabaseService& db)
{
    return first_account_where(
        db, QStringLiteral("name LIKE '%Trade Creditors%' OR name LIKE '%Accounts Payable%'"));
}

QString find_fx_account(DatabaseService& db)
{
    // Code 2044 has no precedence here: an "FX Gains" account stored before it wins.
    const QString code = first_account_where(
        db, QStringLiteral("code = '2044' OR name LIKE '%Foreign Exchange%' OR name LIKE '%FX%'"));
    return code.isEmpty() ? QStringLiteral("2044") : code;
}

QString find_realised_exchange_account(DatabaseService& db)
{
    const QString code = first_account_where(db, QStringLiteral("code = '2044'"));
    if (!code.isEmpty())
        return code;
    // Without the inner brackets the active test would bind to the first pattern alone. Word order
    // matters: "FX Gain" matches, "Gain on FX" does not.
    return first_account_where(db, QStringLiteral("is_active = 1 AND "
                                                  "(name LIKE '%foreign%exchange%' OR name LIKE '%fx%gain%' "
                                                  "OR name LIKE '%currency%gain%')"));
}

QString find_retained_earnings_account(DatabaseService& db)
{
    // Sorted by code rather than stored order, so a "Retained Earnings" account at 3200 wins over
    // 7001.
    const Records rows = db.query(QStringLiteral(
        "SELECT code FROM chart_of_accounts WHERE code = '7001' OR name LIKE '%Retained Earnings%' "
        "ORDER BY code LIMIT 1"));
    return rows.isEmpty() ? QStringLiteral("7001") : rows.first().value(QStringLiteral("code")).toString();
}

bool is_control_account(DatabaseService& db, const QString& account_code)
{
    if (account_code.trimmed().isEmpty())
        return false;
    // The code is looked up untrimmed, unlike in the number test of the overload below.
    const Records rows = db.query(
        QStringLiteral("SELECT name, type FROM chart_of_accounts WHERE code = ?"), {account_code});
    if (rows.isEmpty())
        return false;
    return is_control_account(account_code, rows.first().value(QStringLiteral("name")).toString(),
                              rows.first().value(QStringLiteral("type")).toString());
}

bool is_control_account(const QString& account_code, const QString& name, const QString& type)
{
    if (type.contains(QStringLiteral("CONTROL"), Qt::CaseInsensitive))
        return true;
    bool is_number = false;
    // The whole trimmed code must be a number: "05000" reads as 5000, "5000A" does not.
    const qlonglong number = account_code.trimmed().toLongLong(&is_number);
    if (is_number && (number == 5000 || number == 5500 || number == 6000))
        return true;
    static const QRegularExpression control_name(
        QStringLiteral("TRADE\\s+(RECEIVABLES|PAYABLES|DEBTORS|CREDITORS)|(SALES|PURCHASE)\\s+LEDGER|CONTROL"),
        QRegularExpression::CaseInsensitiveOption);
    return control_name.match(name).hasMatch();
}
