#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "core/console.h"
#include "storage/database.h"
#include "net/email_service.h"
#include "net/exchange_rate_service.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "windows/purchase_ledger/bills_tab.h"
#include "windows/purchase_ledger/creditors_reports_tab.h"
#include "windows/purchase_ledger/debit_notes_tab.h"
#include "windows/purchase_ledger/purchase_orders_tab.h"
#include "windows/purchase_ledger/suppliers_tab.h"
#include "windows/trade_ledgers/archive_tabs.h"
#include "windows/trade_ledgers/archives_tab.h"
#include "windows/trade_ledgers/deleted_items_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

PurchaseLedgerPage::PurchaseLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : TradeLedgerPage(std::move(db_service), parent_window)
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
    bills->selected_bills.clear();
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

    suppliers = new SuppliersTab(*this);
    bills = new BillsTab(*this);
    purchase_orders = new PurchaseOrdersTab(*this);
    debit_notes = new DebitNotesTab(*this);
    archives = new ArchivesTab(*this, purchase_archive_tabs());
    deleted_items = new DeletedItemsTab(*this, purchase_archive_tabs());
    reports = new CreditorsReportsTab(*this);
    _connect_tabs();

    tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideRight);
    tabs->addTab(suppliers, QStringLiteral("Suppliers"));
    tabs->addTab(bills, QStringLiteral("Bills"));
    tabs->addTab(purchase_orders, QStringLiteral("Purchase Orders"));
    tabs->addTab(debit_notes, QStringLiteral("Debit Notes"));
    tabs->addTab(archives, QStringLiteral("Archives"));
    tabs->addTab(deleted_items, QStringLiteral("Deleted Items"));
    tabs->addTab(reports, QStringLiteral("Reports"));
    // Connected once the tabs are in, so building loads nothing but what the constructor asks.
    connect(tabs, &QTabWidget::currentChanged, this, &PurchaseLedgerPage::on_tab_changed);
    layout->addWidget(tabs);
}

void PurchaseLedgerPage::_connect_tabs()
{
    connect(suppliers, &SuppliersTab::statement_requested, this, &PurchaseLedgerPage::show_supplier_statement);
    connect(suppliers, &SuppliersTab::payment_requested, this, &PurchaseLedgerPage::record_prepayment_for_supplier);
    connect(suppliers, &SuppliersTab::rows_shown, this, [this](bool any) {
        export_btn->setEnabled(any);
        export_pdf_btn->setEnabled(any);
    });

    connect(bills, &BillsTab::add_requested, this, [this] { show_add_bill_dialog(); });
    connect(bills, &BillsTab::preview_requested, this, &PurchaseLedgerPage::preview_bill);

    connect(purchase_orders, &PurchaseOrdersTab::add_requested, this, [this] { show_add_po_dialog(); });
    connect(purchase_orders, &PurchaseOrdersTab::edit_requested, this,
            [this](const Record& po) { show_add_po_dialog(po); });
    connect(purchase_orders, &PurchaseOrdersTab::convert_requested, this, &PurchaseLedgerPage::convert_po_to_bill);
    connect(purchase_orders, &PurchaseOrdersTab::preview_requested, this, &PurchaseLedgerPage::preview_po);
    connect(purchase_orders, &PurchaseOrdersTab::delete_requested, this, &PurchaseLedgerPage::delete_po);

    connect(debit_notes, &DebitNotesTab::add_requested, this, [this] { show_add_debit_note_dialog(); });
    connect(debit_notes, &DebitNotesTab::edit_requested, this,
            [this](const Record& debit_note) { show_add_debit_note_dialog(debit_note); });
    connect(debit_notes, &DebitNotesTab::preview_requested, this, &PurchaseLedgerPage::preview_debit_note);
    connect(debit_notes, &DebitNotesTab::reverse_requested, this, &PurchaseLedgerPage::reverse_debit_note);
    connect(debit_notes, &DebitNotesTab::delete_requested, this, &PurchaseLedgerPage::delete_debit_note);

    connect(archives, &ArchivesTab::document_unarchived, this, [this] {
        load_archives();
        load_bills();
    });
    connect(deleted_items, &DeletedItemsTab::order_restored, this,
            [this] { load_purchase_orders(); });
    connect(deleted_items, &DeletedItemsTab::document_restored, this, [this] { load_bills(); });
    connect(deleted_items, &DeletedItemsTab::note_restored, this, [this] { load_debit_notes(); });
}

void PurchaseLedgerPage::load_suppliers() { suppliers->load_suppliers(); }

void PurchaseLedgerPage::load_bills() { bills->load_bills(); }

void PurchaseLedgerPage::load_purchase_orders() { purchase_orders->load_purchase_orders(); }

void PurchaseLedgerPage::load_debit_notes() { debit_notes->load_debit_notes(); }

void PurchaseLedgerPage::load_archives() { archives->load_archives(); }

void PurchaseLedgerPage::load_deleted_items() { deleted_items->load_deleted_items(); }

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
        archives->archives_table->setRowCount(0);
        load_archives();
    } else if (tab == QLatin1String("Deleted Items")) {
        deleted_items->deleted_table->setRowCount(0);
        load_deleted_items();
    } else if (tab == QLatin1String("Reports")) {
        reports->load();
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
