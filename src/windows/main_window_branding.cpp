// Software and developer branding and the company header, shown by the sidebar and the header.
#include "windows/main_window.h"

#include "windows/shell_header.h"
#include "windows/shell_sidebar.h"

void MainWindow::load_software_branding() { sidebar->load_software_branding(*db); }

void MainWindow::load_developer_branding()
{
    if (sidebar)
        sidebar->load_developer_branding(*db);
}

void MainWindow::open_developer_website() { sidebar->open_developer_website(*db); }

void MainWindow::load_company_name() { header->load_company_name(*db); }

void MainWindow::load_company_logo(const QString& logo_path) { header->load_company_logo(*db, logo_path); }
