/*
 * Builds small accounting books for tests by writing rows straight into a temporary database, and
 * reads back balances and row counts so a test can check the outcome. The constructor swaps the
 * default chart for a short fixed one, and the other methods add to it or change it. Ids pass from
 * call to call: the one returned for a bank account goes into transfers and bank lines. Journals
 * are stored just as given, without a check that they balance, while transfers go through the
 * banking service and can be refused.
 */
#include "support/ledger_book.h"

#include "services/banking/bank_transfer.h"
#include "storage/database.h"

#include <gtest/gtest.h>

#include <cmath>

namespace testing_support {

// Takes a single trial balance from year 1 to year 9999 and rounds each balance before testing it
// for zero. Both books in a comparison go through the same rounding, so their maps can be compared
// with ==.
QMap<QString, double> rounded_balances(DatabaseService& db)
{
    QMap<QString, double> result;
    const TrialBalance tb = db.get_trial_balance(QStringLiteral("0001-01-01"), QStringLiteral("9999-12-31"), false);
    for (auto it = tb.cbegin(); it != tb.cend(); ++it) {
        // Rounding in whole pennies removes binary fraction noise: 0.1 + 0.2 is held as
        // 0.30000000000000004, rounds to 30 pennies and comes out as the same double as a plain
        // 0.3.
        const double balance = std::round(it.value().balance() * 100.0) / 100.0;
        // An exact comparison is enough after the rounding: a leftover of 0.004 has become 0.0,
        // and -0.004 has become -0.0, which also equals 0.0.
        if (balance != 0.0)
            result.insert(it.key(), balance);
    }
    return result;
}

LedgerBook::LedgerBook()
{
    // Has to come before the inserts, since it empties the whole table and would take the new
    // accounts with it.
    db().execute(QStringLiteral("DELETE FROM chart_of_accounts"));
    // The order of these calls is the stored order. No type is passed, so the type column stays
    // NULL until set_standard_types fills it from the category, which it matches by exact text.
    add_account(sales(), QStringLiteral("Sales"), QStringLiteral("Income"));
    add_account(other_income(), QStringLiteral("Other Income"), QStringLiteral("Income"));
    add_account(purchases(), QStringLiteral("Purchases"), QStringLiteral("Cost of Sale"));
    add_account(rent(), QStringLiteral("Rent"), QStringLiteral("Admin Expenses"));
    add_account(fx(), QStringLiteral("Foreign Exchange Gains and Losses"), QStringLiteral("Admin Expenses"));
    add_account(bank_charges(), QStringLiteral("Bank Charges"), QStringLiteral("Finance Cost"));
    add_account(corporation_tax(), QStringLiteral("Corporation Tax"), QStringLiteral("Taxation(P&L)"));
    add_account(transfers(), QStringLiteral("Interbank Transfers"), QStringLiteral("Bank & Cash"));
    add_account(current_account(), QStringLiteral("Current Account"), QStringLiteral("Bank & Cash"));
    add_account(savings_account(), QStringLiteral("Savings Account"), QStringLiteral("Bank & Cash"));
    add_account(dollar_account(), QStringLiteral("Dollar Account"), QStringLiteral("Bank & Cash"));
    add_account(debtors(), QStringLiteral("Trade Debtors"), QStringLiteral("Current Assets"));
    add_account(creditors(), QStringLiteral("Trade Creditors"), QStringLiteral("Current Liabilities"));
    add_account(retained_earnings(), QStringLiteral("Retained Earnings"), QStringLiteral("Equity and Reserves"));
    add_account(income_summary(), QStringLiteral("Current Year Profit"), QStringLiteral("Equity and Reserves"));
}

void LedgerBook::add_account(const QString& code, const QString& name, const QString& category, bool active,
                             const QString& type)
{
    // A null `type` is bound as SQL NULL, whereas an empty but non-null string would be stored as
    // text.
    db().execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, type, category, is_active) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {code, name, type.isNull() ? QVariant() : QVariant(type), category, active ? 1 : 0});
}

void LedgerBook::set_standard_types()
{
    // Rewrites every account in the chart, including types given to add_account earlier; accounts
    // added afterwards keep their own. A category not named in the CASE ends as 'Expense': that is
    // right for Rent under 'Admin Expenses', but a misspelt asset category lands there too,
    // without an error.
    db().execute(QStringLiteral(
        "UPDATE chart_of_accounts SET type = CASE "
        "WHEN category IN ('Bank & Cash', 'Current Assets', 'Fixed Assets', 'Accumulated Depreciation(BS)') THEN 'Asset' "
        "WHEN category IN ('Current Liabilities', 'Long Term Liabilities') THEN 'Liability' "
        "WHEN category = 'Equity and Reserves' THEN 'Equity' WHEN category = 'Income' THEN 'Income' "
        "ELSE 'Expense' END"));
}

void LedgerBook::remove_account(const QString& code)
{
    // Only the chart is named here, and a code that is not in it matches no row.
    db().execute(QStringLiteral("DELETE FROM chart_of_accounts WHERE code = ?"), {code});
}

void LedgerBook::set_account_active(const QString& code, bool active)
{
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET is_active = ? WHERE code = ?"), {active ? 1 : 0, code});
}

qint64 LedgerBook::add_bank_account(const QString& name, const QString& coa_code, const QString& currency)
{
    // With a null `coa_code` the bank account is stored with no ledger account behind it.
    return db().execute_return_id(
        QStringLiteral("INSERT INTO bank_accounts (name, coa_code, currency) VALUES (?, ?, ?)"),
        {name, coa_code.isNull() ? QVariant() : QVariant(coa_code), currency});
}

qint64 LedgerBook::add_transfer(qint64 from, qint64 to, double amount, const QString& date_text,
                                const QString& description, const QString& rate_text, double charges)
{
    banking::TransferInput input;
    input.from_account = from;
    input.to_account = to;
    input.date_text = date_text;
    input.amount = amount;
    input.charges = charges;
    input.rate_text = rate_text;
    input.description = description;
    // Unlike the other methods, this one writes no rows itself: the service checks the input and
    // makes the journal, so date and rate are handed over as typed text.
    const banking::TransferOutcome outcome = banking::make_transfer(db(), input);
    // EXPECT_TRUE marks the test as failed but does not stop it, so the return below still runs
    // after a refusal.
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    return outcome.journal_id;
}

qint64 LedgerBook::add_journal(const QString& date, const QVector<Line>& lines, const QString& reference,
                               const QString& description, bool is_year_end)
{
    // Header and lines share one transaction, so the journal is committed as a whole.
    TransactionScope scope(db());
    // The header goes first because each line stores its id.
    const qint64 id = db().execute_return_id(
        QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description, is_year_end) "
                       "VALUES (?, ?, ?, ?)"),
        {date, reference.isNull() ? QVariant() : QVariant(reference),
         description.isNull() ? QVariant() : QVariant(description), is_year_end ? 1 : 0});
    // An empty `lines` leaves a header alone. A line without a description gets NULL, not a copy
    // of the journal's description.
    for (const Line& line : lines) {
        db().execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, "
                                    "credit, description) VALUES (?, ?, ?, ?, ?)"),
                     {id, line.account_code, line.debit, line.credit,
                      line.description.isNull() ? QVariant() : QVariant(line.description)});
    }
    // Stays after the loop, so that the commit takes in the last line as well.
    scope.commit();
    return id;
}

qint64 LedgerBook::add_bank_line(qint64 bank_account_id, const QString& date, double amount,
                                 const QVariant& nominal_code, const QVariant& description)
{
    // Adds the statement line only and posts no journal. The two QVariants are bound as they come,
    // so an invalid one becomes NULL without the isNull test that the QString arguments need
    // elsewhere.
    return db().execute_return_id(
        QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, "
                       "nominal_code) VALUES (?, ?, ?, ?, ?)"),
        {bank_account_id, date, description, amount, nominal_code});
}

void LedgerBook::add_rate(const QString& currency, const QString& date, double rate,
                          const QString& created_at)
{
    // OR IGNORE leaves a currency that is already stored untouched; for a new one the code also
    // serves as name and country.
    db().execute(QStringLiteral("INSERT OR IGNORE INTO currencies (code, name, country) VALUES (?, ?, ?)"),
                 {currency, currency, currency});
    // COALESCE is needed because binding NULL would store NULL rather than the current time.
    // Passing `created_at` lets a test fix which of two rates for the same date was entered later.
    db().execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date, "
                                "created_at) VALUES (?, ?, ?, COALESCE(?, CURRENT_TIMESTAMP))"),
                 {currency, rate, date, created_at.isNull() ? QVariant() : QVariant(created_at)});
}

void LedgerBook::set_home_currency(const QString& code)
{
    db().execute(QStringLiteral("INSERT OR IGNORE INTO currencies (code, name, country) VALUES (?, ?, ?)"),
                 {code, code, code});
    // There is no WHERE, so the settings row has to exist already; on an empty table this changes
    // nothing.
    db().execute(QStringLiteral("UPDATE company_settings SET default_currency = ?"), {code});
}

qint64 LedgerBook::count(const QString& table)
{
    // A placeholder can stand for a value but not for a table name, hence the joined text.
    // COUNT(*) gives one row even for an empty table, so first() has a row to return.
    return db().query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).first().value(QStringLiteral("n")).toLongLong();
}

}  // namespace testing_support
