#pragma once

#include "windows/base_page.h"

// The "Reports" page; for now it shows its title only.
class ReportsPage : public BasePage {
    Q_OBJECT
public:
    ReportsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    void refresh() override {}
    virtual void refresh_all() {}
    virtual void load_company_year_end() {}
    virtual void setup_year_period() {}
};
