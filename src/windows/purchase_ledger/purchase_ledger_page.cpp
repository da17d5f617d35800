#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "core/console.h"
#include "storage/database.h"
#include "net/email_service.h"
#include "net/exchange_rate_service.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "widgets/aged_report.h"
#include "widgets/entry_fields.h"
#include "windows/page_style.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

PurchaseLedgerPage::PurchaseLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    email_service = std::make_unique<EmailService>(*db);
    exchange_rate_service = std::make_unique<ExchangeRateService>(db);
    init_ui();
    try {
        load_suppliers();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading suppliers: ") + error_text(error));
    }
}

PurchaseLedgerPage::~PurchaseLedgerPage() = default;

void PurchaseLedgerPage::set_database(std::shared_ptr<DatabaseService> new_db)
{
    // The service refers to the database it was made on: it goes before that one can.
    email_service.reset();
    exchange_rate_service.reset();
    // Ticked ids name bills of the other database.
    selected_bills.clear();
    BasePage::set_database(std::move(new_db));
    email_service = std::make_unique<EmailService>(*db);
    exchange_rate_service = std::make_unique<ExchangeRateService>(db);
}

void PurchaseLedgerPage::init_ui()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Purchase Ledger"));
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    header->addWidget(title);
    header->addStretch();
    auto header_button = [&](const QString& text, const QString& tip, void (PurchaseLedgerPage::*slot)()) {
        auto* button = new QPushButton(text);
        button->setToolTip(tip);
        connect(button, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
        header->addWidget(button);
        return button;
    };
    import_btn = header_button(QStringLiteral("📥 Import CSV"), QStringLiteral("Import data from CSV"),
                               &PurchaseLedgerPage::import_csv);
    export_btn = header_button(QStringLiteral("📤 Export CSV"), QStringLiteral("Export data to CSV"),
                               &PurchaseLedgerPage::export_csv);
    export_pdf_btn = header_button(QStringLiteral("📄 Export PDF"), QStringLiteral("Export to PDF"),
                                   &PurchaseLedgerPage::export_pdf);
    sample_btn = header_button(QStringLiteral("📋 Sample CSV"), QStringLiteral("Download sample CSV template"),
                               &PurchaseLedgerPage::download_sample_csv);
    layout->addLayout(header);

    tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideRight);
    tabs->addTab(_build_suppliers_tab(), QStringLiteral("Suppliers"));
    tabs->addTab(_build_bills_tab(), QStringLiteral("Bills"));
    tabs->addTab(_build_document_tab(QStringLiteral("Add Purchase Order"), QStringLiteral("Search purchase orders..."),
                                     &PurchaseLedgerPage::show_add_po_dialog, &PurchaseLedgerPage::filter_pos,
                                     &po_search_input, &po_table),
                 QStringLiteral("Purchase Orders"));
    tabs->addTab(_build_document_tab(QStringLiteral("Add Debit Note"), QStringLiteral("Search debit notes..."),
                                     &PurchaseLedgerPage::show_add_debit_note_dialog,
                                     &PurchaseLedgerPage::filter_debit_notes, &debit_note_search_input,
                                     &debit_notes_table),
                 QStringLiteral("Debit Notes"));
    tabs->addTab(_build_list_tab(QStringLiteral("Amount"), &archives_table), QStringLiteral("Archives"));
    tabs->addTab(_build_list_tab(QStringLiteral("Deleted Date"), &deleted_table), QStringLiteral("Deleted Items"));
    tabs->addTab(_build_reports_tab(), QStringLiteral("Reports"));
    // Connected once the tabs are in, so building loads nothing but what the constructor asks.
    connect(tabs, &QTabWidget::currentChanged, this, &PurchaseLedgerPage::on_tab_changed);
    layout->addWidget(tabs);
}

QWidget* PurchaseLedgerPage::_build_suppliers_tab()
{
    auto* tab = new QWidget;
    QVBoxLayout* layout = tab_layout(tab);
    connect(add_button_row(layout, QStringLiteral("Add Supplier")), &QPushButton::clicked, this,
            [this] { show_add_supplier_dialog(); });
    supplier_search_input = search_row(layout, QStringLiteral("Search by code, name, email, or phone..."));
    connect(supplier_search_input, &QLineEdit::textChanged, this, [this] { filter_suppliers(); });
    suppliers_table = new QTableWidget;
    suppliers_table->setColumnCount(7);
    suppliers_table->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Name"),
                                                QStringLiteral("Contact"), QStringLiteral("Email"),
                                                QStringLiteral("Phone"), QStringLiteral("Currency"),
                                                QStringLiteral("Actions")});
    suppliers_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    suppliers_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    suppliers_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(suppliers_table);
    return tab;
}

QWidget* PurchaseLedgerPage::_build_bills_tab()
{
    auto* tab = new QWidget;
    QVBoxLayout* layout = tab_layout(tab);
    connect(add_button_row(layout, QStringLiteral("Add Bill")), &QPushButton::clicked, this,
            [this] { show_add_bill_dialog(); });
    bill_search_input = search_row(layout, QStringLiteral("Search by bill #, supplier, date, or reference..."));
    connect(bill_search_input, &QLineEdit::textChanged, this, [this] { filter_bills(); });
    _build_bill_register(layout);
    return tab;
}

QWidget* PurchaseLedgerPage::_build_document_tab(const QString& add_text, const QString& search_placeholder,
                                                 void (PurchaseLedgerPage::*add)(),
                                                 void (PurchaseLedgerPage::*filter)(), QLineEdit** search,
                                                 QTableWidget** table)
{
    auto* tab = new QWidget;
    QVBoxLayout* layout = tab_layout(tab);
    connect(add_button_row(layout, add_text), &QPushButton::clicked, this, [this, add] { (this->*add)(); });
    *search = search_row(layout, search_placeholder);
    connect(*search, &QLineEdit::textChanged, this, [this, filter] { (this->*filter)(); });
    *table = new QTableWidget;
    (*table)->setSelectionBehavior(QAbstractItemView::SelectRows);
    (*table)->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (*table)->setSortingEnabled(true);
    (*table)->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(*table);
    return tab;
}

QWidget* PurchaseLedgerPage::_build_list_tab(const QString& sixth_column, QTableWidget** table)
{
    auto* tab = new QWidget;
    QVBoxLayout* layout = tab_layout(tab);
    *table = list_table({QStringLiteral("S/No"), QStringLiteral("Type"), QStringLiteral("Number"),
                         QStringLiteral("Supplier"), QStringLiteral("Date"), sixth_column, QStringLiteral("Actions")});
    (*table)->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(*table);
    return tab;
}

QWidget* PurchaseLedgerPage::_build_reports_tab()
{
    const LedgerReportsTab parts =
        build_ledger_reports_tab(QStringLiteral("Aging Creditors"), QStringLiteral("Search suppliers..."),
                                 QStringLiteral("Historic Creditors"), QStringLiteral("Search suppliers or bills..."));
    reports_sub_tabs = parts.sub_tabs;
    aging_search_input = parts.aging_search;
    aging_creditors_table = parts.aging_table;
    historic_date_input = parts.historic_date;
    historic_search_input = parts.historic_search;
    historic_creditors_table = parts.historic_table;
    connect(aging_search_input, &QLineEdit::textChanged, this, [this] { filter_aging_creditors(); });
    connect(aging_creditors_table, &QTableWidget::cellDoubleClicked, this,
            &PurchaseLedgerPage::show_aging_creditors_drill_down);
    on_as_of_date_finished(historic_date_input, this, [this] { load_historic_creditors_report(); });
    connect(parts.load_report, &QPushButton::clicked, this, [this] { load_historic_creditors_report(); });
    connect(historic_search_input, &QLineEdit::textChanged, this, [this] { filter_historic_creditors(); });
    connect(reports_sub_tabs, &QTabWidget::currentChanged, this, &PurchaseLedgerPage::on_reports_sub_tab_changed);
    return parts.tab;
}

void PurchaseLedgerPage::on_tab_changed(int index)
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

void PurchaseLedgerPage::_load_tab(int index)
{
    const QString tab = tabs->tabText(index);
    if (tab == QLatin1String("Suppliers")) {
        load_suppliers();
    } else if (tab == QLatin1String("Bills")) {
        load_bills();
    } else if (tab == QLatin1String("Purchase Orders")) {
        load_purchase_orders();
    } else if (tab == QLatin1String("Debit Notes")) {
        load_debit_notes();
    } else if (tab == QLatin1String("Archives")) {
        archives_table->setRowCount(0);
        load_archives();
    } else if (tab == QLatin1String("Deleted Items")) {
        deleted_table->setRowCount(0);
        load_deleted_items();
    } else if (tab == QLatin1String("Reports")) {
        on_reports_sub_tab_changed(reports_sub_tabs->currentIndex());
    }
}

void PurchaseLedgerPage::refresh()
{
    if (!tabs)
        return;
    try {
        const QString tab = tabs->tabText(tabs->currentIndex());
        // The archives, deleted items and reports reload only when their tab is shown.
        if (tab != QLatin1String("Archives") && tab != QLatin1String("Deleted Items") &&
            tab != QLatin1String("Reports"))
            _load_tab(tabs->currentIndex());
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error refreshing page: ") + error_text(error));
    }
}

void PurchaseLedgerPage::load_payments() {}
