// Login, page permissions and logout. Until login is built nobody logs in and every page is
// allowed.
#include "windows/main_window.h"

void MainWindow::check_and_authenticate() {}

bool MainWindow::check_page_permission(const QString& page_id)
{
    Q_UNUSED(page_id);
    return true;
}

void MainWindow::update_admin_menu_visibility() {}

void MainWindow::restore_ui_after_login() {}

void MainWindow::logout_user() {}
