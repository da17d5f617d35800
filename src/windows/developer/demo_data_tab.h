#pragma once

#include "services/developer/demo_reset.h"
#include "services/developer/demo_settings.h"

#include <QHash>
#include <QJsonObject>
#include <QPair>
#include <QScrollArea>

#include <functional>

class BasePage;
class ManageProfilesDialog;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

// The developer page's "Demo Data" tab. Its upper part, the per-module generation panel with the
// date range and the bank maintenance, is in demo_data_tab.cpp; its lower groups (default
// datasets, profiles and resets, the wipes and the normalisation of document numbers, and the
// Deleted Items switch) in demo_data_tab_datasets.cpp.
class DemoDataTab : public QScrollArea {
    Q_OBJECT
public:
    // `default_currency`: the page's fallback home currency.
    DemoDataTab(BasePage& page, const QString& default_currency);

    // The lists and the saved quantities, at each showing of the tab.
    void _load_demo_data_tab();

    // The generation panel (demo_data_tab.cpp).
    using GenerationOperation = void (DemoDataTab::*)();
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

    // Demo datasets, profiles, resets, wipes and the deleted-items switch
    // (demo_data_tab_datasets.cpp).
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

private:
    QGroupBox* _create_module_group(const QString& title, const QString& description, const QString& spin_stem,
                                    GenerationOperation operation);
    QWidget* _build_demo_configuration_group();
    QWidget* _build_financial_data_group();
    QWidget* _build_deleted_items_group();
    // Runs one generation call: the generator made and initialised on the tab's range, the
    // result shown on the status line and in a box, `after` run on success.
    void _generate(const QString& what, const std::function<demo_reset::GenerationResult(demo_reset::ModuleGenerator&)>& call,
                   const std::function<void()>& after = {}, bool after_before_status = false);
    // A module whose only input is its quantity box.
    using RecordsOperation = demo_reset::GenerationResult (demo_reset::ModuleGenerator::*)(int);
    void _generate_records(const QString& stem, const QString& what, RecordsOperation operation);
    // The reset's branches: the saved default dataset, the original defaults, a profile and
    // new data generated from it.
    void _reset_to_saved_default(const QString& saved);
    void _reset_to_original_defaults();
    void _restore_profile(const QString& name, const QJsonObject& record);
    void _generate_from_profile(const QJsonObject& record);
    // The pages that show company settings and figures, after data was restored; with the
    // chart and banking pages after a profile's data.
    void _reload_after_restore(bool profile_data);
    void _clear_all_data(bool live);

    BasePage& page;
    const QString default_currency;
};
