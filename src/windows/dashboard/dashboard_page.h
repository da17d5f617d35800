#pragma once

#include "windows/base_page.h"

// The "Dashboard" page; for now it shows its title only.
class DashboardPage : public BasePage {
    Q_OBJECT
public:
    DashboardPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    void refresh() override {}
    virtual void update_summary() {}
    virtual void load_company_year_end() {}
    virtual void setup_year_period() {}
};
