// Login, page permissions, logout and the read-only role: ShellSession runs them for the
// window, and the rules are in services/shell/access_control.
#include "windows/main_window.h"

#include "services/shell/access_control.h"

void MainWindow::check_and_authenticate() { session->check_and_authenticate(); }

void MainWindow::end_after_refused_login()
{
    login_refused = true;
    // At start-up the window is not shown yet and main() never shows it.
    if (isVisible())
        close();
}

bool MainWindow::check_page_permission(const QString& page_id)
{
    return access_control::check_page_permission(*db, current_user, page_id);
}

bool MainWindow::can_modify() { return access_control::can_modify(*db, current_user); }

bool MainWindow::ensure_can_modify(QObject* parent) { return session->ensure_can_modify(parent); }

void MainWindow::show_access_denied(QObject* parent) { session->show_access_denied(parent); }

void MainWindow::update_admin_menu_visibility() { session->update_admin_menu_visibility(); }

void MainWindow::restore_ui_after_login() { session->restore_ui_after_login(); }

void MainWindow::logout_user() { session->logout_user(); }

void MainWindow::show_logout_screen() { session->show_logout_screen(); }
