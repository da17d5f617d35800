/*
 * Turns page ids into page objects through one table that pairs each id with a function building
 * its class. The same table gives the list of ids and their order, so a page added to it is both
 * listed and buildable. The developer page stands outside the table: its maker is a pointer set at
 * run time and asked only after the table has no match.
 */
#include "windows/page_factory.h"

#include "windows/admin/admin_page.h"
#include "windows/banking/banking_page.h"
#include "windows/chart_of_accounts/chart_of_accounts_page.h"
#include "windows/dashboard/dashboard_page.h"
#include "windows/inventory_listing/inventory_listing_page.h"
#include "windows/journals/journals_page.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"
#include "windows/reports/reports_page.h"
#include "windows/sales_ledger/sales_ledger_page.h"
#include "windows/settings/settings_page.h"

namespace {

// One instance for each page class, all with the same signature, so the table can hold them as
// plain function pointers.
template <typename Page>
BasePage* make_page(std::shared_ptr<DatabaseService> db, MainWindow* window)
{
    return new Page(std::move(db), window);
}

struct PageClass {
    const char* page_id;
    BasePage* (*make)(std::shared_ptr<DatabaseService>, MainWindow*);
};

// In the order the main window builds them; the developer page, when there is one, after them.
const PageClass kPageClasses[] = {
    {"dashboard", &make_page<DashboardPage>},
    {"settings", &make_page<SettingsPage>},
    {"banking", &make_page<BankingPage>},
    {"coa", &make_page<ChartOfAccountsPage>},
    {"journals", &make_page<JournalsPage>},
    {"sales", &make_page<SalesLedgerPage>},
    {"purchase", &make_page<PurchaseLedgerPage>},
    {"inventory", &make_page<InventoryListingPage>},
    {"reports", &make_page<ReportsPage>},
    {"admin", &make_page<AdminPage>},
};

// Null until set_developer_page_maker() is called; shared by the whole process.
PageMaker developer_maker = nullptr;

}  // namespace

QStringList standard_page_ids(bool developer_mode)
{
    QStringList ids;
    for (const PageClass& page_class : kPageClasses)
        ids.append(QString::fromLatin1(page_class.page_id));
    // Depends on the switch alone, not on the maker: with the switch on and no maker set, the id
    // is listed and create_standard_page() returns null for it.
    if (developer_mode)
        ids.append(QStringLiteral("developer"));
    return ids;
}

BasePage* create_standard_page(const QString& page_id, std::shared_ptr<DatabaseService> db, MainWindow* window)
{
    for (const PageClass& page_class : kPageClasses) {
        // For "coa" the fourth row matches and a ChartOfAccountsPage is returned. `db` is moved
        // only on a match, which returns at once, so it is still whole for the developer page
        // below.
        if (page_id == QLatin1String(page_class.page_id))
            return page_class.make(std::move(db), window);
    }
    if (page_id == QLatin1String("developer") && developer_maker)
        return developer_maker(std::move(db), window);
    return nullptr;
}

void set_developer_page_maker(PageMaker make) { developer_maker = make; }

PageMaker developer_page_maker() { return developer_maker; }
