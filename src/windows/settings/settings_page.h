#pragma once

#include "windows/base_page.h"

#include <memory>

class ExchangeRateService;

// The "Settings" page; for now it shows its title only.
class SettingsPage : public BasePage {
    Q_OBJECT
public:
    SettingsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);
    ~SettingsPage() override;

    void refresh() override {}
    virtual void load_company_settings() {}
    virtual void load_currencies() {}

    // Makes the exchange-rate service anew on the new database.
    void set_database(std::shared_ptr<DatabaseService> new_db) override;

    // The page's exchange-rate service, on the page's database.
    std::unique_ptr<ExchangeRateService> exchange_rate_service;
};
