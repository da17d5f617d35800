/*
 * Drives a real MainWindow and checks the separate windows it opens for single pages: title,
 * place, sidebar, reuse, closing and the right to the admin page. The fixture wraps the page
 * factory so that `built` lists each page asked for, and open() goes through the main window and
 * looks the result up in the window manager's open_windows. A closed window leaves that map at
 * once, but the widget itself goes with a deferred delete, so tests that look for its end send
 * those events by hand. The permission test stands outside the fixture because its user must exist
 * before the main window is made.
 */
#include "installation/database_opener.h"
#include "storage/database.h"
#include "support/main_window_driver.h"
#include "support/scripted_login.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "support/user_fixtures.h"
#include "windows/chart_of_accounts/chart_of_accounts_page.h"
#include "windows/journals/journals_page.h"
#include "windows/main_window.h"
#include "windows/window_manager.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::PageCallLog;
using testing_support::recording_page_factory;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// Right-clicks the page's navigation button and returns the texts of the menu that comes up, with
// "-" for a separator, or an empty list when no menu opens. The menu is read after sendEvent
// returns, so the handler must leave it open without blocking. page_id has to name an existing
// navigation button, since the pointer looked up is used unchecked.
QStringList context_menu_entries(MainWindow& window, const QString& page_id)
{
    QPushButton* button = drive(window).nav_buttons().value(page_id);
    QContextMenuEvent right_click(QContextMenuEvent::Mouse, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button, &right_click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return {};
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    // Closed once its texts are copied, so that the next call does not find this menu still the
    // active popup.
    menu->close();
    return entries;
}

// Counts hidden windows too: one that is closed but not yet deleted still adds 1 until the
// deferred deletes have run.
int pop_out_windows_alive()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<PopOutWindow*>(widget) != nullptr;
    return count;
}

class PopOutWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counts the page objects built for each id.
        PageFactory counting = [this](const QString& page_id, std::shared_ptr<DatabaseService> db,
                                      MainWindow* main_window) {
            // Noted before the page is made, so a page that is built and then thrown away is
            // counted as well.
            built.append(page_id);
            return recording_page_factory(log)(page_id, std::move(db), main_window);
        };
        window = std::make_unique<MainWindow>(counting);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // A fixed place gives the position check a known base: 120, 80 puts a pop-out at 170, 130.
        window->move(120, 80);
        // Drops the pages the main window asked for while starting, so a test sees just what it
        // causes itself.
        built.clear();
    }

    void TearDown() override
    {
        // The main window goes first, while the log and the list its page factory writes to still
        // exist; the deletions it leaves pending are then run before the data home goes.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns null when no window was opened for the page, as the map has no entry then.
    PopOutWindow* open(const QString& page_id)
    {
        window->open_page_in_new_window(page_id);
        return window->window_manager->open_windows.value(page_id);
    }

    ScopedDataHome data_home;
    PageCallLog log;
    QStringList built;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(PopOutWindowTest, ChartOfAccountsOpensInAWindowBesideTheMainWindow)
{
    EXPECT_EQ(context_menu_entries(*window, QStringLiteral("coa")), QStringList({"Open in New Window"}));
    PopOutWindow* pop_out = open(QStringLiteral("coa"));
    ASSERT_NE(pop_out, nullptr);

    EXPECT_EQ(built, QStringList({"coa"}));
    EXPECT_EQ(pop_out->windowTitle(), QStringLiteral("Chart of Accounts"));
    EXPECT_EQ(pop_out->pos(), window->pos() + QPoint(50, 50));
    EXPECT_EQ(pop_out->size(), QSize(1000, 700));
    EXPECT_EQ(pop_out->minimumSize(), QSize(800, 600));
    EXPECT_TRUE(pop_out->isVisible());
    EXPECT_FALSE(pop_out->isModal());
    EXPECT_EQ(pop_out->parentWidget(), window.get());
    const Qt::WindowFlags flags = pop_out->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));

    // Its own page object, apart from the main window's.
    auto* page = qobject_cast<ChartOfAccountsPage*>(drive(*pop_out).page_stack()->currentWidget());
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page, window->pages.value(QStringLiteral("coa")));
    // One key alone: the other sidebar pages are not built until they are visited.
    EXPECT_EQ(drive(*pop_out).window_pages().keys(), QStringList({"coa"}));

    // The labels are fetched by id, so their order here is that of the list below, not of the
    // screen. The loop would not notice an extra button; the count of 10 after it does.
    QStringList labels;
    for (const char* id : {"dashboard", "sales", "purchase", "banking", "inventory", "coa", "journals", "reports",
                           "settings", "admin"})
        labels.append(drive(*pop_out).sidebar_buttons().value(QString::fromLatin1(id))->text());
    EXPECT_EQ(labels, QStringList({"Dashboard", "Sales Ledger", "Purchase Ledger", "Banking", "Inventory",
                                   "Chart of Accounts", "Journals", "Reports", "Settings", "Admin"}));
    EXPECT_EQ(drive(*pop_out).sidebar_buttons().size(), 10);
    for (auto it = drive(*pop_out).sidebar_buttons().cbegin(); it != drive(*pop_out).sidebar_buttons().cend(); ++it) {
        // Matches the style text to the letter, so a change of the marked button's colour or
        // weight has to be made here too.
        const bool marked = it.value()->styleSheet().contains(QStringLiteral("background-color: #3498db; font-weight: bold"));
        EXPECT_EQ(marked, it.key() == QLatin1String("coa")) << it.key().toStdString();
    }

    EXPECT_EQ(context_menu_entries(*window, QStringLiteral("coa")),
              QStringList({"Open in New Window", "-", "Close Window"}));
}

// Pop-outs are children of the main window, so findChildren on it searches them as well. The
// single chart page it finds is the one in the pop-out, which means the spare page of the second
// call must already be out of that tree.
TEST_F(PopOutWindowTest, OpeningThePageAgainBringsItsWindowToTheFront)
{
    PopOutWindow* first = open(QStringLiteral("coa"));
    PopOutWindow* again = open(QStringLiteral("coa"));
    EXPECT_EQ(again, first);
    EXPECT_EQ(pop_out_windows_alive(), 1);
    EXPECT_EQ(window->window_manager->open_windows.size(), 1);
    // The page object offered the second time is thrown away.
    EXPECT_EQ(built, QStringList({"coa", "coa"}));
    // The main window's own chart page is built at its first visit, not before.
    EXPECT_EQ(window->findChildren<ChartOfAccountsPage*>().size(), 1);

    // A window the window system has minimised comes back too.
    first->showMinimized();
    ASSERT_TRUE(first->isMinimized());
    EXPECT_EQ(open(QStringLiteral("coa")), first);
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(first->isVisible());
}

TEST_F(PopOutWindowTest, AWindowClosedByItsCloseButtonIsForgotten)
{
    // A QPointer turns null when the window is deleted, which shows that closing destroys it and
    // does not merely hide it.
    QPointer<PopOutWindow> first = open(QStringLiteral("coa"));
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(window->window_manager->has_window(QStringLiteral("coa")));
    EXPECT_EQ(context_menu_entries(*window, QStringLiteral("coa")), QStringList({"Open in New Window"}));

    PopOutWindow* second = open(QStringLiteral("coa"));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(pop_out_windows_alive(), 1);

    // Escape closes it the same way; so does the main window's "Close Window".
    QTest::keyClick(second, Qt::Key_Escape);
    // No deferred deletes are run before this check: the entry must go when the window closes. If
    // it stayed until the widget died, the next open would find the closing window instead of
    // making a new one.
    EXPECT_FALSE(window->window_manager->has_window(QStringLiteral("coa")));
    PopOutWindow* third = open(QStringLiteral("coa"));
    window->window_manager->close_window(QStringLiteral("coa"));
    // Reading `third` after the close relies on its deletion being deferred.
    EXPECT_FALSE(third->isVisible());
    EXPECT_FALSE(window->window_manager->has_window(QStringLiteral("coa")));
}

TEST_F(PopOutWindowTest, EachWindowBuildsItsOwnPagesOnceAndLeavesTheMainWindowAlone)
{
    PopOutWindow* coa = open(QStringLiteral("coa"));
    QWidget* main_current = drive(*window).stacked_widget()->currentWidget();
    // Forgets the "coa" page just built, so the list shows what the sidebar clicks build.
    built.clear();

    QTest::mouseClick(drive(*coa).sidebar_buttons().value(QStringLiteral("journals")), Qt::LeftButton);
    QTest::mouseClick(drive(*coa).sidebar_buttons().value(QStringLiteral("journals")), Qt::LeftButton);
    // Two clicks, one page: the second finds the page already in this window.
    EXPECT_EQ(built, QStringList({"journals"}));
    EXPECT_NE(qobject_cast<JournalsPage*>(drive(*coa).page_stack()->currentWidget()), nullptr);
    // Title and marked button stay with the page the window was opened for, even while its sidebar
    // shows another.
    EXPECT_EQ(coa->windowTitle(), QStringLiteral("Chart of Accounts"));
    EXPECT_TRUE(drive(*coa).sidebar_buttons().value(QStringLiteral("coa"))->styleSheet().contains(QStringLiteral("bold")));
    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), main_current);

    QTest::mouseClick(drive(*coa).sidebar_buttons().value(QStringLiteral("coa")), Qt::LeftButton);
    EXPECT_EQ(drive(*coa).page_stack()->currentWidget(), drive(*coa).window_pages().value(QStringLiteral("coa")));
    EXPECT_EQ(built, QStringList({"journals"}));

    PopOutWindow* sales = open(QStringLiteral("sales"));
    QTest::mouseClick(drive(*sales).sidebar_buttons().value(QStringLiteral("journals")), Qt::LeftButton);
    // The second "journals" is the sales window's own: pages are kept per window and not shared
    // between them.
    EXPECT_EQ(built, QStringList({"journals", "sales", "journals"}));
    EXPECT_NE(drive(*sales).window_pages().value(QStringLiteral("journals")), drive(*coa).window_pages().value(QStringLiteral("journals")));
}

TEST_F(PopOutWindowTest, ReturnInAPageFieldStaysOnThatPage)
{
    // A page with a button and a search field, as the pages are built; a line edit leaves
    // Return to its window, and a dialog's Return presses its default button.
    auto* page = new BasePage(window->db, window.get());
    // A push button inside a dialog can take Return as its default button, so this one would show
    // a stray press.
    auto* add = new QPushButton(QStringLiteral("Add"), page);
    auto* search = new QLineEdit(page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(add);
    layout->addWidget(search);
    // Handed to the window manager directly, past the page factory, so `built` stays empty unless
    // a key press makes the window ask for another page.
    PopOutWindow* coa = window->window_manager->open_in_new_window(QStringLiteral("coa"), page);
    // A widget gets the keyboard focus only in an active window, so the window is activated and
    // waited for before setFocus.
    QApplication::setActiveWindow(coa);
    ASSERT_TRUE(QTest::qWaitForWindowActive(coa));
    search->setFocus();
    QSignalSpy added(add, &QPushButton::clicked);

    QTest::keyClicks(search, QStringLiteral("4000"));
    QTest::keyClick(search, Qt::Key_Return);

    // Had Return pressed a sidebar button, the stack would show another page or `built` would name
    // one; had it pressed Add, the spy would count it; had it ended the dialog, the window would
    // be hidden.
    EXPECT_EQ(drive(*coa).page_stack()->currentWidget(), page);
    EXPECT_TRUE(built.isEmpty());
    EXPECT_EQ(added.count(), 0);
    EXPECT_TRUE(coa->isVisible());
}

// A window's title need not be its sidebar label: "journals" is "Journals" in the sidebar but
// "Journal Entries" as a title.
TEST_F(PopOutWindowTest, TitlesFollowThePageIds)
{
    const struct {
        const char* page_id;
        const char* title;
    } cases[] = {
        {"dashboard", "Dashboard"},   {"settings", "Settings"},     {"banking", "Banking"},
        {"journals", "Journal Entries"}, {"sales", "Sales Ledger"}, {"purchase", "Purchase Ledger"},
        {"reports", "Reports"},       {"inventory", "Inventory"},   {"admin", "Admin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page_id);
        PopOutWindow* pop_out = open(QString::fromLatin1(c.page_id));
        ASSERT_NE(pop_out, nullptr);
        EXPECT_EQ(pop_out->windowTitle(), QString::fromLatin1(c.title));
    }
    // Asked of the title function itself, as no window is opened for this id here.
    EXPECT_EQ(pop_out_window_title(QStringLiteral("developer")), QStringLiteral("Developer Tools"));
    // The nine windows are open side by side, one entry for each id in the table.
    EXPECT_EQ(window->window_manager->open_windows.size(), 9);
}

TEST_F(PopOutWindowTest, NoneStaysOpenAfterAModeSwitch)
{
    QPointer<PopOutWindow> coa = open(QStringLiteral("coa"));
    QPointer<PopOutWindow> journals = open(QStringLiteral("journals"));
    ScriptedUserInteraction ui;
    // The answer is lined up before the switch, so that its question does not wait for a user.
    ui.answer_yes();
    window->toggle_mode();

    EXPECT_EQ(window->current_mode, QStringLiteral("live"));
    // The map is empty as soon as the switch returns; the widgets follow with the deferred deletes
    // below.
    EXPECT_TRUE(window->window_manager->open_windows.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(coa.isNull());
    EXPECT_TRUE(journals.isNull());
    EXPECT_EQ(pop_out_windows_alive(), 0);
}

TEST(PopOutWindowPermissionTest, OnlyAnAdministratorReachesTheAdminPageInAPopOutWindow)
{
    ScopedDataHome data_home;
    {
        // The user and the login setting are stored and the book closed again before the main
        // window opens it.
        const auto opened = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
        DatabaseService& demo = *opened;
        demo.set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
        const qint64 clerk = testing_support::add_user(demo, QStringLiteral("clerk"), QStringLiteral("pw"));
        // A stored right to the admin page does not open it to a Standard user.
        testing_support::set_permission(demo, clerk, QStringLiteral("Admin"), true);
        demo.close();
    }
    PageCallLog log;
    testing_support::ScriptedLogin login;
    // Lined up before the main window is made, since the login belongs to its start.
    login.log_in(QStringLiteral("clerk"), QStringLiteral("pw"));
    MainWindow window(recording_page_factory(log));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    ScriptedUserInteraction ui;
    window.open_page_in_new_window(QStringLiteral("admin"));
    EXPECT_FALSE(window.window_manager->has_window(QStringLiteral("admin")));

    window.open_page_in_new_window(QStringLiteral("dashboard"));
    PopOutWindow* pop_out = window.window_manager->open_windows.value(QStringLiteral("dashboard"));
    ASSERT_NE(pop_out, nullptr);
    // Kept to show that the refused click leaves the page in view unchanged.
    QWidget* shown = drive(*pop_out).page_stack()->currentWidget();
    QTest::mouseClick(drive(*pop_out).sidebar_buttons().value(QStringLiteral("admin")), Qt::LeftButton);
    EXPECT_EQ(drive(*pop_out).page_stack()->currentWidget(), shown);
    EXPECT_FALSE(drive(*pop_out).window_pages().contains(QStringLiteral("admin")));

    // One refusal from the main window and one from the pop-out's sidebar. The count is asserted
    // first because the loop below would pass on an empty list.
    ASSERT_EQ(ui.messages().size(), 2) << ui.transcript().toStdString();
    for (const auto& message : ui.messages()) {
        EXPECT_EQ(message.kind, Kind::Warning);
        EXPECT_EQ(message.title, QStringLiteral("Access Denied"));
        EXPECT_EQ(message.text, QStringLiteral("You do not have permission to access this page."));
    }
}
