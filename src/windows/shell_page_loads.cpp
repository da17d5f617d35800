#include "windows/shell_page_loads.h"

#include "storage/database.h"
#include "windows/dashboard/dashboard_page.h"
#include "windows/developer_page_hooks.h"
#include "windows/inventory_listing/inventory_listing_page.h"
#include "windows/reports/reports_page.h"

void PageLoadRecord::mark_loaded(const QString& page_id, DatabaseService* db) { loaded_.insert(page_id, _now(db)); }

void PageLoadRecord::forget(const QString& page_id) { loaded_.remove(page_id); }

void PageLoadRecord::clear() { loaded_.clear(); }

bool PageLoadRecord::is_up_to_date(const QString& page_id, DatabaseService* db) const
{
    return loaded_.contains(page_id) && loaded_.value(page_id) == _now(db);
}

PageLoadRecord::LoadedData PageLoadRecord::_now(DatabaseService* db)
{
    LoadedData loaded;
    loaded.db = db;
    if (db)
        loaded.version = data_version(*db);
    loaded.day = QDate::currentDate();
    return loaded;
}

void call_page_loaders(QWidget* page)
{
    // The settings, banking, chart, journals, sales, purchase and admin pages reload everything
    // they show in their own refresh, the current tab's list included: loading them again here
    // would double the wait on a large book.
    if (auto* dashboard = qobject_cast<DashboardPage*>(page)) {
        dashboard->update_summary();
    } else if (auto* inventory = qobject_cast<InventoryListingPage*>(page)) {
        inventory->load_products();
        inventory->load_services();
    } else if (auto* reports = qobject_cast<ReportsPage*>(page)) {
        reports->refresh_all();
    } else if (auto* developer = dynamic_cast<DeveloperPageHooks*>(page)) {
        developer->load_categories();
        developer->_load_visual_year_end();
        developer->_setup_visual_year_period();
    }
}
