#pragma once

#include "windows/base_page.h"

// The "Admin" page; for now it shows its title only and makes sure the built-in
// administrator exists.
class AdminPage : public BasePage {
    Q_OBJECT
public:
    AdminPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    // Creates the built-in administrator "admin" when the database has none; at every
    // construction, so before the start-up login asks for it.
    void ensure_default_admin_user();

    void refresh() override {}
};
