/*
 * Gives tests direct pointers to the widgets and timers of the settings page, its four tabs and
 * the two currency dialogs. An accessor of SettingsPageDriver goes from the page, through a
 * private helper for the tab where one is involved, to the member itself. Nothing is cached, so
 * each call sees the member's present value. The drivers own nothing they point to, and the page
 * or dialog must outlive them.
 */
#pragma once

#include "windows/settings/backup_restore_tab.h"
#include "windows/settings/company_settings_tab.h"
#include "windows/settings/currencies_tab.h"
#include "windows/settings/currency_dialog.h"
#include "windows/settings/email_settings_tab.h"
#include "windows/settings/exchange_rate_dialog.h"
#include "windows/settings/settings_page.h"

#include <QPushButton>
#include <QTabWidget>

namespace testing_support {

// The settings page's widgets and timers for a test, which the page and its tabs keep private.
class SettingsPageDriver {
public:
    // Lets a test fixture hold a driver before its page exists. Assign one made from a real page
    // before calling an accessor, because they all go through page_.
    SettingsPageDriver() = default;
    explicit SettingsPageDriver(SettingsPage& page) : page_(&page) {}

    QTabWidget* tabs() const { return page_->tabs; }
    // A title with no entry gives null, so a test can use this to check that a tab is absent.
    QWidget* tab_widget(const QString& title) const { return page_->_tab_widgets.value(title); }
    // Counts the entries behind tab_widget, not the tabs shown in the QTabWidget.
    int recorded_tab_count() const { return page_->_tab_widgets.size(); }
    // This is the page's own list, not a copy: it changes as the page changes it and is valid only
    // while the page lives. Copy it to compare before and after.
    const QVector<QTimer*>& first_load_timers() const { return page_->first_load_timers; }
    QTimer* startup_rates_timer() const { return page_->startup_rates_timer; }

    QLineEdit* business_name_input() const { return company().business_name_input; }
    QLineEdit* year_end_input() const { return company().year_end_input; }
    QLabel* default_currency_label() const { return company().default_currency_label; }
    QPlainTextEdit* company_address_input() const { return company().company_address_input; }
    QLineEdit* logo_path_input() const { return company().logo_path_input; }
    QPushButton* browse_logo_btn() const { return company().browse_logo_btn; }
    QPushButton* clear_logo_btn() const { return company().clear_logo_btn; }
    QLabel* logo_preview() const { return company().logo_preview; }
    QCheckBox* maintain_aspect_checkbox() const { return company().maintain_aspect_checkbox; }
    QSpinBox* header_logo_size_spin() const { return company().header_logo_size_spin; }
    QPushButton* save_settings_btn() const { return company().save_settings_btn; }

    QPushButton* add_currency_btn() const { return currencies().add_currency_btn; }
    QPushButton* update_rates_btn() const { return currencies().update_rates_btn; }
    QTableWidget* currency_table() const { return currencies().currency_table; }

    QLineEdit* smtp_server_input() const { return email().smtp_server_input; }
    QSpinBox* smtp_port_spin() const { return email().smtp_port_spin; }
    QLineEdit* smtp_username_input() const { return email().smtp_username_input; }
    QLineEdit* smtp_password_input() const { return email().smtp_password_input; }
    QCheckBox* use_tls_checkbox() const { return email().use_tls_checkbox; }
    QCheckBox* skip_ssl_verify_checkbox() const { return email().skip_ssl_verify_checkbox; }
    QLineEdit* from_email_input() const { return email().from_email_input; }
    QLineEdit* from_name_input() const { return email().from_name_input; }
    QLineEdit* test_email_to_input() const { return email().test_email_to_input; }
    QPushButton* send_test_email_btn() const { return email().send_test_email_btn; }
    QPushButton* test_connection_btn() const { return email().test_connection_btn; }
    QPushButton* save_smtp_btn() const { return email().save_smtp_btn; }
    QPushButton* clear_email_btn() const { return email().clear_email_btn; }

    QLineEdit* data_storage_path_input() const { return backup().data_storage_path_input; }
    QLineEdit* backup_location_input() const { return backup().backup_location_input; }
    QPushButton* browse_backup_btn() const { return backup().browse_backup_btn; }
    QCheckBox* auto_backup_checkbox() const { return backup().auto_backup_checkbox; }
    QComboBox* backup_frequency_combo() const { return backup().backup_frequency_combo; }
    QLabel* last_backup_label() const { return backup().last_backup_label; }
    QPushButton* backup_now_btn() const { return backup().backup_now_btn; }
    QPushButton* restore_btn() const { return backup().restore_btn; }
    QPushButton* save_backup_settings_btn() const { return backup().save_backup_settings_btn; }
    QTimer* backup_timer() const { return backup().backup_timer; }
    // Checks each backup's copy away from the window.
    LatestJobRunner* backup_checker() const { return backup().backup_checker; }

private:
    // These four helpers are the one place where the tab pointers are followed. The tab must
    // already exist when an accessor of its group is called, and a renamed tab member needs
    // changing only here.
    CompanySettingsTab& company() const { return *page_->company_tab; }
    CurrenciesTab& currencies() const { return *page_->currencies_tab; }
    EmailSettingsTab& email() const { return *page_->email_tab; }
    BackupRestoreTab& backup() const { return *page_->backup_tab; }

    // A pointer rather than a reference, so that a driver can start empty and be assigned later.
    SettingsPage* page_ = nullptr;
};

// The currency dialogs, made with `drive(dialog)`.
class CurrencyDialogDriver {
public:
    // Bound to one dialog for good: the reference member rules out both an empty driver and
    // assigning another to it.
    explicit CurrencyDialogDriver(CurrencyDialog& widget) : widget_(widget) {}
    QLineEdit* code_input() const { return widget_.code_input; }
    QLineEdit* name_input() const { return widget_.name_input; }
    QLineEdit* country_input() const { return widget_.country_input; }
    QLineEdit* symbol_input() const { return widget_.symbol_input; }

private:
    CurrencyDialog& widget_;
};

// Reaches the rate and date fields of one exchange rate dialog, under the same lifetime rule as
// CurrencyDialogDriver.
class ExchangeRateDialogDriver {
public:
    explicit ExchangeRateDialogDriver(ExchangeRateDialog& widget) : widget_(widget) {}
    QDoubleSpinBox* rate_input() const { return widget_.rate_input; }
    QDateEdit* date_input() const { return widget_.date_input; }

private:
    ExchangeRateDialog& widget_;
};

// The dialog's type picks the overload, so a test writes drive(dialog) for either one. Both
// functions are inline so that several test sources can include this header without clashing
// definitions at link time.
inline CurrencyDialogDriver drive(CurrencyDialog& widget) { return CurrencyDialogDriver(widget); }
// The driver is returned by value and holds just a reference, so it is cheap to make for a single
// expression, provided the dialog is a named object that is still alive.
inline ExchangeRateDialogDriver drive(ExchangeRateDialog& widget) { return ExchangeRateDialogDriver(widget); }

}  // namespace testing_support
