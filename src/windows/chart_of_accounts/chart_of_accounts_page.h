#pragma once

#include "windows/base_page.h"

// The "Chart of Accounts" page; for now it shows its title only.
class ChartOfAccountsPage : public BasePage {
    Q_OBJECT
public:
    ChartOfAccountsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    void refresh() override {}
    virtual void load_accounts() {}
};
