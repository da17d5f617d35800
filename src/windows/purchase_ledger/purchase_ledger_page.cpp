/*
 * Builds the purchase ledger page and routes its work. The tabs signal what the user asked for,
 * the page's methods pass it to helper objects that the page owns, and the helpers come back
 * through the page's context interface for reloads, previews, PDFs and e-mails, so they need not
 * know one another. Construction runs in a fixed order: helpers, tabs, signal connections, first
 * load. After that, refresh() reloads at most the tab on show, which is recognised by its label
 * text.
 */
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "storage/database.h"
#include "windows/purchase_ledger/bill_actions.h"
#include "windows/purchase_ledger/bills_tab.h"
#include "windows/purchase_ledger/creditors_reports_tab.h"
#include "windows/purchase_ledger/debit_note_actions.h"
#include "windows/purchase_ledger/debit_notes_tab.h"
#include "windows/purchase_ledger/purchase_csv_exchange.h"
#include "windows/purchase_ledger/purchase_document_output.h"
#include "windows/purchase_ledger/purchase_emails.h"
#include "windows/purchase_ledger/purchase_order_actions.h"
#include "windows/purchase_ledger/purchase_orders_tab.h"
#include "windows/purchase_ledger/supplier_payment_actions.h"
#include "windows/purchase_ledger/supplier_statement_view.h"
#include "windows/purchase_ledger/suppliers_tab.h"
#include "windows/trade_ledgers/archives_tab.h"
#include "windows/trade_ledgers/deleted_items_tab.h"

#include <QTabWidget>
#include <QVBoxLayout>

// The helpers receive *this while the page is still under construction. Their constructors may
// keep the reference but must not call the page through it, because the tabs do not exist until
// init_ui() has run.
PurchaseLedgerPage::PurchaseLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : TradeLedgerPage(std::move(db_service), parent_window, purchase_ledger_page_description()),
      bill_actions(std::make_unique<BillActions>(*this)),
      order_actions(std::make_unique<PurchaseOrderActions>(*this)),
      debit_note_actions(std::make_unique<DebitNoteActions>(*this)),
      payments(std::make_unique<SupplierPaymentActions>(*this)),
      documents(std::make_unique<PurchaseDocumentOutput>(*this)),
      emails(std::make_unique<PurchaseEmails>(*this)),
      supplier_statement(std::make_unique<SupplierStatementView>(*this)),
      csv_exchange(std::make_unique<PurchaseCsvExchange>(*this))
{
    // Registered before init_ui() creates the tabs, so the callback must not run until the
    // constructor has got past that call.
    reload_on({BookChange::purchases}, [this] {
        load_bills();
        load_archives();
    });
    refresh_on({BookChange::company});
    init_ui();
    // Has to follow init_ui(), since load_suppliers() works on the Suppliers tab made there. The
    // same holds for the Bills tab in the next call.
    _load_party_list([this] { load_suppliers(); });
    bills->check_repairs_ahead();
}

// Defined here, where the helpers' headers are included, because std::unique_ptr needs the
// complete class to delete its object.
PurchaseLedgerPage::~PurchaseLedgerPage() = default;

// The ticks go before the switch because ids are unique only within one database: a ticked bill 7
// could be a different bill in the new one.
void PurchaseLedgerPage::set_database(std::shared_ptr<DatabaseService> new_db)
{
    // Ticked ids name bills of the other database.
    bills->forget_ticks();
    TradeLedgerPage::set_database(std::move(new_db));
}

// The order matters. _connect_tabs() also connects archives and deleted_items, which are not
// created here, so both must exist by the time _add_tabs() returns.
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

// Signals go straight to a method where the arguments match. Lambdas stand in where the method is
// overloaded, or takes arguments that the signal does not carry. Passing the page as the context
// object ends each connection when the page is destroyed.
void PurchaseLedgerPage::_connect_tabs()
{
    connect(suppliers, &SuppliersTab::statement_requested, this, &PurchaseLedgerPage::show_supplier_statement);
    connect(suppliers, &SuppliersTab::payment_requested, this, &PurchaseLedgerPage::record_prepayment_for_supplier);

    connect(bills, &BillsTab::add_requested, this, [this] { show_add_bill_dialog(); });
    connect(bills, &BillsTab::preview_requested, this, &PurchaseLedgerPage::preview_bill);

    // The two overloads share one dialog: without a record it starts a new order, with one it
    // edits that order.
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

    // Unarchiving takes a document out of one list and puts it back in the other, so both reload.
    connect(archives, &ArchivesTab::document_unarchived, this, [this] {
        load_archives();
        load_bills();
    });
    // Each kind of restored item reloads only the list it returns to.
    connect(deleted_items, &DeletedItemsTab::order_restored, this,
            [this] { load_purchase_orders(); });
    connect(deleted_items, &DeletedItemsTab::document_restored, this, [this] { load_bills(); });
    connect(deleted_items, &DeletedItemsTab::note_restored, this, [this] { load_debit_notes(); });
}

void PurchaseLedgerPage::load_suppliers() { suppliers->load_suppliers(); }

void PurchaseLedgerPage::load_bills() { bills->load_bills(); }

void PurchaseLedgerPage::load_purchase_orders() { purchase_orders->load_purchase_orders(); }

void PurchaseLedgerPage::load_debit_notes() { debit_notes->load_debit_notes(); }

// Goes by the label, not the position, so tabs can be reordered freely. A renamed tab must be
// changed here and in refresh() too, because a label that matches no branch loads nothing and
// reports nothing.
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
        // Cleared first so that the old rows are not left standing if the load throws. Deleted
        // Items does the same.
        archives->clear_rows();
        load_archives();
    } else if (tab == QLatin1String("Deleted Items")) {
        deleted_items->clear_rows();
        load_deleted_items();
    } else if (tab == QLatin1String("Reports")) {
        reports->load();
    }
}

// What runs depends on the tab on show. Suppliers: its list reloads, then the repair check runs.
// Bills: only the list reloads. Archives: nothing reloads, and only the repair check runs.
void PurchaseLedgerPage::refresh()
{

    // A refresh can arrive before the tabs are built, and there is nothing to reload then.
    if (!tabs)
        return;
    try {
        // With no current tab the index is -1 and Qt returns an empty label, so _load_tab()
        // matches nothing and only the repair check is left to run.
        const QString tab = tabs->tabText(tabs->currentIndex());
        // The archives, deleted items and reports reload only when their tab is shown.
        if (tab != QLatin1String("Archives") && tab != QLatin1String("Deleted Items") &&
            tab != QLatin1String("Reports"))
            _load_tab(tabs->currentIndex());
        // After the load, which may write; the Bills tab's own load has repaired already.
        if (tab != QLatin1String("Bills"))
            bills->check_repairs_ahead();
    } catch (const std::exception& error) {
        // Logged without a box, and not passed on to the caller. A load that throws also skips the
        // repair check for this refresh.
        console::print(QStringLiteral("Error refreshing page: ") + error_text(error));
    }
}

// Does nothing, as _load_tab() has no payments tab whose list could be reloaded.
void PurchaseLedgerPage::load_payments() {}

// Serves the Bills tab's add button as well as the helpers, which reach it through the context.
void PurchaseLedgerPage::show_add_bill_dialog(const std::optional<Record>& bill, const Records& lines_to_copy)
{
    bill_actions->show_add_bill_dialog(bill, lines_to_copy);
}

void PurchaseLedgerPage::copy_bill(const Record& bill_data, const Records& lines)
{
    bill_actions->copy_bill(bill_data, lines);
}

void PurchaseLedgerPage::delete_bill_from_preview(qint64 bill_id, QDialog* preview)
{
    bill_actions->delete_bill_from_preview(bill_id, preview);
}

void PurchaseLedgerPage::convert_po_to_bill(const Record& po) { order_actions->convert_po_to_bill(po); }

void PurchaseLedgerPage::delete_po(qint64 po_id) { order_actions->delete_po(po_id); }

void PurchaseLedgerPage::show_add_po_dialog() { order_actions->show_add_po_dialog(std::nullopt); }

void PurchaseLedgerPage::show_add_po_dialog(const std::optional<Record>& po) { order_actions->show_add_po_dialog(po); }

void PurchaseLedgerPage::_show_add_po_dialog_impl(const std::optional<Record>& po)
{
    order_actions->_show_add_po_dialog_impl(po);
}

void PurchaseLedgerPage::apply_debit_note_to_bill(const Record& debit_note)
{
    debit_note_actions->apply_debit_note_to_bill(debit_note);
}

void PurchaseLedgerPage::reverse_debit_note(const Record& debit_note)
{
    debit_note_actions->reverse_debit_note(debit_note);
}

void PurchaseLedgerPage::delete_debit_note(qint64 debit_note_id)
{
    debit_note_actions->delete_debit_note(debit_note_id);
}

// Passes neither a note nor a bill, so the dialog starts with an empty note.
void PurchaseLedgerPage::show_add_debit_note_dialog()
{
    debit_note_actions->show_add_debit_note_dialog(std::nullopt, std::nullopt);
}

void PurchaseLedgerPage::show_add_debit_note_dialog(const std::optional<Record>& debit_note,
                                                    const std::optional<Record>& bill)
{
    debit_note_actions->show_add_debit_note_dialog(debit_note, bill);
}

// Uses the same dialog as adding and editing. No note together with a bill means a new note that
// starts from that bill.
void PurchaseLedgerPage::create_debit_note_from_bill(const Record& bill)
{
    debit_note_actions->show_add_debit_note_dialog(std::nullopt, bill);
}

void PurchaseLedgerPage::record_payment_for_bill(const Record& bill) { payments->record_payment_for_bill(bill); }

void PurchaseLedgerPage::_record_payment_for_bill_impl(const Record& bill)
{
    payments->_record_payment_for_bill_impl(bill);
}

// Comes from the Suppliers tab, so it starts from a supplier and has no bill to pay.
void PurchaseLedgerPage::record_prepayment_for_supplier(const Record& supplier)
{
    payments->record_prepayment_for_supplier(supplier);
}

void PurchaseLedgerPage::preview_bill(const purchase::BillRow& bill)
{
    documents->preview(purchase::DocumentKind::Bill, bill.id);
}

// Only the id is taken from the record; the preview is given no other field of it. toLongLong()
// turns a missing or non-numeric id into 0, so the record must carry a real one. Debit notes work
// the same way.
void PurchaseLedgerPage::preview_po(const Record& po)
{
    documents->preview(purchase::DocumentKind::PurchaseOrder, po.value(QStringLiteral("id")).toLongLong());
}

void PurchaseLedgerPage::preview_debit_note(const Record& debit_note)
{
    documents->preview(purchase::DocumentKind::DebitNote, debit_note.value(QStringLiteral("id")).toLongLong());
}

// The three exports differ only in name. No kind is passed on, so export_pdf() has to tell bill,
// order and note apart from the document itself.
std::optional<QString> PurchaseLedgerPage::export_bill_pdf(const purchase::PurchaseDocument& bill,
                                                           const QString& save_only_folder)
{
    return documents->export_pdf(bill, save_only_folder);
}

// PurchaseEmails calls this through the context with its temporary folder, so an e-mailed order
// and one saved by the user come from the same code.
std::optional<QString> PurchaseLedgerPage::export_po_pdf(const purchase::PurchaseDocument& po,
                                                         const QString& save_only_folder)
{
    return documents->export_pdf(po, save_only_folder);
}

std::optional<QString> PurchaseLedgerPage::export_debit_note_pdf(const purchase::PurchaseDocument& debit_note,
                                                                 const QString& save_only_folder)
{
    return documents->export_pdf(debit_note, save_only_folder);
}

// The e-mail helper comes back to the page for the PDF: send_po_email() here leads to
// export_po_pdf() above and on to the documents helper.
void PurchaseLedgerPage::send_po_email(const purchase::PurchaseDocument& po) { emails->send_po_email(po); }

void PurchaseLedgerPage::send_debit_note_email(const purchase::PurchaseDocument& debit_note)
{
    emails->send_debit_note_email(debit_note);
}

void PurchaseLedgerPage::send_payment_receipt_email(const Record& payment_data, const Record& bill)
{
    emails->send_payment_receipt_email(payment_data, bill);
}

// The receipt e-mail calls the helper's own method directly and does not pass through here.
// Callers of this one supply the folder and must check for nullopt, which means the PDF failed.
std::optional<QString> PurchaseLedgerPage::export_payment_receipt_pdf(const purchase::PaymentReceipt& receipt,
                                                                      const QString& folder)
{
    return emails->export_payment_receipt_pdf(receipt, folder);
}

void PurchaseLedgerPage::import_csv() { csv_exchange->import_csv(); }

void PurchaseLedgerPage::export_csv() { csv_exchange->export_csv(); }

void PurchaseLedgerPage::export_pdf() { csv_exchange->export_pdf(); }

void PurchaseLedgerPage::download_sample_csv() { csv_exchange->download_sample_csv(); }

void PurchaseLedgerPage::show_supplier_statement(const Record& supplier) { supplier_statement->show(supplier); }

// Uses nothing of the page, and neither does the range parser below; both hand the text to the
// shared statement functions.
std::optional<QString> PurchaseLedgerPage::_parse_supplier_statement_date_uk(const QString& text)
{
    return statement::parse_statement_date_uk(text);
}

statement::DateRange PurchaseLedgerPage::_parse_supplier_statement_date_range(const QString& from_text,
                                                                              const QString& to_text)
{
    return statement::parse_statement_date_range(from_text, to_text);
}

// Gives the entries back to the caller. Putting them in the table is a separate step,
// _fill_supplier_statement_table().
QVector<statement::StatementEntry> PurchaseLedgerPage::_fetch_supplier_statement_transactions(
    const Record& supplier, const std::optional<QString>& from, const std::optional<QString>& to)
{
    return supplier_statement->fetch_transactions(supplier, from, to);
}

void PurchaseLedgerPage::_fill_supplier_statement_table(const QVector<statement::StatementEntry>& entries)
{
    supplier_statement->fill_table(entries);
}

// Takes no table or entries, so it works on what supplier_statement already holds. Filling and
// filtering must therefore go through that same object.
void PurchaseLedgerPage::filter_supplier_statement_table() { supplier_statement->filter_table(); }

void PurchaseLedgerPage::export_supplier_statement_csv(const Record& supplier)
{
    supplier_statement->export_csv(supplier);
}

void PurchaseLedgerPage::export_supplier_statement_pdf(const Record& supplier)
{
    supplier_statement->export_pdf(supplier);
}

// The caller names the target path here, while export_supplier_statement_pdf() is given only the
// supplier.
void PurchaseLedgerPage::_build_supplier_statement_pdf_to_path(const Record& supplier, const QString& path)
{
    supplier_statement->build_pdf_to_path(supplier, path);
}

void PurchaseLedgerPage::send_supplier_statement_email(const Record& supplier)
{
    supplier_statement->send_email(supplier);
}
