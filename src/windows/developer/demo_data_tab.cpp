// The "Demo Data" tab: the per-module generation panel, the date range and the bank maintenance.
#include "windows/developer/demo_data_tab.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/developer/demo_datasets.h"
#include "services/developer/demo_module_generator.h"
#include "services/developer/demo_settings.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/developer/developer_tab_parts.h"
#include "windows/inventory_listing/inventory_listing_page.h"
#include "windows/main_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QDateEdit* date_input(const QDate& date)
{
    auto* input = new QDateEdit(date);
    input->setCalendarPopup(true);
    input->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return input;
}

QStringList selected_codes(const QListWidget* list)
{
    QStringList codes;
    for (const QListWidgetItem* item : list->selectedItems())
        codes << item->data(Qt::UserRole).toString();
    return codes;
}

}  // namespace

DemoDataTab::DemoDataTab(BasePage& page, const QString& default_currency) : page(page), default_currency(default_currency)
{
    generator_factory = demo_reset::make_demo_module_generator;
    // The tab scrolls on its own, inside the page's scroll area.
    QScrollArea* scroll = this;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);

    auto* intro = developer_plain_label(QStringLiteral(
        "Advanced Demo Data Generator\n\nAll generated transactions fall within the date range below. Each module can "
        "be generated on its own, with its own quantity, and respects the multicurrency settings."));
    intro->setFrameShape(QFrame::StyledPanel);
    intro->setStyleSheet(QStringLiteral("background-color: #eaf2fb; color: #1f4e79; padding: 10px;"));
    layout->addWidget(intro);

    auto* range = new QGroupBox(QStringLiteral("Date Range Configuration"));
    auto* range_layout = new QGridLayout(range);
    const QDate today = QDate::currentDate();
    start_date_input = date_input(demo_settings::default_start(today));
    end_date_input = date_input(today);
    range_layout->addWidget(new QLabel(QStringLiteral("Start Date (dd/mm/yyyy):")), 0, 0);
    range_layout->addWidget(start_date_input, 0, 1);
    range_layout->addWidget(new QLabel(QStringLiteral("End Date (dd/mm/yyyy):")), 1, 0);
    range_layout->addWidget(end_date_input, 1, 1);
    range_layout->addWidget(developer_plain_label(QStringLiteral("All generated transactions will fall within this date range. "
                                                        "Start date must be before or equal to end date.")),
                            2, 0, 1, 3);
    auto* save_range = new QPushButton(QStringLiteral("💾 Save Date Range"));
    save_range->setToolTip(QStringLiteral("Save current date range for future use"));
    auto* load_range = new QPushButton(QStringLiteral("📂 Load Saved Date Range"));
    load_range->setToolTip(QStringLiteral("Load previously saved date range"));
    range_layout->addWidget(save_range, 3, 0);
    range_layout->addWidget(load_range, 3, 1);
    range_layout->setColumnStretch(2, 1);
    connect(start_date_input, &QDateEdit::dateChanged, this, &DemoDataTab::_validate_date_range);
    connect(end_date_input, &QDateEdit::dateChanged, this, &DemoDataTab::_validate_date_range);
    connect(save_range, &QPushButton::clicked, this, &DemoDataTab::save_date_range);
    connect(load_range, &QPushButton::clicked, this, [this] { load_date_range(false); });
    layout->addWidget(range);

    auto* inventory = new QGroupBox(QStringLiteral("Inventory"));
    auto* inventory_layout = new QVBoxLayout(inventory);
    inventory_layout->addWidget(developer_plain_label(QStringLiteral(
        "Generate Products and Services with standard cost and sell prices. Configure separately for each type.")));
    auto* kinds = new QHBoxLayout;
    const auto item_group = [this, kinds](const QString& title, const QString& count_label, const QString& stem) {
        auto* group = new QGroupBox(title);
        auto* group_layout = new QVBoxLayout(group);
        group_layout->addWidget(new QLabel(QStringLiteral("Nominal Codes (Select multiple):")));
        auto* list = new QListWidget;
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setMaximumHeight(120);
        group_layout->addWidget(list);
        auto* all = new QPushButton(QStringLiteral("Select All"));
        connect(all, &QPushButton::clicked, this, [this, list] { _select_all_items(list); });
        group_layout->addWidget(all, 0, Qt::AlignLeft);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(count_label));
        auto* spin = new QSpinBox;
        const demo_settings::QuantityField& field = demo_settings::field(stem);
        spin->setRange(field.minimum, field.maximum);
        spin->setValue(field.default_value);
        quantity_spins.insert(stem, spin);
        row->addWidget(spin);
        row->addStretch(1);
        group_layout->addLayout(row);
        kinds->addWidget(group);
        return list;
    };
    products_nominal_list = item_group(QStringLiteral("Products"), QStringLiteral("Number of Products:"), QStringLiteral("products"));
    services_nominal_list = item_group(QStringLiteral("Services"), QStringLiteral("Number of Services:"), QStringLiteral("services"));
    inventory_layout->addLayout(kinds);
    auto* generate_items = new QPushButton(QStringLiteral("Generate Inventory"));
    connect(generate_items, &QPushButton::clicked, this, &DemoDataTab::generate_inventory);
    inventory_layout->addWidget(generate_items, 0, Qt::AlignLeft);
    layout->addWidget(inventory);

    const auto ledger = [this, layout](const QString& title, const QVector<QGroupBox*>& groups) {
        auto* box = new QGroupBox(title);
        auto* row = new QHBoxLayout(box);
        for (QGroupBox* group : groups)
            row->addWidget(group);
        layout->addWidget(box);
    };
    ledger(QStringLiteral("Sales Ledger"),
           {_create_module_group(QStringLiteral("Customers"), QStringLiteral("Multicurrency customers based on system settings"),
                                 QStringLiteral("customers"), &DemoDataTab::generate_customers),
            _create_module_group(QStringLiteral("Sales Estimates"), QStringLiteral("Linked to customers with random inventory items, "),
                                 QStringLiteral("estimates"), &DemoDataTab::generate_sales_estimates),
            _create_module_group(QStringLiteral("Sales Invoices"), QStringLiteral("Linked to customers, , updates Debtors GL"),
                                 QStringLiteral("invoices"), &DemoDataTab::generate_sales_invoices),
            _create_module_group(QStringLiteral("Sales Receipts"), QStringLiteral("Generate receipts for existing invoices"),
                                 QStringLiteral("receipts"), &DemoDataTab::generate_sales_receipts),
            _create_module_group(QStringLiteral("Credit Notes"), QStringLiteral("Generate credit notes for existing invoices"),
                                 QStringLiteral("credit_notes"), &DemoDataTab::generate_credit_notes)});
    ledger(QStringLiteral("Purchase Ledger"),
           {_create_module_group(QStringLiteral("Suppliers"), QStringLiteral("Multicurrency suppliers based on system settings"),
                                 QStringLiteral("suppliers"), &DemoDataTab::generate_suppliers),
            _create_module_group(QStringLiteral("Purchase Orders"), QStringLiteral("Linked to suppliers, "),
                                 QStringLiteral("po"), &DemoDataTab::generate_purchase_orders),
            _create_module_group(QStringLiteral("Bills"), QStringLiteral("Linked to suppliers, impacts Creditors GL, "),
                                 QStringLiteral("bills"), &DemoDataTab::generate_bills),
            _create_module_group(QStringLiteral("Purchase Payments"), QStringLiteral("Generate payments for existing bills"),
                                 QStringLiteral("payments"), &DemoDataTab::generate_purchase_payments),
            _create_module_group(QStringLiteral("Debit Notes"), QStringLiteral("Generate debit notes for existing bills"),
                                 QStringLiteral("debit_notes"), &DemoDataTab::generate_debit_notes)});

    auto* banking = new QGroupBox(QStringLiteral("Banking"));
    auto* banking_row = new QHBoxLayout(banking);
    auto* accounts = new QGroupBox(QStringLiteral("Bank Accounts"));
    auto* accounts_layout = new QVBoxLayout(accounts);
    accounts_layout->addWidget(developer_plain_label(
        QStringLiteral("Create bank accounts with auto-allocated CoA codes from Bank & Cash category (5000-5499)")));
    auto* currency_row = new QHBoxLayout;
    currency_row->addWidget(new QLabel(QStringLiteral("Currency:")));
    bank_currency_combo = new QComboBox;
    currency_row->addWidget(bank_currency_combo);
    currency_row->addWidget(new QLabel(QStringLiteral("Quantity:")));
    auto* bank_accounts_spin = new QSpinBox;
    bank_accounts_spin->setRange(1, 100);
    bank_accounts_spin->setValue(3);
    quantity_spins.insert(QStringLiteral("bank_accounts"), bank_accounts_spin);
    currency_row->addWidget(bank_accounts_spin);
    accounts_layout->addLayout(currency_row);
    auto* generate_accounts = new QPushButton(QStringLiteral("Generate Bank Accounts"));
    connect(generate_accounts, &QPushButton::clicked, this, &DemoDataTab::generate_bank_accounts);
    accounts_layout->addWidget(generate_accounts, 0, Qt::AlignLeft);
    accounts_layout->addStretch(1);
    banking_row->addWidget(accounts);

    auto* transactions = new QGroupBox(QStringLiteral("Bank Transactions"));
    auto* transactions_layout = new QVBoxLayout(transactions);
    transactions_layout->addWidget(developer_plain_label(QStringLiteral(
        "Generate Money In/Out transactions. Select bank account, nominal code, and transaction type.")));
    auto* account_row = new QHBoxLayout;
    account_row->addWidget(new QLabel(QStringLiteral("Bank Account:")));
    bank_account_combo = new QComboBox;
    account_row->addWidget(bank_account_combo, 1);
    transactions_layout->addLayout(account_row);
    transactions_layout->addWidget(new QLabel(QStringLiteral("Chart of Accounts (Select Multiple):")));
    nominal_code_list = new QListWidget;
    nominal_code_list->setSelectionMode(QAbstractItemView::MultiSelection);
    nominal_code_list->setMaximumHeight(150);
    transactions_layout->addWidget(nominal_code_list);
    auto* select_row = new QHBoxLayout;
    auto* select_all = new QPushButton(QStringLiteral("Select All"));
    auto* deselect_all = new QPushButton(QStringLiteral("Deselect All"));
    connect(select_all, &QPushButton::clicked, this, [this] { _select_all_coa(true); });
    connect(deselect_all, &QPushButton::clicked, this, [this] { _select_all_coa(false); });
    select_row->addWidget(select_all);
    select_row->addWidget(deselect_all);
    select_row->addStretch(1);
    transactions_layout->addLayout(select_row);
    auto* type_row = new QHBoxLayout;
    type_row->addWidget(new QLabel(QStringLiteral("Type:")));
    trans_type_combo = new QComboBox;
    trans_type_combo->addItems({QStringLiteral("Money In"), QStringLiteral("Money Out")});
    type_row->addWidget(trans_type_combo);
    type_row->addWidget(new QLabel(QStringLiteral("Quantity:")));
    auto* transactions_spin = new QSpinBox;
    transactions_spin->setRange(1, 1000);
    transactions_spin->setValue(10);
    quantity_spins.insert(QStringLiteral("bank_transactions"), transactions_spin);
    type_row->addWidget(transactions_spin);
    type_row->addStretch(1);
    transactions_layout->addLayout(type_row);
    auto* generate_lines = new QPushButton(QStringLiteral("Generate Bank Transactions"));
    connect(generate_lines, &QPushButton::clicked, this, &DemoDataTab::generate_bank_transactions);
    auto* cleanup = new QPushButton(QStringLiteral("🧹 Cleanup Duplicate Journal Entries"));
    cleanup->setToolTip(
        QStringLiteral("Delete system-generated journal entries from bank transactions to fix duplication in reports"));
    connect(cleanup, &QPushButton::clicked, this, &DemoDataTab::cleanup_system_journal_entries);
    auto* bank_buttons = new QHBoxLayout;
    bank_buttons->addWidget(generate_lines);
    bank_buttons->addWidget(cleanup);
    bank_buttons->addStretch(1);
    transactions_layout->addLayout(bank_buttons);
    banking_row->addWidget(transactions);
    layout->addWidget(banking);

    auto* journals = new QGroupBox(QStringLiteral("Journals"));
    auto* journals_layout = new QHBoxLayout(journals);
    journals_layout->addWidget(_create_module_group(QStringLiteral("Adjusting Journals"),
                                                    QStringLiteral("Balanced Debit/Credit entries across varied nominal codes"),
                                                    QStringLiteral("journals"), &DemoDataTab::generate_adjusting_journals));
    journals_layout->addStretch(1);
    layout->addWidget(journals);

    layout->addWidget(_build_demo_configuration_group());
    layout->addWidget(_build_financial_data_group());
    layout->addWidget(_build_deleted_items_group());

    auto* status = new QGroupBox(QStringLiteral("Generation Status"));
    auto* status_layout = new QVBoxLayout(status);
    demo_status_label = new QLabel(QStringLiteral("Ready to generate demo data. Set Date Range and select modules to generate."));
    demo_status_label->setWordWrap(true);
    status_layout->addWidget(demo_status_label);
    layout->addWidget(status);
    layout->addStretch(1);

    scroll->setWidget(content);
    load_date_range(true);
}

QGroupBox* DemoDataTab::_create_module_group(const QString& title, const QString& description, const QString& spin_stem,
                                               GenerationOperation operation)
{
    auto* group = new QGroupBox(title);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(developer_plain_label(description));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Number of Records:")));
    auto* spin = new QSpinBox;
    spin->setRange(1, 1000);
    spin->setValue(10);
    quantity_spins.insert(spin_stem, spin);
    row->addWidget(spin);
    row->addStretch(1);
    layout->addLayout(row);
    const int dot = title.indexOf(QLatin1Char('.'));
    const QString shown = dot >= 0 ? title.mid(dot + 1).trimmed() : title;
    auto* button = new QPushButton(QString(QStringLiteral("Generate ") + shown));
    connect(button, &QPushButton::clicked, this, operation);
    layout->addWidget(button);
    layout->addStretch(1);
    return group;
}

void DemoDataTab::_load_demo_data_tab()
{
    _load_inventory_nominal_codes();
    _load_currencies();
    _load_bank_accounts();
    _load_nominal_codes();
    _load_saved_quantities();
}

namespace {

void fill_account_list(QListWidget* list, const Records& rows)
{
    list->clear();
    for (const Record& row : rows) {
        const QString code = row.value(QStringLiteral("code")).toString();
        auto* item = new QListWidgetItem(QString(code + QStringLiteral(" - ") + row.value(QStringLiteral("name")).toString()));
        item->setData(Qt::UserRole, code);
        list->addItem(item);
    }
}

}  // namespace

void DemoDataTab::_load_inventory_nominal_codes()
{
    try {
        const Records rows = page.db->query(QStringLiteral(
            "SELECT code, name FROM chart_of_accounts WHERE category = 'Income' AND is_active = 1 ORDER BY code"));
        for (QListWidget* list : {products_nominal_list, services_nominal_list}) {
            fill_account_list(list, rows);
            if (list->count() > 0)
                list->item(0)->setSelected(true);
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading inventory nominal codes: ") + error_text(error));
    }
}

void DemoDataTab::_load_currencies()
{
    QStringList codes;
    try {
        for (const Record& row : page.db->query(QStringLiteral("SELECT code FROM currencies ORDER BY code")))
            codes << row.value(QStringLiteral("code")).toString();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading currencies: ") + error_text(error));
    }
    if (codes.isEmpty())
        codes << QStringLiteral("GBP");
    bank_currency_combo->clear();
    bank_currency_combo->addItems(codes);
    const int home = bank_currency_combo->findText(default_currency);
    if (home >= 0)
        bank_currency_combo->setCurrentIndex(home);
}

void DemoDataTab::_load_bank_accounts()
{
    bank_account_combo->clear();
    bank_account_combo->addItem(QStringLiteral("-- Select Bank Account --"), QVariant());
    try {
        for (const Record& row : page.db->query(QStringLiteral("SELECT id, name FROM bank_accounts ORDER BY name")))
            bank_account_combo->addItem(row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("id")));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading bank accounts: ") + error_text(error));
    }
    bank_account_combo->setCurrentIndex(0);
}

void DemoDataTab::_load_nominal_codes()
{
    try {
        fill_account_list(nominal_code_list, page.db->query(QStringLiteral(
                                                 "SELECT code, name FROM chart_of_accounts WHERE is_active = 1 ORDER BY code")));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading nominal codes: ") + error_text(error));
    }
}

void DemoDataTab::_load_saved_quantities()
{
    try {
        const QVector<std::optional<int>> values = demo_settings::load_saved_quantities(*page.db);
        const QVector<demo_settings::QuantityField>& fields = demo_settings::quantity_fields();
        for (int i = 0; i < fields.size(); ++i) {
            if (values.at(i))
                quantity_spin(fields.at(i).stem)->setValue(*values.at(i));
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading saved quantities: ") + error_text(error));
    }
}

demo_settings::Quantities DemoDataTab::_panel_quantities() const
{
    demo_settings::Quantities values;
    for (const demo_settings::QuantityField& field : demo_settings::quantity_fields())
        values << quantity_spin(field.stem)->value();
    return values;
}

void DemoDataTab::_set_panel_quantities(const demo_settings::Quantities& quantities)
{
    const QVector<demo_settings::QuantityField>& fields = demo_settings::quantity_fields();
    for (int i = 0; i < fields.size() && i < quantities.size(); ++i)
        quantity_spin(fields.at(i).stem)->setValue(quantities.at(i));
}

void DemoDataTab::_validate_date_range()
{
    if (start_date_input->date() > end_date_input->date())
        end_date_input->setDate(start_date_input->date());
}

void DemoDataTab::save_date_range()
{
    if (!page.ensure_can_modify())
        return;
    const QDate start = start_date_input->date();
    const QDate end = end_date_input->date();
    const SettingsWriteResult written = demo_settings::save_date_range(*page.db, start, end);
    if (!written.success) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Failed to save date range:\n") + written.error);
        return;
    }
    user_interaction().information(
        this, QStringLiteral("Date Range Saved"),
        QStringLiteral("Date range saved successfully!\n\nStart Date: %1\nEnd Date: %2\n\nThe date range will be "
                       "automatically loaded next time you open this page.")
            .arg(demo_settings::display_text(start), demo_settings::display_text(end)));
}

void DemoDataTab::load_date_range(bool silent)
{
    demo_settings::SavedRange range;
    try {
        range = demo_settings::load_date_range(*page.db);
    } catch (const std::exception& error) {
        if (!silent)
            user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Failed to load date range:\n") + error_text(error));
        return;
    }
    if (!range.present) {
        if (!silent)
            user_interaction().information(this, QStringLiteral("No Saved Date Range"),
                                           QStringLiteral("No saved date range found. Please set your date range and "
                                                          "click 'Save Date Range' to save it for future use."));
        return;
    }
    if (!range.unreadable.isEmpty()) {
        if (!silent)
            user_interaction().warning(this, QStringLiteral("Error"),
                                       QStringLiteral("Failed to load date range:\nUnrecognised date: ") + range.unreadable);
        return;
    }
    start_date_input->setDate(*range.start);
    end_date_input->setDate(*range.end);
    if (!silent)
        user_interaction().information(this, QStringLiteral("Date Range Loaded"),
                                       QStringLiteral("Date range loaded successfully!\n\nStart Date: %1\nEnd Date: %2")
                                           .arg(demo_settings::display_text(start_date_input->date()),
                                                demo_settings::display_text(end_date_input->date())));
}

QPair<QString, QString> DemoDataTab::_get_date_range() const
{
    return {demo_settings::display_text(start_date_input->date()), demo_settings::display_text(end_date_input->date())};
}

void DemoDataTab::_select_all_items(QListWidget* list)
{
    if (list)
        list->selectAll();
}

void DemoDataTab::_select_all_coa(bool select)
{
    if (select)
        nominal_code_list->selectAll();
    else
        nominal_code_list->clearSelection();
}

void DemoDataTab::_update_status(const QString& message, bool is_error)
{
    demo_status_label->setTextFormat(Qt::RichText);
    demo_status_label->setText(QStringLiteral("<span style=\"color: %1;\">%2</span>")
                                   .arg(is_error ? QStringLiteral("#d32f2f") : QStringLiteral("#27ae60"),
                                        message.toHtmlEscaped()));
}

void DemoDataTab::_refresh_inventory_page()
{
    if (!page.parent_window)
        return;
    try {
        if (auto* inventory = page.parent_window->pages.built<InventoryListingPage>(QStringLiteral("inventory"))) {
            inventory->load_products();
            inventory->load_services();
        }
    } catch (const std::exception&) {
        // The inventory page shows the new items at its next load.
    }
}

void DemoDataTab::_generate(const QString& what,
                              const std::function<demo_reset::GenerationResult(demo_reset::ModuleGenerator&)>& call,
                              const std::function<void()>& after, bool after_before_status)
{
    UserInteraction& ui = user_interaction();
    try {
        const QPair<QString, QString> range = _get_date_range();
        if (!generator_factory)
            throw DatabaseError(QStringLiteral("The demo data generator is not part of this build."));
        const std::unique_ptr<demo_reset::ModuleGenerator> generator = generator_factory(*page.db);
        generator->initialize(range.first, range.second);
        const demo_reset::GenerationResult result = call(*generator);
        if (!result.success) {
            _update_status(QStringLiteral("Error: ") + result.error, true);
            ui.warning(this, QStringLiteral("Error"), result.error);
            return;
        }
        if (after && after_before_status)
            after();
        _update_status(result.message);
        ui.information(this, QStringLiteral("Success"), result.message);
        if (after && !after_before_status)
            after();
    } catch (const std::exception& error) {
        const QString message = QStringLiteral("Failed to generate %1: %2").arg(what, error_text(error));
        _update_status(message, true);
        ui.critical(this, QStringLiteral("Error"), message);
    }
}

void DemoDataTab::generate_inventory()
{
    if (!page.ensure_can_modify())
        return;
    const int products = quantity_spin(QStringLiteral("products"))->value();
    const int services = quantity_spin(QStringLiteral("services"))->value();
    const QStringList product_codes = selected_codes(products_nominal_list);
    const QStringList service_codes = selected_codes(services_nominal_list);
    QString check;
    if (product_codes.isEmpty() && products > 0)
        check = QStringLiteral("Please select at least one nominal code for Products");
    else if (service_codes.isEmpty() && services > 0)
        check = QStringLiteral("Please select at least one nominal code for Services");
    else if (products == 0 && services == 0)
        check = QStringLiteral("Please specify at least one product or service to generate");
    if (!check.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Error"), check);
        return;
    }
    _generate(QStringLiteral("inventory"),
              [=](demo_reset::ModuleGenerator& g) { return g.generate_inventory(products, services, product_codes, service_codes); },
              [this] { _refresh_inventory_page(); });
}

void DemoDataTab::_generate_records(const QString& stem, const QString& what, RecordsOperation operation)
{
    if (!page.ensure_can_modify())
        return;
    const int n = quantity_spin(stem)->value();
    _generate(what, [n, operation](demo_reset::ModuleGenerator& g) { return (g.*operation)(n); });
}

void DemoDataTab::generate_customers()
{
    _generate_records(QStringLiteral("customers"), QStringLiteral("customers"), &demo_reset::ModuleGenerator::generate_customers);
}

void DemoDataTab::generate_sales_estimates()
{
    _generate_records(QStringLiteral("estimates"), QStringLiteral("sales estimates"), &demo_reset::ModuleGenerator::generate_sales_estimates);
}

void DemoDataTab::generate_sales_invoices()
{
    _generate_records(QStringLiteral("invoices"), QStringLiteral("sales invoices"), &demo_reset::ModuleGenerator::generate_sales_invoices);
}

void DemoDataTab::generate_sales_receipts()
{
    _generate_records(QStringLiteral("receipts"), QStringLiteral("sales receipts"), &demo_reset::ModuleGenerator::generate_sales_receipts);
}

void DemoDataTab::generate_credit_notes()
{
    _generate_records(QStringLiteral("credit_notes"), QStringLiteral("credit notes"), &demo_reset::ModuleGenerator::generate_credit_notes);
}

void DemoDataTab::generate_suppliers()
{
    _generate_records(QStringLiteral("suppliers"), QStringLiteral("suppliers"), &demo_reset::ModuleGenerator::generate_suppliers);
}

void DemoDataTab::generate_purchase_orders()
{
    _generate_records(QStringLiteral("po"), QStringLiteral("purchase orders"), &demo_reset::ModuleGenerator::generate_purchase_orders);
}

void DemoDataTab::generate_bills()
{
    _generate_records(QStringLiteral("bills"), QStringLiteral("bills"), &demo_reset::ModuleGenerator::generate_bills);
}

void DemoDataTab::generate_purchase_payments()
{
    _generate_records(QStringLiteral("payments"), QStringLiteral("purchase payments"), &demo_reset::ModuleGenerator::generate_purchase_payments);
}

void DemoDataTab::generate_debit_notes()
{
    _generate_records(QStringLiteral("debit_notes"), QStringLiteral("debit notes"), &demo_reset::ModuleGenerator::generate_debit_notes);
}

void DemoDataTab::generate_adjusting_journals()
{
    _generate_records(QStringLiteral("journals"), QStringLiteral("adjusting journals"), &demo_reset::ModuleGenerator::generate_adjusting_journals);
}


void DemoDataTab::generate_bank_accounts()
{
    if (!page.ensure_can_modify())
        return;
    if (bank_currency_combo->currentText().isEmpty())
        _load_currencies();
    const QString currency = bank_currency_combo->currentText();
    if (currency.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Please select a currency"));
        return;
    }
    const int n = quantity_spin(QStringLiteral("bank_accounts"))->value();
    _generate(QStringLiteral("bank accounts"),
              [=](demo_reset::ModuleGenerator& g) { return g.generate_bank_accounts(currency, n); },
              [this] { _load_bank_accounts(); });
}

void DemoDataTab::generate_bank_transactions()
{
    if (!page.ensure_can_modify())
        return;
    if (bank_account_combo->count() <= 1)
        _load_bank_accounts();
    if (nominal_code_list->count() == 0)
        _load_nominal_codes();
    const QVariant account = bank_account_combo->currentData();
    const QStringList codes = selected_codes(nominal_code_list);
    QString check;
    if (!account.isValid() || account.isNull())
        check = QStringLiteral("Please select a bank account");
    else if (codes.isEmpty())
        check = QStringLiteral("Please select at least one Chart of Accounts code");
    if (!check.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Error"), check);
        return;
    }
    const qint64 account_id = account.toLongLong();
    const QString type = trans_type_combo->currentText();
    const int n = quantity_spin(QStringLiteral("bank_transactions"))->value();
    _generate(QStringLiteral("bank transactions"),
              [=](demo_reset::ModuleGenerator& g) { return g.generate_bank_transactions(account_id, codes, type, n); },
              [this] { _recalculate_all_bank_balances(); }, true);
}

void DemoDataTab::_recalculate_all_bank_balances()
{
    try {
        demo_datasets::recalculate_all_bank_balances(*page.db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error recalculating all bank balances: ") + error_text(error));
    }
}

void DemoDataTab::cleanup_system_journal_entries()
{
    UserInteraction& ui = user_interaction();
    try {
        const int count = demo_datasets::count_bank_journals(*page.db);
        if (count == 0) {
            ui.information(this, QStringLiteral("No Entries Found"),
                           QStringLiteral("No system-generated journal entries found.\n\nYour database is already clean!"));
            return;
        }
        if (!page.ensure_can_modify())
            return;
        if (!ui.ask_yes_no(this, QStringLiteral("Cleanup System Journal Entries"),
                           QStringLiteral("This will delete %1 system-generated journal entry/entries that were created "
                                          "for bank transactions.\n\nThese entries cause duplication in reports because "
                                          "bank transactions already represent the complete double-entry.\n\nThis action "
                                          "cannot be undone. Continue?")
                               .arg(count)))
            return;
        const int deleted = demo_datasets::delete_bank_journals(*page.db);
        ui.information(this, QStringLiteral("Cleanup Complete"),
                       QStringLiteral("Successfully deleted %1 system-generated journal entry/entries.\n\nThis should fix "
                                      "the duplication issue in your reports.\n\nPlease refresh your reports to see the "
                                      "corrected balances.")
                           .arg(deleted));
        _update_status(QStringLiteral("Cleaned up %1 duplicate journal entries").arg(deleted));
    } catch (const std::exception& error) {
        ui.critical(this, QStringLiteral("Error"), QStringLiteral("Failed to cleanup system journal entries:\n") + error_text(error));
    }
}
