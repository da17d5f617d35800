// The demo book a fresh machine opens, as corvella_demo_book writes it.
#include "services/demo_data/demo_book.h"
#include "services/demo_data/demo_data.h"

#include "services/purchase/creditors_report.h"
#include "services/reports/system_verification.h"
#include "services/sales/customer_statement.h"
#include "services/sales/debtors_report.h"
#include "services/sales/invoice_entry.h"
#include "services/sales/invoice_journal.h"
#include "widgets/aged_report.h"

#include "book_checks.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>
#include <tuple>

namespace {

// Fixed, so that the book and the counts expected below do not depend on the day the tests run.
// The year-end text in the first test must move with it.
const QDate end_date(2026, 6, 30);

// Counts the rows that come back, so the query must select rows; a SELECT COUNT(*) would give 1
// whatever the table holds.
qint64 count(DatabaseService& db, const QString& sql) { return db.query(sql).size(); }

// An amount as the table shows it ("-£1,234.50"), in pennies.
qint64 shown_pennies(const QTableWidget& table, int row, int column)
{
    QString text = table.item(row, column)->text();
    // Keeps the digits and the minus sign, so "-£1,234.50" becomes -123450. This relies on the
    // table showing two decimals. Whole pennies add up exactly, which doubles might not.
    text.remove(QRegularExpression(QStringLiteral("[^-0-9]")));
    return text.toLongLong();
}

// The aged report as the page paints it: every column of the TOTAL row is the sum of the rows
// shown above it, and each row's Total the sum of its buckets.
void expect_aged_table_adds_up(DatabaseService& db, const QVector<aging::AgedParty>& parties, const char* what)
{
    // A failed ASSERT in here leaves this function only; the test that called it goes on.
    ASSERT_FALSE(parties.isEmpty()) << what;
    QVector<int> shown;
    // Asks for all the parties, in the order they were loaded.
    for (int i = 0; i < parties.size(); ++i)
        shown.append(i);
    QTableWidget table;
    fill_aged_table(&table, parties, shown, report_money(db), AgedReportTexts());
    const int total_row = table.rowCount() - 1;
    ASSERT_EQ(table.item(total_row, 0)->text(), QStringLiteral("TOTAL")) << what;
    for (int column = 1; column < table.columnCount(); ++column) {
        // Adds the amounts as shown, after rounding. Three rows of 0.334 each show 0.33, so a
        // TOTAL made from the unrounded figures would show 1.00 over a column that adds up to
        // 0.99.
        qint64 sum = 0;
        for (int row = 0; row < total_row; ++row)
            sum += shown_pennies(table, row, column);
        EXPECT_EQ(shown_pennies(table, total_row, column), sum)
            << what << ", column " << table.horizontalHeaderItem(column)->text().toStdString();
    }
    // Runs up to and including the TOTAL row, so that row has to add up across as well as down.
    // Column 0 holds the name and the last column the Total, so the buckets are what lies between.
    for (int row = 0; row <= total_row; ++row) {
        qint64 buckets = 0;
        for (int column = 1; column < table.columnCount() - 1; ++column)
            buckets += shown_pennies(table, row, column);
        EXPECT_EQ(shown_pennies(table, row, table.columnCount() - 1), buckets) << what << ", row " << row;
    }
}

// Writes the book, opens it again through DatabaseService as a program would, pins the counts the
// default seed gives, and then runs the shared checks and the aged reports over it.
TEST(DemoBookTest, TheDefaultSeedsBookIsTheSampleCompanyWithTwoTransfers)
{
    // Declared before the database object and so destroyed after it; the folder is removed when
    // nothing in this test uses the file any more.
    QTemporaryDir dir;
    // As scripts/run.sh writes it: into a data folder that does not exist yet.
    const QString folder = dir.filePath(QStringLiteral("share/Corvella"));
    const QString path = folder + QStringLiteral("/book.db");
    const demo_book::DemoBookResult result = demo_book::make_demo_book(path, DemoDataGenerator::default_seed, end_date);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_NEAR(result.debits, result.credits, 0.005);
    // Two zero totals would also agree, so this rules out an empty ledger.
    EXPECT_GT(result.debits, 0.0);
#ifdef Q_OS_UNIX
    // The folders it makes are the user's alone, as every folder the program makes.
    const QFileDevice::Permissions owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // On Unix, Qt also reports what the current user may do, in the User bits. They are masked
    // out, and any group or other permission that remains makes the comparison fail.
    for (const QString& made : {dir.filePath(QStringLiteral("share")), folder})
        EXPECT_EQ(QFileInfo(made).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                  owner_only)
            << made.toStdString();
    EXPECT_EQ(QFile(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif

    DatabaseService db(QStringLiteral("book.db"), folder);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM customers")), 10);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM suppliers")), 10);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM inventory_items")), 16);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM bank_accounts WHERE IFNULL(coa_code, '') <> ''")), 3);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM bank_accounts WHERE currency <> 'GBP'")), 2)
        << "the default seed gives two foreign bank accounts, so both transfers cross currencies";
    // GLOB matches the whole reference, so J001 counts, while a reference with a longer number or
    // another prefix does not.
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM journal_entries WHERE reference GLOB 'J[0-9][0-9][0-9]'")), 20);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM sales_invoices")), 50);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM purchase_bills")), 50);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM sales_credit_notes")), 2);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM purchase_debit_notes")), 2);
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM journal_entries WHERE reference LIKE 'TRF-DEMO-%'")), 2);
    // Two lines for each of the two transfers: the money leaving one account and arriving in the
    // other.
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM bank_transactions WHERE nominal_code = '5001'")), 4);
    EXPECT_EQ(db.get_company_settings()->value(QStringLiteral("year_end")).toString(), QStringLiteral("30/06/2026"));
    // Insurance is paid to the account of that name, not to employer's National Insurance.
    EXPECT_GT(count(db, QStringLiteral("SELECT id FROM bank_transactions WHERE description = 'Insurance'")), 0);
    // Works together with the count above it: without any Insurance line this query would return
    // nothing and pass.
    EXPECT_EQ(count(db, QStringLiteral("SELECT id FROM bank_transactions WHERE description = 'Insurance' "
                                       "AND nominal_code <> '2050'")),
              0);
    demo_book_checks::expect_consistent_book(db);
    demo_book_checks::expect_believable_book(db, end_date);
    expect_aged_table_adds_up(db, purchase::load_aging_creditors(db, end_date), "aged creditors");
    expect_aged_table_adds_up(db, sales::load_aging_debtors(db, end_date), "aged debtors");
}

// Saves one draft invoice into a finished book, then looks for it in the aged debtors, the
// historic debtors and the customer's statement, and checks that both debtor totals still equal
// account 5500.
TEST(DemoBookTest, ADraftAddedToTheSampleCompanyIsOwedNowhereAndTheDebtorsStillReconcile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(demo_book::make_demo_book(dir.filePath(QStringLiteral("book.db")), DemoDataGenerator::default_seed,
                                          end_date)
                    .ok);
    DatabaseService db(QStringLiteral("book.db"), dir.path());
    const qint64 customer = db.query(QStringLiteral("SELECT id FROM customers ORDER BY code LIMIT 1"))
                                .first()
                                .value(QStringLiteral("id"))
                                .toLongLong();
    // As the invoice dialog saves it on OK: a draft, not posted.
    sales::InvoiceInput input;
    input.customer_id = customer;
    // The invoice input takes its dates as day/month/year text, unlike the ISO text used for the
    // reports below.
    input.invoice_date = end_date.toString(QStringLiteral("dd/MM/yyyy"));
    input.due_date = end_date.addDays(30).toString(QStringLiteral("dd/MM/yyyy"));
    trade::DocumentLineInput line;
    const QVector<trade::AccountChoice> income = sales::load_income_accounts(db);
    ASSERT_FALSE(income.isEmpty());
    line.account_code = income.first().code;
    line.description = QStringLiteral("Consulting");
    // 3.5 times 260.75 is 912.625, so a draft that slipped into one of the totals would miss the
    // half-penny tolerance by a wide margin.
    line.quantity = 3.5;
    line.unit_price = 260.75;
    input.lines = {line};
    ASSERT_TRUE(sales::validate_invoice(db, input).ok);
    const sales::InvoiceSaveResult saved = sales::save_invoice(db, input, nullptr, QStringLiteral("tester"));
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    // The highest id is the invoice just saved, as nothing else writes to this book in between.
    const Record draft = db.query(QStringLiteral("SELECT * FROM sales_invoices ORDER BY id DESC LIMIT 1")).first();
    const QString number = draft.value(QStringLiteral("invoice_number")).toString();
    ASSERT_EQ(draft.value(QStringLiteral("status")).toString(), QStringLiteral("Draft"));
    // The rest of the test means something only if the invoice really is an unposted draft, so
    // both conditions are asserted before any report is read.
    ASSERT_FALSE(sales::is_invoice_posted(db, number));

    const QString as_of = end_date.toString(Qt::ISODate);
    const double debtors =
        db.get_trial_balance(QStringLiteral("0001-01-01"), as_of, false).value(QStringLiteral("5500")).balance();
    // Two loaders are added up separately, this one by party and the historic one by document, and
    // each must reach the ledger balance while leaving the draft's number out.
    double aged = 0.0;
    for (const aging::AgedParty& party : sales::load_aging_debtors(db, end_date)) {
        aged += party.sums.total;
        for (const aging::AgedDocument& document : party.documents)
            EXPECT_NE(document.number, number);
    }
    EXPECT_NEAR(aged, debtors, 0.005);
    double historic = 0.0;
    for (const aging::HistoricDocument& document : sales::load_historic_debtors(db, as_of)) {
        historic += document.outstanding;
        EXPECT_NE(document.number, number);
    }
    EXPECT_NEAR(historic, debtors, 0.005);
    for (const statement::StatementEntry& entry :
         sales::_fetch_customer_statement_transactions(db, customer, std::nullopt, std::nullopt))
        EXPECT_NE(entry.number, number);

    // One year back from 2026-06-30 is 2025-06-30, and a day later is 2025-07-01, the first day of
    // the financial year.
    const QString year_start = end_date.addYears(-1).addDays(1).toString(Qt::ISODate);
    const QString report = reports::verification_report_text(reports::verify_system(db, year_start, as_of));
    // The tick is part of the text searched for, so the same check reported with another mark does
    // not count as a pass.
    EXPECT_TRUE(report.contains(QStringLiteral("✓ Sales Ledger Debtors matches GL: "))) << report.toStdString();
}

// Makes two books from the same seed and end date and compares their text, then tries to write
// over the first.
TEST(DemoBookTest, OneSeedGivesOneBookAndAnExistingFileIsRefused)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.db"));
    const QString second = dir.filePath(QStringLiteral("second.db"));
    ASSERT_TRUE(demo_book::make_demo_book(first, 7, end_date).ok);
    ASSERT_TRUE(demo_book::make_demo_book(second, 7, end_date).ok);
    {
        // The inner block ends the life of both database objects before the first file is measured
        // and its path is used again.
        DatabaseService a(QStringLiteral("first.db"), dir.path());
        DatabaseService b(QStringLiteral("second.db"), dir.path());
        EXPECT_EQ(demo_book_checks::book_text(a), demo_book_checks::book_text(b));
    }
    // Taken before the repeated call and compared after it, to show that the refusal left the file
    // at the same size.
    const qint64 size = QFile(first).size();
    const demo_book::DemoBookResult again = demo_book::make_demo_book(first, 7, end_date);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.error.contains(QStringLiteral("exists already")));
    EXPECT_EQ(QFile(first).size(), size);
}

}  // namespace

TEST(DemoBookTest, EveryVerificationCheckPassesAlsoAfterRatesAreEnteredForDaysAlreadyPosted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(demo_book::make_demo_book(dir.filePath(QStringLiteral("book.db")), DemoDataGenerator::default_seed,
                                          end_date)
                    .ok);
    DatabaseService db(QStringLiteral("book.db"), dir.path());
    const QString year_start = end_date.addYears(-1).addDays(1).toString(Qt::ISODate);
    // Runs the verification for two periods and names the step in the message, so a failure tells
    // whether it was there before the new rates.
    const auto expect_all_pass = [&](const char* step) {
        // The periods end on 2025-12-30 and 2026-06-30, so a cut-off inside the year is tested as
        // well as the full one.
        for (const QString& to : {end_date.addMonths(-6).toString(Qt::ISODate), end_date.toString(Qt::ISODate)}) {
            const QString report = reports::verification_report_text(reports::verify_system(db, year_start, to));
            // A cross or a warning sign anywhere in the report counts as a failure.
            const bool every_check_passes = !report.contains(QStringLiteral("✗")) && !report.contains(QStringLiteral("⚠"));
            EXPECT_TRUE(every_check_passes) << step << ", to " << to.toStdString() << "\n" << report.toStdString();
            // The absence of bad marks would also hold for a report that left these checks out, so
            // two of them must be there with their tick.
            EXPECT_TRUE(report.contains(QStringLiteral("✓ Sales Ledger Debtors matches GL: ")));
            EXPECT_TRUE(report.contains(QStringLiteral("✓ Banking balances match GL")));
        }
    };
    // Run before any rate is changed, so that a later failure can be put down to the new rates.
    expect_all_pass("as generated");
    // New rates for days whose invoices, receipts and transfers were posted at the old ones.
    for (const auto& [currency, rate, day] : {std::make_tuple("EUR", 0.90, year_start),
                                              std::make_tuple("USD", 0.75, year_start),
                                              std::make_tuple("EUR", 0.83, end_date.addMonths(-8).toString(Qt::ISODate)),
                                              std::make_tuple("EUR", 0.80, end_date.toString(Qt::ISODate))})
        db.execute(QStringLiteral("INSERT OR REPLACE INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                                  "VALUES (?, ?, ?)"),
                   {QString::fromLatin1(currency), rate, day});
    // Figures already posted must keep their old rate. A report that valued 100.00 EUR posted at
    // 0.85 with a new rate of 0.90 would show 90.00 against 85.00 in the ledger.
    expect_all_pass("after new rates");
}
