#pragma once

#include "windows/base_page.h"

// The "Admin" page; for now it shows its title only.
class AdminPage : public BasePage {
    Q_OBJECT
public:
    AdminPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    bool has_refresh() const override { return true; }
    void refresh() override {}
};
