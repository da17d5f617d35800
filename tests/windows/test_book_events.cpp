/*
 * Announces book changes from one page of a MainWindow and checks which loaders run on the other
 * pages, and when. The first two tests build the window with a recording page factory, so the
 * pages' calls land in a PageCallLog that is cleared before the step under test. The last two use
 * the window's own pages and database to show that the sales ledger's running total follows the
 * dashboard's period. The data home and the scripted answers are set up before the window and, as
 * locals, outlive it.
 */
#include "storage/database.h"
#include "support/dashboard_page_driver.h"
#include "support/fixtures.h"
#include "support/ledger_tab_drivers.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "windows/banking/banking_page.h"
#include "windows/dashboard/dashboard_page.h"
#include "windows/main_window.h"
#include "windows/sales_ledger/invoices_tab.h"
#include "windows/sales_ledger/sales_ledger_page.h"
#include "windows/settings/settings_page.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::ConsoleCapture;
using testing_support::PageCallLog;
using testing_support::recording_page_factory;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;

namespace {

// Keeps the entries that hold "<page_id>." anywhere, in the order logged. The dot ends the id: for
// "banking", "banking.load_accounts" stays and "dashboard.refresh" goes.
QStringList calls_of(const PageCallLog& log, const QString& page_id)
{
    return log.calls.filter(page_id + QLatin1Char('.'));
}

}  // namespace

TEST(BookEvents, AHiddenPageReloadsWhatItMissedWhenShownAndAPageOnShowAtOnce)
{
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    PageCallLog log;
    MainWindow window(recording_page_factory(log));
    window.show();
    auto* banking = window.pages.get<BankingPage>(QStringLiteral("banking"));
    auto* sales = window.pages.get<SalesLedgerPage>(QStringLiteral("sales"));
    ASSERT_TRUE(banking && sales);
    // The register now shows account 3, so a change to account 3 concerns it and one to account 4
    // alone does not.
    banking->selected_account_id = 3;

    // Bank lines of two accounts written while the banking page is hidden: it only notes them.
    log.clear();
    // Account 3 comes in the second notice: were just the first one kept, the reload below would
    // leave out load_transactions.
    sales->announce(BookChange::banking, QSet<qint64>{4});
    sales->announce(BookChange::banking, QSet<qint64>{3});
    EXPECT_TRUE(calls_of(log, QStringLiteral("banking")).isEmpty());
    EXPECT_TRUE(banking->is_stale());

    // Shown: one reload for both, the register too since it shows one of their accounts.
    window.show_page(QStringLiteral("banking"));
    // The lists must match in order and number, so a separate reload per notice would fail here
    // with load_accounts logged twice.
    EXPECT_EQ(calls_of(log, QStringLiteral("banking")),
              QStringList({QStringLiteral("banking.load_accounts"), QStringLiteral("banking.load_transactions")}));
    EXPECT_FALSE(banking->is_stale());

    // On show: at once, and the register only for its own account.
    log.clear();
    sales->announce(BookChange::banking, QSet<qint64>{4});
    EXPECT_EQ(calls_of(log, QStringLiteral("banking")), QStringList({QStringLiteral("banking.load_accounts")}));

    // The page that made the change has shown it already; kinds a page does not show pass it by.
    log.clear();
    banking->announce(BookChange::banking);
    sales->announce(BookChange::inventory);
    EXPECT_TRUE(calls_of(log, QStringLiteral("banking")).isEmpty());
    EXPECT_FALSE(banking->is_stale());
}

TEST(BookEvents, EverythingRunsEachPagesRefreshOnceWhenItIsNextShown)
{
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    PageCallLog log;
    MainWindow window(recording_page_factory(log));
    auto* settings = window.pages.get<SettingsPage>(QStringLiteral("settings"));
    auto* banking = window.pages.get<BankingPage>(QStringLiteral("banking"));
    ASSERT_TRUE(settings && banking);
    // The dashboard becomes the current page, which leaves banking hidden until the next
    // show_page.
    window.show_page(QStringLiteral("dashboard"));

    log.clear();
    settings->announce(BookChange::everything);
    // The narrower change arrives while banking already owes a full refresh. It must neither
    // replace that refresh nor add a second one.
    settings->announce(BookChange::banking);
    // The window is not shown: its current page counts as on show all the same.
    EXPECT_TRUE(calls_of(log, QStringLiteral("dashboard")).contains(QStringLiteral("dashboard.refresh")));
    EXPECT_TRUE(calls_of(log, QStringLiteral("banking")).isEmpty());

    window.show_page(QStringLiteral("banking"));
    const QStringList banking_calls = calls_of(log, QStringLiteral("banking"));
    EXPECT_EQ(banking_calls.count(QStringLiteral("banking.refresh")), 1) << banking_calls.join(' ').toStdString();
    EXPECT_TRUE(banking_calls.contains(QStringLiteral("banking.load_accounts")));
}

TEST(BookEvents, TheRunningTotalTakesItsReferencePeriodFromTheDashboardsFields)
{
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    MainWindow window;
    auto* dashboard = window.pages.get<DashboardPage>(QStringLiteral("dashboard"));
    auto* sales = window.pages.get<SalesLedgerPage>(QStringLiteral("sales"));
    ASSERT_TRUE(dashboard && sales);
    const qint64 customer =
        window.db->execute_return_id(QStringLiteral("INSERT INTO customers (code, name) VALUES ('C1', 'Ann')"));
    const qint64 invoice = window.db->execute_return_id(
        QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, total, status) "
                       "VALUES ('INV-00001', ?, '2025-03-01', '2025-03-31', 10, 'Draft')"),
        {customer});
    // The invoice was written straight to the database, so the page has to load it before its
    // checkbox is ticked.
    sales->load_invoices();

    // February has no 31st, so this text cannot be parsed as a date. setText does not emit
    // editingFinished, so a check tied to the end of typing does not step in first.
    drive(*dashboard).from_date()->setText(QStringLiteral("31/02/2025"));
    ConsoleCapture console;
    sales->invoices_tab().on_invoice_checkbox_changed(invoice, Qt::Checked);
    // The message quotes the dashboard's own texts. The end date is read back from its field,
    // which keeps the test independent of the current day.
    EXPECT_TRUE(console.contains(QStringLiteral("Error parsing dashboard dates: '31/02/2025' to '") +
                                 drive(*dashboard).to_date()->text() + QStringLiteral("'")))
        << console.text().toStdString();
}

TEST(BookEvents, TheRunningTotalsRevenueIsTheDashboardsFinancialYear)
{
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    MainWindow window;
    auto* dashboard = window.pages.get<DashboardPage>(QStringLiteral("dashboard"));
    auto* sales = window.pages.get<SalesLedgerPage>(QStringLiteral("sales"));
    ASSERT_TRUE(dashboard && sales);
    DatabaseService& db = *window.db;
    db.execute(QStringLiteral("UPDATE company_settings SET year_end = '31/03/2027'"));
    const QString income = db.query(QStringLiteral("SELECT code FROM chart_of_accounts WHERE is_active = 1 AND "
                                                   "category = 'Income' ORDER BY code LIMIT 1"))
                               .first()
                               .value(QStringLiteral("code"))
                               .toString();
    const qint64 customer =
        db.execute_return_id(QStringLiteral("INSERT INTO customers (code, name) VALUES ('C1', 'Ann')"));
    const qint64 invoice = db.execute_return_id(
        QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, total, status) "
                       "VALUES ('INV-00001', ?, '2026-06-01', '2026-06-30', 250, 'Invoiced')"),
        {customer});
    // Its journal in the financial year, before the calendar year in which it ends; another in
    // the year before.
    for (const auto& [date, amount] : {std::pair<QString, double>{QStringLiteral("2026-06-01"), 250.0},
                                       std::pair<QString, double>{QStringLiteral("2026-03-31"), 70.0}}) {
        const qint64 journal = db.execute_return_id(
            QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description) VALUES (?, 'INV-00001', "
                           "'[System] Sales Invoice INV-00001')"),
            {date});
        // The two lines balance: the amount is debited to 5500 and credited to the income account.
        // The values bind in order, journal and amount for the first line, then journal, account
        // and amount for the second.
        db.execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                                  "VALUES (?, '5500', ?, 0), (?, ?, 0, ?)"),
                   {journal, amount, journal, income, amount});
    }
    // The window was built before year_end was changed, so the period is worked out again here: a
    // year ending 31/03/2027 starts on 01/04/2026.
    dashboard->setup_year_period();
    ASSERT_EQ(drive(*dashboard).from_date()->text(), QStringLiteral("01/04/2026"));
    sales->load_invoices();

    // The journal of 250 falls inside the period, the one of 70 on 31/03/2026, a day before it.
    // Counting both would give £320.00, and the calendar year 2027 alone £0.00.
    sales->invoices_tab().on_invoice_checkbox_changed(invoice, Qt::Checked);
    EXPECT_TRUE(drive(sales->invoices_tab())
                    .running_total_label()
                    ->text()
                    .contains(QStringLiteral("--- Reference: Total Revenue (ALL invoices, from GL/TB): £250.00")))
        << drive(sales->invoices_tab()).running_total_label()->text().toStdString();
}
