#pragma once

#include "windows/base_page.h"

// The "Settings" page; for now it shows its title only.
class SettingsPage : public BasePage {
    Q_OBJECT
public:
    SettingsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    bool has_refresh() const override { return true; }
    void refresh() override {}
    virtual void load_company_settings() {}
    virtual void load_currencies() {}
};
