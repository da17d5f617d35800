#include "windows/sales_ledger/sales_ledger_page.h"

#include "storage/database.h"
#include "windows/sales_ledger/credit_notes_tab.h"
#include "windows/sales_ledger/customers_tab.h"
#include "windows/sales_ledger/debtors_reports_tab.h"
#include "windows/sales_ledger/estimates_tab.h"
#include "windows/sales_ledger/invoices_tab.h"
#include "windows/trade_ledgers/archives_tab.h"
#include "windows/trade_ledgers/deleted_items_tab.h"

#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

SalesLedgerPage::SalesLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : TradeLedgerPage(std::move(db_service), parent_window, sales_ledger_page_description())
{
    reload_on({BookChange::sales}, [this] {
        load_invoices();
        load_archives();
    });
    refresh_on({BookChange::company});
    init_ui();
    _load_party_list([this] { load_customers(); });
}

SalesLedgerPage::~SalesLedgerPage() = default;

void SalesLedgerPage::init_ui()
{
    QVBoxLayout* layout = _build_header();
    customers = new CustomersTab(*this);
    invoices = new InvoicesTab(*this);
    estimates = new EstimatesTab(*this);
    credit_notes = new CreditNotesTab(*this);
    reports = new DebtorsReportsTab(*this);
    _add_tabs(layout, customers, invoices, estimates, credit_notes, reports);
    _connect_tabs();
}

void SalesLedgerPage::_connect_tabs()
{
    connect(customers, &CustomersTab::statement_requested, this,
            [this](const Record& customer) { show_customer_statement(customer); });
    connect(customers, &CustomersTab::payment_requested, this, &SalesLedgerPage::record_customer_payment);

    connect(invoices, &InvoicesTab::add_requested, this, [this] { show_add_invoice_dialog(); });
    connect(invoices, &InvoicesTab::preview_requested, this, &SalesLedgerPage::preview_invoice_by_id);
    connect(invoices, &InvoicesTab::mark_as_sent_requested, this, &SalesLedgerPage::mark_invoice_as_sent);
    connect(invoices, &InvoicesTab::bulk_action_requested, this, [this](const QString& action) {
        if (action == QLatin1String("delete"))
            bulk_delete_invoices();
        else if (action == QLatin1String("receipt"))
            bulk_record_receipt();
        else if (action == QLatin1String("mark_sent"))
            bulk_mark_as_sent();
    });

    connect(estimates, &EstimatesTab::convert_requested, this, &SalesLedgerPage::convert_estimate_to_invoice);
    connect(estimates, &EstimatesTab::preview_requested, this, &SalesLedgerPage::preview_estimate);
    connect(estimates, &EstimatesTab::delete_requested, this, &SalesLedgerPage::delete_estimate);
    connect(estimates, &EstimatesTab::estimates_changed, this, [this] { load_estimates(); });

    connect(credit_notes, &CreditNotesTab::add_requested, this, [this] { show_add_credit_note_dialog(); });
    connect(credit_notes, &CreditNotesTab::edit_requested, this,
            [this](const Record& credit_note) { show_add_credit_note_dialog(credit_note); });
    connect(credit_notes, &CreditNotesTab::preview_requested, this, &SalesLedgerPage::preview_credit_note);
    connect(credit_notes, &CreditNotesTab::apply_requested, this, &SalesLedgerPage::apply_credit_note_to_invoice);
    connect(credit_notes, &CreditNotesTab::reverse_requested, this, &SalesLedgerPage::reverse_credit_note);

    connect(archives, &ArchivesTab::document_unarchived, this, [this] {
        load_archives();
        load_invoices();
    });
    connect(deleted_items, &DeletedItemsTab::order_restored, this, [this] { load_estimates(); });
    connect(deleted_items, &DeletedItemsTab::note_restored, this, [this] { load_credit_notes(); });
}

void SalesLedgerPage::load_customers() { customers->load_customers(); }

void SalesLedgerPage::load_invoices() { invoices->load_invoices(); }

void SalesLedgerPage::load_estimates() { estimates->load_estimates(); }

void SalesLedgerPage::load_credit_notes() { credit_notes->load_credit_notes(); }

void SalesLedgerPage::_load_tab(int index)
{
    QWidget* tab = tabs->widget(index);
    if (tab == customers) {
        load_customers();
    } else if (tab == invoices) {
        load_invoices();
    } else if (tab == estimates) {
        estimates->clear_rows();
        load_estimates();
    } else if (tab == credit_notes) {
        credit_notes->clear_rows();
        load_credit_notes();
    } else if (tab == archives) {
        archives->clear_rows();
        load_archives();
    } else if (tab == deleted_items) {
        deleted_items->clear_rows();
        load_deleted_items();
    } else if (tab == reports) {
        reports->load();
    }
}

void SalesLedgerPage::refresh()
{
    if (tabs)
        _load_tab(tabs->currentIndex());
}
