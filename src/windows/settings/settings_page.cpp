#include "windows/settings/settings_page.h"

#include "net/exchange_rate_service.h"
#include "windows/page_placeholder.h"

SettingsPage::SettingsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    exchange_rate_service = std::make_unique<ExchangeRateService>(db);
    show_page_title_only(this, QStringLiteral("Settings"));
}

SettingsPage::~SettingsPage() = default;

void SettingsPage::set_database(std::shared_ptr<DatabaseService> new_db)
{
    BasePage::set_database(std::move(new_db));
    // Never left on the other mode's database: without a new one the page has none.
    exchange_rate_service.reset();
    exchange_rate_service = std::make_unique<ExchangeRateService>(db);
}
