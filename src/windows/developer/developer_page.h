#pragma once

#include "services/developer/data_audit.h"
#include "windows/base_page.h"
#include "windows/developer_page_hooks.h"

#include <QDate>

#include <functional>
#include <optional>

class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The makers' "Developer Tools" page: start-up mode and the live database's set-up, the screen
// and data audits. Built only into a developer build (install_developer_page).
class DeveloperPage : public BasePage, public DeveloperPageHooks {
    Q_OBJECT
public:
    DeveloperPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    // The category table and the branding settings; empty until their tabs are built.
    void refresh() override;
    void load_categories() override {}
    void _load_visual_year_end() override {}
    void _setup_visual_year_period() override {}

    void init_ui();
    void on_tab_changed(int index);

    // Database Mode (database_mode_tab.cpp).
    void update_mode_display();
    void load_default_startup_mode();
    void set_default_startup_mode(const QString& mode);
    void initialize_live_database();

    // Data Audit (data_audit_tab.cpp).
    void run_data_audit();
    void show_audit_issue_details(int row, int column);
    void reset_data_audit();
    void save_audit_date_range();
    void load_audit_date_range();

    // UI/UX Audit (ui_ux_audit_tab.cpp).
    struct UiCheckResult {
        bool passed = false;
        QString details;
    };
    struct UiCheck {
        QString name;
        std::function<UiCheckResult()> run;
    };
    void run_ui_ux_audit(bool critical_only);
    // Appends a result row; no table, no row.
    void _ui_add_row(QTableWidget* table, const QString& check_name, bool passed, const QString& details);
    QVector<UiCheck> ui_critical_checks;
    QVector<UiCheck> ui_noncritical_checks;
    QLabel* ui_status_label = nullptr;
    QTableWidget* ui_critical_table = nullptr;
    QTableWidget* ui_noncritical_table = nullptr;

    // The page's fallback home currency: "GBP", or the company's when the page was built.
    QString default_currency = QStringLiteral("GBP");

    QTabWidget* tabs = nullptr;

    QLabel* current_mode_label = nullptr;
    QPushButton* default_demo_radio = nullptr;
    QPushButton* default_live_radio = nullptr;

    QDateEdit* audit_from_date = nullptr;
    QDateEdit* audit_to_date = nullptr;
    QLabel* audit_status_label = nullptr;
    QTableWidget* audit_table = nullptr;

private:
    QWidget* _build_database_mode_tab();
    QWidget* _build_data_audit_tab();
    QWidget* _build_ui_ux_audit_tab();
    void _define_ui_checks();
    // The first page of the main window's map of that class; none without a main window.
    template <typename Page>
    Page* _get_page_by_class() const;
    UiCheckResult _check_core_pages();
    UiCheckResult _check_banking();
    UiCheckResult _check_sales();
    UiCheckResult _check_purchase();
    UiCheckResult _check_reports();
    UiCheckResult _check_parity();
    UiCheckResult _check_activity_log(const QString& document_type);
    UiCheckResult _check_search_fields();
    // An empty tab, for the tabs other tools fill.
    QWidget* _build_empty_tab();
    // "📊 Database: Demo|Live (file name)", as the page's database was when it was built.
    QLabel* _database_label();
    void _set_audit_status(const QString& text, const QString& colour);

    QVector<data_audit::AuditIssue> audit_issues_;
};

// Hands the shell the developer page's maker; a developer build calls it before the main window
// is made.
void install_developer_page();
