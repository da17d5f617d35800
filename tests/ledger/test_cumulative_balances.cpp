// The cumulative balances the banking page's cards read from the indexes are the engine's own
// figures, to the last bit, on a book with every kind of bank line and the oddities older files hold.
#include "support/fixtures.h"
#include "support/generated_book.h"

#include "ledger/cumulative_balances.h"
#include "ledger/ledger.h"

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

    TempDatabase temp;
};

TEST_F(CumulativeBalancesTest, TheFiguresAreTheEnginesToTheLastBit)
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
    LedgerEngine engine(db());
    for (const QString to_date : {"2022-12-31", "2023-03-31", "2024-07-07", "2024-12-31", "2025-12-31", "2030-01-01"}) {
        SCOPED_TRACE(to_date.toStdString());
        const TrialBalance expected =
            engine.get_trial_balance_of(codes, LedgerEngine::beginning_of_books(), to_date, false);
        const TrialBalance whole = engine.get_trial_balance(LedgerEngine::beginning_of_books(), to_date, false);
        const TrialBalance read = read_cumulative_balances(db(), codes, to_date);
        ASSERT_EQ(read.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_EQ(read.value(it.key()).debit, it->debit);
            EXPECT_EQ(read.value(it.key()).credit, it->credit);
            EXPECT_EQ(read.value(it.key()).debit, whole.value(it.key()).debit);
            EXPECT_EQ(read.value(it.key()).credit, whole.value(it.key()).credit);
        }
        if (to_date >= QLatin1String("2024-12-31"))
            EXPECT_TRUE(read.contains(dollars) && read.contains(GeneratedBookCodes::savings_bank()));
    }
    EXPECT_TRUE(read_cumulative_balances(db(), {}, "2025-12-31").isEmpty());
}

}  // namespace
