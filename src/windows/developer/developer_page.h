#pragma once

#include "windows/base_page.h"
#include "windows/developer_page_hooks.h"

class BrandingTab;
class CoaManagementTab;
class DataAuditTab;
class DatabaseModeTab;
class DemoDataTab;
class PublicationTab;
class QTabWidget;
class QTimer;
class SystemInfoTab;
class UiUxAuditTab;
class UserGuideTab;
class VisualCheckTab;

namespace testing_support {
class DeveloperPageDriver;
}

// The makers' "Developer Tools" page: start-up mode and the live database's set-up, the screen
// and data audits. Built only into a developer build (install_developer_page).
//
// Each tab is a class of its own in the file named after it beside this one:
// coa_management_tab.h, database_mode_tab.h, publication_tab.h (its publishing in
// publication_tab_publishing.cpp), demo_data_tab.h (its groups in the demo_*_group.h files
// it names), data_audit_tab.h, visual_check_tab.h, ui_ux_audit_tab.h,
// system_info_tab.h, branding_tab.h and user_guide_tab.h; developer_tab_parts.h holds what
// several tabs use. A tab takes the page as a BasePage (its database, rights and main window)
// and never includes this header; what one tab needs of another goes through the page
// (_connect_tabs and the loaders below).
class DeveloperPage : public BasePage, public DeveloperPageHooks {
    Q_OBJECT
public:
    DeveloperPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    // The databases' paths, the publication choices, the EXE switches and the branding settings
    // (and with them the user guide); the shell then reloads the categories and resets the
    // visual check's period through the hooks.
    void refresh() override;
    void load_categories() override;
    void _load_visual_year_end() override;
    void _setup_visual_year_period() override;

    void init_ui();
    void on_tab_changed(int index);
    // The System Info switches, then the Publication tab's demo choice.
    void load_exe_settings();

    CoaManagementTab& coa_management_tab() const { return *coa_management; }
    DatabaseModeTab& database_mode_tab() const { return *database_mode; }
    PublicationTab& publication_tab() const { return *publication; }
    DemoDataTab& demo_data_tab() const { return *demo_data; }
    DataAuditTab& data_audit_tab() const { return *data_audit; }
    VisualCheckTab& visual_check_tab() const { return *visual_check; }
    UiUxAuditTab& ui_ux_audit_tab() const { return *ui_ux_audit; }
    SystemInfoTab& system_info_tab() const { return *system_info; }
    BrandingTab& branding_tab() const { return *branding; }
    UserGuideTab& user_guide_tab() const { return *user_guide; }

    // The page's fallback home currency: "GBP", or the company's when the page was built.
    QString default_currency = QStringLiteral("GBP");

    // The deferred first loads: the branding (with the guide) and the visual check's period.
    QTimer* categories_load_timer = nullptr;
    QTimer* branding_load_timer = nullptr;
    QTimer* visual_period_timer = nullptr;

private:
    void _connect_tabs();

    CoaManagementTab* coa_management = nullptr;
    DatabaseModeTab* database_mode = nullptr;
    PublicationTab* publication = nullptr;
    DemoDataTab* demo_data = nullptr;
    DataAuditTab* data_audit = nullptr;
    VisualCheckTab* visual_check = nullptr;
    UiUxAuditTab* ui_ux_audit = nullptr;
    SystemInfoTab* system_info = nullptr;
    BrandingTab* branding = nullptr;
    UserGuideTab* user_guide = nullptr;

    friend class testing_support::DeveloperPageDriver;

    QTabWidget* tabs = nullptr;
};

// Hands the shell the developer page's maker; a developer build calls it before the main window
// is made.
void install_developer_page();
