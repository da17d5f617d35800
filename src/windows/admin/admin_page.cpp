#include "windows/admin/admin_page.h"

#include "services/shell/user_accounts.h"
#include "storage/database.h"
#include "windows/page_placeholder.h"

AdminPage::AdminPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    show_page_title_only(this, QStringLiteral("Admin"));
    ensure_default_admin_user();
}

void AdminPage::ensure_default_admin_user() { user_accounts::ensure_default_admin_user(*db); }
