#pragma once

#include "windows/base_page.h"

class QLineEdit;

// The "Dashboard" page; for now it shows its title only.
class DashboardPage : public BasePage {
    Q_OBJECT
public:
    DashboardPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);
    // The dashboard's period as typed, dd/mm/yyyy; other pages only read them. Absent until the
    // dashboard shows its cards.
    QLineEdit* from_date = nullptr;
    QLineEdit* to_date = nullptr;

    void refresh() override {}
    virtual void update_summary() {}
    virtual void load_company_year_end() {}
    virtual void setup_year_period() {}
};
