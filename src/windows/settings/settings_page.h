#pragma once

#include "services/settings/smtp_settings.h"
#include "services/settings/tab_visibility.h"
#include "storage/sqlite_connection.h"
#include "windows/base_page.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QVector>

#include <memory>
#include <optional>

class ExchangeRateService;
class QImage;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;

// The "Settings" page: four tabs for the company profile and logo, the currencies and their
// rates, the SMTP settings of the current mode, and backups and restores of the database file.
// The rules live in services/settings; the page collects input and shows the outcome.
class SettingsPage : public BasePage {
    Q_OBJECT
public:
    SettingsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);
    ~SettingsPage() override;

    // The visibility pass, then the four loads.
    void refresh() override;
    // Drops the exchange-rate service, takes the database, and makes the service anew on it.
    void set_database(std::shared_ptr<DatabaseService> new_db) override;

    void init_ui();
    // Hides the tabs a packaged program in demo mode is told to hide, and puts back those no
    // longer hidden, in their order.
    void apply_tab_visibility_settings();

    // Company Settings (settings_page_company.cpp).
    virtual void load_company_settings();
    void browse_logo_file();
    void clear_logo();
    void on_logo_path_changed(const QString& text);
    void update_logo_preview_size();
    void on_header_logo_size_changed(int value);
    void load_logo_preview(const QString& path);
    void load_logo_preview_from_data(const QByteArray& bytes);
    void save_settings();

    // Currencies (settings_page_currencies.cpp).
    virtual void load_currencies();
    // Adds a currency without a row, edits the row's currency with one.
    void show_add_currency_dialog(const std::optional<Record>& currency = std::nullopt);
    void edit_currency(const Record& currency);
    void delete_currency(const QString& code);
    void set_exchange_rate(const QString& currency_code);
    void update_exchange_rates_from_api();
    void _auto_update_exchange_rates_on_startup();
    std::optional<double> get_exchange_rate_to_default(const QString& currency_code,
                                                       const QString& default_currency);

    // Email Settings (settings_page_email.cpp).
    void load_email_settings();
    void save_smtp_settings();
    void send_test_email();
    void test_email_connection();
    void clear_email_settings();

    // Backup/Restore (settings_page_backup.cpp).
    void load_backup_settings();
    void browse_backup_location();
    void save_backup_settings();
    void manual_backup();
    void manual_restore();
    void setup_auto_backup();
    void perform_auto_backup();
    void _cleanup_old_backups(const QString& backup_path);

    // The page's exchange-rate service, on the page's database.
    std::unique_ptr<ExchangeRateService> exchange_rate_service;

    bool is_demo_mode = false;
    bool is_exe = false;
    QTabWidget* tabs = nullptr;
    // Every tab's widget by title, so a hidden tab can come back.
    QMap<QString, QWidget*> _tab_widgets;
    tab_visibility::Inputs _stored_visibility_settings;

    // The deferred first loads (company, currencies, e-mail, backup, 100 ms after construction),
    // the start-up rate update (2000 ms) and the e-mail reload after each showing (200 ms).
    QVector<QTimer*> first_load_timers;
    QTimer* startup_rates_timer = nullptr;
    QTimer* email_reload_timer = nullptr;
    // Repeats at the stored frequency while automatic backups are on; null otherwise.
    QTimer* backup_timer = nullptr;

    // Company Settings.
    QLineEdit* business_name_input = nullptr;
    QLineEdit* year_end_input = nullptr;
    QLabel* default_currency_label = nullptr;
    QPlainTextEdit* company_address_input = nullptr;
    QLineEdit* company_email_input = nullptr;
    QLineEdit* company_website_input = nullptr;
    QLineEdit* logo_path_input = nullptr;
    QPushButton* browse_logo_btn = nullptr;
    QPushButton* clear_logo_btn = nullptr;
    QLabel* logo_preview = nullptr;
    QCheckBox* show_logo_in_header_checkbox = nullptr;
    QCheckBox* maintain_aspect_checkbox = nullptr;
    QSpinBox* header_logo_size_spin = nullptr;
    QSpinBox* invoice_logo_width_spin = nullptr;
    QSpinBox* invoice_logo_height_spin = nullptr;
    QPushButton* save_settings_btn = nullptr;

    // Currencies.
    QPushButton* add_currency_btn = nullptr;
    QPushButton* update_rates_btn = nullptr;
    QTableWidget* currency_table = nullptr;

    // Email Settings.
    QLineEdit* smtp_server_input = nullptr;
    QSpinBox* smtp_port_spin = nullptr;
    QLineEdit* smtp_username_input = nullptr;
    QLineEdit* smtp_password_input = nullptr;
    QCheckBox* use_tls_checkbox = nullptr;
    QCheckBox* skip_ssl_verify_checkbox = nullptr;
    QLineEdit* from_email_input = nullptr;
    QLineEdit* from_name_input = nullptr;
    QLineEdit* test_email_to_input = nullptr;
    QPushButton* send_test_email_btn = nullptr;
    QPushButton* test_connection_btn = nullptr;
    QPushButton* save_smtp_btn = nullptr;
    QPushButton* clear_email_btn = nullptr;

    // Backup/Restore.
    QLineEdit* data_storage_path_input = nullptr;
    QLineEdit* backup_location_input = nullptr;
    QPushButton* browse_backup_btn = nullptr;
    QCheckBox* auto_backup_checkbox = nullptr;
    QComboBox* backup_frequency_combo = nullptr;
    QLabel* last_backup_label = nullptr;
    QPushButton* backup_now_btn = nullptr;
    QPushButton* restore_btn = nullptr;
    QPushButton* save_backup_settings_btn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _create_company_tab();
    QWidget* _create_currencies_tab();
    QWidget* _create_email_tab();
    QWidget* _create_backup_tab();
    QTimer* _single_shot(int interval_ms, void (SettingsPage::*slot)());

    // The main window's current mode, taken afresh.
    bool _demo_mode_now() const;
    bool _can_modify();
    // The company refresh that follows a save: this form, the header, then the pages that
    // show the year period and the company on documents.
    void _refresh_after_company_save();
    // The logo preview box's size follows the invoice logo size.
    void _draw_logo(const QImage& image);
    smtp_settings::Form _email_form() const;
    void _show_email_form(const smtp_settings::Form& form);
    // The e-mail form's fields are read-only for a user who may not change the settings.
    void _apply_email_form_rights();

    bool visibility_pass_running_ = false;
    // The company form is being filled from the database.
    bool loading_company_form_ = false;
    bool backup_timer_built_once_ = false;
};
