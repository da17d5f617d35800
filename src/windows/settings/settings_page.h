#pragma once

#include "services/settings/tab_visibility.h"
#include "storage/sqlite_connection.h"
#include "windows/base_page.h"

#include <QMap>
#include <QVector>

#include <memory>
#include <optional>

class BackupRestoreTab;
class CompanySettingsTab;
class CurrenciesTab;
class EmailSettingsTab;
class ExchangeRateService;
class QTabWidget;
class QTimer;

namespace testing_support {
class SettingsPageDriver;
}

// The "Settings" page: four tabs for the company profile and logo, the currencies and their
// rates, the SMTP settings of the current mode, and backups and restores of the database file.
// Each tab is a class of its own; the page builds them, hides and restores them, and keeps the
// timers and the restore that concern the page as a whole. The rules live in services/settings.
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
    // The titles of the tabs shown, in their order.
    QStringList tab_titles() const;

    // Company Settings (company_settings_tab.h).
    virtual void load_company_settings();
    void browse_logo_file();
    void clear_logo();
    void on_logo_path_changed(const QString& text);
    void update_logo_preview_size();
    void on_header_logo_size_changed(int value);
    void load_logo_preview(const QString& path);
    void load_logo_preview_from_data(const QByteArray& bytes);
    void save_settings();

    // Currencies (currencies_tab.h).
    virtual void load_currencies();
    void show_add_currency_dialog(const std::optional<Record>& currency = std::nullopt);
    void edit_currency(const Record& currency);
    void delete_currency(const QString& code);
    void set_exchange_rate(const QString& currency_code);
    void update_exchange_rates_from_api();
    void _auto_update_exchange_rates_on_startup();
    std::optional<double> get_exchange_rate_to_default(const QString& currency_code,
                                                       const QString& default_currency);

    // Email Settings (email_settings_tab.h).
    void load_email_settings();
    void save_smtp_settings();
    void send_test_email();
    void test_email_connection();
    void clear_email_settings();

    // Backup/Restore (backup_restore_tab.h; the restore in settings_page_backup.cpp).
    void load_backup_settings();
    void browse_backup_location();
    void save_backup_settings();
    void manual_backup();
    void manual_restore();
    void setup_auto_backup();
    void perform_auto_backup();
    void _cleanup_old_backups(const QString& backup_path);

    // The page's exchange-rate service, on the page's database; the currencies tab uses it.
    std::unique_ptr<ExchangeRateService> exchange_rate_service;

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class testing_support::SettingsPageDriver;

    QTimer* _single_shot(int interval_ms, void (SettingsPage::*slot)());
    // The main window's current mode, taken afresh.
    bool _demo_mode_now() const;
    // The company refresh that follows a save: this form, the header, then the pages that
    // show the year period and the company on documents.
    void _refresh_after_company_save();

    bool is_demo_mode = false;
    bool is_exe = false;
    QTabWidget* tabs = nullptr;
    CompanySettingsTab* company_tab = nullptr;
    CurrenciesTab* currencies_tab = nullptr;
    EmailSettingsTab* email_tab = nullptr;
    BackupRestoreTab* backup_tab = nullptr;
    // Every tab's widget by title, so a hidden tab can come back.
    QMap<QString, QWidget*> _tab_widgets;
    tab_visibility::Inputs _stored_visibility_settings;
    bool visibility_pass_running_ = false;

    // The deferred first loads (company, currencies, e-mail, backup, 100 ms after construction),
    // the start-up rate update (2000 ms) and the e-mail reload after each showing (200 ms).
    QVector<QTimer*> first_load_timers;
    QTimer* startup_rates_timer = nullptr;
    QTimer* email_reload_timer = nullptr;
};
