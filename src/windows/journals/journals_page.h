#pragma once

#include "windows/base_page.h"

// The "Journal Entries" page; for now it shows its title only.
class JournalsPage : public BasePage {
    Q_OBJECT
public:
    JournalsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    void refresh() override {}
    virtual void load_journals() {}
};
