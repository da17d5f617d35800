#pragma once

#include "windows/base_page.h"

class ArchivingTab;
class ChartToolsTab;
class CustomisationTab;
class DemoResetTab;
class NumberingTab;
class QTabWidget;
class UsersTab;
class YearEndTab;

namespace testing_support {
class AdminPageDriver;
}

// The "Admin" page: year-end closing and its reversal, the chart-of-accounts tools, users with
// their page rights and the login switch, document numbering, the look of printed documents and
// the bulk archiving of invoices and bills. Each tab is a class of its own in the file named
// after it beside this one (year_end_tab.h, demo_reset_tab.h, chart_tools_tab.h, users_tab.h,
// numbering_tab.h, customisation_tab.h, archiving_tab.h); the page builds them and tells them
// of a new database. The rules live in services/admin; the tabs collect input and show the
// outcome.
class AdminPage : public BasePage {
    Q_OBJECT
public:
    AdminPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    // The latest-closing panel; the users and the login switch too while "User Management" is
    // the current tab.
    void refresh() override;
    // The numbering and customisation forms show the new database's values; no user's rights
    // stay on show, and the archive previews, whose ticks carry the other database's ids, empty.
    void set_database(std::shared_ptr<DatabaseService> new_db) override;

    void init_ui();
    void on_tab_changed(int index);

    // Creates the built-in administrator "admin" when the database has none; at every
    // construction, so before the start-up login asks for it.
    void ensure_default_admin_user();

    YearEndTab& year_end_tab() const { return *year_end; }
    DemoResetTab& demo_reset_tab() const { return *demo_reset; }
    ChartToolsTab& chart_tools_tab() const { return *chart_tools; }
    UsersTab& users_tab() const { return *users; }
    NumberingTab& numbering_tab() const { return *numbering; }
    CustomisationTab& customisation_tab() const { return *customisation; }
    ArchivingTab& archiving_tab() const { return *archiving; }


private:
    YearEndTab* year_end = nullptr;
    DemoResetTab* demo_reset = nullptr;
    ChartToolsTab* chart_tools = nullptr;
    UsersTab* users = nullptr;
    NumberingTab* numbering = nullptr;
    CustomisationTab* customisation = nullptr;
    ArchivingTab* archiving = nullptr;

    friend class testing_support::AdminPageDriver;

    QTabWidget* tabs = nullptr;
};
