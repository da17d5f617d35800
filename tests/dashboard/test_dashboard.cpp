// The dashboard: its period rules, trends and figures on small books, and the page driven as a
// user would (navigation, typed dates, the cards' grid, the card choice and its dialog).
#include "services/dashboard/dashboard_summary.h"
#include "support/dashboard_page_driver.h"
#include "windows/dashboard/customize_dashboard_dialog.h"
#include "windows/dashboard/dashboard_card.h"
#include "windows/dashboard/dashboard_page.h"

#include "installation/backup_restore.h"
#include "installation/database_opener.h"
#include "support/database_dump.h"
#include "support/modal_dialogs.h"
#include "support/packaged_layout.h"
#include "support/sales_book.h"
#include "support/scripted_login.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "support/user_fixtures.h"
#include "windows/main_window.h"
#include "windows/settings/settings_page.h"

#include "core/app_clock.h"
#include "storage/database.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

using testing_support::drive;
using testing_support::LedgerBook;
using testing_support::SalesBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

QDate day(const char* text) { return QDate::fromString(QString::fromLatin1(text), "yyyy-MM-dd"); }

// Both ends of a period count as days: January to March 2025 is 90 days, so the period before
// starts on 3 October 2024. The 365 days of 2025 reach back to 2 January 2024, because 2024 has
// 366.
TEST(DashboardRules, ThePreviousPeriodEndsTheDayBeforeAndSpansAsManyDays)
{
    struct Case {
        const char* from;
        const char* to;
        const char* previous_from;
        const char* previous_to;
    };
    const Case cases[] = {
        {"2025-01-01", "2025-03-31", "2024-10-03", "2024-12-31"},
        {"2025-01-01", "2025-12-31", "2024-01-02", "2024-12-31"},
        {"2025-05-10", "2025-05-10", "2025-05-09", "2025-05-09"},
    };
    for (const Case& c : cases) {
        const dashboard::Period previous = dashboard::previous_period(day(c.from), day(c.to));
        EXPECT_EQ(previous.from, day(c.previous_from)) << c.from;
        EXPECT_EQ(previous.to, day(c.previous_to)) << c.from;
    }
}

// The change is divided by the previous value with its sign, so 50 after -100 is 150 / -100 and
// shows as a fall of 150%. After zero there is nothing to divide by: a gain shows as New, and zero
// or a loss shows no trend.
TEST(DashboardRules, TrendsCompareWithThePreviousValueAndItsSign)
{
    struct Case {
        double current;
        double previous;
        const char* trend;
    };
    // 1000.2 against 1000 is a rise of 0.02%, which keeps its arrow though it prints as 0.0%.
    // 1000.05 is a rise of 0.005% and shows nothing, so the cut-off lies between the two.
    const Case cases[] = {
        {500, 0, "↑ New"}, {0, 0, ""},           {-5, 0, ""},          {1000.2, 1000, "↑ 0.0%"},
        {1000.05, 1000, ""}, {50, -100, "↓ 150.0%"}, {1125, 1000, "↑ 12.5%"}, {800, 1000, "↓ 20.0%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dashboard::calculate_trend(c.current, c.previous), QString::fromUtf8(c.trend))
            << c.current << " against " << c.previous;
}

// The year needs four digits and the day must exist, so 1/2/25 and 31/02/2025 both give no value.
// The stored form 2025-02-01 is refused as well.
TEST(DashboardRules, TypedDatesTakeOneDigitDayAndMonthButNoImpossibleDay)
{
    EXPECT_EQ(dashboard::read_typed_date("1/2/2025"), QDate(2025, 2, 1));
    EXPECT_EQ(dashboard::read_typed_date("31/12/2025"), QDate(2025, 12, 31));
    for (const char* text : {"31/02/2025", "2025-02-01", "1/2/25", "", "01/13/2025"})
        EXPECT_FALSE(dashboard::read_typed_date(text).has_value()) << text;
}

// The year end tells on which month and day a financial year closes, not which single year is
// meant: with 2027-03-31, the year to 2028-03-31 also counts as a whole one.
TEST(DashboardRules, AWholeFinancialYearComparesWithTheTwelveMonthsBefore)
{
    struct Case {
        const char* year_end;
        const char* from;
        const char* to;
        const char* previous_from;
        const char* previous_to;
    };
    // With a year end of 29 February, a year closes on the 28th where there is no 29th, so the
    // year to 29 February 2028 compares with the one from 1 March 2026 to 28 February 2027.
    const Case cases[] = {
        {"2027-03-31", "2026-04-01", "2027-03-31", "2025-04-01", "2026-03-31"},
        // A year holding 29 February: the twelve months before, not 366 days back.
        {"2027-03-31", "2027-04-01", "2028-03-31", "2026-04-01", "2027-03-31"},
        {"2025-12-31", "2025-01-01", "2025-12-31", "2024-01-01", "2024-12-31"},
        {"2025-12-31", "2024-01-01", "2024-12-31", "2023-01-01", "2023-12-31"},
        {"2028-02-29", "2027-03-01", "2028-02-29", "2026-03-01", "2027-02-28"},
        {"2028-02-29", "2028-03-01", "2029-02-28", "2027-03-01", "2028-02-29"},
        // Any other period: as many days before.
        {"2027-03-31", "2027-01-01", "2027-03-31", "2026-10-03", "2026-12-31"},
        {"2025-12-31", "2025-05-10", "2025-05-10", "2025-05-09", "2025-05-09"},
    };
    for (const Case& c : cases) {
        const dashboard::Period previous = dashboard::comparison_period(day(c.year_end), day(c.from), day(c.to));
        EXPECT_EQ(previous.from, day(c.previous_from)) << c.year_end << " " << c.from;
        EXPECT_EQ(previous.to, day(c.previous_to)) << c.year_end << " " << c.from;
    }
}

TEST(DashboardRules, TheCardChoiceKeepsUnknownMembersAndShowsEverythingWhenUnreadable)
{
    // The text does not name expenses, and a card without a member counts as shown. The member
    // old_card belongs to no card but must survive being parsed and written back.
    const QVariantMap choice = dashboard::parse_card_visibility(R"({"revenue": false, "old_card": true})");
    EXPECT_FALSE(dashboard::is_card_shown(choice, "revenue"));
    EXPECT_TRUE(dashboard::is_card_shown(choice, "expenses"));
    EXPECT_TRUE(dashboard::card_visibility_json(choice).contains("\"old_card\":true"));
    // The last text is valid JSON but not an object, and it is treated like the broken ones: the
    // result is a full choice of twelve members, not an empty one.
    for (const char* text : {"", "not json", "[false]"}) {
        const QVariantMap all = dashboard::parse_card_visibility(text);
        EXPECT_EQ(all.size(), 12) << text;
        EXPECT_TRUE(dashboard::is_card_shown(all, "revenue")) << text;
    }
}

// Google Test builds a new fixture for each test, so each one posts into its own book. The figures
// are computed straight from that book, without a page in between.
class DashboardFiguresTest : public ::testing::Test {
protected:
    dashboard::SummaryFigures figures(const char* from = "2025-01-01", const char* to = "2025-12-31")
    {
        return dashboard::compute_summary(book.db(), day(from), day(to));
    }
    SalesBook book;
};

// Revenue is 1000 - 50 = 950. Expenses are 400 of purchases, less the 30 credited to rent, plus
// the exchange loss of 11, which makes 381; the tax of 99 is kept out of them and comes off the
// profit alone.
TEST_F(DashboardFiguresTest, TheMoneyCardsAreTheProfitAndLossFigures)
{
    book.add_journal("2025-02-01", {{LedgerBook::debtors(), 1000, 0}, {LedgerBook::sales(), 0, 1000}});
    // Other Income with a net debit lowers revenue; Rent with a net credit lowers expenses; an
    // exchange loss is an expense; the net profit is after tax.
    book.add_journal("2025-02-02", {{LedgerBook::other_income(), 50, 0}, {LedgerBook::debtors(), 0, 50}});
    book.add_journal("2025-02-03", {{LedgerBook::purchases(), 400, 0}, {LedgerBook::creditors(), 0, 400}});
    book.add_journal("2025-02-04", {{LedgerBook::creditors(), 30, 0}, {LedgerBook::rent(), 0, 30}});
    book.add_journal("2025-02-05", {{LedgerBook::corporation_tax(), 99, 0}, {LedgerBook::creditors(), 0, 99}});
    book.add_journal("2025-02-06", {{LedgerBook::fx(), 11, 0}, {LedgerBook::creditors(), 0, 11}});
    // Dated in the year before, so it counts towards the previous revenue and the debtors balance,
    // but not towards the revenue, profit or journal count of 2025.
    book.add_journal("2024-06-01", {{LedgerBook::debtors(), 800, 0}, {LedgerBook::sales(), 0, 800}});

    const dashboard::SummaryFigures f = figures();

    EXPECT_DOUBLE_EQ(f.revenue, 950);
    EXPECT_DOUBLE_EQ(f.expenses, 381);
    EXPECT_DOUBLE_EQ(f.profit, 950 - 381 - 99);
    EXPECT_DOUBLE_EQ(f.profit, book.db().calculate_net_income("2025-01-01", "2025-12-31").net_income);
    EXPECT_DOUBLE_EQ(f.previous_revenue, 800);
    // The outstanding figures are balances at the end date, not movements within the period:
    // debtors hold 1000 - 50 + 800 = 1750, with the journal of 2024 included, and creditors 400 -
    // 30 + 99 + 11 = 480.
    EXPECT_DOUBLE_EQ(f.outstanding_invoices, 1750);
    EXPECT_DOUBLE_EQ(f.outstanding_bills, 480);
    EXPECT_EQ(f.journals, 6);
    EXPECT_EQ(f.symbol, "£");
}

TEST_F(DashboardFiguresTest, TheBankBalanceLeavesOutTransfersButCountsInactiveBanks)
{
    const qint64 current = book.add_bank_account("Current", LedgerBook::current_account());
    const qint64 savings = book.add_bank_account("Savings", LedgerBook::savings_account());
    book.add_bank_line(current, "2025-03-01", 500, LedgerBook::sales(), "Takings");
    book.add_bank_line(savings, "2025-03-01", 200, LedgerBook::sales(), "Takings");
    // The 70 that left the current account lowers the balance, while the 70 on the transfers
    // account is not counted as bank money: 500 + 200 - 70 = 630. Being a journal, it adds nothing
    // to the transaction count, which stays at the two bank lines.
    book.add_journal("2025-03-02", {{LedgerBook::transfers(), 70, 0}, {LedgerBook::current_account(), 0, 70}});
    book.set_account_active(LedgerBook::savings_account(), false);

    const dashboard::SummaryFigures f = figures();

    EXPECT_DOUBLE_EQ(f.bank_balance, 630);
    EXPECT_EQ(f.transactions, 2);
}

TEST_F(DashboardFiguresTest, FromAfterToEmptiesThePeriodButNotTheBalancesAtTo)
{
    const qint64 current = book.add_bank_account("Current", LedgerBook::current_account());
    book.add_bank_line(current, "2025-03-01", 500, LedgerBook::sales(), "Takings");
    book.add_journal("2025-03-05", {{LedgerBook::debtors(), 90, 0}, {LedgerBook::sales(), 0, 90}});

    // With the start after the end, no entry can fall in the period. The bank balance and the
    // debtors depend on the end date alone, and both March entries lie before 30 June.
    const dashboard::SummaryFigures f = figures("2025-12-31", "2025-06-30");

    EXPECT_DOUBLE_EQ(f.revenue, 0);
    EXPECT_EQ(f.transactions, 0);
    EXPECT_EQ(f.journals, 0);
    EXPECT_DOUBLE_EQ(f.bank_balance, 500);
    EXPECT_DOUBLE_EQ(f.outstanding_invoices, 90);
}

TEST_F(DashboardFiguresTest, WithoutADebtorsAccountTheInvoicesThemselvesAreAddedUp)
{
    // Without this account there is no ledger balance to read, so the figure has to be built from
    // the invoices, their receipts and their credit notes.
    book.remove_account(LedgerBook::debtors());
    book.add_rate("USD", "2025-01-01", 0.8);
    const qint64 customer = book.add_customer("C1", "Customer");
    const qint64 pounds = book.add_invoice("INV-00001", customer, "2025-02-01", {{LedgerBook::sales(), 1, 300}});
    book.add_receipt(pounds, "RCP-00001", "2025-02-10", 100);
    book.add_credit_note(pounds, "CN-00001", "2025-02-11", 50);
    // A draft credit note takes nothing off, so this invoice leaves 300 - 100 - 50 = 150.
    book.add_credit_note(pounds, "CN-00002", "2025-02-11", 40, "Draft");
    // At the stored rate of its date, since its own rate is the default 1.0.
    book.add_invoice("INV-00002", customer, "2025-02-01", {{LedgerBook::sales(), 1, 100}}, "USD");
    // Settled: nothing outstanding.
    const qint64 paid = book.add_invoice("INV-00003", customer, "2025-02-01", {{LedgerBook::sales(), 1, 10}});
    book.add_receipt(paid, "RCP-00002", "2025-02-10", 10);

    // The dollar invoice adds 100 at a rate of 0.8, which is 80.
    EXPECT_DOUBLE_EQ(figures().outstanding_invoices, 150 + 80);
}

// ---- the page ---------------------------------------------------------------------------------

class DashboardPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The page takes the current year from this clock, so the expected dates hold whenever the
        // tests are run.
        app_clock::set_now_function([] { return QDateTime(QDate(2026, 6, 15), QTime(9, 0)); });
    }
    void TearDown() override
    {
        // The page goes first, so its destructor still runs under the fixed clock.
        page.reset();
        app_clock::set_now_function({});
    }
    DashboardPage& open()
    {
        // The page takes its period from the stored year end while it is built, so a test must
        // write its settings before this call. A second call replaces the page; the new one is
        // built before the old one is destroyed.
        page = std::make_unique<DashboardPage>(book.shared(), nullptr);
        return *page;
    }
    // Runs a deferred pass now, as its timer would.
    static void fire(QTimer* timer)
    {
        // An active timer proves that the page asked for a pass. A failed check here returns from
        // this function alone, and the calling test goes on.
        ASSERT_TRUE(timer->isActive());
        // Stopped first, so the event loop does not run the same pass again. The timeout signal is
        // private to QTimer and is therefore invoked by name; the direct connection runs the
        // connected work before this function returns.
        timer->stop();
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    }
    testing_support::DashboardPageDriver widgets() { return testing_support::DashboardPageDriver(*page); }
    // Needs open() to have run and `key` to name an existing card, because the pointers are used
    // as they come.
    QString value(const QString& key) { return drive(*widgets().card_widgets().value(key)).value_label()->text(); }
    QString period() { return widgets().from_date()->text() + " - " + widgets().to_date()->text(); }

    SalesBook book;
    std::unique_ptr<DashboardPage> page;
};

TEST_F(DashboardPageTest, WithoutAYearEndThePeriodIsThisCalendarYear)
{
    // Without a settings row there is no year end to read, so the year comes from the clock, which
    // stands at 15 June 2026. No pass has run yet, so the cards still show zero.
    book.db().execute("DELETE FROM company_settings");
    open();
    EXPECT_EQ(period(), "01/01/2026 - 31/12/2026");
    EXPECT_EQ(widgets().year_end_btn()->text(), "YE 31/12/2026");
    EXPECT_EQ(widgets().summary_label()->text(), "Loading...");
    EXPECT_EQ(value("revenue"), "£0.00");
}

TEST_F(DashboardPageTest, TheYearIsTheFinancialYearEndingOnTheYearEndAndTheButtonsStepOneSuch)
{
    struct Case {
        const char* stored;
        const char* button;
        const char* year;
        const char* next;
        const char* two_back;
    };
    // The year end may be stored in either of two date forms, and both give the same year. In the
    // last case the closing day follows the calendar: 29/02/2028, then 28/02/2029, and 28/02/2026
    // two years back.
    const Case cases[] = {
        {"2027-03-31", "YE 31/03/2027", "01/04/2026 - 31/03/2027", "01/04/2027 - 31/03/2028", "01/04/2024 - 31/03/2025"},
        {"31/03/2027", "YE 31/03/2027", "01/04/2026 - 31/03/2027", "01/04/2027 - 31/03/2028", "01/04/2024 - 31/03/2025"},
        {"31/12/2025", "YE 31/12/2025", "01/01/2025 - 31/12/2025", "01/01/2026 - 31/12/2026", "01/01/2023 - 31/12/2023"},
        {"29/02/2028", "YE 29/02/2028", "01/03/2027 - 29/02/2028", "01/03/2028 - 28/02/2029", "01/03/2025 - 28/02/2026"},
    };
    for (const Case& c : cases) {
        book.db().execute("UPDATE company_settings SET year_end = ?", {QString::fromLatin1(c.stored)});
        open();
        EXPECT_EQ(period(), c.year) << c.stored;
        EXPECT_EQ(widgets().year_end_btn()->text(), c.button) << c.stored;
        QTest::mouseClick(widgets().next_year_btn(), Qt::LeftButton);
        EXPECT_EQ(period(), c.next) << c.stored;
        // One step forward was taken above, so three steps back end two years before the stored
        // year.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(widgets().previous_year_btn(), Qt::LeftButton);
        EXPECT_EQ(period(), c.two_back) << c.stored;
        // Returns to the stored year end however far the period was moved, which also brings back
        // a 29 February that the steps had turned into the 28th.
        QTest::mouseClick(widgets().year_end_btn(), Qt::LeftButton);
        EXPECT_EQ(period(), c.year) << c.stored;
    }
}

// The year from 1 April 2026 is compared with the one from 1 April 2025: revenue of 1500 against
// 1200 is up 25%, and expenses of 400 against 500 are down 20%.
TEST_F(DashboardPageTest, AYearEndingOn31MarchShowsThatYearsFiguresAndComparesWithTheYearBefore)
{
    book.db().execute("UPDATE company_settings SET year_end = '31/03/2027'");
    book.add_journal("2026-06-01", {{LedgerBook::debtors(), 1500, 0}, {LedgerBook::sales(), 0, 1500}});
    book.add_journal("2026-09-01", {{LedgerBook::rent(), 400, 0}, {LedgerBook::creditors(), 0, 400}});
    book.add_journal("2025-06-01", {{LedgerBook::debtors(), 1200, 0}, {LedgerBook::sales(), 0, 1200}});
    book.add_journal("2025-06-02", {{LedgerBook::rent(), 500, 0}, {LedgerBook::creditors(), 0, 500}});
    // Outside both years.
    book.add_journal("2025-03-31", {{LedgerBook::debtors(), 9999, 0}, {LedgerBook::sales(), 0, 9999}});
    open();
    fire(widgets().summary_timer());

    EXPECT_EQ(value("revenue"), "£1,500.00");
    EXPECT_EQ(drive(*widgets().card_widgets().value("revenue")).trend_label()->text(), "↑ 25.0%");
    EXPECT_EQ(value("expenses"), "£400.00");
    EXPECT_EQ(drive(*widgets().card_widgets().value("expenses")).trend_label()->text(), "↓ 20.0%");
    EXPECT_EQ(value("profit"), "£1,100.00");
    EXPECT_EQ(value("journals"), "2");

    // No timer is fired here: the click itself brings the new figures. The journal of 31 March
    // 2025 lies one day before this year starts, so revenue is 1200 without the 9999.
    QTest::mouseClick(widgets().previous_year_btn(), Qt::LeftButton);
    EXPECT_EQ(value("revenue"), "£1,200.00");
    EXPECT_EQ(value("journals"), "2");
}

TEST_F(DashboardPageTest, TheDeferredComputationFillsTheCardsAndTheSummary)
{
    book.db().execute("UPDATE company_settings SET year_end = '31/12/2025'");
    book.add_journal("2025-02-01", {{LedgerBook::debtors(), 1234.5, 0}, {LedgerBook::sales(), 0, 1234.5}});
    book.add_journal("2025-02-02", {{LedgerBook::rent(), 2000, 0}, {LedgerBook::creditors(), 0, 2000}});
    open();
    fire(widgets().summary_timer());

    // Nothing was posted in 2024, so revenue has no earlier value to compare with. The profit is
    // 1234.50 - 2000, a loss, which puts the minus before the pound sign and changes the colour of
    // the amount.
    EXPECT_EQ(value("revenue"), "£1,234.50");
    EXPECT_EQ(drive(*widgets().card_widgets().value("revenue")).trend_label()->text(), "↑ New");
    EXPECT_EQ(value("profit"), "-£765.50");
    EXPECT_TRUE(drive(*widgets().card_widgets().value("profit")).value_label()->styleSheet().contains("#e74c3c"));
    EXPECT_EQ(value("journals"), "2");
    EXPECT_TRUE(widgets().summary_label()->text().contains("🏦 Bank Accounts:"));
}

TEST_F(DashboardPageTest, ShowingThePageFillsTheCardsOnceTheWindowIsOnScreen)
{
    book.db().execute("UPDATE company_settings SET year_end = '31/12/2025'");
    book.add_journal("2025-02-01", {{LedgerBook::debtors(), 1234.5, 0}, {LedgerBook::sales(), 0, 1234.5}});
    open();
    page->show();
    // The window comes up first; the figures follow from the event loop.
    EXPECT_EQ(widgets().summary_label()->text(), "Loading...");
    EXPECT_EQ(value("revenue"), "£0.00");

    // How many rounds of the event loop the pass needs is not fixed, so the loop runs until the
    // loading text is gone. The limit of 100 makes a missing pass fail the checks below instead of
    // hanging the test.
    for (int pass = 0; pass < 100 && widgets().summary_label()->text() == "Loading..."; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(value("revenue"), "£1,234.50");
    EXPECT_EQ(value("journals"), "1");
    EXPECT_TRUE(widgets().summary_label()->text().contains("🏦 Bank Accounts:"));
}

TEST_F(DashboardPageTest, ARepeatedPassReadsTheFiguresAgainOnlyWhenTheBookChanged)
{
    book.db().execute("UPDATE company_settings SET year_end = '31/12/2025'");
    book.add_journal("2025-02-01", {{LedgerBook::debtors(), 100, 0}, {LedgerBook::sales(), 0, 100}});
    open();
    fire(widgets().summary_timer());
    ASSERT_EQ(value("revenue"), "£100.00");

    int statements = 0;
    sqlite3* handle = book.db().connection().handle();
    // Counts the SQL statements started on the book's connection. SQLite takes a plain function
    // pointer, so the lambda captures nothing and reaches the counter through the context pointer.
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* counted, void*, void*) {
            ++*static_cast<int*>(counted);
            return 0;
        },
        &statements);
    // fire() stopped the timer and insists on an active one, so the pass is scheduled again. The
    // 200 ms do not matter, because it is run by hand straight away.
    widgets().summary_timer()->start(200);
    fire(widgets().summary_timer());
    // The connection holds the address of `statements` and outlives this test body, so tracing has
    // to end before the variable goes out of scope.
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    EXPECT_LE(statements, 2);

    book.add_journal("2025-03-01", {{LedgerBook::debtors(), 50, 0}, {LedgerBook::sales(), 0, 50}});
    widgets().summary_timer()->start(200);
    fire(widgets().summary_timer());
    EXPECT_EQ(value("revenue"), "£150.00");
    EXPECT_EQ(value("journals"), "2");

    // Asked for by the shell (Refresh Page), the figures are read whatever changed.
    drive(*widgets().card_widgets().value("journals")).value_label()->clear();
    // The label was emptied while the book stayed the same, so a pass that skipped the reading
    // would leave it blank.
    page->update_summary();
    EXPECT_EQ(value("journals"), "2");
}

TEST_F(DashboardPageTest, ALargeBooksFiguresAreReadOnAThreadOfTheirOwnAndShownOnlyWhileCurrent)
{
    book.db().execute("UPDATE company_settings SET year_end = '31/12/2025'");
    book.add_journal("2025-02-01", {{LedgerBook::debtors(), 100, 0}, {LedgerBook::sales(), 0, 100}});
    open();
    // Has to come before the pass is fired: a small book like this one is otherwise read within
    // the pass itself, as the tests above rely on.
    widgets().read_in_background();

    // The pass returns at once; the figures come once the reading has ended.
    fire(widgets().summary_timer());
    EXPECT_TRUE(widgets().reading());
    EXPECT_EQ(value("revenue"), "£0.00");
    widgets().finish_reading();
    EXPECT_FALSE(widgets().reading());
    EXPECT_EQ(value("revenue"), "£100.00");
    EXPECT_EQ(value("journals"), "1");
    EXPECT_TRUE(widgets().summary_label()->text().contains("🏦 Bank Accounts:"));

    // A journal written while a reading runs: what it read is not shown, the book is read again.
    page->update_summary();
    book.add_journal("2025-03-01", {{LedgerBook::debtors(), 50, 0}, {LedgerBook::sales(), 0, 50}});
    widgets().finish_reading();
    // The reading that just ended began before the second journal, so its figures are dropped and
    // a new reading is already running. It takes the second finish to bring £150.00 onto the card.
    EXPECT_TRUE(widgets().reading());
    widgets().finish_reading();
    EXPECT_EQ(value("revenue"), "£150.00");
    EXPECT_EQ(value("journals"), "2");

    // Another year asked for while a reading runs: the year shown last is the one read.
    QTest::mouseClick(widgets().previous_year_btn(), Qt::LeftButton);
    QTest::mouseClick(widgets().next_year_btn(), Qt::LeftButton);
    QTest::mouseClick(widgets().next_year_btn(), Qt::LeftButton);
    // The clicks went to 2024, 2025 and 2026 with a reading under way. The number of readings that
    // follow is left open, so the loop goes on until none is running. 2026 holds no journals,
    // hence the zeros.
    while (widgets().reading())
        widgets().finish_reading();
    EXPECT_EQ(period(), "01/01/2026 - 31/12/2026");
    EXPECT_EQ(value("revenue"), "£0.00");
    EXPECT_EQ(value("journals"), "0");
}

TEST_F(DashboardPageTest, TypedDatesArePaddedAndImpossibleOnesWarned)
{
    book.db().execute("UPDATE company_settings SET year_end = '31/12/2025'");
    book.add_journal("2025-02-01", {{LedgerBook::debtors(), 100, 0}, {LedgerBook::sales(), 0, 100}});
    open();
    widgets().from_date()->clear();
    // Return commits the field, which pads the date and reads the figures at once. The new start
    // is the day of the journal itself, so the revenue also shows that the first day belongs to
    // the period.
    QTest::keyClicks(widgets().from_date(), "1/2/2025");
    QTest::keyClick(widgets().from_date(), Qt::Key_Return);
    EXPECT_EQ(widgets().from_date()->text(), "01/02/2025");
    EXPECT_EQ(value("revenue"), "£100.00");

    // Must exist before the Return key below, because the warning comes while that key is handled.
    ScriptedUserInteraction ui;
    widgets().to_date()->clear();
    QTest::keyClicks(widgets().to_date(), "31/02/2025");
    QTest::keyClick(widgets().to_date(), Qt::Key_Return);
    EXPECT_TRUE(ui.saw(Kind::Warning, "Invalid Date", "Please enter a valid date in dd/mm/yyyy format.\nExample: 01/01/2024"));
    EXPECT_TRUE(widgets().to_date()->styleSheet().contains("#ffe6e6"));
    // A refused date leaves the figures of the last valid period on the cards.
    EXPECT_EQ(value("revenue"), "£100.00");
}

TEST_F(DashboardPageTest, ShownCardsCloseUpInTheBandsColumns)
{
    // Nine of the twelve cards are hidden. The three left close up in their usual order, so profit
    // moves next to revenue and customers starts the second row.
    book.db().set_app_setting("dashboard_card_visibility", QString(R"({"revenue": true, "expenses": false, "profit": true,
        "bank_balance": false, "outstanding_invoices": false, "outstanding_bills": false, "customers": true,
        "suppliers": false, "transactions": false, "invoices": false, "bills": false, "journals": false})"));
    open();
    // The page is not shown, and Qt holds back the resize event of a hidden widget, so the cards
    // are laid out by an explicit call. This width gives two columns.
    page->resize(700, 800);
    page->reorganize_cards();

    QGridLayout* grid = widgets().cards_layout();
    EXPECT_EQ(grid->count(), 3);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), widgets().card_widgets().value("revenue"));
    EXPECT_EQ(grid->itemAtPosition(0, 1)->widget(), widgets().card_widgets().value("profit"));
    EXPECT_EQ(grid->itemAtPosition(1, 0)->widget(), widgets().card_widgets().value("customers"));
    EXPECT_EQ(grid->spacing(), 10);
}

TEST_F(DashboardPageTest, TheStoredChoiceHidesACardAndTheDialogShowsIt)
{
    // Cards that the text does not name stay shown, so hiding revenue leaves eleven of twelve. The
    // member old_card belongs to no card and takes no place in the grid.
    book.db().set_app_setting("dashboard_card_visibility", QString(R"({"revenue": false, "old_card": false})"));
    open();
    page->resize(1000, 800);
    page->reorganize_cards();
    EXPECT_EQ(widgets().cards_layout()->count(), 11);
    EXPECT_EQ(widgets().cards_layout()->indexOf(widgets().card_widgets().value("revenue")), -1);

    // The click that opens the dialog does not return until the dialog is closed, so the steps
    // inside it are set up beforehand and run while it is open.
    testing_support::ModalDialogDriver<CustomizeDashboardDialog> driver([](CustomizeDashboardDialog& dialog) {
        const auto& boxes = testing_support::DashboardPageDriver::visibility_checkboxes(dialog);
        for (auto box = boxes.cbegin(); box != boxes.cend(); ++box)
            EXPECT_EQ(box.value()->isChecked(), box.key() != "revenue") << box.key().toStdString();
        EXPECT_EQ(boxes.value("revenue")->text(), "Total Revenue");
        // Space toggles a check box: revenue goes from hidden to shown and journals the other way,
        // so one visit covers both directions.
        QTest::keyClick(boxes.value("revenue"), Qt::Key_Space);
        QTest::keyClick(boxes.value("journals"), Qt::Key_Space);
        QTest::mouseClick(testing_support::DashboardPageDriver::ok_btn(dialog), Qt::LeftButton);
    });
    QTest::mouseClick(widgets().customize_btn(), Qt::LeftButton);
    // Without this check, a dialog that did not open would leave the expectations in the callback
    // untested.
    ASSERT_TRUE(driver.ran());

    EXPECT_EQ(widgets().cards_layout()->itemAtPosition(0, 0)->widget(), widgets().card_widgets().value("revenue"));
    EXPECT_EQ(widgets().cards_layout()->indexOf(widgets().card_widgets().value("journals")), -1);
    const QVariantMap stored = dashboard::parse_card_visibility(book.db().get_app_setting("dashboard_card_visibility"));
    EXPECT_EQ(stored.value("revenue").toBool(), true);
    EXPECT_EQ(stored.value("journals").toBool(), false);
    EXPECT_TRUE(stored.contains("old_card"));
    // The twelve cards and old_card, which has to survive the saving although no card uses it.
    EXPECT_EQ(stored.size(), 13);
}

// ---- the page in the window, as books come and go ------------------------------------------

// The books of both modes in a data home of their own: live with a year ending 31/12/2024, demo
// with one ending 17/12/2026, each with sales in its own year.
class DashboardBooksTest : public ::testing::Test {
protected:
    // A book's year end and one sales journal, written into the file `db_name` in `folder` (the
    // mode's own folder when empty).
    static void write_book(const QString& db_name, const QString& year_end, const QString& date, double sales,
                           const QString& folder = QString())
    {
        const auto db = open_mode_database(db_name, folder);
        // Exactly one row must change: a book without its settings row would keep no year end, and
        // the tests would then compare the wrong year.
        ASSERT_EQ(db->execute("UPDATE company_settings SET year_end = ?", {year_end}), 1);
        const qint64 journal = db->execute_return_id(
            "INSERT INTO journal_entries (entry_date, reference, description) VALUES (?, 'S-1', 'Sales')", {date});
        // The sale is a balanced pair of lines with the same amount as debit and as credit, so the
        // journal id and the amount are each bound twice.
        db->execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) VALUES "
                    "(?, '5500', ?, 0), (?, '1000', 0, ?)",
                    {journal, sales, journal, sales});
        // Closed here, because the window or a backup opens the same file later.
        db->close();
    }
    void SetUp() override
    {
        write_book("bookkeeping.db", "31/12/2024", "2024-06-01", 1000);
        write_book("bookkeeping_demo.db", "17/12/2026", "2026-03-01", 2500);
        // The start mode is read from the settings of the demo book, even when the mode chosen is
        // live.
        testing_support::store_app_setting("bookkeeping_demo.db", "default_startup_mode", "live");
    }
    DashboardPage& dashboard(MainWindow& window)
    {
        auto* page = window.pages.get<DashboardPage>("dashboard");
        // ASSERT_NE cannot be used in a function that returns a value, hence the EXPECT.
        EXPECT_NE(page, nullptr);
        return *page;
    }
    static QString period(DashboardPage& page)
    {
        return drive(page).from_date()->text() + " - " + drive(page).to_date()->text();
    }
    static QString revenue(DashboardPage& page)
    {
        return drive(*drive(page).card_widgets().value("revenue")).value_label()->text();
    }
    // Types a period into the fields, as the user would.
    static void choose_period(DashboardPage& page, const char* from, const char* to)
    {
        // Return commits each field on its own, so for a moment the new start stands with the old
        // end. The figures follow at once, which lets the tests check the revenue right after this
        // call.
        for (auto field : {std::make_pair(drive(page).from_date(), from), std::make_pair(drive(page).to_date(), to)}) {
            field.first->clear();
            QTest::keyClicks(field.first, field.second);
            QTest::keyClick(field.first, Qt::Key_Return);
        }
    }

    // As a member it is in place before SetUp writes the books, and it stays until the test has
    // ended.
    testing_support::ScopedDataHome home;
};

TEST_F(DashboardBooksTest, AModeSwitchShowsTheFinancialYearOfTheBooksSwitchedTo)
{
    MainWindow window;
    DashboardPage& page = dashboard(window);
    ASSERT_EQ(window.current_mode, "live");
    window.show_page("dashboard");
    window.refresh_current_page();
    EXPECT_EQ(period(page), "01/01/2024 - 31/12/2024");
    EXPECT_EQ(revenue(page), "£1,000.00");
    // A typed period that still holds the sale of 1 June, so that the switch has a choice of the
    // user to replace.
    choose_period(page, "01/03/2024", "30/06/2024");
    ASSERT_EQ(revenue(page), "£1,000.00");

    ScriptedUserInteraction ui;
    ui.answer_yes();
    window.toggle_mode();
    ASSERT_EQ(window.current_mode, "demo");
    EXPECT_EQ(drive(page).year_end_btn()->text(), "YE 17/12/2026");
    // A year ending on 17 December 2026 starts on 18 December 2025. The period typed for the live
    // books must not carry over.
    EXPECT_EQ(period(page), "18/12/2025 - 17/12/2026");
    EXPECT_EQ(revenue(page), "£2,500.00");

    // Back again, from a page other than the dashboard: it shows the live year when next shown.
    window.show_page("journals");
    ui.answer_yes();
    window.toggle_mode();
    ASSERT_EQ(window.current_mode, "live");
    // No refresh follows, so showing the page must by itself bring in the live year and its
    // figures.
    window.show_page("dashboard");
    EXPECT_EQ(drive(page).year_end_btn()->text(), "YE 31/12/2024");
    EXPECT_EQ(period(page), "01/01/2024 - 31/12/2024");
    EXPECT_EQ(revenue(page), "£1,000.00");
}

TEST_F(DashboardBooksTest, ARestoreShowsTheFinancialYearOfTheRestoredBooks)
{
    QTemporaryDir elsewhere;
    // The same file name as the live book, but in a folder of its own and with another year end
    // and amount, so the two books can be told apart by what the page shows.
    write_book("bookkeeping.db", "17/12/2026", "2026-03-01", 2500, elsewhere.path());
    const BackupResult backup = BackupRestoreService::backup_database(
        QDir(elsewhere.path()).filePath("bookkeeping.db"), QDir(elsewhere.path()).filePath("backups"));
    ASSERT_TRUE(backup.success) << backup.error.toStdString();
    MainWindow window;
    DashboardPage& page = dashboard(window);
    window.show_page("dashboard");
    choose_period(page, "01/03/2024", "30/06/2024");
    ASSERT_EQ(revenue(page), "£1,000.00");

    ScriptedUserInteraction ui;
    // The restore asks for a file and for confirmation, so both answers are lined up before it
    // starts.
    ui.choose_open_path(backup.backup_path).answer_yes();
    window.pages.get<SettingsPage>("settings")->manual_restore();
    ASSERT_TRUE(ui.saw(Kind::Information, "Restore Successful")) << ui.transcript().toStdString();

    // The page must hold the same database service as the window, or its figures would come from a
    // different connection than the rest of the window uses.
    EXPECT_EQ(page.db, window.db);
    EXPECT_EQ(drive(page).year_end_btn()->text(), "YE 17/12/2026");
    EXPECT_EQ(period(page), "18/12/2025 - 17/12/2026");
    EXPECT_EQ(revenue(page), "£2,500.00");
}

// A restore the checks refuse leaves the books as they were, so the dashboard keeps the period
// the user typed and its figures.
TEST_F(DashboardBooksTest, ARefusedRestoreKeepsThePeriodTheUserTyped)
{
    QTemporaryDir elsewhere;
    const QString not_a_database = elsewhere.filePath("notes.db");
    testing_support::write_file(not_a_database, "these are not books");
    write_book("bookkeeping.db", "17/12/2026", "2026-03-01", 2500, elsewhere.path());
    {
        const auto other = open_mode_database("bookkeeping.db", elsewhere.path());
        // The trigger changes no data; its presence alone makes the restore refuse the file. This
        // file is a real database, so it tests a different check than the text file does.
        other->execute("CREATE TRIGGER keep_sales AFTER INSERT ON journal_entries BEGIN SELECT 1; END");
        other->close();
    }
    const BackupResult with_trigger = BackupRestoreService::backup_database(
        QDir(elsewhere.path()).filePath("bookkeeping.db"), QDir(elsewhere.path()).filePath("backups"));
    ASSERT_TRUE(with_trigger.success) << with_trigger.error.toStdString();

    MainWindow window;
    DashboardPage& page = dashboard(window);
    window.show_page("dashboard");
    choose_period(page, "01/03/2024", "30/06/2024");
    ASSERT_EQ(revenue(page), "£1,000.00");

    for (const QString& refused : {not_a_database, with_trigger.backup_path}) {
        SCOPED_TRACE(refused.toStdString());
        // New for each file, so the answers and messages of one round do not count in the next.
        // The window is kept, so the second round also shows that it still works after a refusal.
        ScriptedUserInteraction ui;
        ui.choose_open_path(refused).answer_yes();
        window.pages.get<SettingsPage>("settings")->manual_restore();
        ASSERT_TRUE(ui.saw(Kind::Critical, "Restore Failed")) << ui.transcript().toStdString();

        EXPECT_EQ(page.db, window.db);
        EXPECT_EQ(drive(page).year_end_btn()->text(), "YE 31/12/2024");
        EXPECT_EQ(period(page), "01/03/2024 - 30/06/2024");
        // Reads the books again, so the unchanged revenue comes from the live book and is not just
        // a figure left on the card.
        window.refresh_current_page();
        EXPECT_EQ(period(page), "01/03/2024 - 30/06/2024");
        EXPECT_EQ(revenue(page), "£1,000.00");
    }
}

// The period stays as the user left it while the books stay: across page switches and showings.
TEST_F(DashboardBooksTest, ShowingThePageAgainKeepsThePeriodTheUserChose)
{
    MainWindow window;
    window.show();
    DashboardPage& page = dashboard(window);
    window.show_page("dashboard");
    window.refresh_current_page();
    ASSERT_EQ(revenue(page), "£1,000.00");
    // Ends the day before the sale of 1 June, so £0.00 tells this period apart from the full year
    // with its £1,000.00.
    choose_period(page, "01/03/2024", "31/05/2024");
    EXPECT_EQ(revenue(page), "£0.00");

    window.show_page("journals");
    window.show_page("dashboard");
    // Lets a deferred pass run before the checks, in case it would put the period back to the full
    // year.
    QCoreApplication::processEvents();
    window.refresh_current_page();

    EXPECT_EQ(period(page), "01/03/2024 - 31/05/2024");
    EXPECT_EQ(drive(page).year_end_btn()->text(), "YE 31/12/2024");
    EXPECT_EQ(revenue(page), "£0.00");
}

TEST(DashboardSession, AReadOnlyUserCannotChangeTheCardChoice)
{
    testing_support::ScopedDataHome data_home;
    testing_support::PageCallLog log;
    {
        const auto opened = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
        // The login setting and the user must be in the book before the window is built.
        opened->set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
        testing_support::add_user(*opened, QStringLiteral("viewer"), QStringLiteral("pw-viewer"), QStringLiteral("Read Only"));
        opened->close();
    }
    testing_support::ScriptedLogin login;
    login.log_in(QStringLiteral("viewer"), QStringLiteral("pw-viewer"));
    const PageFactory recording = testing_support::recording_page_factory(log);
    MainWindow window([recording](const QString& id, std::shared_ptr<DatabaseService> db, MainWindow* main) -> BasePage* {
        // The dashboard is the real page here; the other pages come from the recording factory, so
        // their own work plays no part in the test.
        if (id == QLatin1String("dashboard"))
            return new DashboardPage(std::move(db), main);
        return recording(id, std::move(db), main);
    });
    auto* page = window.pages.get<DashboardPage>(QStringLiteral("dashboard"));
    ASSERT_NE(page, nullptr);
    // Taken once the window is built, so that anything written while it starts up does not count
    // as a change made by the click.
    const QString before = testing_support::dump_database(*page->db);
    ScriptedUserInteraction ui;
    // Should the dialog open after all, it is accepted at once, so the click returns and the test
    // fails instead of hanging.
    testing_support::ModalDialogDriver<CustomizeDashboardDialog> driver([](CustomizeDashboardDialog& dialog) {
        dialog.accept();
    });

    QTest::mouseClick(testing_support::DashboardPageDriver(*page).customize_btn(), Qt::LeftButton);

    EXPECT_FALSE(driver.ran());
    EXPECT_TRUE(ui.saw(Kind::Warning, "Access Denied"));
    EXPECT_EQ(testing_support::dump_database(*page->db), before);
}

}  // namespace
