#pragma once

#include "windows/base_page.h"

// The "Developer Tools" page; for now it shows its title only.
class DeveloperPage : public BasePage {
    Q_OBJECT
public:
    DeveloperPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    void refresh() override {}
    virtual void load_categories() {}
    virtual void _load_visual_year_end() {}
    virtual void _setup_visual_year_period() {}
};
