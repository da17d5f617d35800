// Software and developer branding, the company header and the About box. Until branding is
// built the chrome keeps the texts it was built with.
#include "windows/main_window.h"

void MainWindow::load_company_name() {}

void MainWindow::load_company_logo(const QString& logo_path) { Q_UNUSED(logo_path); }

void MainWindow::load_software_branding() {}

void MainWindow::load_developer_branding() {}

void MainWindow::open_developer_website() {}

void MainWindow::show_about() {}
