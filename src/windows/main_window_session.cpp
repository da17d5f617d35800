// Login, page permissions, logout and the read-only role. The rules are in
// services/shell/access_control; this file applies them to the window.
#include "windows/main_window.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/shell/access_control.h"
#include "services/shell/user_accounts.h"
#include "storage/database.h"
#include "windows/login_dialog.h"
#include "windows/window_manager.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

bool is_admin_or_developer_button(const QString& page_id)
{
    return page_id == QLatin1String("admin") || page_id == QLatin1String("developer");
}

}  // namespace

void MainWindow::check_and_authenticate()
{
    try {
        if (!access_control::is_login_enabled(*db))
            return;
        show_logout_screen();
        const UserRecord user = ask_for_login(db, this);
        if (user) {
            current_user = user;
            restore_ui_after_login();
            return;
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error checking login: ") + error_text(error));
    }
    _refuse_login();
}

void MainWindow::_refuse_login()
{
    user_interaction().warning(this, QStringLiteral("Login Required"),
                               QStringLiteral("You must log in to access the application."));
    login_refused = true;
    current_user.reset();
    // At start-up the window is not shown yet and main() never shows it.
    if (isVisible())
        close();
}

bool MainWindow::check_page_permission(const QString& page_id)
{
    return access_control::check_page_permission(*db, current_user, page_id);
}

bool MainWindow::can_modify() { return access_control::can_modify(*db, current_user); }

bool MainWindow::ensure_can_modify(QObject* parent)
{
    if (can_modify())
        return true;
    user_interaction().warning(parent ? parent : this, access_control::access_denied_title,
                               access_control::read_only_text);
    return false;
}

void MainWindow::update_admin_menu_visibility()
{
    try {
        // The developer page follows the admin page's rule.
        if (QPushButton* developer_button = nav_buttons.value(QStringLiteral("developer")))
            developer_button->setVisible(check_page_permission(QStringLiteral("developer")));
        const bool login_on = access_control::is_login_enabled(*db);
        const bool signed_in = current_user.has_value();

        if (QPushButton* admin_button = nav_buttons.value(QStringLiteral("admin"))) {
            if (signed_in && !access_control::is_admin_role(current_user->value(QStringLiteral("role")).toString()))
                admin_button->hide();
            else
                admin_button->setVisible(check_page_permission(QStringLiteral("admin")));
        }

        if (login_on && signed_in) {
            for (auto it = nav_buttons.cbegin(); it != nav_buttons.cend(); ++it) {
                if (!is_admin_or_developer_button(it.key()))
                    it.value()->setVisible(check_page_permission(it.key()));
            }
        }

        if (logout_btn) {
            if (login_on && signed_in) {
                QString name = current_user->value(QStringLiteral("username")).toString();
                if (name.isEmpty())
                    name = QStringLiteral("User");
                logout_btn->setText(QStringLiteral("🚪 Logout (") + name + QStringLiteral(")"));
                logout_btn->show();
            } else {
                logout_btn->hide();
            }
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error updating admin menu visibility: ") + error_text(error));
    }
}

void MainWindow::_show_every_nav_button()
{
    for (QPushButton* button : nav_buttons)
        button->show();
}

void MainWindow::restore_ui_after_login()
{
    try {
        _show_every_nav_button();
        update_admin_menu_visibility();
        show_page(QStringLiteral("dashboard"));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error restoring UI after login: ") + error_text(error));
    }
}

void MainWindow::logout_user()
{
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Logout"), QStringLiteral("Are you sure you want to logout?")))
        return;
    try {
        current_user.reset();
        // No page of the signed-out user stays open beside the blank screen.
        if (window_manager)
            window_manager->close_all_windows();
        logout_btn->hide();
        for (QPushButton* button : nav_buttons)
            button->hide();
        show_logout_screen();
        if (!login_timer) {
            login_timer = new QTimer(this);
            login_timer->setSingleShot(true);
            login_timer->setInterval(300);
            connect(login_timer, &QTimer::timeout, this, &MainWindow::check_and_authenticate);
        }
        login_timer->start();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"), QStringLiteral("Failed to logout:\n") + error_text(error));
    }
}

void MainWindow::show_logout_screen()
{
    try {
        if (!logout_screen || stacked_widget->indexOf(logout_screen) < 0) {
            logout_screen = new QWidget(stacked_widget);
            logout_screen->setObjectName(QStringLiteral("logout_screen"));
            logout_screen->setAttribute(Qt::WA_StyledBackground);
            logout_screen->setStyleSheet(QStringLiteral("#logout_screen { background-color: #f5f5f5; }"));
            auto* layout = new QVBoxLayout(logout_screen);
            layout->setContentsMargins(0, 0, 0, 0);
            stacked_widget->addWidget(logout_screen);
        }
        stacked_widget->setCurrentWidget(logout_screen);
        _check_nav_button(QString());
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error showing logout screen: ") + error_text(error));
    }
}

UserRecord MainWindow::_ask_login_for_switch(const std::shared_ptr<DatabaseService>& new_db, const QString& target)
{
    // Nothing of the mode being left shows behind the prompt, as after a logout; it all comes
    // back when the login is cancelled.
    const UserRecord previous_user = current_user;
    QWidget* previous_page = stacked_widget->currentWidget();
    QMap<QString, bool> button_hidden;
    for (auto it = nav_buttons.cbegin(); it != nav_buttons.cend(); ++it)
        button_hidden.insert(it.key(), it.value()->isHidden());
    const bool logout_hidden = !logout_btn || logout_btn->isHidden();
    QList<QPointer<PopOutWindow>> hidden_windows;
    if (window_manager) {
        for (const QPointer<PopOutWindow>& window : window_manager->open_windows) {
            if (window && window->isVisible()) {
                window->hide();
                hidden_windows.append(window);
            }
        }
    }

    current_user.reset();
    if (logout_btn)
        logout_btn->hide();
    for (QPushButton* button : nav_buttons)
        button->hide();
    show_logout_screen();
    status_bar->showMessage(QStringLiteral("Log in to switch to ") + target + QStringLiteral(" mode"));

    UserRecord user;
    try {
        user = ask_for_login(new_db, this);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error checking login: ") + error_text(error));
    }
    if (user)
        return user;

    current_user = previous_user;
    for (auto it = button_hidden.cbegin(); it != button_hidden.cend(); ++it) {
        if (QPushButton* button = nav_buttons.value(it.key()))
            button->setHidden(it.value());
    }
    if (logout_btn)
        logout_btn->setHidden(logout_hidden);
    if (previous_page && stacked_widget->indexOf(previous_page) >= 0) {
        stacked_widget->setCurrentWidget(previous_page);
        _check_nav_button(pages.id_of(previous_page));
    }
    for (const QPointer<PopOutWindow>& window : hidden_windows) {
        if (window)
            window->show();
    }
    status_bar->showMessage(QStringLiteral("Mode: ") + current_mode.toUpper() + QStringLiteral(" (no login for ") +
                            target + QStringLiteral(" mode)"));
    return UserRecord();
}

void MainWindow::_begin_session_on_adopted_database()
{
    // A database put in place under the window (a restore) starts a session of its own: its
    // login, when it has login on, is asked now.
    bool login_on = true;
    try {
        login_on = access_control::is_login_enabled(*db);
    } catch (const std::exception&) {
        // check_and_authenticate reports the error and refuses.
    }
    if (!login_on) {
        _begin_session_after_mode_switch(UserRecord());
        return;
    }
    current_user.reset();
    if (login_timer)
        login_timer->stop();
    update_admin_menu_visibility();
    user_accounts::ensure_default_admin_user(*db);
    check_and_authenticate();
}

void MainWindow::_begin_session_after_mode_switch(const UserRecord& user)
{
    // A login belongs to the database it was made on.
    current_user = user;
    if (login_timer)
        login_timer->stop();
    if (user) {
        restore_ui_after_login();
        return;
    }
    _show_every_nav_button();
    update_admin_menu_visibility();
    refresh_current_page();
}
