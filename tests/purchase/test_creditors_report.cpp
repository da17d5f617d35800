/*
 * Checks the aged and the historic creditors reports, first by calling their loaders on a test
 * book and then through the purchase ledger page that shows them. The fixtures share one
 * PurchaseBook holding two suppliers and a bank account; a test writes its bills, payments, notes
 * and rates there before it loads a report. Ages count from a fixed day, handed to the aged loader
 * as an argument and to the page through the application clock, while the historic report takes
 * its as-of date as text.
 */
#include "core/app_clock.h"
#include "services/purchase/creditors_report.h"
#include "storage/database.h"
#include "support/dialog_driver.h"
#include "support/fixtures.h"
#include "support/ledger_tab_drivers.h"
#include "support/purchase_book.h"
#include "support/scripted_user_interaction.h"
#include "support/table_cells.h"
#include "support/trade_reports_steps.h"
#include "widgets/aged_report.h"
#include "windows/purchase_ledger/creditors_reports_tab.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QFont>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::cell_colour;
using testing_support::cell_text;
using testing_support::row_of;
using testing_support::PurchaseBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;
using aging::AgeBucket;

namespace {

// Pinned so that day counts and buckets come out the same whenever the tests run.
const QDate kToday(2025, 6, 30);

// Negative offsets lie in the past: day(-45) is "2025-05-16", which as a due date makes a bill 45
// days overdue.
QString day(int offset_from_today) { return kToday.addDays(offset_from_today).toString(Qt::ISODate); }

// Supplies the two suppliers most expectations lean on. Acme is added before Bolt, and the tests
// that index into parties or flattened rows expect Acme's entries first.
class CreditorsReportTest : public ::testing::Test {
protected:
    CreditorsReportTest()
    {
        acme = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme"));
        bolt = book.add_supplier(QStringLiteral("SUP002"), QStringLiteral("Bolt Ltd"));
        bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
    }

    // A bill of one line of `amount`, dated 30 days before it is due.
    qint64 bill(const QString& number, double amount, const QString& due, qint64 supplier = 0,
                const QString& currency = QStringLiteral("GBP"))
    {
        // The bill date matters as well as the due date, because it selects the exchange rate: a
        // bill due on day(0) is dated day(-30), 31 May 2025.
        const QString date = QDate::fromString(due, Qt::ISODate).addDays(-30).toString(Qt::ISODate);
        // A default argument cannot name a non-static member, so 0 stands for "no supplier given"
        // and becomes acme here.
        const qint64 id = book.add_bill(number, supplier ? supplier : acme, date,
                                        {PurchaseBook::BillLine{PurchaseBook::purchases(), 1.0, amount}}, currency);
        // The due date is written straight into the row after the bill exists, since add_bill is
        // given the bill date but no due date.
        book.db().execute(QStringLiteral("UPDATE purchase_bills SET due_date = ? WHERE id = ?"), {due, id});
        return id;
    }

    // Flattens the parties into one list, keeping the loader's order of parties and of documents
    // within each, so tests can address a row by its index.
    QVector<aging::AgedDocument> aged()
    {
        QVector<aging::AgedDocument> all;
        for (const aging::AgedParty& party : purchase::load_aging_creditors(book.db(), kToday))
            all += party.documents;
        return all;
    }

    PurchaseBook book;
    qint64 acme = 0;
    qint64 bolt = 0;
    qint64 bank = 0;
};

TEST_F(CreditorsReportTest, DaysPastDueChooseTheBucket)
{
    // The values sit on the bucket edges: a bill due today is still Current, day 1 opens the first
    // overdue bucket, day 90 is the last of 61-90 and day 91 the first of Over90.
    const struct {
        int days_ago;
        AgeBucket bucket;
        qint64 days_overdue;
    } cases[] = {{0, AgeBucket::Current, 0}, {1, AgeBucket::Days1To30, 1}, {90, AgeBucket::Days61To90, 90},
                 {91, AgeBucket::Over90, 91}};
    int number = 0;
    for (const auto& c : cases)
        bill(QStringLiteral("BILL%1").arg(++number, 6, 10, QLatin1Char('0')), 10.0, day(-c.days_ago));
    // Rows are matched to cases by index, so this also relies on the loader returning the bills in
    // number order, the order in which they were entered.
    const QVector<aging::AgedDocument> rows = aged();
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].bucket, cases[i].bucket) << cases[i].days_ago;
        EXPECT_EQ(rows[i].days_overdue, cases[i].days_overdue);
    }
}

TEST_F(CreditorsReportTest, OutstandingCountsPaymentsCountedNotesAndTheRateOfTheBillDate)
{
    // These two bills straddle the cut-off for a settled balance: 0.01 is left out of the report
    // and 0.02 stays in, as the expected list of numbers shows.
    bill(QStringLiteral("BILL000001"), 0.01, day(0));
    bill(QStringLiteral("BILL000002"), 0.02, day(0));
    // No stored rate: 1.0; a stored one: the newest on or before the bill date.
    bill(QStringLiteral("BILL000003"), 100.0, day(0), acme, QStringLiteral("USD"));
    // The EUR bill below is due today and so dated day(-30). The rate of day(-35) is the newest
    // one not after that, hence 100 x 0.90 = 90; the rate of day(-1) comes too late and the one of
    // day(-100) is superseded.
    book.add_rate(QStringLiteral("EUR"), day(-100), 0.80);
    book.add_rate(QStringLiteral("EUR"), day(-35), 0.90);
    book.add_rate(QStringLiteral("EUR"), day(-1), 0.95);
    bill(QStringLiteral("BILL000004"), 100.0, day(0), acme, QStringLiteral("EUR"));
    const qint64 noted = bill(QStringLiteral("BILL000005"), 100.0, day(0));
    // Of the four notes on this bill just the last, for 30, lowers the balance: 100 - 30 = 70. The
    // Draft one, the Reversed one and the Applied one added with the extra true argument must
    // leave it alone.
    book.add_debit_note(noted, QStringLiteral("DN-00001"), day(-5), 10.0, PurchaseBook::purchases(), QStringLiteral("Draft"));
    book.add_debit_note(noted, QStringLiteral("DN-00002"), day(-5), 10.0, PurchaseBook::purchases(), QStringLiteral("Reversed"));
    book.add_debit_note(noted, QStringLiteral("DN-00003"), day(-5), 10.0, PurchaseBook::purchases(), QStringLiteral("Applied"), true);
    book.add_debit_note(noted, QStringLiteral("DN-00004"), day(-5), 30.0, PurchaseBook::purchases());
    const qint64 overpaid = bill(QStringLiteral("BILL000006"), 100.0, day(-10), bolt);
    // An overpayment has to stay visible as a negative balance: 100 - 105 = -5. The test for small
    // balances must therefore not drop everything below its limit.
    book.add_payment(overpaid, QStringLiteral("PAY-00001"), day(-5), 105.0, bank);

    const QVector<aging::AgedDocument> rows = aged();
    QStringList numbers;
    for (const aging::AgedDocument& row : rows)
        numbers << row.number;
    EXPECT_EQ(numbers, QStringList({"BILL000002", "BILL000003", "BILL000004", "BILL000005", "BILL000006"}));
    EXPECT_NEAR(rows[1].outstanding, 100.0, 1e-9);
    EXPECT_NEAR(rows[2].outstanding, 90.0, 1e-9);
    EXPECT_NEAR(rows[3].outstanding, 70.0, 1e-9);
    EXPECT_NEAR(rows[4].outstanding, -5.0, 1e-9);
    // Loaded again by party, because the flattened rows carry no sums. Bolt is the second party,
    // and its bill is 10 days overdue, so the -5 reaches both the 1-30 bucket and the total.
    const QVector<aging::AgedParty> parties = purchase::load_aging_creditors(book.db(), kToday);
    ASSERT_EQ(parties.size(), 2);
    EXPECT_NEAR(parties[1].sums.of_key(QStringLiteral("days_1_30")), -5.0, 1e-9);
    EXPECT_NEAR(parties[1].sums.total, -5.0, 1e-9);
}

TEST_F(CreditorsReportTest, HistoricCountsOnlyWhatWasDatedByTheAsOfDate)
{
    // As of 31 December 2024 the payment of 10 December counts and the one of 10 January does not:
    // 300 - 50 = 250. Counting both would give 150.
    const qint64 paid_later = book.add_bill(QStringLiteral("BILL000001"), acme, QStringLiteral("2024-12-01"),
                                            {PurchaseBook::BillLine{PurchaseBook::purchases(), 1.0, 300.0}});
    book.add_payment(paid_later, QStringLiteral("PAY-00001"), QStringLiteral("2024-12-10"), 50.0, bank);
    book.add_payment(paid_later, QStringLiteral("PAY-00002"), QStringLiteral("2025-01-10"), 100.0, bank);
    book.add_bill(QStringLiteral("BILL000002"), bolt, QStringLiteral("2024-12-20"),
                  {PurchaseBook::BillLine{PurchaseBook::purchases(), 1.0, 75.0}});
    // Dated two days after the as-of date, so it must be missing altogether, which leaves two
    // rows.
    book.add_bill(QStringLiteral("BILL000003"), bolt, QStringLiteral("2025-01-02"),
                  {PurchaseBook::BillLine{PurchaseBook::purchases(), 1.0, 9.0}});

    const QVector<aging::HistoricDocument> rows = purchase::load_historic_creditors(book.db(), QStringLiteral("2024-12-31"));
    ASSERT_EQ(rows.size(), 2);
    // The bill of 20 December comes before the one of 1 December, although its number is higher.
    EXPECT_EQ(rows[0].number, QStringLiteral("BILL000002"));
    EXPECT_EQ(rows[0].days_overdue, 0);  // not yet due: never below 0
    EXPECT_TRUE(rows[0].last_payment.isEmpty());
    EXPECT_EQ(rows[1].number, QStringLiteral("BILL000001"));
    EXPECT_DOUBLE_EQ(rows[1].outstanding, 250.0);
    // The last payment obeys the as-of date too: the later payment of 10 January must not show up
    // here.
    EXPECT_EQ(rows[1].last_payment, QStringLiteral("2024-12-10"));
}

// ---- The page --------------------------------------------------------------------------------

class CreditorsPageTest : public CreditorsReportTest {
protected:
    CreditorsPageTest()
    {
        // The clock is fixed before the page is built, so whatever the page reads from it during
        // construction already falls on kToday.
        app_clock::set_now_function([] { return QDateTime(kToday, QTime(12, 0)); });
        page = std::make_unique<PurchaseLedgerPage>(book.shared(), nullptr);
        page->resize(1200, 800);
        page->show();
    }
    // The clock function is set outside the fixture and would outlive it, so it is replaced by an
    // empty one for the tests that follow.
    ~CreditorsPageTest() override { app_clock::set_now_function({}); }

    // The reports tab is found as the last tab of the page. Sub-tab 0 is the aged report and is
    // loaded here; sub-tab 1 is the historic one, which the tests load themselves once they have
    // typed an as-of date.
    void show_report(int sub_tab)
    {
        drive(*page).tabs()->setCurrentIndex(drive(*page).tabs()->count() - 1);
        drive(page->reports_tab()).reports_sub_tabs()->setCurrentIndex(sub_tab);
        if (sub_tab == 0)
            page->reports_tab().load_aging_creditors_report();
    }

    // The title and row count of the drill-down a double-click opens; empty when none opens.
    QPair<QString, int> drill_down(int row, int column)
    {
        // The helper double-clicks the cell and reports what the dialog showed. Callers tell
        // "nothing opened" by the empty title.
        const testing_support::AgedDrillDownSeen seen =
            testing_support::double_click_aged_cell(page->reports_tab(), dialogs, row, column);
        return {seen.title, static_cast<int>(seen.rows.size())};
    }

    ScriptedUserInteraction ui;
    testing_support::ModalDialogDrivers dialogs;
    // Declared last and so destroyed first: the page goes while the dialog drivers, the scripted
    // answers and the book are still alive.
    std::unique_ptr<PurchaseLedgerPage> page;
};

TEST_F(CreditorsReportTest, BothReportsLeaveOutAnUnreadableDueDateAndSaySo)
{
    const qint64 id = bill(QStringLiteral("BILL-001"), 10.0, day(0));
    // A due date that is no date can be stored, so each loader has to skip the bill and name both
    // it and the bad text on the console, not fail or put it in some bucket.
    book.db().execute(QStringLiteral("UPDATE purchase_bills SET due_date = 'soon' WHERE id = ?"), {id});
    testing_support::ConsoleCapture console;
    EXPECT_TRUE(aged().isEmpty());
    EXPECT_TRUE(console.contains(QStringLiteral("Error processing bill BILL-001: due date 'soon'")));
    // A separate capture for the second loader, so that the message printed by the aged report is
    // not taken for the historic one's.
    testing_support::ConsoleCapture historic_console;
    EXPECT_TRUE(purchase::load_historic_creditors(book.db(), day(0)).isEmpty());
    EXPECT_TRUE(historic_console.contains(QStringLiteral("Error processing bill BILL-001: due date 'soon'")));
}

TEST_F(CreditorsReportTest, UnreadableDebitNotesReachTheCaller)
{
    bill(QStringLiteral("BILL-001"), 100.0, day(0));
    // Renaming the table makes reading the notes fail. If the loader swallowed that error, the
    // bill would be reported without its notes and the balance could be overstated unnoticed.
    book.db().execute(QStringLiteral("ALTER TABLE purchase_debit_notes RENAME TO gone_debit_notes"));
    EXPECT_THROW(purchase::load_aging_creditors(book.db(), kToday), DatabaseError);
}

TEST_F(CreditorsPageTest, AgedTableColoursBucketsAndDrillsDownUnderASearch)
{
    // Acme gets 200 in the 31-60 column (3) and 100 not yet overdue, Bolt 50 in the Over 90 column
    // (5). With the TOTAL row that makes three rows.
    bill(QStringLiteral("BILL000001"), 200.0, day(-45));
    bill(QStringLiteral("BILL000002"), 100.0, day(0));
    bill(QStringLiteral("BILL000003"), 50.0, day(-100), bolt);
    show_report(0);
    QTableWidget* table = drive(page->reports_tab()).aging_table();
    ASSERT_EQ(table->rowCount(), 3);
    const int acme_row = row_of(table, QStringLiteral("SUP001 - Acme"));
    EXPECT_EQ(table->item(acme_row, 3)->text(), QStringLiteral("£200.00"));
    // Red marks an overdue bucket that holds money. The row's overall sum in column 6 stays
    // uncoloured although it is not zero, and so does the empty 1-30 bucket in column 2.
    EXPECT_EQ(table->item(acme_row, 3)->foreground().color(), QColor(Qt::red));
    EXPECT_NE(table->item(acme_row, 6)->foreground().color(), QColor(Qt::red));
    EXPECT_NE(table->item(acme_row, 2)->foreground().color(), QColor(Qt::red));

    EXPECT_EQ(drill_down(acme_row, 3), qMakePair(QStringLiteral("31-60 Days Bills for SUP001 - Acme"), 1));
    EXPECT_EQ(drill_down(row_of(table, QStringLiteral("TOTAL")), 5), qMakePair(QStringLiteral("All Over 90 Days Bills"), 1));
    // The drill-down has to respect the search: the TOTAL row now opens Acme's two bills, not all
    // three in the book.
    QTest::keyClicks(drive(page->reports_tab()).aging_search_input(), QStringLiteral("acme"));
    EXPECT_EQ(drill_down(row_of(table, QStringLiteral("TOTAL")), 6), qMakePair(QStringLiteral("All Outstanding Bills"), 2));
    // An empty bucket opens no dialog; the user gets a message instead.
    EXPECT_TRUE(drill_down(row_of(table, QStringLiteral("SUP001 - Acme")), 2).first.isEmpty());
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("No Bills"), QStringLiteral("No bills found for this selection.")));
    // The keys are added to the text already there, so the search becomes "acmezz". With no match
    // this table drops its TOTAL row too, unlike the historic one.
    QTest::keyClicks(drive(page->reports_tab()).aging_search_input(), QStringLiteral("zz"));
    EXPECT_EQ(table->rowCount(), 0);
}

TEST_F(CreditorsPageTest, HistoricTableKeepsItsTotalRowAndRefusesImpossibleDates)
{
    bill(QStringLiteral("BILL000001"), 80.0, QStringLiteral("2024-12-15"));
    show_report(1);
    QTableView* table = drive(page->reports_tab()).historic_table();
    // The as-of date is typed as dd/mm/yyyy, and it is the Return key that loads the report.
    testing_support::retype(drive(page->reports_tab()).historic_date_input(), QStringLiteral("31/12/2024"));
    QTest::keyClick(drive(page->reports_tab()).historic_date_input(), Qt::Key_Return);
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(cell_text(table, 0, 4), QStringLiteral("£80.00"));
    EXPECT_EQ(cell_colour(table, 0, 4), QColor(Qt::red));
    // Due on 15 December and viewed as of the 31st: 31 - 15 = 16 days.
    EXPECT_EQ(cell_text(table, 0, 6), QStringLiteral("16"));
    EXPECT_EQ(cell_text(table, 0, 5), QString());
    EXPECT_EQ(cell_colour(table, 1, 4), QColor(Qt::red)) << "the TOTAL row's sum, above zero";
    EXPECT_TRUE(table->model()->index(1, 0).data(Qt::FontRole).value<QFont>().bold());

    // With every bill filtered out the TOTAL row remains and its sum is worked out afresh from the
    // visible rows, so £80.00 becomes £0.00.
    QTest::keyClicks(drive(page->reports_tab()).historic_search_input(), QStringLiteral("nothing"));
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(cell_text(table, 0, 0), QStringLiteral("TOTAL"));
    EXPECT_EQ(cell_text(table, 0, 4), QStringLiteral("£0.00"));
    EXPECT_EQ(cell_colour(table, 0, 4, Qt::BackgroundRole), QColor(211, 211, 211));
    EXPECT_FALSE(table->model()->index(0, 4).data(Qt::ForegroundRole).isValid()) << "a sum of zero keeps the default";

    ui.clear();
    testing_support::expect_as_of_dates_checked(page->reports_tab(), ui,
                                                [this] { page->reports_tab().load_historic_creditors_report(); });
    // "Load Report" also refuses a year cut short.
    ui.clear();
    testing_support::retype(drive(page->reports_tab()).historic_date_input(), QStringLiteral("12/03/202"));
    page->reports_tab().load_historic_creditors_report();
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Invalid Date")));
}

TEST_F(CreditorsPageTest, TablesSortAmountsByValueWithTotalLastAndABadDateIsAnsweredOnce)
{
    // The amounts are chosen so that sorting by text would fail: "£1..." comes before "£9...", yet
    // 9 has to sort below 1000.
    bill(QStringLiteral("BILL000001"), 1000.0, QStringLiteral("2024-12-15"));
    bill(QStringLiteral("BILL000002"), 9.0, QStringLiteral("2024-12-16"), bolt);
    show_report(1);
    QTableView* table = drive(page->reports_tab()).historic_table();
    testing_support::retype(drive(page->reports_tab()).historic_date_input(), QStringLiteral("31/12/2024"));
    QTest::keyClick(drive(page->reports_tab()).historic_date_input(), Qt::Key_Return);
    ASSERT_EQ(table->model()->rowCount(), 3);
    // Lists the rows in displayed order by bill number (column 1), with the total row recognised
    // by its label in column 0.
    const auto numbers = [table] {
        QStringList cells;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            cells << (cell_text(table, row, 0) == QLatin1String("TOTAL") ? QStringLiteral("TOTAL")
                                                                          : cell_text(table, row, 1));
        return cells;
    };
    table->sortByColumn(4, Qt::AscendingOrder);
    EXPECT_EQ(numbers(), QStringList({"BILL000002", "BILL000001", "TOTAL"}));
    table->sortByColumn(4, Qt::DescendingOrder);
    EXPECT_EQ(numbers(), QStringList({"BILL000001", "BILL000002", "TOTAL"}));
    // Dates by their stored text, parties by their name, the TOTAL row last whichever way.
    table->sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(numbers(), QStringList({"BILL000002", "BILL000001", "TOTAL"}));
    table->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(numbers(), QStringList({"BILL000001", "BILL000002", "TOTAL"}));
    table->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(cell_text(table, 0, 0), QStringLiteral("SUP002 - Bolt Ltd"));

    testing_support::expect_impossible_as_of_date_answered_once(page->reports_tab(), ui);
}

}  // namespace
