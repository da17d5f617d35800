#pragma once

#include "services/developer/branding_settings.h"
#include "services/developer/data_audit.h"
#include "services/developer/demo_reset.h"
#include "services/developer/installer.h"
#include "services/developer/program_build.h"
#include "windows/base_page.h"
#include "windows/developer_page_hooks.h"

#include <QDate>
#include <QHash>
#include <QVector>
#include <QJsonObject>

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class BuildThread;
class BusyNotice;
class QCheckBox;
class QGroupBox;
class QComboBox;
class QListWidget;
class ManageProfilesDialog;
class QDateEdit;
class QPlainTextEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTimer;

// The makers' "Developer Tools" page: start-up mode and the live database's set-up, the screen
// and data audits. Built only into a developer build (install_developer_page).
class DeveloperPage : public BasePage, public DeveloperPageHooks {
    Q_OBJECT
public:
    DeveloperPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);
    // Waits for a running build: its thread must not outlive the page.
    ~DeveloperPage() override;

    // The branding settings (and with them the user guide); the shell then resets the visual
    // check's period through the hooks.
    void refresh() override;
    void load_categories() override;
    void _load_visual_year_end() override;
    void _setup_visual_year_period() override;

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

    // Publication (publication_tab.cpp).
    void refresh_database();
    void _refresh_exe_demo_source_combo();
    void _on_exe_demo_source_changed();
    void _on_exe_live_source_changed();
    void _load_exe_live_source_choice();
    // Stores the maintainer as typed (both databases), when it changed.
    void _on_package_maintainer_changed();
    QLineEdit* package_maintainer_input = nullptr;
    QLabel* dev_demo_db_path_label = nullptr;
    QLabel* dev_live_db_path_label = nullptr;
    QComboBox* exe_demo_source_combo = nullptr;
    QComboBox* exe_live_source_combo = nullptr;
    // True while the page itself selects the saved choices (no right is asked for then).
    bool loading_publication_choices_ = false;

    // System Info (system_info_tab.cpp).
    void load_exe_settings();
    void save_exe_settings();
    QCheckBox* hide_company_settings_exe_checkbox = nullptr;
    QCheckBox* hide_email_settings_exe_checkbox = nullptr;
    QCheckBox* hide_backup_restore_exe_checkbox = nullptr;
    QCheckBox* allow_qb_supplier_edit_checkbox = nullptr;
    QPlainTextEdit* system_info_text = nullptr;

    // Program build, installer and portable packages (publishing.cpp).
    void build_exe_file(bool build_installer = false, bool for_portable_zip = false);
    void build_windows_installer();
    void on_build_finished(int returncode, const QString& stdout_text, const QString& stderr_text);
    void generate_portable_zip();
    void generate_portable_exe_with_dbs_zip();
    void _create_portable_zip_after_build(const QString& output_dir, const QString& project_root);
    void _do_create_portable_zip(const QString& program, const QString& project_root, const QString& output_dir,
                                 const package_files::LiveTemplatePlan& live);
    void generate_macos_github_folder();
    // The installer's back-end; null means this platform's. Tests set a fake.
    std::unique_ptr<installer::InstallerBackend> installer_backend;
    // The packager's time-out; tests shorten it.
    int build_timeout_ms = 1800 * 1000;
    QPointer<BuildThread> _build_thread;
    bool _build_using_overlay = false;

    // A word-wrapped label of plain text.
    static QLabel* _plain_label(const QString& text);
    // Visual Check (visual_check_tab.cpp).
    void _update_visual_year_period();
    void _shift_visual_year(int delta_years);
    void _navigate_visual_to_year_end();
    void update_visual_check();
    void export_visual_check_pdf();
    std::optional<QDate> visual_current_year_end;
    std::optional<int> visual_current_year;
    QDateEdit* visual_from_date = nullptr;
    QDateEdit* visual_to_date = nullptr;
    QPushButton* visual_ye_button = nullptr;
    QTableWidget* visual_table = nullptr;

    // User Guide (user_guide_tab.cpp).
    void load_user_guide();
    void save_user_guide();
    void load_user_guide_from_file();
    void save_user_guide_to_file();
    void toggle_code_mode(bool checked);
    void do_preview();
    void toggle_bold();
    void toggle_italic();
    void toggle_underline();
    void insert_heading(int level);
    void insert_bullet_list();
    void insert_number_list();
    void insert_link();
    void insert_heading_link();
    void insert_image();
    void insert_table();
    QLineEdit* user_guide_title_input = nullptr;
    QTextEdit* user_guide_content_input = nullptr;
    QTextEdit* user_guide_html_input = nullptr;
    QPushButton* code_mode_btn = nullptr;
    // B, I, U, H1 to H3 and both lists: the buttons Code Mode disables.
    QVector<QPushButton*> rich_text_buttons;

    // Branding & Customization (branding_tab.cpp).
    void load_branding_settings();
    void save_branding_settings();
    void browse_software_icon();
    void clear_software_icon();
    void browse_app_icon();
    void clear_app_icon();
    void browse_logo();
    void clear_logo();
    void update_software_icon_preview(const QString& icon_path);
    void update_logo_preview(const QString& logo_path);
    void on_software_icon_size_changed(int value);
    void on_layout_changed();
    void pick_software_top_bar_color();
    void pick_software_top_bar_text_color();
    void pick_software_name_color();
    void pick_developer_branding_color();
    void pick_developer_logo_bg_color();
    // Whether Qt can write ICO files here; tests replace it to take the writer away.
    std::function<bool()> ico_writer_available;
    QLineEdit* software_name_input = nullptr;
    QLineEdit* app_title_input = nullptr;
    QSpinBox* software_name_font_size_spin = nullptr;
    QLineEdit* software_top_bar_color_input = nullptr;
    QLineEdit* software_top_bar_text_color_input = nullptr;
    QCheckBox* top_bar_border_checkbox = nullptr;
    QLineEdit* software_icon_path_input = nullptr;
    QLabel* software_icon_preview = nullptr;
    QSpinBox* software_icon_size_spin = nullptr;
    QLineEdit* app_icon_path_input = nullptr;
    QComboBox* logo_alignment_combo = nullptr;
    QComboBox* name_alignment_combo = nullptr;
    QSpinBox* top_padding_spin = nullptr;
    QSpinBox* logo_name_spacing_spin = nullptr;
    QLineEdit* software_name_color_input = nullptr;
    QLineEdit* developer_name_input = nullptr;
    QLineEdit* website_url_input = nullptr;
    QLineEdit* logo_path_input = nullptr;
    QLabel* logo_preview = nullptr;
    QLineEdit* developer_branding_color_input = nullptr;
    QLineEdit* developer_logo_bg_color_input = nullptr;

    // CoA Management (coa_management_tab.cpp).
    // No category: add one; a category row (id, name, range_from, range_to, display_order): edit it.
    void show_add_category_dialog(const std::optional<Record>& category = std::nullopt);
    void edit_category(const Record& category);
    void delete_category(qint64 category_id);
    void lock_all_accounts();
    void unlock_all_accounts();
    void track_ghost_coa();
    void delete_all_coa_demo();
    void delete_all_coa_live();
    void mark_current_coa_as_system_default();
    QTableWidget* categories_table = nullptr;

    // Demo Data (demo_data_tab.cpp): the generation panel.
    using GenerationOperation = void (DeveloperPage::*)();
    QGroupBox* _create_module_group(const QString& title, const QString& description, const QString& spin_stem,
                                    GenerationOperation operation);
    void _load_demo_data_tab();
    void _load_inventory_nominal_codes();
    void _load_currencies();
    void _load_bank_accounts();
    void _load_nominal_codes();
    void _load_saved_quantities();
    void _validate_date_range();
    void save_date_range();
    void load_date_range(bool silent = false);
    // The inputs as "dd/mm/yyyy".
    QPair<QString, QString> _get_date_range() const;
    void _select_all_items(QListWidget* list);
    void _select_all_coa(bool select);
    void generate_inventory();
    void generate_customers();
    void generate_sales_estimates();
    void generate_sales_invoices();
    void generate_sales_receipts();
    void generate_credit_notes();
    void generate_suppliers();
    void generate_purchase_orders();
    void generate_bills();
    void generate_purchase_payments();
    void generate_debit_notes();
    void generate_bank_accounts();
    void generate_bank_transactions();
    void generate_adjusting_journals();
    void _recalculate_all_bank_balances();
    void cleanup_system_journal_entries();
    void _update_status(const QString& message, bool is_error = false);
    void _refresh_inventory_page();
    // The fifteen quantity boxes by stem ("products" is products_spin, "po" po_spin, ...).
    QSpinBox* quantity_spin(const QString& stem) const { return quantity_spins.value(stem); }
    demo_settings::Quantities _panel_quantities() const;
    void _set_panel_quantities(const demo_settings::Quantities& quantities);
    // Makes the per-module generator on a database; none leaves generation unavailable.
    demo_reset::GeneratorFactory generator_factory;
    QDateEdit* start_date_input = nullptr;
    QDateEdit* end_date_input = nullptr;
    QListWidget* products_nominal_list = nullptr;
    QListWidget* services_nominal_list = nullptr;
    QComboBox* bank_currency_combo = nullptr;
    QComboBox* bank_account_combo = nullptr;
    QListWidget* nominal_code_list = nullptr;
    QComboBox* trans_type_combo = nullptr;
    QLabel* demo_status_label = nullptr;
    QHash<QString, QSpinBox*> quantity_spins;

    // Demo datasets, profiles, resets, wipes and the deleted-items switch (demo_datasets_tab.cpp).
    void save_default_demo_config();
    void save_default_live_config();
    void save_demo_profile();
    void manage_demo_profiles();
    void _view_profile_details(QJsonObject& profiles, ManageProfilesDialog& dialog);
    void _rename_profile(QJsonObject& profiles, ManageProfilesDialog& dialog);
    void _delete_profile(QJsonObject& profiles, ManageProfilesDialog& dialog);
    void reset_demo_options();
    void clear_all_demo_data();
    void clear_all_live_data();
    void normalize_document_numbers();
    void delete_all_financial_data();
    void delete_all_live_financial_data();
    void toggle_deleted_items_delete_buttons();
    void _show_delete_buttons_state(bool enabled);
    QPushButton* delete_buttons_toggle_btn = nullptr;
    QLabel* delete_buttons_status_label = nullptr;

    // The page's fallback home currency: "GBP", or the company's when the page was built.
    QString default_currency = QStringLiteral("GBP");

    QTabWidget* tabs = nullptr;
    // The deferred first loads: the branding (with the guide) and the visual check's period.
    QTimer* categories_load_timer = nullptr;
    QTimer* branding_load_timer = nullptr;
    QTimer* visual_period_timer = nullptr;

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
    QWidget* _build_publication_tab();
    QWidget* _build_system_info_tab();
    installer::InstallerBackend& _installer();
    // The live template the live choice names; none when it is refused or the user would not
    // hand out the books it copies (the question names their company).
    std::optional<package_files::LiveTemplatePlan> _agreed_live_template(qint64 min_size = package_files::kLiveTemplateBytes);
    // Busy indication over long work: the main window's overlay, else a box without buttons.
    void _show_busy(const QString& overlay_text, const QString& box_title, const QString& box_text);
    void _hide_busy();
    std::unique_ptr<BusyNotice> busy_notice_;
    // What the running build was started with, for its completion handler.
    struct BuildContext {
        program_build::BuildMode mode = program_build::BuildMode::Plain;
        QString output_dir;
        QString project_root;
        QString icon;
        package_files::LiveTemplatePlan live;
    };
    BuildContext build_context_;
    QWidget* _build_visual_check_tab();
    QWidget* _build_user_guide_tab();
    QWidget* _build_branding_tab();
    // The guide as the visible editor holds it: the HTML editor's text, or the body of the rich
    // editor's HTML.
    QString _current_guide_content(bool trim_code_mode) const;
    // Puts the HTML in at the visible editor's cursor, replacing the selection.
    void _insert_guide_html(const QString& html);
    QString _guide_selection() const;
    // The colour dialog for one colour field and its swatch; true when a colour was chosen.
    bool _pick_colour(QLineEdit* field, const QString& title, const QString& fallback);
    void _set_colour_field(QLineEdit* field, const QString& colour);
    // A picture's file dialog: a chosen file is copied into the branding folder, its copy's
    // path shown in the field and drawn in the preview.
    void _browse_picture(QLineEdit* field, const QString& title, const QString& filter,
                         branding_settings::PictureCopy (*copy_into_folder)(const QString&), const QString& failure,
                         void (DeveloperPage::*preview)(const QString&));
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
    QWidget* _build_coa_management_tab();
    QWidget* _build_demo_data_tab();
    QWidget* _build_demo_configuration_group();
    QWidget* _build_financial_data_group();
    QWidget* _build_deleted_items_group();
    // Runs one generation call: the generator made and initialised on the page's range, the
    // result shown on the status line and in a box, `after` run on success.
    void _generate(const QString& what, const std::function<demo_reset::GenerationResult(demo_reset::ModuleGenerator&)>& call,
                   const std::function<void()>& after = {}, bool after_before_status = false);
    // A module whose only input is its quantity box.
    using RecordsOperation = demo_reset::GenerationResult (demo_reset::ModuleGenerator::*)(int);
    void _generate_records(const QString& stem, const QString& what, RecordsOperation operation);
    bool _is_demo_database() const;
    // True when the page's database is the one a tool works on (the live one when `live`);
    // otherwise shows the "Not Demo Database" or "Not Live Database" box.
    bool _ensure_database_mode(bool live);
    // The reset's branches: the saved default dataset, the original defaults, a profile and
    // new data generated from it.
    void _reset_to_saved_default(const QString& saved);
    void _reset_to_original_defaults();
    void _restore_profile(const QString& name, const QJsonObject& record);
    void _generate_from_profile(const QJsonObject& record);
    // The pages that show company settings and figures, after data was restored; with the
    // chart and banking pages after a profile's data.
    void _reload_after_restore(bool profile_data);
    // The two questions of a wipe; false when either is not answered Yes.
    bool _confirm_twice(const QString& title, const QString& text, const QString& final_text);
    void _clear_all_data(bool live);
    // "📊 Database: Demo|Live (file name)", as the page's database was when it was built.
    QLabel* _database_label();
    void _set_audit_status(const QString& text, const QString& colour);

    QVector<data_audit::AuditIssue> audit_issues_;
    // The swatch beside each colour field.
    QHash<QLineEdit*, QLabel*> colour_swatches_;
};

// Hands the shell the developer page's maker; a developer build calls it before the main window
// is made.
void install_developer_page();
