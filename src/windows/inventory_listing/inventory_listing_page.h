#pragma once

#include "windows/base_page.h"

// The "Inventory" page; for now it shows its title only.
class InventoryListingPage : public BasePage {
    Q_OBJECT
public:
    InventoryListingPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    virtual void load_products() {}
    virtual void load_services() {}
};
