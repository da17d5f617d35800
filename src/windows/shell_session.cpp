/*
 * Runs the login, the logout and the change of user that comes with another database. The
 * signed-in user is kept by the host; this class sets it and then brings sidebar, header and page
 * stack into line. check_and_authenticate is the gate: a login leads to restore_ui_after_login,
 * anything else to _refuse_login. logout_user blanks the window and returns to that gate through a
 * timer. For a mode switch, ask_login_for_switch obtains the user first and
 * begin_after_mode_switch starts the session with it; a restored database enters through
 * begin_on_adopted_database.
 */
#include "windows/shell_session.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/shell/user_accounts.h"
#include "storage/database.h"
#include "windows/login_dialog.h"
#include "windows/shell_header.h"
#include "windows/shell_sidebar.h"
#include "windows/window_manager.h"

#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// These two buttons have rules of their own in update_admin_menu_visibility, so its loop over the
// other pages passes them by.
bool is_admin_or_developer_button(const QString& page_id)
{
    return page_id == QLatin1String("admin") || page_id == QLatin1String("developer");
}

}  // namespace

// The host's widget becomes the QObject parent and so deletes this object. The sidebar, header,
// stack and status bar are used without null checks and must exist beforehand.
ShellSession::ShellSession(ShellSessionHost& host, ShellSidebar* sidebar, ShellHeader* header,
                           QStackedWidget* page_stack, QStatusBar* status_bar)
    : QObject(host.host_widget()), host_(host), sidebar_(sidebar), header_(header), page_stack_(page_stack),
      status_bar_(status_bar)
{
}

// With login off it returns and changes nothing. A cancelled prompt and an error while checking or
// asking both fall through to the refusal, so a database whose login setting cannot be read does
// not let anyone in.
void ShellSession::check_and_authenticate()
{
    try {
        if (!access_control::is_login_enabled(*host_.session_database()))
            return;
        show_logout_screen();
        const UserRecord user = ask_for_login(host_.session_database(), host_.host_widget());
        if (user) {
            // Set before the interface is restored, because the button visibility is worked out
            // from this user.
            host_.session_user() = user;
            restore_ui_after_login();
            return;
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error checking login: ") + error_text(error));
    }
    _refuse_login();
}

// Called as the last step of the gate, since the host ends the session from here.
void ShellSession::_refuse_login()
{
    user_interaction().warning(host_.host_widget(), QStringLiteral("Login Required"),
                               QStringLiteral("You must log in to access the application."));
    host_.session_user().reset();
    host_.end_after_refused_login();
}

// Warns by itself when it returns false, so a caller has only to stop. Without a parent the
// warning goes over the host's widget.
bool ShellSession::ensure_can_modify(QObject* parent)
{
    if (host_.can_modify())
        return true;
    user_interaction().warning(parent ? parent : host_.host_widget(), access_control::access_denied_title,
                               access_control::read_only_text);
    return false;
}

void ShellSession::show_access_denied(QObject* parent)
{
    user_interaction().warning(parent ? parent : host_.host_widget(), access_control::access_denied_title,
                               access_control::page_refused_text);
}

// Sets the developer and admin buttons first, then the other pages, then the logout button. An
// error is logged and ends the pass, leaving the remaining buttons as they were.
void ShellSession::update_admin_menu_visibility()
{
    try {
        // The developer page follows the admin page's rule.
        const QString developer = QStringLiteral("developer");
        if (sidebar_->has_page_button(developer))
            sidebar_->set_page_button_visible(developer, host_.check_page_permission(developer));
        const bool login_on = access_control::is_login_enabled(*host_.session_database());
        const UserRecord& user = host_.session_user();

        const QString admin = QStringLiteral("admin");
        if (sidebar_->has_page_button(admin)) {
            // A signed-in user without an admin role does not get this button, whatever the page
            // permission says. With nobody signed in, the permission check alone decides.
            if (user && !access_control::is_admin_role(user->value(QStringLiteral("role")).toString()))
                sidebar_->set_page_button_visible(admin, false);
            else
                sidebar_->set_page_button_visible(admin, host_.check_page_permission(admin));
        }

        // Without login or user the ordinary buttons are not touched here, so a caller that wants
        // them back must show them first.
        if (login_on && user) {
            for (const QString& page_id : sidebar_->page_ids()) {
                if (!is_admin_or_developer_button(page_id))
                    sidebar_->set_page_button_visible(page_id, host_.check_page_permission(page_id));
            }
        }
        _show_logout_for_user(login_on);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error updating admin menu visibility: ") + error_text(error));
    }
}

// The button needs both login switched on and a user; an empty user name is shown as "User".
void ShellSession::_show_logout_for_user(bool login_on)
{
    const UserRecord& user = host_.session_user();
    if (!login_on || !user) {
        header_->set_logout_hidden(true);
        return;
    }
    QString name = user->value(QStringLiteral("username")).toString();
    if (name.isEmpty())
        name = QStringLiteral("User");
    header_->show_logout_for(name);
}

void ShellSession::restore_ui_after_login()
{
    try {
        // Everything is shown first and then narrowed. The other order would undo the narrowing.
        sidebar_->set_every_page_button_visible(true);
        update_admin_menu_visibility();
        host_.show_page(QStringLiteral("dashboard"));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error restoring UI after login: ") + error_text(error));
    }
}

void ShellSession::logout_user()
{
    if (!user_interaction().ask_yes_no(host_.host_widget(), QStringLiteral("Logout"),
                                       QStringLiteral("Are you sure you want to logout?")))
        return;
    try {
        // The user goes first, so a failure in a later step does not leave the old user signed in.
        host_.session_user().reset();
        // No page of the signed-out user stays open beside the blank screen.
        if (WindowManager* windows = host_.pop_out_windows())
            windows->close_all_windows();
        header_->set_logout_hidden(true);
        sidebar_->set_every_page_button_visible(false);
        show_logout_screen();
        // The prompt comes from the timer, not from here, so this call can return and the blank
        // screen can be painted before the dialog opens.
        _start_login_timer();
    } catch (const std::exception& error) {
        user_interaction().critical(host_.host_widget(), QStringLiteral("Error"),
                                    QStringLiteral("Failed to logout:\n") + error_text(error));
    }
}

// The timer is made once and reused. Starting it while it runs begins the 300 ms again, so two
// quick calls lead to one prompt.
void ShellSession::_start_login_timer()
{
    if (!login_timer) {
        login_timer = new QTimer(this);
        login_timer->setSingleShot(true);
        login_timer->setInterval(300);
        connect(login_timer, &QTimer::timeout, this, &ShellSession::check_and_authenticate);
    }
    login_timer->start();
}

void ShellSession::show_logout_screen()
{
    try {
        // Built on first use, and again if the stack no longer holds it.
        if (!logout_screen || page_stack_->indexOf(logout_screen) < 0) {
            logout_screen = new QWidget(page_stack_);
            logout_screen->setObjectName(QStringLiteral("logout_screen"));
            logout_screen->setAttribute(Qt::WA_StyledBackground);
            logout_screen->setStyleSheet(QStringLiteral("#logout_screen { background-color: #f5f5f5; }"));
            auto* layout = new QVBoxLayout(logout_screen);
            layout->setContentsMargins(0, 0, 0, 0);
            page_stack_->addWidget(logout_screen);
        }
        page_stack_->setCurrentWidget(logout_screen);
        sidebar_->check_page(QString());
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error showing logout screen: ") + error_text(error));
    }
}

// Returns an empty record when the prompt is cancelled or fails, with the earlier state put back.
// On success the window stays blank and the host's user empty: the caller has to carry the
// returned user on, as begin_after_mode_switch expects.
UserRecord ShellSession::ask_login_for_switch(const std::shared_ptr<DatabaseService>& new_db, const QString& target,
                                              const QString& current_mode)
{
    // Nothing of the mode being left shows behind the prompt, as after a logout; it all comes
    // back when the login is cancelled.
    const UserRecord previous_user = host_.session_user();
    // What is to be restored has to be read before the blanking below changes it; the user above
    // is a copy for the same reason.
    QWidget* previous_page = page_stack_->currentWidget();
    const QMap<QString, bool> buttons_hidden = sidebar_->page_buttons_hidden();
    const bool logout_hidden = header_->is_logout_hidden();
    QList<QPointer<PopOutWindow>> hidden_windows;
    if (WindowManager* windows = host_.pop_out_windows())
        hidden_windows = windows->hide_open_windows();

    host_.session_user().reset();
    header_->set_logout_hidden(true);
    sidebar_->set_every_page_button_visible(false);
    show_logout_screen();
    status_bar_->showMessage(QStringLiteral("Log in to switch to ") + target + QStringLiteral(" mode"));

    UserRecord user;
    try {
        user = ask_for_login(new_db, host_.host_widget());
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error checking login: ") + error_text(error));
    }
    if (user)
        return user;

    host_.session_user() = previous_user;
    sidebar_->set_page_buttons_hidden(buttons_hidden);
    header_->set_logout_hidden(logout_hidden);
    // The page is shown again only if it is still in the stack.
    if (previous_page && page_stack_->indexOf(previous_page) >= 0) {
        page_stack_->setCurrentWidget(previous_page);
        sidebar_->check_page(host_.page_id_of(previous_page));
    }
    // The guarded pointers turn null when a window is destroyed during the prompt, and such
    // windows are skipped.
    for (const QPointer<PopOutWindow>& window : hidden_windows) {
        if (window)
            window->show();
    }
    status_bar_->showMessage(QStringLiteral("Mode: ") + current_mode.toUpper() + QStringLiteral(" (no login for ") +
                             target + QStringLiteral(" mode)"));
    return UserRecord();
}

void ShellSession::begin_on_adopted_database()
{
    // A database put in place under the window (a restore) starts a session of its own: its
    // login, when it has login on, is asked now.
    bool login_on = true;
    // login_on starts as true, so a failed read takes the path that asks for a login and not the
    // open one.
    try {
        login_on = access_control::is_login_enabled(*host_.session_database());
    } catch (const std::exception&) {
        // check_and_authenticate reports the error and refuses.
    }
    if (!login_on) {
        begin_after_mode_switch(UserRecord());
        return;
    }
    // The old user belongs to the replaced database. A pending login timer is stopped as well, or
    // it would ask a second time.
    host_.session_user().reset();
    if (login_timer)
        login_timer->stop();
    update_admin_menu_visibility();
    // Comes before the prompt, so that the login is asked once this step on the accounts is done.
    user_accounts::ensure_default_admin_user(*host_.session_database());
    check_and_authenticate();
}

// With a user it continues as after a login, on the dashboard. Without one it keeps the current
// page and refreshes it, so that it shows the new database.
void ShellSession::begin_after_mode_switch(const UserRecord& user)
{
    // A login belongs to the database it was made on.
    host_.session_user() = user;
    if (login_timer)
        login_timer->stop();
    if (user) {
        restore_ui_after_login();
        return;
    }
    // Buttons hidden for the previous user come back here; with no user set,
    // update_admin_menu_visibility would leave the ordinary ones hidden.
    sidebar_->set_every_page_button_visible(true);
    update_admin_menu_visibility();
    host_.refresh_current_page();
}
