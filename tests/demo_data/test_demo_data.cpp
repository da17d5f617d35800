// The one-shot sample company written into a database in one call.
#include "services/demo_data/demo_data.h"

#include "book_checks.h"
#include "core/app_clock.h"
#include "core/dates.h"
#include "services/banking/bank_accounts.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

using testing_support::ConsoleCapture;
using testing_support::TempDatabase;

// Each test here that passes this seed draws the same sequence of numbers, so a failure can be run
// again and gives the same book.
constexpr quint32 seed = 4242;

// googletest builds a new fixture object for each test, so each one starts with its own
// TempDatabase and the row counts can be exact.
class DemoDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs started without dates rely on the clock. With today pinned to 30 June 2026, the
        // no-argument run below must end up with a year end of 30/06/2026 whenever the suite runs.
        app_clock::set_now_function([] { return QDateTime(QDate(2026, 6, 30), QTime(12, 0)); });
    }
    // The clock function is shared by the whole process, so the fixed day is taken away here
    // rather than left for the next test.
    void TearDown() override { app_clock::set_now_function({}); }

    // Counts the rows returned, not a value in them: queries select an id per row, and a SELECT
    // COUNT(*) would come back as 1 whatever it counted.
    qint64 count(const QString& sql, const QVariantList& params = {})
    {
        return db().query(sql, params).size();
    }
    DatabaseService& db() { return temp.db(); }

    TempDatabase temp;
};

TEST_F(DemoDataTest, AFreshBookHoldsTheSampleCompanyAndAgreesWithItself)
{
    // Just the date range is given, so the counts checked below are the generator's defaults.
    DemoDataGenerator(db(), QRandomGenerator(seed))
        .generate_all_demo_data(QStringLiteral("2025-06-30"), QStringLiteral("2026-06-30"));

    EXPECT_EQ(count(QStringLiteral("SELECT id FROM customers")), 10);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM suppliers")), 10);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM inventory_items")), 16);
    // IFNULL folds a missing code into the empty one, so an account with either kind of blank is
    // left out of the three.
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM bank_accounts WHERE IFNULL(coa_code, '') <> ''")), 3);
    // GLOB is case-sensitive and matches the whole text: J and exactly three digits, such as J001.
    // Journals with other prefixes, such as RCP-, stay out of the twenty.
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM journal_entries WHERE reference GLOB 'J[0-9][0-9][0-9]'")), 20);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM sales_invoices")), 50);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM purchase_bills")), 50);
    const qint64 estimates = count(QStringLiteral("SELECT id FROM sales_estimates"));
    const qint64 orders = count(QStringLiteral("SELECT id FROM purchase_orders"));
    // The number of estimates and of orders may vary within 20 to 30, so the bounds are tested and
    // the actual number is printed on failure.
    EXPECT_TRUE(estimates >= 20 && estimates <= 30) << estimates;
    EXPECT_TRUE(orders >= 20 && orders <= 30) << orders;
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM sales_credit_notes WHERE status = 'Applied'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM purchase_debit_notes WHERE status = 'Applied'")), 2);
    // One settlement per paid document, each with its journal and bank line.
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM sales_receipts")),
              count(QStringLiteral("SELECT id FROM sales_invoices WHERE status LIKE 'Paid%'")));
    // Without this, a book with no receipts and no paid invoices would pass the comparison above
    // as 0 = 0.
    EXPECT_GT(count(QStringLiteral("SELECT id FROM sales_receipts")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM journal_entries WHERE reference LIKE 'RCP-%'")),
              count(QStringLiteral("SELECT id FROM sales_receipts")));
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM purchase_payments")),
              count(QStringLiteral("SELECT id FROM purchase_bills WHERE status LIKE 'Paid%'")));
    // The chart's own control accounts, never accounts of the generator's own numbering.
    EXPECT_EQ(count(QStringLiteral("SELECT code FROM chart_of_accounts WHERE name IN ('Accounts Receivable', "
                                   "'Accounts Payable', 'Bank Account')")),
              0);
    // The range is passed as ISO text, but the company's year end is stored day first.
    EXPECT_EQ(db().get_company_settings()->value(QStringLiteral("year_end")).toString(), QStringLiteral("30/06/2026"));
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM exchange_rates WHERE currency_code = 'USD' AND rate_to_default = 0.7874 "
                                   "AND effective_date = '2025-06-30'")),
              1);
    // Every invoice's lines add up to it.
    EXPECT_EQ(count(QStringLiteral("SELECT i.id FROM sales_invoices i JOIN sales_invoice_lines l ON l.invoice_id = i.id "
                                   "GROUP BY i.id HAVING ABS(SUM(l.total) - i.total) > 0.005 OR MIN(l.total) <= 0")),
              0);
    demo_book_checks::expect_consistent_book(db());
    demo_book_checks::expect_believable_book(db(), QDate(2026, 6, 30));
}

TEST_F(DemoDataTest, BooksOfSeveralSeedsAndEndsAreOnesABookkeeperBelieves)
{
    // The ends differ on purpose: mid-year, the last day of a calendar year and the first day of a
    // month, each with another seed.
    const struct {
        quint32 seed;
        QDate end;
    } books[] = {{1, QDate(2026, 6, 30)}, {2, QDate(2025, 12, 31)}, {3, QDate(2026, 3, 1)}, {5, QDate(2026, 6, 30)}};
    for (const auto& book : books) {
        // The checks run inside shared helpers, so without this trace a failure would not tell
        // which of the four books it came from.
        SCOPED_TRACE(testing::Message() << "seed " << book.seed << ", end " << book.end.toString(Qt::ISODate).toStdString());
        TempDatabase temp_book;
        // The start is 365 days before the end, so the book ending 2026-06-30 starts on
        // 2025-06-30.
        DemoDataGenerator(temp_book.db(), QRandomGenerator(book.seed))
            .generate_all_demo_data(date_to_text(book.end.addDays(-365)), date_to_text(book.end), 6, 6, 3, 12, 3, 3, 16);
        // Foreign parties and banks, notes and settlements are all there to be judged.
        EXPECT_GT(temp_book.db().query(QStringLiteral("SELECT id FROM sales_invoices WHERE currency <> 'GBP'")).size(), 0);
        EXPECT_GT(temp_book.db().query(QStringLiteral("SELECT id FROM sales_credit_notes")).size(), 0);
        EXPECT_GT(temp_book.db().query(QStringLiteral("SELECT id FROM purchase_debit_notes")).size(), 0);
        demo_book_checks::expect_consistent_book(temp_book.db());
        // The book is judged against its own last day, because the pinned clock stays at 30 June
        // 2026 for all four.
        demo_book_checks::expect_believable_book(temp_book.db(), book.end);
    }
}

TEST_F(DemoDataTest, OneSeedAlwaysGivesTheSameBook)
{
    // Both books must start from an equally new database. Writing the second run into the first
    // one would meet the rows and codes already there.
    TempDatabase other;
    DemoDataGenerator(db(), QRandomGenerator(seed))
        .generate_all_demo_data(QStringLiteral("2025-06-30"), QStringLiteral("2026-06-30"), 3, 3, 2, 5, 2, 2, 3);
    DemoDataGenerator(other.db(), QRandomGenerator(seed))
        .generate_all_demo_data(QStringLiteral("2025-06-30"), QStringLiteral("2026-06-30"), 3, 3, 2, 5, 2, 2, 3);
    EXPECT_EQ(demo_book_checks::book_text(db()), demo_book_checks::book_text(other.db()));
}

TEST_F(DemoDataTest, TheResetsStateKeepsItsCurrenciesBankAccountsChartAndCompany)
{
    ASSERT_TRUE(add_bank_account(db(), {QStringLiteral("Main"), QStringLiteral("1"), QStringLiteral("HSBC"),
                                        QStringLiteral("GBP")})
                    .ok);
    ASSERT_TRUE(add_bank_account(db(), {QStringLiteral("Euro"), QStringLiteral("2"), QStringLiteral("HSBC"),
                                        QStringLiteral("EUR")})
                    .ok);
    // Inserted directly rather than through add_bank_account, so this account has no coa_code and
    // the run has to allocate one.
    db().execute(QStringLiteral("INSERT INTO bank_accounts (name, currency, opening_balance) VALUES ('Cash', 'GBP', 0)"));
    // The two values are expected to fare differently: the business name survives the run, while
    // the old year end is replaced.
    db().execute(QStringLiteral("UPDATE company_settings SET business_name = 'Kept Ltd', year_end = '31/12/2020'"));
    // Both counts are taken after the accounts above were added, so a later difference comes from
    // the run alone.
    const qint64 currencies = count(QStringLiteral("SELECT code FROM currencies"));
    const qint64 chart = count(QStringLiteral("SELECT code FROM chart_of_accounts"));

    DemoDataGenerator(db(), QRandomGenerator(seed)).generate_all_demo_data();

    EXPECT_EQ(count(QStringLiteral("SELECT code FROM currencies")), currencies);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM bank_accounts")), 3);
    // The account without a code got the one allocation's code and its chart account; nothing else.
    EXPECT_EQ(count(QStringLiteral("SELECT code FROM chart_of_accounts")), chart + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM bank_accounts WHERE IFNULL(coa_code, '') IN ('', '5000', '5001')")), 0);
    const Record company = *db().get_company_settings();
    EXPECT_EQ(company.value(QStringLiteral("business_name")).toString(), QStringLiteral("Kept Ltd"));
    EXPECT_EQ(company.value(QStringLiteral("year_end")).toString(), QStringLiteral("30/06/2026"));
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM company_settings")), 1);
    // Kept accounts must be used too: each of the three needs at least 50 bank lines, including
    // the one that had no code.
    for (const Record& account : db().query(QStringLiteral("SELECT id FROM bank_accounts")))
        EXPECT_GE(count(QStringLiteral("SELECT id FROM bank_transactions WHERE bank_account_id = ?"),
                        {account.value(QStringLiteral("id"))}),
                  50);
    // MIN gives one row for the whole table and HAVING keeps it if the earliest date is in range,
    // so 1 means success. With no invoices the minimum is NULL and the row drops out. ISO dates
    // compare correctly as text.
    EXPECT_EQ(count(QStringLiteral("SELECT MIN(invoice_date) AS d FROM sales_invoices HAVING d >= '2025-06-30'")), 1);
    demo_book_checks::expect_consistent_book(db());
}

TEST_F(DemoDataTest, TheFirstFifthOfTheFirstTenDocumentsGetANote)
{
    // The fifth is rounded down: 4 / 5 gives 0, 5 / 5 gives 1, 10 / 5 gives 2. Twelve gives 2 with
    // or without the limit of ten; the fifty-invoice book above, with its two notes, shows the
    // limit.
    const struct {
        int documents;
        int notes;
    } cases[] = {{4, 0}, {5, 1}, {10, 2}, {12, 2}};
    for (const auto& c : cases) {
        TempDatabase book;
        DemoDataGenerator(book.db(), QRandomGenerator(seed))
            .generate_all_demo_data(QStringLiteral("2026-01-01"), QStringLiteral("2026-03-31"), 1, 1, 1, 2,
                                    c.documents, c.documents, 1);
        EXPECT_EQ(book.db().query(QStringLiteral("SELECT id FROM sales_credit_notes")).size(), c.notes) << c.documents;
        EXPECT_EQ(book.db().query(QStringLiteral("SELECT id FROM purchase_debit_notes")).size(), c.notes) << c.documents;
        demo_book_checks::expect_consistent_book(book.db());
    }
}

TEST_F(DemoDataTest, AOneDayRangeDatesEveryDrawnDayOnIt)
{
    DemoDataGenerator(db(), QRandomGenerator(seed))
        .generate_all_demo_data(QStringLiteral("2026-02-10"), QStringLiteral("2026-02-10"), 2, 2, 1, 3, 2, 2, 2);
    // The due date is 30 days after the invoice and may pass the end of the range: 10 February
    // plus 30 days is 12 March, as February 2026 has 28 days.
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM sales_invoices WHERE invoice_date <> '2026-02-10' "
                                   "OR due_date <> '2026-03-12'")),
              0);
    // Delivery is expected 14 days after the order, so 24 February.
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM purchase_orders WHERE po_date <> '2026-02-10' "
                                   "OR expected_date <> '2026-02-24'")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM journal_entries WHERE reference LIKE 'J%' AND entry_date <> '2026-02-10'")),
              0);
    // A receipt comes after its invoice but never after the book's last day: here, that one day.
    EXPECT_GT(count(QStringLiteral("SELECT id FROM sales_receipts")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM sales_receipts WHERE receipt_date <> '2026-02-10'")), 0);
}

TEST_F(DemoDataTest, AStartAfterTheEndStopsTheRunAndSaysSo)
{
    ConsoleCapture console;
    // Built outside EXPECT_THROW, so an exception from the constructor could not be taken for the
    // refusal of the dates.
    DemoDataGenerator generator(db(), QRandomGenerator(seed));
    EXPECT_THROW(generator.generate_all_demo_data(QStringLiteral("2026-02-10"), QStringLiteral("2026-02-09")),
                 std::exception);
    EXPECT_TRUE(console.contains(QStringLiteral("Error during demo data generation: ")));
    EXPECT_FALSE(console.contains(QStringLiteral("Demo data generation complete!")));
    EXPECT_EQ(count(QStringLiteral("SELECT id FROM sales_invoices")), 0);
}

TEST_F(DemoDataTest, ABookWithoutTradeDebtorsStopsNamingIt)
{
    // Code 5500 stays in the chart and just its name changes, so this shows that the account is
    // looked up by name.
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Customers' WHERE code = '5500'"));
    ConsoleCapture console;
    EXPECT_THROW(DemoDataGenerator(db(), QRandomGenerator(seed)).generate_all_demo_data(), std::exception);
    EXPECT_TRUE(console.contains(QStringLiteral("trade debtors")));
    // The run must stop rather than fall back on creating a receivables account of its own.
    EXPECT_EQ(count(QStringLiteral("SELECT code FROM chart_of_accounts WHERE code = '1100' AND name = 'Accounts Receivable'")),
              0);
}

}  // namespace
