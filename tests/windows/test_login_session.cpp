/*
 * Tests how a login decides what the main window shows and allows: at start-up, after a logout, at
 * a mode switch and at a hard refresh. A test first writes its databases through prepare() and
 * forbid(), which close them again before a window opens. It then queues answers in ScriptedLogin
 * and ScriptedUserInteraction, since the window asks for them inside the very call under test, its
 * constructor included. Afterwards it compares the current user, the sidebar buttons, the page
 * shown and the messages with what that user may see. The recording pages write to the fixture's
 * log, which proves whether a step reloaded them.
 */
#include "installation/database_opener.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/main_window_driver.h"
#include "support/scripted_login.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "support/user_fixtures.h"
#include "windows/main_window.h"
#include "windows/window_manager.h"

#include <QApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::add_user;
using testing_support::PageCallLog;
using testing_support::recording_page_factory;
using testing_support::ScopedDataHome;
using testing_support::ScriptedLogin;
using testing_support::ScriptedUserInteraction;
using testing_support::set_permission;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// Bare file names without a folder, as open_mode_database() takes them. The window must find the
// prepared file by itself: a login stored under kDemo is expected to be asked for at
// data_home.demo_db_path().
const QString kDemo = QStringLiteral("bookkeeping_demo.db");
const QString kLive = QStringLiteral("bookkeeping.db");

// The order matters, because visible_buttons() returns ids in this order and the tests compare
// whole lists. The same strings serve as page ids for show_page() and check_page_permission().
const QStringList kEveryButton = {"dashboard", "settings", "banking",   "coa",     "journals",
                                  "sales",     "purchase", "inventory", "reports", "admin"};

// The ids of the sidebar buttons not hidden, in sidebar order.
QStringList visible_buttons(const MainWindow& window)
{
    QStringList ids;
    // isHidden() tells whether the button itself was hidden, while isVisible() would be false for
    // every button of a window not yet shown, as in several tests here. Each id needs a button in
    // the map, since a missing one would give a null pointer.
    for (const QString& id : kEveryButton) {
        if (!drive(window).nav_buttons().value(id)->isHidden())
            ids.append(id);
    }
    return ids;
}

// GoogleTest builds a new fixture for each test, so users and settings do not carry over. The
// windows are locals of the test bodies and are destroyed before the fixture, which keeps the log
// alive for as long as their pages write to it.
class LoginSessionTest : public ::testing::Test {
protected:
    // A mode database with login on or off and a few users; returns their ids by name.
    QMap<QString, qint64> prepare(const QString& db_name, bool login_on, const QMap<QString, QString>& roles)
    {
        const auto opened = open_mode_database(db_name);
        DatabaseService& db = *opened;
        db.set_app_setting(QStringLiteral("login_enabled"), login_on ? QStringLiteral("1") : QStringLiteral("0"));
        QMap<QString, qint64> ids;
        // QMap iterates in key order, so users are added alphabetically and not as written:
        // {viewer, clerk} adds clerk first. Tests therefore take ids from the returned map. The
        // password is the name plus "-pw", so clerk gets "clerk-pw". An empty map adds nobody.
        for (auto it = roles.cbegin(); it != roles.cend(); ++it)
            ids.insert(it.key(), add_user(db, it.key(), it.key() + QStringLiteral("-pw"), it.value()));
        // Closed here so that the window under test later opens the file on a connection of its
        // own.
        db.close();
        return ids;
    }

    // Call it after prepare(), whose result supplies the user id, and before the window opens. The
    // feature is written as in "Banking", not as the page id "banking".
    void forbid(const QString& db_name, qint64 user_id, const QString& feature)
    {
        const auto opened = open_mode_database(db_name);
        DatabaseService& db = *opened;
        set_permission(db, user_id, feature, false);
        db.close();
    }

    // The login at start-up runs inside the MainWindow constructor, so the scripted answers must
    // be queued before this call. The factory's pages report to the fixture's log.
    std::unique_ptr<MainWindow> open_window() { return std::make_unique<MainWindow>(recording_page_factory(log)); }

    // A main window that `username` signed in to at start-up with the password prepare() gave;
    // shown when asked, as the program shows it after the login.
    std::unique_ptr<MainWindow> signed_in_window(ScriptedLogin& login, const QString& username, bool shown)
    {
        login.log_in(username, username + QStringLiteral("-pw"));
        auto window = open_window();
        if (shown) {
            window->show();
            // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and does
            // not compile in a function that returns one.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        EXPECT_EQ(username_of(*window), username);
        return window;
    }

    // Gives a null string when nobody is signed in, so comparing it with a name fails instead of
    // reading an empty optional.
    static QString username_of(const MainWindow& window)
    {
        return window.current_user ? window.current_user->value("username").toString() : QString();
    }

    ScopedDataHome data_home;
    PageCallLog log;
};

}  // namespace

TEST_F(LoginSessionTest, StartupLoginShowsThePagesTheUserMayView)
{
    // Two pages are closed to this user for different reasons: banking by the permission that
    // forbid() stores, and admin with no stored refusal at all, from being a Standard user.
    const auto ids = prepare(kDemo, true, {{"clerk", "Standard"}});
    forbid(kDemo, ids.value("clerk"), QStringLiteral("Banking"));
    ScriptedLogin login;
    login.log_in(QStringLiteral("clerk"), QStringLiteral("clerk-pw"));

    auto window = open_window();

    EXPECT_EQ(login.asked_on(), QStringList({data_home.demo_db_path()}));
    EXPECT_FALSE(window->login_refused);
    EXPECT_EQ(username_of(*window), QStringLiteral("clerk"));
    EXPECT_EQ(window->current_user->value("id").toLongLong(), ids.value("clerk"));
    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), window->pages.value(QStringLiteral("dashboard")));
    // Ten ids less banking and admin leave eight, still in sidebar order.
    QStringList expected = kEveryButton;
    expected.removeAll(QStringLiteral("banking"));
    expected.removeAll(QStringLiteral("admin"));
    EXPECT_EQ(visible_buttons(*window), expected);
    EXPECT_FALSE(drive(*window).logout_btn()->isHidden());
    EXPECT_EQ(drive(*window).logout_btn()->text(), QStringLiteral("🚪 Logout (clerk)"));

    ScriptedUserInteraction ui;
    // show_page() is called directly because both buttons are hidden. Each refusal must leave the
    // dashboard in place and add one warning, hence two messages after the loop.
    for (const char* refused : {"banking", "admin"}) {
        window->show_page(QString::fromLatin1(refused));
        EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), window->pages.value(QStringLiteral("dashboard")));
    }
    EXPECT_EQ(ui.messages().size(), 2);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Access Denied"),
                       QStringLiteral("You do not have permission to access this page.")));
}

TEST_F(LoginSessionTest, WithLoginOffNobodyIsAskedAndEveryPageIsOpen)
{
    // With login on, this role would be held to reading. Here it must have no effect, which is why
    // can_modify() is expected to be true below.
    prepare(kDemo, false, {{"clerk", "Read Only"}});
    ScriptedLogin login;
    auto window = open_window();
    EXPECT_TRUE(login.asked_on().isEmpty());
    EXPECT_FALSE(window->current_user.has_value());
    EXPECT_EQ(visible_buttons(*window), kEveryButton);
    EXPECT_TRUE(drive(*window).logout_btn()->isHidden());
    for (const QString& page_id : kEveryButton)
        EXPECT_TRUE(window->check_page_permission(page_id)) << page_id.toStdString();
    EXPECT_TRUE(window->can_modify());
}

TEST_F(LoginSessionTest, CancellingTheStartupLoginEndsTheProgramWithoutShowingTheWindow)
{
    prepare(kDemo, true, {{"clerk", "Standard"}});
    ScriptedLogin login;
    // Both answers are used up by a single login: the wrong password is refused and asked again,
    // then the second prompt is cancelled.
    login.log_in(QStringLiteral("clerk"), QStringLiteral("wrong")).cancel();
    ScriptedUserInteraction ui;

    auto window = open_window();

    EXPECT_TRUE(window->login_refused);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->current_user.has_value());
    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), drive(*window).logout_screen());
    // The refused attempt, then the refusal; no page is offered after it.
    ASSERT_EQ(ui.messages().size(), 2) << ui.transcript().toStdString();
    // Indexing relies on the ASSERT above, which ends the test if there are not exactly two
    // messages.
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("Authentication Failed"));
    EXPECT_EQ(ui.messages()[1].kind, Kind::Warning);
    EXPECT_EQ(ui.messages()[1].title, QStringLiteral("Login Required"));
    EXPECT_EQ(ui.messages()[1].text, QStringLiteral("You must log in to access the application."));
}

TEST_F(LoginSessionTest, AReadOnlyUserRefusedTheDashboardSeesTheBlankScreen)
{
    const auto ids = prepare(kDemo, true, {{"viewer", "Read Only"}});
    forbid(kDemo, ids.value("viewer"), QStringLiteral("Dashboard"));
    ScriptedLogin login;
    login.log_in(QStringLiteral("viewer"), QStringLiteral("viewer-pw"));
    ScriptedUserInteraction ui;

    auto window = open_window();

    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), drive(*window).logout_screen());
    // The login itself succeeded, so just the forbidden button goes. After a refused login or a
    // logout the same blank screen appears, but with no user behind it.
    EXPECT_TRUE(drive(*window).nav_buttons().value(QStringLiteral("dashboard"))->isHidden());
    EXPECT_FALSE(drive(*window).nav_buttons().value(QStringLiteral("reports"))->isHidden());
    // Once from the login, once from the rest of the start-up.
    ASSERT_EQ(ui.messages().size(), 2) << ui.transcript().toStdString();
    for (const auto& message : ui.messages())
        EXPECT_EQ(message.title, QStringLiteral("Access Denied"));
}

TEST_F(LoginSessionTest, AReadOnlyUserMayLookButNotChange)
{
    prepare(kDemo, true, {{"viewer", "Read Only"}, {"clerk", "Standard"}});
    ScriptedLogin login;
    auto window = signed_in_window(login, QStringLiteral("viewer"), false);
    ScriptedUserInteraction ui;

    EXPECT_FALSE(window->can_modify());
    // can_modify() answers silently and ensure_can_modify() also warns, so the two calls together
    // must leave exactly one message.
    EXPECT_FALSE(window->ensure_can_modify());
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().first().kind, Kind::Warning);
    EXPECT_EQ(ui.messages().first().title, QStringLiteral("Access Denied"));
    EXPECT_EQ(ui.messages().first().text, QStringLiteral("Your role is read-only."));
    // Looking stays open.
    EXPECT_TRUE(window->check_page_permission(QStringLiteral("sales")));

    ui.clear();
    // The user is replaced in memory without a login. The answers below can change only if the
    // role is read from current_user at each call and not remembered from the sign-in.
    window->current_user = QVariantMap{{"id", 2}, {"username", "clerk"}, {"role", "Standard"}};
    EXPECT_TRUE(window->can_modify());
    EXPECT_TRUE(window->ensure_can_modify());
    EXPECT_TRUE(ui.calls().isEmpty());
}

TEST_F(LoginSessionTest, LogoutAnsweredYesLeavesNothingOpenAndAsksAgain)
{
    prepare(kDemo, true, {{"boss", "Admin"}});
    ScriptedLogin login;
    auto window = signed_in_window(login, QStringLiteral("boss"), true);
    EXPECT_EQ(visible_buttons(*window), kEveryButton);
    window->open_page_in_new_window(QStringLiteral("coa"));
    ASSERT_TRUE(window->window_manager->has_window(QStringLiteral("coa")));
    // A QPointer turns null when its object is destroyed, so it can later show that the pop-out
    // was deleted and not just taken out of the map.
    QPointer<PopOutWindow> pop_out = window->window_manager->open_windows.value(QStringLiteral("coa"));

    ScriptedUserInteraction ui;
    // The refused logout comes first, so that the same window can show that a No keeps both the
    // user and the pop-out before the Yes takes them away.
    ui.answer_no();
    QTest::mouseClick(drive(*window).logout_btn(), Qt::LeftButton);
    ASSERT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(ui.calls().first().title, QStringLiteral("Logout"));
    EXPECT_EQ(ui.calls().first().text, QStringLiteral("Are you sure you want to logout?"));
    EXPECT_EQ(ui.calls().first().default_answer, UserInteraction::Answer::No);
    EXPECT_EQ(username_of(*window), QStringLiteral("boss"));
    EXPECT_TRUE(window->window_manager->has_window(QStringLiteral("coa")));

    ui.answer_yes();
    QTest::mouseClick(drive(*window).logout_btn(), Qt::LeftButton);

    EXPECT_FALSE(window->current_user.has_value());
    EXPECT_EQ(visible_buttons(*window), QStringList());
    EXPECT_TRUE(drive(*window).logout_btn()->isHidden());
    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), drive(*window).logout_screen());
    EXPECT_TRUE(window->window_manager->open_windows.isEmpty());
    // deleteLater() needs an event loop to act, and none is running here. Sending the deferred
    // deletes by hand destroys the pop-out now, so the QPointer check below can hold.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pop_out.isNull());
    EXPECT_TRUE(window->isVisible());

    // The login comes back 300 ms later.
    ASSERT_NE(drive(*window).login_timer(), nullptr);
    EXPECT_TRUE(drive(*window).login_timer()->isActive());
    EXPECT_TRUE(drive(*window).login_timer()->isSingleShot());
    EXPECT_EQ(drive(*window).login_timer()->interval(), 300);
    login.log_in(QStringLiteral("boss"), QStringLiteral("boss-pw"));
    // Stopping the timer and raising its timeout signal by hand runs the login at once. The test
    // need not wait 300 ms, and the timer cannot fire a second login later.
    drive(*window).login_timer()->stop();
    QMetaObject::invokeMethod(drive(*window).login_timer(), "timeout");
    // One prompt at start-up and one after the logout.
    EXPECT_EQ(login.asked_on().size(), 2);
    EXPECT_EQ(username_of(*window), QStringLiteral("boss"));
    EXPECT_EQ(visible_buttons(*window), kEveryButton);
    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), window->pages.value(QStringLiteral("dashboard")));
}

TEST_F(LoginSessionTest, CancellingTheLoginAfterALogoutClosesTheWindow)
{
    prepare(kDemo, true, {{"boss", "Admin"}});
    ScriptedLogin login;
    auto window = signed_in_window(login, QStringLiteral("boss"), true);
    ScriptedUserInteraction ui;
    ui.answer_yes();
    window->logout_user();

    login.cancel();
    // The check below is called directly in place of the timer. Left running, the timer could ask
    // for a login a second time.
    drive(*window).login_timer()->stop();
    window->check_and_authenticate();

    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Login Required")));
    EXPECT_TRUE(window->login_refused);
    // The window was shown by signed_in_window(), so not being visible now means that the refusal
    // closed it.
    EXPECT_FALSE(window->isVisible());
}

TEST_F(LoginSessionTest, ASwitchIntoADatabaseWithLoginAsksForALoginThere)
{
    prepare(kDemo, true, {{"demo_clerk", "Standard"}});
    prepare(kLive, true, {{"live_clerk", "Standard"}});
    ScriptedLogin login;
    auto window = signed_in_window(login, QStringLiteral("demo_clerk"), true);
    // Moves off the dashboard, so that finding the dashboard after the switch proves the new login
    // started there and did not keep the old page.
    window->show_page(QStringLiteral("journals"));

    // The demo user is unknown in the live database.
    ScriptedUserInteraction ui;
    ui.answer_yes();
    // The first answer fails in the live database and the second succeeds, both within one prompt.
    // asked_on() therefore gains a single entry for the live file.
    login.log_in(QStringLiteral("demo_clerk"), QStringLiteral("demo_clerk-pw"))
        .log_in(QStringLiteral("live_clerk"), QStringLiteral("live_clerk-pw"));
    window->toggle_mode();

    EXPECT_EQ(login.asked_on(), QStringList({data_home.demo_db_path(), data_home.live_db_path()}));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Authentication Failed")));
    EXPECT_EQ(window->current_mode, QStringLiteral("live"));
    EXPECT_EQ(username_of(*window), QStringLiteral("live_clerk"));
    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), window->pages.value(QStringLiteral("dashboard")));
    EXPECT_EQ(drive(*window).logout_btn()->text(), QStringLiteral("🚪 Logout (live_clerk)"));
    // The built-in administrator exists in the database switched to.
    EXPECT_EQ(window->db->query(QStringLiteral("SELECT COUNT(*) AS n FROM users WHERE username = 'admin'"))
                  .first()
                  .value("n")
                  .toInt(),
              1);
}

TEST_F(LoginSessionTest, CancellingTheLoginAtASwitchKeepsTheModeTheUserCameFrom)
{
    const auto ids = prepare(kDemo, true, {{"demo_clerk", "Standard"}});
    forbid(kDemo, ids.value("demo_clerk"), QStringLiteral("Banking"));
    // Login is on but no user is added. None is needed, as the login is cancelled.
    prepare(kLive, true, {});
    ScriptedLogin login;
    auto window = signed_in_window(login, QStringLiteral("demo_clerk"), true);
    window->show_page(QStringLiteral("journals"));
    window->open_page_in_new_window(QStringLiteral("sales"));
    QPointer<PopOutWindow> pop_out = window->window_manager->open_windows.value(QStringLiteral("sales"));
    ASSERT_TRUE(pop_out && pop_out->isVisible());
    // Kept to show later that the window went back to this same object and did not open the demo
    // file anew.
    const std::shared_ptr<DatabaseService> demo_db = window->db;
    const QStringList buttons_before = visible_buttons(*window);

    ScriptedUserInteraction ui;
    ui.answer_yes();
    login.cancel();
    UserRecord user_at_prompt;
    QWidget* page_at_prompt = nullptr;
    QStringList buttons_at_prompt;
    // These two flags and the null page start with the opposite of what is expected, so a callback
    // that did not run would fail the checks after the switch.
    bool logout_hidden_at_prompt = false;
    bool pop_out_visible_at_prompt = true;
    // Runs while the login prompt is up, inside toggle_mode(). It copies the state into locals,
    // because the cancel restores everything before toggle_mode() returns and nothing could be
    // seen afterwards.
    login.on_prompt([&] {
        user_at_prompt = window->current_user;
        page_at_prompt = drive(*window).stacked_widget()->currentWidget();
        buttons_at_prompt = visible_buttons(*window);
        logout_hidden_at_prompt = drive(*window).logout_btn()->isHidden();
        pop_out_visible_at_prompt = pop_out && pop_out->isVisible();
    });
    // Drops the calls made so far, so the empty log expected below covers the switch and its
    // undoing alone: no page may be reloaded or given another database.
    log.clear();
    window->toggle_mode();

    // Behind the prompt nothing of the demo books shows, as after a logout.
    EXPECT_FALSE(user_at_prompt.has_value());
    EXPECT_EQ(page_at_prompt, drive(*window).logout_screen());
    EXPECT_EQ(buttons_at_prompt, QStringList());
    EXPECT_TRUE(logout_hidden_at_prompt);
    EXPECT_FALSE(pop_out_visible_at_prompt);

    // Cancelled: the demo mode, its user, pages and banner as they were.
    EXPECT_EQ(login.asked_on(), QStringList({data_home.demo_db_path(), data_home.live_db_path()}));
    EXPECT_FALSE(window->login_refused);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->current_mode, QStringLiteral("demo"));
    EXPECT_EQ(window->db, demo_db);
    // Having the same pointer is not enough, since the object could have been closed during the
    // switch. A query shows that the connection still works.
    EXPECT_NO_THROW(window->db->query(QStringLiteral("SELECT 1")));
    for (const PageMap::Entry& entry : window->pages.entries())
        EXPECT_EQ(entry.second->db, demo_db) << entry.first.toStdString();
    EXPECT_EQ(username_of(*window), QStringLiteral("demo_clerk"));
    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), window->pages.value(QStringLiteral("journals")));
    EXPECT_TRUE(drive(*window).nav_buttons().value(QStringLiteral("journals"))->isChecked());
    EXPECT_EQ(visible_buttons(*window), buttons_before);
    EXPECT_FALSE(drive(*window).logout_btn()->isHidden());
    EXPECT_EQ(drive(*window).logout_btn()->text(), QStringLiteral("🚪 Logout (demo_clerk)"));
    EXPECT_FALSE(drive(*window).demo_banner()->isHidden());
    EXPECT_EQ(drive(*window).mode_btn()->text(), QStringLiteral("🔄 Switch to Live Mode"));
    // The pop-out was hidden at the prompt, not destroyed, so the same object must be back on
    // screen.
    ASSERT_TRUE(pop_out);
    EXPECT_TRUE(pop_out->isVisible());
    // Cancelling at a switch only undoes the switch. The "Login Required" warning belongs to
    // start-up, logout and hard refresh, where the window has no session to go back to.
    EXPECT_FALSE(ui.saw(Kind::Warning, QStringLiteral("Login Required"))) << ui.transcript().toStdString();
    EXPECT_TRUE(log.calls.isEmpty()) << log.calls.join(' ').toStdString();

    // And it goes on working.
    window->show_page(QStringLiteral("sales"));
    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), window->pages.value(QStringLiteral("sales")));
    // The demo user's stored refusal must still count after the return.
    window->show_page(QStringLiteral("banking"));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Access Denied")));
}

TEST_F(LoginSessionTest, ASwitchIntoADatabaseWithoutLoginClearsTheUserAndOpensEveryPage)
{
    const auto ids = prepare(kDemo, true, {{"clerk", "Standard"}});
    forbid(kDemo, ids.value("clerk"), QStringLiteral("Banking"));
    ScriptedLogin login;
    auto window = signed_in_window(login, QStringLiteral("clerk"), false);
    window->show_page(QStringLiteral("reports"));
    ASSERT_TRUE(drive(*window).nav_buttons().value(QStringLiteral("banking"))->isHidden());

    ScriptedUserInteraction ui;
    ui.answer_yes();
    log.clear();
    window->toggle_mode();

    // Still the one prompt from start-up, since the live database has no login switched on.
    EXPECT_EQ(login.asked_on().size(), 1);
    EXPECT_EQ(window->current_mode, QStringLiteral("live"));
    EXPECT_FALSE(window->current_user.has_value());
    EXPECT_EQ(visible_buttons(*window), kEveryButton);
    EXPECT_TRUE(drive(*window).logout_btn()->isHidden());
    // The page shown at the switch stays and is reloaded from the new database.
    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), window->pages.value(QStringLiteral("reports")));
    EXPECT_TRUE(log.calls.endsWith(QStringLiteral("reports.refresh_all")));
    for (const QString& page_id : kEveryButton)
        EXPECT_TRUE(window->check_page_permission(page_id)) << page_id.toStdString();
    // This page was forbidden to the clerk in the demo database. With no user left, the refusal
    // must not carry over.
    window->show_page(QStringLiteral("banking"));
    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), window->pages.value(QStringLiteral("banking")));
    // messages() does not include the question that toggle_mode() asked, so zero means that no
    // warning came up.
    EXPECT_EQ(ui.messages().size(), 0) << ui.transcript().toStdString();
}

TEST_F(LoginSessionTest, AHardRefreshAsksForTheLoginAgainAndLogoutStillWorksAfterIt)
{
    prepare(kDemo, true, {{"boss", "Admin"}});
    ScriptedLogin login;
    auto window = signed_in_window(login, QStringLiteral("boss"), true);
    ScriptedUserInteraction ui;
    ui.answer_yes();
    login.log_in(QStringLiteral("boss"), QStringLiteral("boss-pw"));
    window->hard_refresh();
    // The old page stack, blank screen included, goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(login.asked_on().size(), 2);
    EXPECT_EQ(username_of(*window), QStringLiteral("boss"));

    ui.answer_yes();
    window->logout_user();
    // Keeps the pending login from prompting while the test looks at the blank screen.
    drive(*window).login_timer()->stop();
    ASSERT_NE(drive(*window).logout_screen(), nullptr);
    // The refresh replaced the page stack, so the logout must find a blank screen in the new stack
    // and not the one just deleted.
    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), drive(*window).logout_screen());
}

TEST_F(LoginSessionTest, WhileAHardRefreshAsksForTheLoginNoPageIsShown)
{
    prepare(kDemo, true, {{"boss", "Admin"}});
    ScriptedLogin login;
    auto window = signed_in_window(login, QStringLiteral("boss"), true);
    ScriptedUserInteraction ui;
    ui.answer_yes();
    // The Yes answers the refresh question and the cancel answers the login that follows it.
    login.cancel();
    window->hard_refresh();

    EXPECT_FALSE(window->current_user.has_value());
    // The refusal is the last word: no page is offered after it.
    ASSERT_EQ(ui.messages().size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.messages().first().title, QStringLiteral("Login Required"));

    EXPECT_EQ(drive(*window).stacked_widget()->currentWidget(), drive(*window).logout_screen());
    // indexOf() gives -1 for a widget outside the stack, so this shows that the blank screen
    // belongs to the stack now in use.
    EXPECT_GE(drive(*window).stacked_widget()->indexOf(drive(*window).logout_screen()), 0);
    EXPECT_TRUE(window->login_refused);
    EXPECT_FALSE(window->isVisible());
}
