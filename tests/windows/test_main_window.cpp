/*
 * Tests the main window as a shell around its pages: start-up, sidebar, menus, shortcuts, page
 * loading, mode switch and hard refresh. Some tests build a plain MainWindow, while those that
 * follow page calls use recording pages, which write each reported call to a log. The usual path
 * is to bring the window to a state, clear the log, act once, then compare the log, the status bar
 * and the current page. Pages are built at first use, so the stack counts and call lists depend on
 * which pages earlier lines have opened through show_page() or fetched through pages.get().
 */
#include "net/email_service.h"
#include "net/exchange_rate_service.h"
#include "services/shell/screen_layout.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/ledger_tab_drivers.h"
#include "support/main_window_driver.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "widgets/loading_overlay.h"
#include "windows/admin/admin_page.h"
#include "windows/banking/banking_page.h"
#include "windows/chart_of_accounts/chart_of_accounts_page.h"
#include "windows/dashboard/dashboard_page.h"
#include "windows/inventory_listing/inventory_listing_page.h"
#include "windows/journals/journals_page.h"
#include "windows/main_window.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"
#include "windows/reports/reports_page.h"
#include "windows/sales_ledger/sales_ledger_page.h"
#include "windows/settings/settings_page.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::PageCallLog;
using testing_support::recording_page_factory;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;

namespace {

// Tests clear the status bar or write a marker text first, so that finding this message proves a
// reload ran in the step under test.
const QString kRefreshed = QStringLiteral("✓ Page refreshed - data reloaded from database");

// Sidebar order, which the page map must keep too. Dashboard and settings have to stay first,
// because a test skips them with mid(2) as the two pages built at start.
const QStringList kPageIds = {
    QStringLiteral("dashboard"), QStringLiteral("settings"), QStringLiteral("banking"),
    QStringLiteral("coa"),       QStringLiteral("journals"), QStringLiteral("sales"),
    QStringLiteral("purchase"),  QStringLiteral("inventory"), QStringLiteral("reports"),
    QStringLiteral("admin"),
};

// The texts of the sidebar's page buttons, top to bottom.
QStringList sidebar_button_texts(const MainWindow& window)
{
    QStringList texts;
    QLayout* layout = drive(window).sidebar()->layout();
    for (int i = 0; i < layout->count(); ++i) {
        // A layout item that is a spacer or a nested layout has no widget, and qobject_cast gives
        // null for that as well as for labels. The mode button sits in the same layout but opens
        // no page, so it is left out.
        auto* button = qobject_cast<QPushButton*>(layout->itemAt(i)->widget());
        if (button && button != drive(window).mode_btn())
            texts.append(button->text());
    }
    return texts;
}

QStringList action_texts(const QList<QAction*>& actions)
{
    // A separator becomes "-", so one list comparison checks the entries, their order and their
    // grouping.
    QStringList texts;
    for (const QAction* action : actions)
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Needs the exact text, for example "Reset Zoom (100%)" with its brackets, and gives null when no
// action has it.
QAction* find_action(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Stores no users or settings, so by default a window here starts in demo mode with nobody signed
// in. Tests that need something else write it to a database before they build the window.
class MainWindowTest : public ::testing::Test {
protected:
    // The pages write to the fixture's log while they live. A window held by a test body is
    // destroyed before the fixture, so the log outlasts it.
    std::unique_ptr<MainWindow> open_window() { return std::make_unique<MainWindow>(recording_page_factory(log)); }

    ScopedDataHome data_home;
    PageCallLog log;
};

}  // namespace

TEST_F(MainWindowTest, PageMapKnowsEveryPageInOrderAndBuildsEachAtItsFirstUse)
{
    MainWindow window;
    EXPECT_EQ(window.pages.ids(), kPageIds);
    EXPECT_FALSE(window.developer_mode);
    // Outside developer mode the id is unknown altogether: contains() is false too, unlike for a
    // page that is merely not built yet.
    EXPECT_EQ(window.pages.value(QStringLiteral("developer")), nullptr);
    EXPECT_FALSE(window.pages.contains(QStringLiteral("developer")));

    // At start only the start page and the settings page (its timers keep rates and backups
    // going) are built; the others wait for their first visit.
    EXPECT_EQ(drive(window).stacked_widget()->count(), 2);
    EXPECT_NE(window.pages.value(QStringLiteral("dashboard")), nullptr);
    EXPECT_NE(window.pages.value(QStringLiteral("settings")), nullptr);
    // contains() is true while value() is null, which is how a page waiting for its first visit
    // looks. Neither value() nor built() may create it, or the stack count below would be too
    // high.
    for (const QString& page_id : kPageIds.mid(2)) {
        SCOPED_TRACE(page_id.toStdString());
        EXPECT_TRUE(window.pages.contains(page_id));
        EXPECT_EQ(window.pages.value(page_id), nullptr);
        EXPECT_EQ(window.pages.built<BasePage>(page_id), nullptr);
    }
    window.show_page(QStringLiteral("journals"));
    EXPECT_NE(window.pages.built<JournalsPage>(QStringLiteral("journals")), nullptr);
    EXPECT_EQ(drive(window).stacked_widget()->currentWidget(), window.pages.value(QStringLiteral("journals")));
    // The two start pages plus journals.
    EXPECT_EQ(drive(window).stacked_widget()->count(), 3);

    EXPECT_NE(window.pages.get<DashboardPage>(QStringLiteral("dashboard")), nullptr);
    EXPECT_NE(window.pages.get<SettingsPage>(QStringLiteral("settings")), nullptr);
    // Unlike built(), get() creates a missing page. These calls bring in the seven that are still
    // absent, banking, coa, sales, purchase, inventory, reports and admin, which takes the stack
    // from three to ten.
    EXPECT_NE(window.pages.get<BankingPage>(QStringLiteral("banking")), nullptr);
    EXPECT_NE(window.pages.get<ChartOfAccountsPage>(QStringLiteral("coa")), nullptr);
    EXPECT_NE(window.pages.get<JournalsPage>(QStringLiteral("journals")), nullptr);
    EXPECT_NE(window.pages.get<SalesLedgerPage>(QStringLiteral("sales")), nullptr);
    EXPECT_NE(window.pages.get<PurchaseLedgerPage>(QStringLiteral("purchase")), nullptr);
    EXPECT_NE(window.pages.get<InventoryListingPage>(QStringLiteral("inventory")), nullptr);
    EXPECT_NE(window.pages.get<ReportsPage>(QStringLiteral("reports")), nullptr);
    EXPECT_NE(window.pages.get<AdminPage>(QStringLiteral("admin")), nullptr);
    // A page of another class is no page to call.
    EXPECT_EQ(window.pages.get<BankingPage>(QStringLiteral("dashboard")), nullptr);
    // An unknown id gives null as well, so callers have one check for both a wrong class and a
    // wrong id.
    EXPECT_EQ(window.pages.get<BankingPage>(QStringLiteral("nope")), nullptr);

    EXPECT_EQ(drive(window).stacked_widget()->count(), kPageIds.size());
    // The cast avoids comparing a signed with an unsigned number. Ten entries means that the
    // failed lookups above added nothing.
    ASSERT_EQ(window.pages.entries().size(), size_t(kPageIds.size()));
    for (const PageMap::Entry& entry : window.pages.entries()) {
        SCOPED_TRACE(entry.first.toStdString());
        EXPECT_EQ(entry.second->db, window.db);
        EXPECT_EQ(entry.second->parent_window, &window);
        // indexOf() gives -1 for a widget that is not in the stack, so this ties each page in the
        // map to the stack.
        EXPECT_GE(drive(window).stacked_widget()->indexOf(entry.second), 0);
    }
}

TEST_F(MainWindowTest, StartsInDemoModeOnTheDashboardWithTheChromeInOrder)
{
    MainWindow window;
    EXPECT_EQ(window.current_mode, QStringLiteral("demo"));
    EXPECT_EQ(window.db->db_path(), data_home.demo_db_path());
    EXPECT_FALSE(window.current_user.has_value());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Corvella App (Non-VAT) by Quillon Brevan Ltd (Accountants)"));
    EXPECT_EQ(window.minimumSize(), QSize(900, 650));
    EXPECT_EQ(window.zoom_level, 10);
    // No footer is built by default.
    EXPECT_EQ(drive(window).footer_widget(), nullptr);

    EXPECT_EQ(drive(window).stacked_widget()->currentWidget(), window.pages.value(QStringLiteral("dashboard")));
    // The start page is shown without a click, so its button has to be checked by the window
    // itself.
    EXPECT_TRUE(drive(window).nav_buttons().value(QStringLiteral("dashboard"))->isChecked());
    // The dashboard loads as it is built: the start does not load it again.
    EXPECT_EQ(drive(window).status_bar()->currentMessage(), QStringLiteral("Ready"));

    EXPECT_FALSE(drive(window).demo_banner()->isHidden());
    EXPECT_EQ(drive(window).mode_btn()->text(), QStringLiteral("🔄 Switch to Live Mode"));
    // Compares the whole list, so a missing, extra or misplaced button fails. The settings text
    // carries "Demo" because the window starts in demo mode.
    EXPECT_EQ(sidebar_button_texts(window),
              QStringList({QStringLiteral("📊 Dashboard"), QStringLiteral("⚙️ Demo Settings"),
                           QStringLiteral("🏦 Banking"), QStringLiteral("📋 Chart of Accounts"),
                           QStringLiteral("📝 Journals"), QStringLiteral("💰 Sales Ledger"),
                           QStringLiteral("📦 Purchase Ledger"), QStringLiteral("📦 Inventory Listing"),
                           QStringLiteral("📈 Reports"), QStringLiteral("🛡️ Admin")}));
    // The branding has replaced the sidebar's first title with the name in Assets.
    EXPECT_EQ(drive(window).software_name_label()->text(), QStringLiteral("Corvella"));
    // Plain text, so that a name containing markup is shown as typed and not rendered.
    EXPECT_EQ(drive(window).software_name_label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(drive(window).company_label()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(drive(window).logout_btn()->isHidden());
    EXPECT_TRUE(drive(window).company_logo_label()->isHidden());
    EXPECT_TRUE(drive(window).loading_overlay()->isHidden());

    // The expected width is worked out from the real screen through chrome_metrics(), so the test
    // does not depend on the size of the screen it runs on.
    const int screen_width = QGuiApplication::primaryScreen()->geometry().width();
    EXPECT_EQ(drive(window).sidebar()->width(), chrome_metrics(screen_width).sidebar_width);
}

TEST_F(MainWindowTest, StartupModeComesFromTheDemoDatabaseAndOnlyExactlyLiveCounts)
{
    const struct {
        const char* stored;
        // The comparison is exact: "live" starts live, while "Live" differs in its first letter
        // and starts demo, as do the empty text and unknown words.
        const char* mode;
    } cases[] = {{"live", "live"}, {"Live", "demo"}, {"", "demo"}, {"anything", "demo"}, {"demo", "demo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // A data home for each case, so that a mode stored by one case cannot reach the next. It
        // is declared before the window and so outlives it.
        ScopedDataHome home;
        // Written to the demo database in all cases, including the one that starts live, because
        // that is where the window looks before it knows its mode.
        testing_support::store_app_setting(QStringLiteral("bookkeeping_demo.db"),
                                           QStringLiteral("default_startup_mode"), QString::fromLatin1(c.stored));
        MainWindow window;
        const bool live = QLatin1String(c.mode) == QLatin1String("live");
        EXPECT_EQ(window.current_mode, QString::fromLatin1(c.mode));
        EXPECT_EQ(window.db->db_path(), live ? home.live_db_path() : home.demo_db_path());
        EXPECT_EQ(drive(window).demo_banner()->isHidden(), live);
        EXPECT_EQ(drive(window).nav_buttons().value(QStringLiteral("settings"))->text(),
                  live ? QStringLiteral("⚙️ Settings") : QStringLiteral("⚙️ Demo Settings"));
        EXPECT_EQ(drive(window).mode_btn()->text(),
                  live ? QStringLiteral("🔄 Switch to Demo Mode") : QStringLiteral("🔄 Switch to Live Mode"));
        // entries() holds the pages built at start. They must be on the database of the mode
        // chosen, not on the demo one that the setting was read from.
        for (const PageMap::Entry& entry : window.pages.entries())
            EXPECT_EQ(entry.second->db, window.db);
    }
}

TEST_F(MainWindowTest, LiveStartupModeStoredInTheLiveDatabaseHasNoEffect)
{
    // The setting goes into the live file this time. The demo file holds none, so the window falls
    // back to demo.
    testing_support::store_app_setting(QStringLiteral("bookkeeping.db"), QStringLiteral("default_startup_mode"),
                                       QStringLiteral("live"));
    MainWindow window;
    EXPECT_EQ(window.current_mode, QStringLiteral("demo"));
}

TEST_F(MainWindowTest, ADemoStartFillsAnEmptyDemoDatabaseAndALiveStartLeavesItAlone)
{
    // The saved default demo database of the per-user product folder.
    testing_support::make_sample_database(QDir(data_home.path()).filePath("Corvella/bookkeeping_demo_default.db"),
                                          QStringLiteral("Sample Ltd"), 2);
    {
        // A second data home limited to this block, with its own copy of the sample. The live
        // start runs first and leaves the fixture's home untouched for the demo start below.
        ScopedDataHome live_home;
        testing_support::make_sample_database(QDir(live_home.path()).filePath("Corvella/bookkeeping_demo_default.db"),
                                              QStringLiteral("Sample Ltd"), 2);
        testing_support::store_app_setting(QStringLiteral("bookkeeping_demo.db"),
                                           QStringLiteral("default_startup_mode"), QStringLiteral("live"));
        MainWindow window;
        EXPECT_EQ(window.current_mode, QStringLiteral("live"));
        // Storing the setting has already created this demo file, so it exists but must not have
        // been filled from the sample.
        EXPECT_NE(testing_support::company_name_of(live_home.demo_db_path()), QStringLiteral("Sample Ltd"));
    }

    MainWindow window;
    // The 2 matches the number passed to make_sample_database(), so the rows came from the sample.
    EXPECT_EQ(window.db->query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions")).first().value("n").toInt(),
              2);
    // Read from the file itself, which shows that the sample was written to disk and not just
    // loaded into the window.
    EXPECT_EQ(testing_support::company_name_of(data_home.demo_db_path()), QStringLiteral("Sample Ltd"));
}

TEST_F(MainWindowTest, AppTitleOfTheCurrentDatabaseNamesTheWindow)
{
    // The spaces around the name are there to be trimmed: the window title must be "Acme Books"
    // alone.
    testing_support::store_app_setting(QStringLiteral("bookkeeping_demo.db"), QStringLiteral("app_title"),
                                       QStringLiteral("  Acme Books  "));
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Acme Books"));
}

TEST_F(MainWindowTest, UnknownPageIdChangesNothing)
{
    auto window = open_window();
    window->show_page(QStringLiteral("reports"));
    // A marker: any refresh or page change that wrote to the status bar would replace it.
    drive(*window).status_bar()->showMessage(QStringLiteral("before"));
    log.clear();

    window->show_page(QStringLiteral("ledger"));
    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), window->pages.value(QStringLiteral("reports")));
    EXPECT_TRUE(drive(*window).nav_buttons().value(QStringLiteral("reports"))->isChecked());
    EXPECT_EQ(drive(*window).status_bar()->currentMessage(), QStringLiteral("before"));
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_EQ(window->create_page_instance(QStringLiteral("ledger")), nullptr);
    // "developer" is refused like an unknown id, since the window is not in developer mode.
    EXPECT_EQ(window->create_page_instance(QStringLiteral("developer")), nullptr);
}

TEST_F(MainWindowTest, APageLoadsOnceAtItsFirstOpenAndAgainOnlyAfterAChangeOrARefresh)
{
    auto window = open_window();
    // What the shell calls when it reloads a page: its refresh, and the loaders of the classes
    // whose refresh does not reload what they show.
    const struct {
        // The order matters: admin comes last, so it is the current page when the test refreshes
        // by hand at the end.
        const char* page_id;
        QStringList reload;
    } cases[] = {
        {"dashboard", {"dashboard.refresh", "dashboard.update_summary"}},
        {"settings", {"settings.refresh"}},
        {"banking", {"banking.refresh"}},
        {"coa", {"coa.refresh"}},
        {"journals", {"journals.refresh"}},
        {"sales", {"sales.refresh"}},
        {"purchase", {"purchase.refresh"}},
        {"inventory", {"inventory.load_products", "inventory.load_services"}},
        {"reports", {"reports.refresh", "reports.refresh_all"}},
        {"admin", {"admin.refresh"}},
    };
    // The first open: the page has loaded as it was built; only the reports page leaves its
    // first load to its first showing.
    for (const auto& c : cases) {
        const QString page_id = QString::fromLatin1(c.page_id);
        SCOPED_TRACE(c.page_id);
        log.clear();
        window->show_page(page_id);
        // Reports is the exception: its calls appear at the first open, the other pages must log
        // none.
        EXPECT_EQ(log.calls, page_id == QLatin1String("reports") ? c.reload : QStringList());
        EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), window->pages.value(page_id));
        // Goes through all buttons, so it proves both that the button of the open page is checked
        // and that no other one is.
        for (auto it = drive(*window).nav_buttons().cbegin(); it != drive(*window).nav_buttons().cend(); ++it)
            EXPECT_EQ(it.value()->isChecked(), it.key() == page_id) << it.key().toStdString();
    }
    // Opened again with nothing written in between: shown as it is.
    log.clear();
    // A second round over pages that are all built by now. An empty log shows that opening a page
    // is not in itself a reason to reload it.
    for (const auto& c : cases)
        window->show_page(QString::fromLatin1(c.page_id));
    EXPECT_EQ(log.calls, QStringList());

    // After a write each page reloads at its next open, once.
    window->db->execute(QStringLiteral("INSERT INTO customers (name, code) VALUES ('New Ltd', 'NEW01')"));
    // One insert into customers makes all ten pages stale, whether or not they show customers.
    // Pass 0 reloads each at its opening, and pass 1 finds them up to date, so reloading one page
    // must not mark the others fresh.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.page_id) + " pass " + std::to_string(pass));
            drive(*window).status_bar()->clearMessage();
            log.clear();
            window->show_page(QString::fromLatin1(c.page_id));
            EXPECT_EQ(log.calls, pass == 0 ? c.reload : QStringList());
            // The bar was cleared just before, so an empty text in pass 1 means that the refresh
            // message was not written again.
            EXPECT_EQ(drive(*window).status_bar()->currentMessage(), pass == 0 ? kRefreshed : QString());
        }
    }

    // "Refresh Page" always reloads, and so does a mode switch's refresh.
    log.clear();
    window->refresh_current_page();
    // The page was up to date after pass 1, so this call comes from the explicit refresh and not
    // from a change in the data.
    EXPECT_EQ(log.calls, QStringList({"admin.refresh"}));
}

TEST_F(MainWindowTest, ThePagesOwnRefreshStandsForTheLoadersOfItsTabAndAccount)
{
    auto window = open_window();
    window->show_page(QStringLiteral("banking"));
    // Gives the page a chosen account, and the next lines move two ledgers to their second tab.
    // These are the states in which the shell might be expected to call further loaders, yet the
    // page's own refresh has to be enough.
    window->pages.get<BankingPage>(QStringLiteral("banking"))->selected_account_id = 3;
    drive(*window->pages.get<SalesLedgerPage>(QStringLiteral("sales"))).tabs()->setCurrentIndex(1);
    drive(*window->pages.get<PurchaseLedgerPage>(QStringLiteral("purchase"))).tabs()->setCurrentIndex(1);
    for (const char* page_id : {"banking", "sales", "purchase"}) {
        SCOPED_TRACE(page_id);
        window->show_page(QString::fromLatin1(page_id));
        // Cleared after show_page(), so that calls made by opening the page do not count towards
        // the refresh.
        log.clear();
        window->refresh_current_page();
        EXPECT_EQ(log.calls, QStringList({QString::fromLatin1(page_id) + QStringLiteral(".refresh")}));
    }
}

TEST_F(MainWindowTest, DeveloperPageLoadersRunWhenItIsCurrent)
{
    auto window = open_window();
    // The page map does not know this page outside developer mode, so the test makes it with the
    // factory and puts it straight into the stack.
    BasePage* developer = recording_page_factory(log)(QStringLiteral("developer"), window->db, window.get());
    drive(*window).stacked_widget()->addWidget(developer);
    drive(*window).stacked_widget()->setCurrentWidget(developer);
    log.clear();
    // Works from the current widget of the stack, which is why a page missing from the map is
    // still reloaded. The four calls must come in the order listed.
    window->refresh_current_page();
    EXPECT_EQ(log.calls, QStringList({"developer.refresh", "developer.load_categories",
                                      "developer._load_visual_year_end", "developer._setup_visual_year_period"}));
}

TEST_F(MainWindowTest, APageOfAnyClassHasItsOwnRefreshCalled)
{
    // A page built later that only brings its own refresh.
    class ReloadingPage : public BasePage {
    public:
        using BasePage::BasePage;
        // Counts its calls, because this class does not come from the recording factory and leaves
        // nothing in the log.
        void refresh() override { ++refreshed; }
        int refreshed = 0;
    };
    auto window = open_window();
    // The stack takes ownership in the next line, so the test does not delete the page.
    auto* page = new ReloadingPage(window->db, window.get());
    drive(*window).stacked_widget()->addWidget(page);
    drive(*window).stacked_widget()->setCurrentWidget(page);
    window->refresh_current_page();
    // Exactly one: the shell has to reach refresh() through BasePage, without a list of known
    // classes and without calling it twice.
    EXPECT_EQ(page->refreshed, 1);
    EXPECT_EQ(drive(*window).status_bar()->currentMessage(), kRefreshed);
}

TEST_F(MainWindowTest, RefreshOfAPlainWidgetOnlyReportsSuccess)
{
    auto window = open_window();
    // Not a BasePage, so there is nothing to call. The refresh must cope with such a widget and
    // still report success.
    auto* blank = new QWidget;
    drive(*window).stacked_widget()->addWidget(blank);
    drive(*window).stacked_widget()->setCurrentWidget(blank);
    log.clear();
    drive(*window).status_bar()->clearMessage();
    window->refresh_current_page();
    EXPECT_TRUE(log.calls.isEmpty());
    EXPECT_EQ(drive(*window).status_bar()->currentMessage(), kRefreshed);
}

TEST_F(MainWindowTest, ClickingASidebarButtonShowsItsPage)
{
    auto window = open_window();
    // Drops what the start-up logged, so that the check below covers the click alone.
    log.clear();
    QTest::mouseClick(drive(*window).nav_buttons().value(QStringLiteral("journals")), Qt::LeftButton);
    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), window->pages.value(QStringLiteral("journals")));
    // Built now, with its list loaded by the build.
    EXPECT_TRUE(log.calls.isEmpty());
    // Clicking the checked button again keeps it checked.
    QTest::mouseClick(drive(*window).nav_buttons().value(QStringLiteral("journals")), Qt::LeftButton);
    // A checkable button normally toggles with each click, so the second click would uncheck the
    // open page's button if nothing held it.
    EXPECT_TRUE(drive(*window).nav_buttons().value(QStringLiteral("journals"))->isChecked());
}

TEST_F(MainWindowTest, PageInstancesAreNewObjectsApartFromThePageMap)
{
    auto window = open_window();
    // The caller owns the new page, as it goes into neither the map nor the stack. Declared after
    // the window, it is destroyed first, while the window it points to still exists.
    std::unique_ptr<BasePage> page(window->create_page_instance(QStringLiteral("coa")));
    ASSERT_NE(page, nullptr);
    EXPECT_NE(qobject_cast<ChartOfAccountsPage*>(page.get()), nullptr);
    EXPECT_NE(page.get(), window->pages.value(QStringLiteral("coa")));
    EXPECT_EQ(page->db, window->db);
    EXPECT_EQ(page->parent_window, window.get());
    EXPECT_EQ(window->pages.ids(), kPageIds);
    // The map still has no coa page: creating an instance must not count as the first visit. The
    // stack likewise stays at its two start pages.
    EXPECT_EQ(window->pages.value(QStringLiteral("coa")), nullptr);
    EXPECT_EQ(drive(*window).stacked_widget()->count(), 2);
}

TEST_F(MainWindowTest, MenusAndToolbarCarryTheirEntriesAndEachKeyOnOneActionOnly)
{
    MainWindow window;
    // The tests reach menus by position: 0 File, 1 View, 2 Tools, 3 Help. The list check below
    // pins that order.
    const QList<QAction*> menus = window.menuBar()->actions();
    EXPECT_EQ(action_texts(menus), QStringList({"File", "View", "Tools", "Help"}));
    EXPECT_EQ(action_texts(menus[0]->menu()->actions()), QStringList({"Backup", "Restore", "-", "Exit"}));
    EXPECT_EQ(action_texts(menus[1]->menu()->actions()),
              QStringList({"Refresh Page", "-", "Zoom In", "Zoom Out", "Reset Zoom (100%)", "-", "Switch Mode"}));
    EXPECT_EQ(action_texts(menus[2]->menu()->actions()), QStringList({"Settings"}));
    EXPECT_EQ(action_texts(menus[3]->menu()->actions()), QStringList({"User Guide / Manual", "About"}));

    const QList<QAction*> view = menus[1]->menu()->actions();
    EXPECT_EQ(find_action(view, "Zoom In")->shortcut(), QKeySequence(QStringLiteral("Ctrl++")));
    EXPECT_EQ(find_action(view, "Zoom Out")->shortcut(), QKeySequence(QStringLiteral("Ctrl+-")));
    EXPECT_EQ(find_action(view, "Reset Zoom (100%)")->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));
    EXPECT_EQ(find_action(menus[3]->menu()->actions(), "User Guide / Manual")->shortcut(), QKeySequence(Qt::Key_F1));

    EXPECT_EQ(drive(window).toolbar()->windowTitle(), QStringLiteral("Main Toolbar"));
    EXPECT_FALSE(drive(window).toolbar()->isMovable());
    const QList<QAction*> tools = drive(window).toolbar()->actions();
    EXPECT_EQ(action_texts(tools), QStringList({"🔄 Refresh Page", "-", "🔍➖ Zoom Out", "🔍➕ Zoom In",
                                                "🔍↺ Reset Zoom", "-", "📖 User Guide"}));
    QStringList tips;
    for (const QAction* action : tools) {
        if (action->isSeparator())
            continue;
        tips.append(action->toolTip());
        // The toolbar repeats menu commands. Qt treats a key bound to two active actions as
        // ambiguous and triggers neither, so the key belongs to the menu action and the toolbar
        // names it just in the tooltip.
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    }
    EXPECT_EQ(tips, QStringList({"Refresh current page", "Zoom Out (Ctrl + -)", "Zoom In (Ctrl + +)",
                                 "Reset Zoom to 100% (Ctrl + 0)", "User Guide / Manual (F1)"}));
}

TEST_F(MainWindowTest, EachShortcutKeyRunsItsActionOnce)
{
    MainWindow window;
    window.show();
    // Window shortcuts react only in the active window, so the test waits for activation before it
    // sends keys.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QList<QAction*> menus = window.menuBar()->actions();
    const struct {
        QAction* action;
        QKeySequence key;
    } cases[] = {
        {find_action(menus[1]->menu()->actions(), "Zoom In"), QKeySequence(QStringLiteral("Ctrl++"))},
        {find_action(menus[1]->menu()->actions(), "Zoom Out"), QKeySequence(QStringLiteral("Ctrl+-"))},
        {find_action(menus[1]->menu()->actions(), "Reset Zoom (100%)"), QKeySequence(QStringLiteral("Ctrl+0"))},
        {find_action(menus[3]->menu()->actions(), "User Guide / Manual"), QKeySequence(Qt::Key_F1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toString().toStdString());
        // Counts the real signal. Zero would point to a key bound twice or not at all, and two to
        // an action that runs twice.
        QSignalSpy triggered(c.action, &QAction::triggered);
        // F1 opens the modal user guide; close it once it is up.
        QTimer::singleShot(0, [] {
            // The zoom keys open no dialog, so there may be nothing to close. For F1 the timer
            // fires inside the dialog's own event loop; without it the key call below would not
            // return.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        QTest::keySequence(&window, c.key);
        EXPECT_EQ(triggered.count(), 1);
    }
}

TEST_F(MainWindowTest, FileAndToolsPlaceholdersOnlyWriteTheStatusBar)
{
    auto window = open_window();
    const QList<QAction*> menus = window->menuBar()->actions();
    const struct {
        QAction* action;
        const char* message;
    } cases[] = {
        {find_action(menus[0]->menu()->actions(), "Backup"), "Backup functionality - to be implemented"},
        {find_action(menus[0]->menu()->actions(), "Restore"), "Restore functionality - to be implemented"},
        {find_action(menus[2]->menu()->actions(), "Settings"), "Settings - to be implemented"},
    };
    // Remembered so that an entry that opened a page would be noticed, above all Tools > Settings,
    // which shares its name with a real page.
    QWidget* current = drive(*window).stacked_widget()->currentWidget();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        log.clear();
        c.action->trigger();
        EXPECT_EQ(drive(*window).status_bar()->currentMessage(), QString::fromLatin1(c.message));
        EXPECT_TRUE(log.calls.isEmpty());
        EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), current);
    }
}

TEST_F(MainWindowTest, RightClickOnASidebarButtonOffersOpenInNewWindow)
{
    QStringList built;
    // Wraps the recording factory to note which ids get built. It refers to the list above, which
    // is declared before the window and so outlives it.
    PageFactory counting = [this, &built](const QString& page_id, std::shared_ptr<DatabaseService> db,
                                          MainWindow* window) {
        built.append(page_id);
        return recording_page_factory(log)(page_id, std::move(db), window);
    };
    MainWindow window(counting);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Forgets the pages built at start, so that the list can show exactly what the menu entry
    // creates.
    built.clear();

    QPushButton* button = drive(window).nav_buttons().value(QStringLiteral("coa"));
    // The event is made by hand and sent to the button, with the global position worked out from
    // the same local point.
    QContextMenuEvent right_click(QContextMenuEvent::Mouse, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button, &right_click);
    // sendEvent() returns while the menu is still open, so the menu can be picked up here as the
    // active popup.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(action_texts(menu->actions()), QStringList({"Open in New Window"}));
    // Triggers the entry without a click, so the menu does not close by itself and is closed in
    // the next line.
    menu->actions().first()->trigger();
    menu->close();
    // A new page object for the id; the main window's own pages stay as they were.
    EXPECT_EQ(built, QStringList({"coa"}));
    EXPECT_EQ(window.pages.ids(), kPageIds);
}

TEST_F(MainWindowTest, BusyOverlayCoversExactlyTheContentAreaAfterAResize)
{
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.show_loading(QStringLiteral("Building..."));
    EXPECT_FALSE(drive(window).loading_overlay()->isHidden());
    EXPECT_EQ(drive(window).loading_overlay()->message_label->text(), QStringLiteral("Building..."));
    // The overlay is a child of the content area, so its geometry uses that widget's coordinates
    // and can be compared with rect() below.
    EXPECT_EQ(drive(window).loading_overlay()->parentWidget(), drive(window).content_widget());

    // Larger, larger again, then down to the minimum size of 900 by 650, so the overlay has to
    // follow both growing and shrinking.
    for (const QSize& size : {QSize(1000, 700), QSize(1300, 820), QSize(900, 650)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        EXPECT_EQ(drive(window).loading_overlay()->geometry(), drive(window).content_widget()->rect());
        // Beside the sidebar, never over it.
        EXPECT_EQ(drive(window).loading_overlay()->mapTo(&window, QPoint(0, 0)).x(),
                  drive(window).sidebar()->mapTo(&window, QPoint(0, 0)).x() + drive(window).sidebar()->width());
    }

    window.hide_loading();
    EXPECT_TRUE(drive(window).loading_overlay()->isHidden());
    window.show_loading();
    // The text given earlier must not linger: a call without a message goes back to the default.
    EXPECT_EQ(drive(window).loading_overlay()->message_label->text(), QStringLiteral("Loading..."));
}

TEST_F(MainWindowTest, AFailingLoaderGivesRefreshErrorAndStopsTheRest)
{
    auto window = open_window();
    ScriptedUserInteraction ui;
    // Builds the page before the fault is set, so that the failure comes from the refresh and not
    // from the build.
    window->show_page(QStringLiteral("inventory"));
    log.clear();
    // Makes the recording page fail at this call, the first of the two loaders that a refresh of
    // this page runs.
    log.failing_call = QStringLiteral("inventory.load_products");
    window->refresh_current_page();

    // load_services is absent: once a loader fails, the later ones do not run.
    EXPECT_EQ(log.calls, QStringList({"inventory.load_products"}));
    ASSERT_EQ(ui.messages().size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.messages().first().kind, ScriptedUserInteraction::Kind::Warning);
    EXPECT_EQ(ui.messages().first().title, QStringLiteral("Refresh Error"));
    EXPECT_EQ(ui.messages().first().text, QStringLiteral("Error refreshing page:\ndatabase disk image is malformed"));
    // The error has to stand in the status bar in place of the success message.
    EXPECT_EQ(drive(*window).status_bar()->currentMessage(), QStringLiteral("Refresh error: database disk image is malformed"));
    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), window->pages.value(QStringLiteral("inventory")));
}

TEST_F(MainWindowTest, AnsweringYesToSwitchModeRepointsEveryPageAndItsServices)
{
    auto window = open_window();
    window->show_page(QStringLiteral("banking"));
    // A second owner that keeps the old object alive past the switch, so that its state can be
    // examined afterwards.
    const std::shared_ptr<DatabaseService> old_db = window->db;
    ScriptedUserInteraction ui;
    ui.answer_yes();
    log.clear();

    QTest::mouseClick(drive(*window).mode_btn(), Qt::LeftButton);

    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.calls().first().kind, ScriptedUserInteraction::Kind::Question);
    EXPECT_EQ(ui.calls().first().title, QStringLiteral("Switch Mode"));
    EXPECT_EQ(ui.calls().first().text, QStringLiteral("Switch to Live mode?"));
    // The default answer is No, so confirming the dialog without a choice does not switch.
    EXPECT_EQ(ui.calls().first().default_answer, UserInteraction::Answer::No);

    EXPECT_EQ(window->current_mode, QStringLiteral("live"));
    EXPECT_EQ(window->db->db_path(), data_home.live_db_path());
    EXPECT_TRUE(drive(*window).demo_banner()->isHidden());
    EXPECT_EQ(drive(*window).mode_btn()->text(), QStringLiteral("🔄 Switch to Demo Mode"));
    EXPECT_EQ(drive(*window).nav_buttons().value(QStringLiteral("settings"))->text(), QStringLiteral("⚙️ Settings"));

    // Every page built so far, in map order, gets the new database; then the current page
    // reloads. A page built later is built on the new one.
    EXPECT_EQ(log.calls, QStringList({"dashboard.set_database bookkeeping.db", "settings.set_database bookkeeping.db",
                                      "banking.set_database bookkeeping.db", "banking.refresh"}));
    // entries() holds only built pages, so this covers the three that were repointed. Sales and
    // purchase are built by the get() calls below.
    for (const PageMap::Entry& entry : window->pages.entries())
        EXPECT_EQ(entry.second->db, window->db) << entry.first.toStdString();
    // Services keep a reference of their own to the database, so repointing the page alone would
    // leave them on the closed one. Comparing addresses shows that they use the very same object.
    EXPECT_EQ(&window->pages.get<SettingsPage>(QStringLiteral("settings"))->exchange_rate_service->db(),
              window->db.get());
    EXPECT_EQ(&window->pages.get<SalesLedgerPage>(QStringLiteral("sales"))->email_service->db(), window->db.get());
    EXPECT_EQ(&window->pages.get<PurchaseLedgerPage>(QStringLiteral("purchase"))->email_service->db(),
              window->db.get());
    EXPECT_EQ(drive(*window).status_bar()->currentMessage(), kRefreshed);

    // Whoever still holds the old database keeps a closed but living object.
    EXPECT_EQ(old_db.use_count(), 1);
    // Closed although the object is still alive: a late holder can ask for its path, as the next
    // line does, but has no connection any more.
    EXPECT_FALSE(old_db->is_open());
    EXPECT_EQ(old_db->db_path(), data_home.demo_db_path());

    // And back.
    ui.answer_yes();
    // Called directly this time, and asked again, since each direction needs its own Yes.
    window->toggle_mode();
    EXPECT_EQ(ui.calls().last().text, QStringLiteral("Switch to Demo mode?"));
    EXPECT_EQ(window->current_mode, QStringLiteral("demo"));
    EXPECT_EQ(window->db->db_path(), data_home.demo_db_path());
    EXPECT_FALSE(drive(*window).demo_banner()->isHidden());
    EXPECT_EQ(drive(*window).mode_btn()->text(), QStringLiteral("🔄 Switch to Live Mode"));
    EXPECT_EQ(drive(*window).nav_buttons().value(QStringLiteral("settings"))->text(), QStringLiteral("⚙️ Demo Settings"));
    // The settings page is the same object that was moved to live, so its service must follow a
    // second time.
    EXPECT_EQ(&window->pages.get<SettingsPage>(QStringLiteral("settings"))->exchange_rate_service->db(),
              window->db.get());
}

TEST_F(MainWindowTest, AnsweringNoToSwitchModeChangesNothing)
{
    auto window = open_window();
    const std::shared_ptr<DatabaseService> db = window->db;
    drive(*window).status_bar()->showMessage(QStringLiteral("before"));
    ScriptedUserInteraction ui;
    ui.answer_no();
    log.clear();

    const QList<QAction*> menus = window->menuBar()->actions();
    // Goes through the View menu, while the test above clicked the sidebar button. Both ways must
    // ask the same question first.
    find_action(menus[1]->menu()->actions(), "Switch Mode")->trigger();

    EXPECT_EQ(ui.calls_of(ScriptedUserInteraction::Kind::Question).size(), 1);
    EXPECT_EQ(window->current_mode, QStringLiteral("demo"));
    EXPECT_EQ(window->db, db);
    // The question comes before anything is closed, so a No leaves the connection as it was.
    EXPECT_TRUE(db->is_open());
    EXPECT_FALSE(drive(*window).demo_banner()->isHidden());
    EXPECT_EQ(drive(*window).mode_btn()->text(), QStringLiteral("🔄 Switch to Live Mode"));
    EXPECT_EQ(drive(*window).status_bar()->currentMessage(), QStringLiteral("before"));
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST_F(MainWindowTest, ASwitchWhoseDatabaseCannotOpenChangesNothing)
{
    auto window = open_window();
    const std::shared_ptr<DatabaseService> db = window->db;
    // A folder where the live database file should be: it cannot be opened.
    QDir().mkpath(data_home.live_db_path());
    // A marker that must survive, as a failed switch may not refresh the page or report success.
    drive(*window).status_bar()->showMessage(QStringLiteral("before"));
    ScriptedUserInteraction ui;
    ui.answer_yes();
    testing_support::ConsoleCapture console;
    log.clear();

    window->toggle_mode();

    // The text names the mode aimed at, the full path and the reason. The ASSERT prints the
    // transcript if another message came up.
    ASSERT_TRUE(ui.saw(ScriptedUserInteraction::Kind::Critical, QStringLiteral("Error"),
                       QStringLiteral("Could not switch to Live mode:\nThe database file ") +
                           data_home.live_db_path() + QStringLiteral(" cannot be opened: a folder of that name")))
        << ui.transcript().toStdString();
    EXPECT_EQ(window->current_mode, QStringLiteral("demo"));
    EXPECT_EQ(window->db, db);
    EXPECT_TRUE(db->is_open());
    // The new database has to be opened before the old one is closed. If the order were reversed,
    // the failure would leave the window without a working connection and this query would throw.
    EXPECT_NO_THROW(db->query(QStringLiteral("SELECT 1")));
    EXPECT_FALSE(drive(*window).demo_banner()->isHidden());
    EXPECT_EQ(drive(*window).mode_btn()->text(), QStringLiteral("🔄 Switch to Live Mode"));
    EXPECT_EQ(drive(*window).nav_buttons().value(QStringLiteral("settings"))->text(), QStringLiteral("⚙️ Demo Settings"));
    EXPECT_EQ(drive(*window).status_bar()->currentMessage(), QStringLiteral("before"));
    EXPECT_TRUE(log.calls.isEmpty());
    // No page may have been moved ahead of the failure, otherwise the window and its pages would
    // disagree about the database.
    for (const PageMap::Entry& entry : window->pages.entries())
        EXPECT_EQ(entry.second->db, db) << entry.first.toStdString();
}

TEST_F(MainWindowTest, HardRefreshRebuildsEveryPageOnAFreshConnection)
{
    auto window = open_window();
    window->show_page(QStringLiteral("journals"));
    const std::shared_ptr<DatabaseService> old_db = window->db;
    ScriptedUserInteraction ui;
    ui.answer_no();
    window->hard_refresh();
    // The No comes first and must keep the same connection object, which also leaves old_db valid
    // for the comparison after the Yes.
    EXPECT_EQ(window->db, old_db);
    EXPECT_EQ(ui.calls().first().title, QStringLiteral("Hard Refresh"));
    EXPECT_EQ(ui.calls().first().text, QStringLiteral("This will reload all pages and reconnect to the database.\n"
                                                      "Any unsaved changes may be lost.\n\nContinue?"));

    // Watches the old page without owning it, and turns null once the page is destroyed.
    QPointer<BasePage> old_journals = window->pages.value(QStringLiteral("journals"));
    ui.answer_yes();
    window->hard_refresh();
    EXPECT_NE(window->db, old_db);
    // A new object on the same file. old_db is still held here, so its path can be read after the
    // window has let go of it.
    EXPECT_EQ(window->db->db_path(), old_db->db_path());
    EXPECT_EQ(window->pages.ids(), kPageIds);
    // Two start pages plus journals, which was open. Pages visited earlier but not shown would
    // wait for their next visit.
    EXPECT_EQ(drive(*window).stacked_widget()->count(), 3) << "the start pages and the page shown";
    EXPECT_NE(window->pages.value(QStringLiteral("journals")), old_journals.data());
    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), window->pages.value(QStringLiteral("journals")));
    for (const PageMap::Entry& entry : window->pages.entries())
        EXPECT_EQ(entry.second->db, window->db) << entry.first.toStdString();
    EXPECT_EQ(drive(*window).status_bar()->currentMessage(), QStringLiteral("Application reloaded successfully"));
    // The old pages are deleted through the event queue, and no event loop runs in this test.
    // Sending the pending deletes destroys them now, so the last check can see it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old_journals.isNull());
}
