#include "windows/sales_ledger/sales_ledger_page.h"

#include "services/sales/invoice_journal.h"
#include "core/console.h"
#include "storage/database.h"
#include "net/email_service.h"
#include "core/error_text.h"
#include "net/exchange_rate_service.h"
#include "documents/user_interaction.h"
#include "widgets/entry_fields.h"
#include "widgets/prefixed_amount_input.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/aged_report.h"
#include "widgets/tick_box_delegate.h"
#include "windows/page_style.h"
#include "windows/sales_ledger/invoice_list_model.h"
#include "widgets/column_fit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// A running-total strip, hidden until something is selected.
QWidget* running_total_strip(QLabel** label)
{
    auto* strip = new QWidget;
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    *label = new QLabel;
    (*label)->setTextFormat(Qt::PlainText);
    (*label)->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; font-size: 12px; color: #2c3e50; "
                                           "background-color: #e8f5e9; border: 1px solid #c8e6c9; padding: 6px; }"));
    layout->addWidget(*label);
    strip->hide();
    return strip;
}

}  // namespace

SalesLedgerPage::SalesLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    email_service = std::make_unique<EmailService>(*db);
    exchange_rate_service = std::make_unique<ExchangeRateService>(db);
    init_ui();
    // Before the first fill: setting the default column width resets every column, which would
    // undo the fill's sizing to the contents.
    make_tables_responsive();
    try {
        load_customers();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading customers: ") + error_text(error));
    }
}

SalesLedgerPage::~SalesLedgerPage() = default;

void SalesLedgerPage::set_database(std::shared_ptr<DatabaseService> new_db)
{
    // The services refer to the database they were made on: they go before that one can.
    email_service.reset();
    exchange_rate_service.reset();
    BasePage::set_database(std::move(new_db));
    email_service = std::make_unique<EmailService>(*db);
    exchange_rate_service = std::make_unique<ExchangeRateService>(db);
}

void SalesLedgerPage::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* title_column = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Sales Ledger"));
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    title_column->addWidget(title);
    auto* hint = new QLabel(QStringLiteral("💡 Keyboard shortcuts: Ctrl+Click or Shift+Click to select multiple items"));
    hint->setStyleSheet(QStringLiteral("font-size: 10px; font-style: italic; color: #7f8c8d;"));
    title_column->addWidget(hint);
    header->addLayout(title_column);
    header->addStretch();

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(5);
    auto toolbar_button = [&](const QString& text, const QString& tip, void (SalesLedgerPage::*slot)()) {
        auto* button = new QPushButton(text);
        button->setToolTip(tip);
        button->setMinimumHeight(32);
        connect(button, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
        toolbar->addWidget(button);
        return button;
    };
    import_btn = toolbar_button(QStringLiteral("📥 Import CSV"), QStringLiteral("Import data from CSV"),
                                &SalesLedgerPage::import_csv);
    export_btn = toolbar_button(QStringLiteral("📤 Export CSV"), QStringLiteral("Export data to CSV"),
                                &SalesLedgerPage::export_csv);
    export_pdf_btn = toolbar_button(QStringLiteral("📄 Export PDF"), QStringLiteral("Export to PDF"),
                                    &SalesLedgerPage::export_pdf);
    sample_btn = toolbar_button(QStringLiteral("📋 Sample CSV"), QStringLiteral("Download sample CSV template"),
                                &SalesLedgerPage::download_sample_csv);
    header->addLayout(toolbar);
    layout->addLayout(header);

    tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideRight);
    tabs->addTab(_build_customers_tab(), QStringLiteral("Customers"));
    tabs->addTab(_build_invoices_tab(), QStringLiteral("Invoices"));
    tabs->addTab(_build_estimates_tab(), QStringLiteral("Estimates"));
    tabs->addTab(_build_credit_notes_tab(), QStringLiteral("Credit Notes"));
    tabs->addTab(_build_archives_tab(), QStringLiteral("Archives"));
    tabs->addTab(_build_deleted_items_tab(), QStringLiteral("Deleted Items"));
    tabs->addTab(_build_reports_tab(), QStringLiteral("Reports"));
    // Connected once the tabs are in, so building loads nothing but what the constructor asks.
    connect(tabs, &QTabWidget::currentChanged, this, &SalesLedgerPage::on_tab_changed);
    layout->addWidget(tabs);
}

QWidget* SalesLedgerPage::_build_customers_tab()
{
    auto* tab = new QWidget;
    QVBoxLayout* layout = tab_layout(tab);
    connect(add_button_row(layout, QStringLiteral("Add Customer")), &QPushButton::clicked, this,
            [this] { show_add_customer_dialog(); });
    customer_search_input = search_row(layout, QStringLiteral("Search by code, name, email, or phone..."));
    connect(customer_search_input, &QLineEdit::textChanged, this, [this] { filter_customers(); });
    customers_table = new QTableWidget;
    customers_table->setColumnCount(8);
    customers_table->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Name"),
                                                QStringLiteral("Contact"), QStringLiteral("Email"),
                                                QStringLiteral("Phone"), QStringLiteral("Credit Limit"),
                                                QStringLiteral("Currency"), QStringLiteral("Actions")});
    customers_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    customers_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(customers_table);
    return tab;
}

QWidget* SalesLedgerPage::_build_invoices_tab()
{
    auto* tab = new QWidget;
    QVBoxLayout* layout = tab_layout(tab);
    connect(add_button_row(layout, QStringLiteral("Add Invoice")), &QPushButton::clicked, this,
            [this] { show_add_invoice_dialog(); });
    invoice_search_input = search_row(layout, QStringLiteral("Search by invoice #, customer, date, or reference..."));
    connect(invoice_search_input, &QLineEdit::textChanged, this, [this] { filter_invoices(); });

    enable_filters_checkbox = new QCheckBox(QStringLiteral("Enable Filters"));
    enable_filters_checkbox->setStyleSheet(QStringLiteral("font-weight: bold;"));
    connect(enable_filters_checkbox, &QCheckBox::stateChanged, this, &SalesLedgerPage::on_filters_enabled_changed);
    layout->addWidget(enable_filters_checkbox);

    filter_options_widget = new QWidget;
    auto* filters = new QHBoxLayout(filter_options_widget);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->addWidget(new QLabel(QStringLiteral("Date From:")));
    invoice_date_from = create_date_input(QDate(), 100, filter_options_widget);
    filters->addWidget(invoice_date_from);
    filters->addWidget(new QLabel(QStringLiteral("Date To:")));
    invoice_date_to = create_date_input(QDate(), 100, filter_options_widget);
    filters->addWidget(invoice_date_to);
    for (QLineEdit* field : {invoice_date_from, invoice_date_to})
        connect(field, &QLineEdit::textChanged, this, [this] { apply_invoice_filters(); });

    auto amount_filter = [&](const QString& text, QCheckBox** box, QComboBox** op, PrefixedAmountInput** value) {
        *box = new QCheckBox(text);
        *op = new QComboBox;
        (*op)->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")});
        *value = create_amount_input(QStringLiteral("0.00"), QStringLiteral("0.00"), 0.0, 999999999.0, 2,
                                     QStringLiteral("£"));
        (*value)->setFixedWidth(100);
        (*op)->setEnabled(false);
        (*value)->setEnabled(false);
        QComboBox* op_box = *op;
        PrefixedAmountInput* value_field = *value;
        connect(*box, &QCheckBox::toggled, this, [this, op_box, value_field](bool on) {
            op_box->setEnabled(on);
            value_field->setEnabled(on);
            apply_invoice_filters();
        });
        connect(*op, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { apply_invoice_filters(); });
        connect(*value, &QLineEdit::textChanged, this, [this] { apply_invoice_filters(); });
        filters->addWidget(*box);
        filters->addWidget(*op);
        filters->addWidget(*value);
    };
    amount_filter(QStringLiteral("Invoice Total:"), &invoice_total_checkbox, &invoice_total_operator,
                  &invoice_total_value);
    amount_filter(QStringLiteral("Balance:"), &invoice_balance_checkbox, &invoice_balance_operator,
                  &invoice_balance_value);
    auto* clear_filters = new QPushButton(QStringLiteral("Clear Filters"));
    clear_filters->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #95a5a6; color: white; padding: 4px 10px; }"));
    connect(clear_filters, &QPushButton::clicked, this, [this] { clear_invoice_filters(); });
    filters->addWidget(clear_filters);
    filters->addStretch();
    filter_options_widget->hide();
    layout->addWidget(filter_options_widget);

    running_total_widget = running_total_strip(&running_total_label);
    layout->addWidget(running_total_widget);

    auto* bulk_row = new QHBoxLayout;
    bulk_action_label = new QLabel(QStringLiteral("Bulk Actions:"));
    bulk_action_combo = new QComboBox;
    bulk_action_combo->addItem(QStringLiteral("-- Select Action --"));
    bulk_action_combo->addItem(QStringLiteral("Delete Selected"), QStringLiteral("delete"));
    bulk_action_combo->addItem(QStringLiteral("Record Receipt"), QStringLiteral("receipt"));
    bulk_action_combo->addItem(QStringLiteral("Mark as Sent"), QStringLiteral("mark_sent"));
    bulk_action_label->hide();
    bulk_action_combo->hide();
    connect(bulk_action_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &SalesLedgerPage::on_bulk_action_selected);
    bulk_row->addWidget(bulk_action_label);
    bulk_row->addWidget(bulk_action_combo);
    bulk_row->addStretch();
    layout->addLayout(bulk_row);

    invoices_table = new QTableView;
    // "S/No" numbers the rows.
    invoices_table->verticalHeader()->hide();
    invoices_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    invoices_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    invoice_model = new InvoiceListModel(selected_invoices, this);
    invoices_table->setModel(invoice_model);
    invoices_table->setItemDelegateForColumn(InvoiceListModel::Tick, new TickBoxDelegate(invoices_table));
    // "Mark as Sent" shows on drafts only (the model's VisibleRole).
    auto* actions = new ActionButtonsDelegate(
        {{QStringLiteral("Preview"), QStringLiteral("#3498db"), QString(), QStringLiteral("#000000")},
         {QStringLiteral("Mark as Sent"), QStringLiteral("#27ae60")}},
        invoices_table);
    invoices_table->setItemDelegateForColumn(InvoiceListModel::Actions, actions);
    connect(invoice_model, &InvoiceListModel::tick_toggled, this, [this](qint64 id, bool ticked) {
        on_invoice_checkbox_changed(id, ticked ? Qt::Checked : Qt::Unchecked);
    });
    connect(actions, &ActionButtonsDelegate::button_clicked, this, [this](const QModelIndex& index, int button) {
        const qint64 id = index.data(InvoiceListModel::IdRole).toLongLong();
        if (button == 0) {
            preview_invoice_by_id(id);
            return;
        }
        try {
            Record invoice = sales::load_invoice_row(*db, id);
            mark_invoice_as_sent(invoice);
        } catch (const std::exception& error) {
            user_interaction().critical(this, QStringLiteral("Error"),
                                        QStringLiteral("Failed to mark invoice as sent:\n") + error_text(error));
        }
    });
    invoices_table->setSortingEnabled(true);
    QHeaderView* header = invoices_table->horizontalHeader();
    // "S/No" numbers the rows of a fill and is no sort key: choosing it shows the fill's order.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [header](int section, Qt::SortOrder) {
        if (section == InvoiceListModel::SerialNo)
            header->setSortIndicator(-1, Qt::AscendingOrder);
    });
    layout->addWidget(invoices_table);
    return tab;
}

// The Estimates and Credit Notes tabs share one layout: "Add ...", a search row, "Enable
// Filters", the two dates, the running-total strip and the list; the search and both dates
// refilter on every change.
struct SalesLedgerPage::DocumentTab {
    QLineEdit** search;
    QCheckBox** enable_filters;
    QLineEdit** date_from;
    QLineEdit** date_to;
    QWidget** strip;
    QLabel** strip_label;
    QTableWidget** table;
};

QWidget* SalesLedgerPage::_build_document_tab(const QString& add_text, const QString& search_placeholder,
                                              const std::function<void()>& add, const std::function<void()>& filter,
                                              const DocumentTab& parts)
{
    auto* tab = new QWidget;
    QVBoxLayout* layout = tab_layout(tab);
    connect(add_button_row(layout, add_text), &QPushButton::clicked, this, add);
    *parts.search = search_row(layout, search_placeholder);
    *parts.enable_filters = new QCheckBox(QStringLiteral("Enable Filters"));
    (*parts.enable_filters)->setStyleSheet(QStringLiteral("font-size: 11px; color: #2c3e50;"));
    layout->addWidget(*parts.enable_filters);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("Date From:")));
    *parts.date_from = create_date_input(QDate(), 100, tab);
    dates->addWidget(*parts.date_from);
    dates->addWidget(new QLabel(QStringLiteral("Date To:")));
    *parts.date_to = create_date_input(QDate(), 100, tab);
    dates->addWidget(*parts.date_to);
    dates->addStretch();
    layout->addLayout(dates);
    for (QLineEdit* field : {*parts.search, *parts.date_from, *parts.date_to})
        connect(field, &QLineEdit::textChanged, this, filter);
    *parts.strip = running_total_strip(parts.strip_label);
    layout->addWidget(*parts.strip);
    *parts.table = list_table({});
    layout->addWidget(*parts.table);
    return tab;
}

QWidget* SalesLedgerPage::_build_estimates_tab()
{
    QWidget* tab = _build_document_tab(QStringLiteral("Add Estimate"), QStringLiteral("Search estimates..."),
                               [this] { show_add_estimate_dialog(); }, [this] { filter_estimates(); },
                               {&estimate_search_input, &enable_estimate_filters_checkbox, &estimate_date_from,
                                &estimate_date_to, &estimate_running_total_widget, &estimate_running_total_label,
                                &estimates_table});
    _prepare_estimates_table();
    return tab;
}

QWidget* SalesLedgerPage::_build_credit_notes_tab()
{
    QWidget* tab = _build_document_tab(QStringLiteral("Add Credit Note"), QStringLiteral("Search credit notes..."),
                               [this] { show_add_credit_note_dialog(); }, [this] { filter_credit_notes(); },
                               {&credit_note_search_input, &enable_cn_filters_checkbox, &cn_date_from, &cn_date_to,
                                &cn_running_total_widget, &cn_running_total_label, &credit_notes_table});
    _prepare_credit_notes_table();
    return tab;
}

QWidget* SalesLedgerPage::_build_archives_tab()
{
    auto* tab = new QWidget;
    QVBoxLayout* layout = tab_layout(tab);
    archives_table = list_table({QStringLiteral("S/No"), QStringLiteral("Type"), QStringLiteral("Number"),
                                 QStringLiteral("Customer"), QStringLiteral("Date"), QStringLiteral("Amount"),
                                 QStringLiteral("Actions")});
    // "S/No" numbers the rows.
    archives_table->verticalHeader()->hide();
    layout->addWidget(archives_table);
    return tab;
}

QWidget* SalesLedgerPage::_build_deleted_items_tab()
{
    auto* tab = new QWidget;
    QVBoxLayout* layout = tab_layout(tab);
    deleted_table = list_table({QStringLiteral("S/No"), QStringLiteral("Type"), QStringLiteral("Number"),
                                QStringLiteral("Customer"), QStringLiteral("Date"), QStringLiteral("Deleted Date"),
                                QStringLiteral("Actions")});
    deleted_table->verticalHeader()->hide();
    layout->addWidget(deleted_table);
    return tab;
}

QWidget* SalesLedgerPage::_build_reports_tab()
{
    const LedgerReportsTab parts =
        build_ledger_reports_tab(QStringLiteral("Aging Debtors"), QStringLiteral("Search customers..."),
                                 QStringLiteral("Historic Debtors"), QStringLiteral("Search customers or invoices..."));
    reports_sub_tabs = parts.sub_tabs;
    aging_search_input = parts.aging_search;
    aging_debtors_table = parts.aging_table;
    historic_date_input = parts.historic_date;
    historic_search_input = parts.historic_search;
    historic_debtors_table = parts.historic_table;
    connect(aging_search_input, &QLineEdit::textChanged, this, [this] { filter_aging_debtors(); });
    connect(aging_debtors_table, &QTableWidget::cellDoubleClicked, this, &SalesLedgerPage::show_aging_drill_down);
    on_as_of_date_finished(historic_date_input, this, [this] { load_historic_debtors_report(); });
    connect(parts.load_report, &QPushButton::clicked, this, [this] { load_historic_debtors_report(); });
    connect(historic_search_input, &QLineEdit::textChanged, this, [this] { filter_historic_debtors(); });
    connect(reports_sub_tabs, &QTabWidget::currentChanged, this, &SalesLedgerPage::on_reports_sub_tab_changed);
    return parts.tab;
}

void SalesLedgerPage::make_tables_responsive()
{
    const QList<QTableView*> tables = {customers_table, invoices_table,      estimates_table,
                                       credit_notes_table, archives_table,   deleted_table,
                                       aging_debtors_table, historic_debtors_table};
    for (QTableView* table : tables) {
        if (!table)
            continue;
        table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        table->setMinimumWidth(600);
        table->horizontalHeader()->setStretchLastSection(false);
        table->horizontalHeader()->setDefaultSectionSize(100);
        table->horizontalHeader()->setMinimumSectionSize(80);
    }
    // The invoice list's fixed columns, set after the defaults above.
    QHeaderView* header = invoices_table->horizontalHeader();
    header->setMinimumSectionSize(20);
    header->setSectionResizeMode(InvoiceListModel::Tick, QHeaderView::Fixed);
    header->resizeSection(InvoiceListModel::Tick, 20);
    // "S/No" and its numbers whole, however many rows.
    fit_columns_to_contents(header, {InvoiceListModel::SerialNo});
    header->setSectionResizeMode(InvoiceListModel::Actions, QHeaderView::Stretch);
    // Sizing to the contents measures the visible rows and this many more: measuring every row
    // of a list of thousands would stall each fill.
    for (QTableView* table : {static_cast<QTableView*>(invoices_table), static_cast<QTableView*>(estimates_table),
                              static_cast<QTableView*>(credit_notes_table), static_cast<QTableView*>(archives_table),
                              static_cast<QTableView*>(deleted_table), static_cast<QTableView*>(historic_debtors_table)})
        table->horizontalHeader()->setResizeContentsPrecision(200);
}

void SalesLedgerPage::on_tab_changed(int index)
{
    // A signal handler: a failing load is shown here rather than escaping into Qt.
    try {
        _load_tab(index);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to load ") + tabs->tabText(index) + QStringLiteral(":\n") +
                                        error_text(error));
    }
}

void SalesLedgerPage::_load_tab(int index)
{
    const QString tab = tabs->tabText(index);
    auto reload = [](QTableWidget* table, const std::function<void()>& load) {
        table->setRowCount(0);
        table->clearContents();
        load();
    };
    if (tab == QLatin1String("Customers"))
        load_customers();
    else if (tab == QLatin1String("Invoices"))
        load_invoices();
    else if (tab == QLatin1String("Estimates"))
        reload(estimates_table, [this] { load_estimates(); });
    else if (tab == QLatin1String("Credit Notes"))
        reload(credit_notes_table, [this] { load_credit_notes(); });
    else if (tab == QLatin1String("Archives"))
        reload(archives_table, [this] { load_archives(); });
    else if (tab == QLatin1String("Deleted Items"))
        reload(deleted_table, [this] { load_deleted_items(); });
    else if (tab == QLatin1String("Reports"))
        on_reports_sub_tab_changed(reports_sub_tabs->currentIndex());
}

void SalesLedgerPage::refresh()
{
    if (tabs)
        _load_tab(tabs->currentIndex());
}
