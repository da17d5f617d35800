#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "storage/database.h"
#include "windows/purchase_ledger/bills_tab.h"
#include "windows/purchase_ledger/creditors_reports_tab.h"
#include "windows/purchase_ledger/debit_notes_tab.h"
#include "windows/purchase_ledger/purchase_orders_tab.h"
#include "windows/purchase_ledger/suppliers_tab.h"
#include "windows/trade_ledgers/archives_tab.h"
#include "windows/trade_ledgers/deleted_items_tab.h"

#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

PurchaseLedgerPage::PurchaseLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : TradeLedgerPage(std::move(db_service), parent_window, purchase_ledger_page_description())
{
    reload_on({BookChange::purchases}, [this] {
        load_bills();
        load_archives();
    });
    refresh_on({BookChange::company});
    init_ui();
    _load_party_list([this] { load_suppliers(); });
}

PurchaseLedgerPage::~PurchaseLedgerPage() = default;

void PurchaseLedgerPage::set_database(std::shared_ptr<DatabaseService> new_db)
{
    // Ticked ids name bills of the other database.
    bills->forget_ticks();
    TradeLedgerPage::set_database(std::move(new_db));
}

void PurchaseLedgerPage::init_ui()
{
    QVBoxLayout* layout = _build_header();
    suppliers = new SuppliersTab(*this);
    bills = new BillsTab(*this);
    purchase_orders = new PurchaseOrdersTab(*this);
    debit_notes = new DebitNotesTab(*this);
    reports = new CreditorsReportsTab(*this);
    _add_tabs(layout, suppliers, bills, purchase_orders, debit_notes, reports);
    _connect_tabs();
}

void PurchaseLedgerPage::_connect_tabs()
{
    connect(suppliers, &SuppliersTab::statement_requested, this, &PurchaseLedgerPage::show_supplier_statement);
    connect(suppliers, &SuppliersTab::payment_requested, this, &PurchaseLedgerPage::record_prepayment_for_supplier);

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
        archives->clear_rows();
        load_archives();
    } else if (tab == QLatin1String("Deleted Items")) {
        deleted_items->clear_rows();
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
