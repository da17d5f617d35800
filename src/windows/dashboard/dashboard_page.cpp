#include "windows/dashboard/dashboard_page.h"

#include "windows/page_placeholder.h"

DashboardPage::DashboardPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    show_page_title_only(this, QStringLiteral("Dashboard"));
}
