#include "windows/chart_of_accounts/chart_of_accounts_page.h"

#include "windows/page_placeholder.h"

ChartOfAccountsPage::ChartOfAccountsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    show_page_title_only(this, QStringLiteral("Chart of Accounts"));
}
