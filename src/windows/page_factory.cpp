#include "windows/page_factory.h"

#include "windows/admin/admin_page.h"
#include "windows/banking/banking_page.h"
#include "windows/chart_of_accounts/chart_of_accounts_page.h"
#include "windows/dashboard/dashboard_page.h"
#include "windows/developer/developer_page.h"
#include "windows/inventory_listing/inventory_listing_page.h"
#include "windows/journals/journals_page.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"
#include "windows/reports/reports_page.h"
#include "windows/sales_ledger/sales_ledger_page.h"
#include "windows/settings/settings_page.h"

QStringList standard_page_ids(bool developer_mode)
{
    QStringList ids = {
        QStringLiteral("dashboard"), QStringLiteral("settings"), QStringLiteral("banking"),
        QStringLiteral("coa"),       QStringLiteral("journals"), QStringLiteral("sales"),
        QStringLiteral("purchase"),  QStringLiteral("inventory"), QStringLiteral("reports"),
        QStringLiteral("admin"),
    };
    if (developer_mode)
        ids.append(QStringLiteral("developer"));
    return ids;
}

BasePage* create_standard_page(const QString& page_id, std::shared_ptr<DatabaseService> db, MainWindow* window)
{
    if (page_id == QLatin1String("dashboard"))
        return new DashboardPage(std::move(db), window);
    if (page_id == QLatin1String("settings"))
        return new SettingsPage(std::move(db), window);
    if (page_id == QLatin1String("banking"))
        return new BankingPage(std::move(db), window);
    if (page_id == QLatin1String("coa"))
        return new ChartOfAccountsPage(std::move(db), window);
    if (page_id == QLatin1String("journals"))
        return new JournalsPage(std::move(db), window);
    if (page_id == QLatin1String("sales"))
        return new SalesLedgerPage(std::move(db), window);
    if (page_id == QLatin1String("purchase"))
        return new PurchaseLedgerPage(std::move(db), window);
    if (page_id == QLatin1String("inventory"))
        return new InventoryListingPage(std::move(db), window);
    if (page_id == QLatin1String("reports"))
        return new ReportsPage(std::move(db), window);
    if (page_id == QLatin1String("admin"))
        return new AdminPage(std::move(db), window);
    if (page_id == QLatin1String("developer"))
        return new DeveloperPage(std::move(db), window);
    return nullptr;
}
