// The cumulative balances the banking page's cards read from the totals the file keeps are the
// engine's own figures, on a book with every kind of bank line and the oddities older files hold:
// with the bank lines' figures never worked out, worked out, and after each kind of change that
// makes some of them wrong.
#include "support/fixtures.h"
#include "support/generated_book.h"

#include "ledger/bank_line_figures.h"
#include "ledger/cumulative_balances.h"
#include "ledger/ledger.h"

#include <functional>

#include <gtest/gtest.h>

using testing_support::GeneratedBookCodes;
using testing_support::GeneratedBookShape;
using testing_support::TempDatabase;

namespace {

class CumulativeBalancesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Receipts and payments whose own journals cover their bank lines, bulk receipts that
        // none covers, transfers, plain lines, a dollar account and a closing at each year end.
        GeneratedBookShape shape;
        shape.journals = 3000;
        shape.bank_lines = 1500;
        testing_support::generate_book(db(), shape);
    }

    DatabaseService& db() { return temp.db(); }

    struct Line {
        QString code;
        double debit = 0.0;
        double credit = 0.0;
    };

    qint64 journal(const QVariant& date, const QString& reference, const QVector<Line>& lines, int is_year_end = 0)
    {
        const qint64 id = db().execute_return_id(
            "INSERT INTO journal_entries (entry_date, reference, description, is_year_end) VALUES (?, ?, 'Test', ?)",
            {date, reference, is_year_end});
        for (const Line& line : lines)
            db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                         "VALUES (?, ?, ?, ?)",
                         {id, line.code, line.debit, line.credit});
        return id;
    }

    qint64 bank_account_of(const QString& code)
    {
        return db().query("SELECT id FROM bank_accounts WHERE coa_code = ?", {code}).first().value("id").toLongLong();
    }

    void bank_line(qint64 account, const QString& date, double amount, const QVariant& nominal, const QString& text)
    {
        db().execute("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, "
                     "nominal_code) VALUES (?, ?, ?, ?, ?)",
                     {account, date, text, amount, nominal});
    }

    // The same accounts and sums as the engine's, to well under a penny: the totals add the
    // same lines in another order.
    void expect_engines_figures(const QSet<QString>& codes, const QStringList& to_dates)
    {
        LedgerEngine engine(db());
        for (const QString& to_date : to_dates) {
            SCOPED_TRACE(to_date.toStdString());
            const TrialBalance expected =
                engine.get_trial_balance_of(codes, LedgerEngine::beginning_of_books(), to_date, false);
            const TrialBalance whole = engine.get_trial_balance(LedgerEngine::beginning_of_books(), to_date, false);
            const TrialBalance read = read_cumulative_balances(db(), codes, to_date);
            ASSERT_EQ(read.keys(), expected.keys());
            for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
                SCOPED_TRACE(it.key().toStdString());
                EXPECT_NEAR(read.value(it.key()).debit, it->debit, 1e-6);
                EXPECT_NEAR(read.value(it.key()).credit, it->credit, 1e-6);
                EXPECT_NEAR(read.value(it.key()).debit, whole.value(it.key()).debit, 1e-6);
                EXPECT_NEAR(read.value(it.key()).credit, whole.value(it.key()).credit, 1e-6);
            }
        }
    }

    // The days of bank accounts with a group whose figures are not worked out.
    qint64 unworked_days()
    {
        return db().query("SELECT count(*) AS n FROM (SELECT DISTINCT t.bank_account_id, t.transaction_date "
                          "FROM bank_line_day_totals t JOIN bank_accounts b ON b.id = t.bank_account_id "
                          "WHERE t.postings IS NULL)")
            .first()
            .value("n")
            .toLongLong();
    }

    TempDatabase temp;
};

TEST_F(CumulativeBalancesTest, TheFiguresAreTheEngines)
{
    const QString pounds = GeneratedBookCodes::pound_bank();
    const QString dollars = GeneratedBookCodes::dollar_bank();
    const qint64 pound_account = bank_account_of(pounds);
    // A line stored with blanks around the code, and one of a journal dated after the books.
    const QString padded = pounds + QStringLiteral("  ");
    db().execute("INSERT INTO chart_of_accounts (code, name, category) VALUES (?, 'Padded bank', 'Bank & Cash')",
                 {padded});
    journal("2025-03-03", "JNL-PAD", {{padded, 12.25, 0.0}, {"6000", 0.0, 12.25}});
    journal("2027-01-05", "JNL-LATE", {{pounds, 99.0, 0.0}, {"1000", 0.0, 99.0}});
    // A closing journal that touches the bank: it posts nothing.
    journal("2024-12-31", "YEAR-END-CLOSING", {{pounds, 500.0, 0.0}, {"7001", 0.0, 500.0}}, 1);
    // A receipt journal written in small letters still covers its receipt's bank line.
    journal("2024-07-07", "rcp-RCP-77777", {{pounds, 40.0, 0.0}, {"5500", 0.0, 40.0}});
    bank_line(pound_account, "2024-07-07", 40.0, "5500", "Receipt RCP-77777 - Invoice INV-77777");
    // A bank account without a code whose line names the pound bank as its other side.
    const qint64 uncoded =
        db().execute_return_id("INSERT INTO bank_accounts (name, coa_code, currency) VALUES ('Tin', NULL, 'GBP')");
    bank_line(uncoded, "2024-08-01", -25.0, pounds, "Float to the bank");
    // Rows older files may hold: a journal with an empty date, a bank line whose bank account is
    // gone, and a journal id far past the others.
    journal(QString(""), "JNL-NODATE", {{pounds, 7.0, 0.0}, {"1000", 0.0, 7.0}});
    db().execute("PRAGMA foreign_keys = OFF");
    bank_line(424242, "2024-09-01", 8.0, "1000", "Gone");
    db().execute("PRAGMA foreign_keys = ON");
    db().execute("INSERT INTO journal_entries (id, entry_date, reference, description) "
                 "VALUES (1000000000000, '2025-06-01', 'JNL-FAR', 'Far')");
    db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                 "VALUES (1000000000000, ?, 0, 1.5), (1000000000000, '1000', 1.5, 0)",
                 {dollars});

    const QSet<QString> codes = {pounds, dollars, GeneratedBookCodes::savings_bank(), "1000", "5490", "9999"};
    const QStringList to_dates = {"2022-12-31", "2023-03-31", "2024-07-07", "2024-12-31", "2025-12-31", "2030-01-01"};
    // Never worked out, as a file the program has not opened since: every line read once.
    ASSERT_GT(unworked_days(), 256);
    expect_engines_figures(codes, to_dates);
    // Worked out and stored: the lines are not read.
    bank_line_figures::refresh(db());
    EXPECT_EQ(unworked_days(), 0);
    expect_engines_figures(codes, to_dates);
    for (const QString& to_date : {"2024-12-31", "2030-01-01"}) {
        const TrialBalance read = read_cumulative_balances(db(), codes, to_date);
        EXPECT_TRUE(read.contains(dollars) && read.contains(GeneratedBookCodes::savings_bank()));
    }
    EXPECT_TRUE(read_cumulative_balances(db(), {}, "2025-12-31").isEmpty());
}

TEST_F(CumulativeBalancesTest, EveryChangeABankLinesFiguresDependOnIsSeen)
{
    const QString pounds = GeneratedBookCodes::pound_bank();
    const QString dollars = GeneratedBookCodes::dollar_bank();
    const qint64 pound_account = bank_account_of(pounds);
    const qint64 dollar_account = bank_account_of(dollars);
    // A bulk receipt's line and a dollar payment's line that no journal covers yet.
    bank_line(pound_account, "2024-05-05", 60.0, "1100", "Receipt RCP-88888 - Invoice INV-88888");
    bank_line(dollar_account, "2024-05-05", -30.0, "4000", "Payment PAY-88888 - Bill BILL-88888");
    const auto line_of = [this](const QString& description) {
        return db().query("SELECT id FROM bank_transactions WHERE description = ?", {description})
            .first()
            .value("id")
            .toLongLong();
    };
    const qint64 receipt_line = line_of("Receipt RCP-88888 - Invoice INV-88888");
    qint64 receipt_journal = 0;

    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"a receipt journal comes to cover the line",
         [&] { receipt_journal = journal("2024-05-05", "RCP-88888", {{pounds, 60.0, 0.0}, {"1100", 0.0, 60.0}}); }},
        {"the journal moves to another day",
         [&] { db().execute("UPDATE journal_entries SET entry_date = '2024-05-06' WHERE id = ?", {receipt_journal}); }},
        {"it moves back", [&] {
             db().execute("UPDATE journal_entries SET entry_date = '2024-05-05' WHERE id = ?", {receipt_journal});
         }},
        {"its reference is no receipt's",
         [&] { db().execute("UPDATE journal_entries SET reference = 'JNL-88888' WHERE id = ?", {receipt_journal}); }},
        {"it is a receipt again", [&] {
             db().execute("UPDATE journal_entries SET reference = 'RCP-88888' WHERE id = ?", {receipt_journal});
         }},
        {"its bank line moves to the savings account", [&] {
             db().execute("UPDATE journal_entry_lines SET account_code = ? WHERE journal_entry_id = ? AND account_code = ?",
                          {GeneratedBookCodes::savings_bank(), receipt_journal, pounds});
         }},
        {"the journal is deleted", [&] {
             db().execute("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?", {receipt_journal});
             db().execute("DELETE FROM journal_entries WHERE id = ?", {receipt_journal});
         }},
        {"the line's amount and words change", [&] {
             db().execute("UPDATE bank_transactions SET amount = 61.5, description = 'Receipt from a customer' "
                          "WHERE id = ?",
                          {receipt_line});
         }},
        {"the line goes to the transfers' code",
         [&] { db().execute("UPDATE bank_transactions SET nominal_code = '5001' WHERE id = ?", {receipt_line}); }},
        {"and to another code",
         [&] { db().execute("UPDATE bank_transactions SET nominal_code = '1000' WHERE id = ?", {receipt_line}); }},
        {"the line moves to another day", [&] {
             db().execute("UPDATE bank_transactions SET transaction_date = '2024-05-09' WHERE id = ?", {receipt_line});
         }},
        {"a payment journal covers the dollar line on its code", [&] {
             journal("2024-05-05", "PAY-88888", {{"2100", 20.0, 0.0}, {dollars, 0.0, 20.0}});
         }},
        {"the dollar's rate of that day changes", [&] {
             db().execute("UPDATE exchange_rates SET rate_to_default = 0.5 WHERE currency_code = 'USD' AND "
                          "effective_date = (SELECT max(effective_date) FROM exchange_rates WHERE "
                          "effective_date <= '2024-05-09')");
         }},
        {"a rate of an earlier day is deleted", [&] {
             db().execute("DELETE FROM exchange_rates WHERE currency_code = 'USD' AND effective_date = '2024-05-01'");
         }},
        {"it comes back at another rate", [&] {
             db().execute("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                          "VALUES ('USD', 2.0, '2024-05-01')");
         }},
        {"the dollar account is kept in pounds",
         [&] { db().execute("UPDATE bank_accounts SET currency = 'GBP' WHERE id = ?", {dollar_account}); }},
        {"and in dollars again",
         [&] { db().execute("UPDATE bank_accounts SET currency = 'USD' WHERE id = ?", {dollar_account}); }},
        {"the pound account takes another code",
         [&] {
             db().execute("INSERT INTO chart_of_accounts (code, name, category) VALUES ('5040', 'Till', 'Bank & Cash')");
             db().execute("UPDATE bank_accounts SET coa_code = '5040' WHERE id = ?", {pound_account});
         }},
        {"the home currency becomes the dollar",
         [&] { db().execute("UPDATE company_settings SET default_currency = 'USD'"); }},
        {"a dollar line comes on a day worked out",
         [&] { bank_line(dollar_account, "2024-05-05", 12.5, "1000", "Interest"); }},
        {"the dollar lines of the day are deleted", [&] {
             db().execute("DELETE FROM bank_transactions WHERE bank_account_id = ? AND transaction_date = '2024-05-05'",
                          {dollar_account});
         }},
    };
    const QSet<QString> codes = {pounds, dollars, GeneratedBookCodes::savings_bank(), "5040", "1000", "1100", "4000"};
    const QStringList to_dates = {"2024-05-05", "2024-05-08", "2030-01-01"};
    bank_line_figures::refresh(db());
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        change.apply();
        // Read before the figures are worked out again: the days the change touched are read
        // from their lines, the others taken as stored.
        expect_engines_figures(codes, to_dates);
        bank_line_figures::refresh(db());
        EXPECT_EQ(unworked_days(), 0);
        expect_engines_figures(codes, to_dates);
    }
}

}  // namespace
