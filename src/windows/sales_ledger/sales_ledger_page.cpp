/*
 * Builds the sales page and passes its work on: a tab raises a signal, a lambda here hands it to
 * one of the work objects, and that object calls back through SalesLedgerContext for the database,
 * the boxes and the reloads. The work objects are made first and the tabs after them, and the
 * signals are connected last, once both exist. The page itself keeps no rows. The loaders pass to
 * the tab that owns the list, and the named methods pass to the same work objects the signals
 * reach, so both routes end in the same code.
 */
#include "windows/sales_ledger/sales_ledger_page.h"

#include "storage/database.h"
#include "windows/sales_ledger/credit_note_actions.h"
#include "windows/sales_ledger/credit_notes_tab.h"
#include "windows/sales_ledger/customer_receipt_actions.h"
#include "windows/sales_ledger/customer_statement_view.h"
#include "windows/sales_ledger/customers_tab.h"
#include "windows/sales_ledger/debtors_reports_tab.h"
#include "windows/sales_ledger/estimate_conversion_actions.h"
#include "windows/sales_ledger/estimates_tab.h"
#include "windows/sales_ledger/invoice_actions.h"
#include "windows/sales_ledger/invoices_tab.h"
#include "windows/sales_ledger/sales_csv_exchange.h"
#include "windows/sales_ledger/sales_document_output.h"
#include "windows/sales_ledger/sales_emails.h"
#include "windows/sales_ledger/sales_soft_deletes.h"
#include "windows/trade_ledgers/archives_tab.h"
#include "windows/trade_ledgers/deleted_items_tab.h"

#include <QTabWidget>
#include <QVBoxLayout>

// The work objects receive the page as their context while it is still being built, before init_ui
// has made a tab. A constructor among them may therefore keep the reference, as SalesEmails does,
// but must not ask for invoices_tab() or its siblings, which would dereference a null pointer.
SalesLedgerPage::SalesLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : TradeLedgerPage(std::move(db_service), parent_window, sales_ledger_page_description()),
      invoice_actions(std::make_unique<InvoiceActions>(*this)),
      receipts(std::make_unique<CustomerReceiptActions>(*this)),
      credit_note_actions(std::make_unique<CreditNoteActions>(*this)),
      estimate_conversion(std::make_unique<EstimateConversionActions>(*this)),
      documents(std::make_unique<SalesDocumentOutput>(*this)),
      emails(std::make_unique<SalesEmails>(*this)),
      statement_view(std::make_unique<CustomerStatementView>(*this)),
      csv_exchange(std::make_unique<SalesCsvExchange>(*this)),
      soft_deletes(std::make_unique<SalesSoftDeletes>(*this))
{
    // This callback goes through the invoices pointer, which is null until init_ui has run, so it
    // must not be called before then. It reloads the archives as well as the invoices, whichever
    // tab is showing.
    reload_on({BookChange::sales}, [this] {
        load_invoices();
        load_archives();
    });
    refresh_on({BookChange::company});
    // Has to come before the list load below, because load_customers works through the customers
    // tab made here.
    init_ui();
    // The loader is passed as a lambda so that the shared base can start it without knowing the
    // customers tab. If it runs before this constructor returns, the virtual call reaches this
    // class's load_customers and not an override in a derived test class.
    _load_party_list([this] { load_customers(); });
}

// Defined here and not in the header, because the unique_ptr members need the complete types of
// the work classes to delete them, and the header only declares those classes.
SalesLedgerPage::~SalesLedgerPage() = default;

// The order matters. The layout from _build_header is what _add_tabs fills, and _connect_tabs
// comes last because it also connects archives and deleted_items, which are not made in this
// function and must exist by then.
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

// Most handlers call the work object directly, so an override of a page method such as
// mark_invoice_as_sent does not see the tab's request. The reloads do go through the page's
// virtual loaders, where an override sees them. The page is the context object of each connection,
// so Qt drops the connections when the page is destroyed.
void SalesLedgerPage::_connect_tabs()
{
    connect(customers, &CustomersTab::statement_requested, this,
            [this](const Record& customer) { show_customer_statement(customer); });
    connect(customers, &CustomersTab::payment_requested, this,
            [this](const Record& customer) { receipts->record_customer_payment(customer); });

    connect(invoices, &InvoicesTab::add_requested, this, [this] { show_add_invoice_dialog(); });
    connect(invoices, &InvoicesTab::preview_requested, this,
            [this](qint64 invoice_id) { documents->preview_invoice_by_id(invoice_id); });
    connect(invoices, &InvoicesTab::mark_as_sent_requested, this,
            [this](const Record& invoice) { invoice_actions->mark_invoice_as_sent(invoice); });
    // The signal carries just the action's key and no rows, so the bulk methods have to find the
    // chosen invoices themselves. The keys must match the strings the tab emits; a key that is not
    // listed here does nothing.
    connect(invoices, &InvoicesTab::bulk_action_requested, this, [this](const QString& action) {
        if (action == QLatin1String("delete"))
            invoice_actions->bulk_delete_invoices();
        else if (action == QLatin1String("receipt"))
            receipts->bulk_record_receipt();
        else if (action == QLatin1String("mark_sent"))
            invoice_actions->bulk_mark_as_sent();
    });

    connect(estimates, &EstimatesTab::convert_requested, this,
            [this](const Record& estimate) { estimate_conversion->convert_estimate_to_invoice(estimate); });
    connect(estimates, &EstimatesTab::preview_requested, this,
            [this](const Record& estimate) { documents->preview_estimate(estimate); });
    connect(estimates, &EstimatesTab::delete_requested, this,
            [this](qint64 estimate_id) { soft_deletes->delete_estimate(estimate_id); });
    // The tab asks the page to reload it instead of reloading itself, so this change passes
    // through the same virtual loader as the others.
    connect(estimates, &EstimatesTab::estimates_changed, this, [this] { load_estimates(); });

    connect(credit_notes, &CreditNotesTab::add_requested, this, [this] { show_add_credit_note_dialog(); });
    // Adding and editing share one dialog method: the record passed here makes it an edit, while
    // the add handler above passes none.
    connect(credit_notes, &CreditNotesTab::edit_requested, this,
            [this](const Record& credit_note) { show_add_credit_note_dialog(credit_note); });
    connect(credit_notes, &CreditNotesTab::preview_requested, this,
            [this](const Record& credit_note) { documents->preview_credit_note(credit_note); });
    connect(credit_notes, &CreditNotesTab::apply_requested, this,
            [this](const Record& credit_note) { credit_note_actions->apply_credit_note_to_invoice(credit_note); });
    connect(credit_notes, &CreditNotesTab::reverse_requested, this,
            [this](const Record& credit_note) { credit_note_actions->reverse_credit_note(credit_note); });

    // Unarchiving touches two lists, so both are reloaded: the archives the document leaves and
    // the invoices it may return to.
    connect(archives, &ArchivesTab::document_unarchived, this, [this] {
        load_archives();
        load_invoices();
    });
    // The deleted items tab is shared by both ledgers and uses general names: on this page a
    // restored order reloads the estimates and a restored note reloads the credit notes.
    connect(deleted_items, &DeletedItemsTab::order_restored, this, [this] { load_estimates(); });
    connect(deleted_items, &DeletedItemsTab::note_restored, this, [this] { load_credit_notes(); });
}

// This loader and the three after it use their tab pointer without a null check, so they may be
// called only after init_ui.
void SalesLedgerPage::load_customers() { customers->load_customers(); }

void SalesLedgerPage::load_invoices() { invoices->load_invoices(); }

void SalesLedgerPage::load_estimates() { estimates->load_estimates(); }

void SalesLedgerPage::load_credit_notes() { credit_notes->load_credit_notes(); }

// Finds the tab by comparing widget pointers, not positions, so the tabs can be reordered without
// changing this method. For an index out of range, such as -1, QTabWidget::widget returns null and
// no existing tab matches, so nothing is loaded.
void SalesLedgerPage::_load_tab(int index)
{
    QWidget* tab = tabs->widget(index);
    if (tab == customers) {
        load_customers();
    } else if (tab == invoices) {
        load_invoices();
    } else if (tab == estimates) {
        load_estimates();
    } else if (tab == credit_notes) {
        load_credit_notes();
    } else if (tab == archives) {
        // The rows are emptied before the load, so those of an earlier visit do not stand in the
        // meantime. The reloads after a sales change or an unarchiving skip this step and call
        // load_archives alone.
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
    // Guards a refresh that arrives before the tab widget exists. Afterwards just the current tab
    // is loaded; the others keep their rows until something loads them.
    if (tabs)
        _load_tab(tabs->currentIndex());
}

// The context declares this method under its own name while the base page has it with a leading
// underscore, so this override joins the two. show_failure below does the same.
bool SalesLedgerPage::confirm_deletion(const std::optional<UserMessage>& refusal, const QString& title,
                                       const std::function<QString()>& question)
{
    return _confirm_deletion(refusal, title, question);
}

void SalesLedgerPage::show_failure(const QString& action, const std::exception& error)
{
    _show_failure(action, error);
}

void SalesLedgerPage::log_document_activity(const QString& document_type, qint64 document_id,
                                            const QString& activity_type, const QString& description,
                                            const QString& user_name)
{
    // The qualified name is required: an unqualified call would pick this override again and
    // recurse without end. The override itself is needed because the context declares the method
    // as pure virtual.
    TradeLedgerPage::log_document_activity(document_type, document_id, activity_type, description, user_name);
}

// The named methods, forwarded to the classes doing the work.

void SalesLedgerPage::show_add_invoice_dialog(const std::optional<Record>& invoice)
{
    invoice_actions->show_add_invoice_dialog(invoice);
}

void SalesLedgerPage::_apply_mark_as_sent(const Record& invoice) { invoice_actions->apply_mark_as_sent(invoice); }

void SalesLedgerPage::mark_invoice_as_sent(const Record& invoice) { invoice_actions->mark_invoice_as_sent(invoice); }

void SalesLedgerPage::bulk_mark_as_sent() { invoice_actions->bulk_mark_as_sent(); }

void SalesLedgerPage::bulk_delete_invoices() { invoice_actions->bulk_delete_invoices(); }

void SalesLedgerPage::delete_invoice_from_preview(qint64 invoice_id, QDialog* dialog)
{
    invoice_actions->delete_invoice_from_preview(invoice_id, dialog);
}

// Takes the same path as a deletion from the preview, with a null dialog because there is no
// preview to close. The called method must therefore go on accepting null.
void SalesLedgerPage::delete_invoice(qint64 invoice_id) { invoice_actions->delete_invoice_from_preview(invoice_id, nullptr); }

void SalesLedgerPage::copy_invoice(const Record& invoice) { invoice_actions->copy_invoice(invoice); }

void SalesLedgerPage::bulk_record_receipt() { receipts->bulk_record_receipt(); }

void SalesLedgerPage::record_receipt_for_invoice(const Record& invoice) { receipts->record_receipt_for_invoice(invoice); }

void SalesLedgerPage::record_customer_payment(const Record& customer) { receipts->record_customer_payment(customer); }

void SalesLedgerPage::show_add_receipt_dialog(const std::optional<Record>&) { receipts->show_add_receipt_dialog(); }

void SalesLedgerPage::delete_receipt(qint64 receipt_id) { receipts->delete_receipt(receipt_id); }

void SalesLedgerPage::import_csv() { csv_exchange->import_csv(); }

void SalesLedgerPage::export_csv() { csv_exchange->export_csv(); }

void SalesLedgerPage::export_pdf() { csv_exchange->export_pdf(); }

void SalesLedgerPage::download_sample_csv() { csv_exchange->download_sample_csv(); }

void SalesLedgerPage::print_data() { csv_exchange->print_data(); }

void SalesLedgerPage::preview_invoice_by_id(qint64 invoice_id) { documents->preview_invoice_by_id(invoice_id); }

void SalesLedgerPage::preview_invoice(const Record& invoice) { documents->preview_invoice(invoice); }

void SalesLedgerPage::preview_estimate(const Record& estimate) { documents->preview_estimate(estimate); }

void SalesLedgerPage::preview_credit_note(const Record& credit_note) { documents->preview_credit_note(credit_note); }

std::optional<QString> SalesLedgerPage::export_invoice_pdf(const Record& invoice, const Records& lines,
                                                           const QString& company_name, bool save_only)
{
    return documents->export_invoice_pdf(invoice, lines, company_name, save_only);
}

void SalesLedgerPage::print_invoice(const Record& invoice, const Records& lines, const QString& company_name)
{
    documents->print_invoice(invoice, lines, company_name);
}

std::optional<QString> SalesLedgerPage::export_estimate_pdf(const Record& estimate, const Records& lines,
                                                            const QString& company_name, bool save_only)
{
    return documents->export_estimate_pdf(estimate, lines, company_name, save_only);
}

std::optional<QString> SalesLedgerPage::export_credit_note_pdf(const Record& cn, const Records& lines,
                                                               const QString& company_name, bool save_only)
{
    return documents->export_credit_note_pdf(cn, lines, company_name, save_only);
}

std::optional<QString> SalesLedgerPage::export_receipt_pdf(const Record& receipt, const Record& customer,
                                                           const std::optional<Record>& invoice,
                                                           const QString& company_name, bool save_only)
{
    return documents->export_receipt_pdf(receipt, customer, invoice, company_name, save_only);
}

void SalesLedgerPage::apply_credit_note_to_invoice(const Record& credit_note)
{
    credit_note_actions->apply_credit_note_to_invoice(credit_note);
}

void SalesLedgerPage::reverse_credit_note(const Record& credit_note) { credit_note_actions->reverse_credit_note(credit_note); }

void SalesLedgerPage::show_add_credit_note_dialog(const std::optional<Record>& credit_note,
                                                  const std::optional<Record>& invoice)
{
    credit_note_actions->show_add_credit_note_dialog(credit_note, invoice);
}

void SalesLedgerPage::create_credit_note_from_invoice(const Record& invoice)
{
    // The invoice must go second. Both parameters are optional records, so passing it first would
    // still compile but would open the dialog as if the invoice were a credit note to edit.
    credit_note_actions->show_add_credit_note_dialog(std::nullopt, invoice);
}

void SalesLedgerPage::convert_estimate_to_invoice(const Record& estimate)
{
    estimate_conversion->convert_estimate_to_invoice(estimate);
}

void SalesLedgerPage::send_receipt_email(const Record& receipt) { emails->send_receipt_email(receipt); }

void SalesLedgerPage::_safe_send_estimate_email(const Record& estimate) { emails->_safe_send_estimate_email(estimate); }

void SalesLedgerPage::send_estimate_email(const Record& estimate) { emails->send_estimate_email(estimate); }

void SalesLedgerPage::send_credit_note_email(const Record& credit_note) { emails->send_credit_note_email(credit_note); }

bool SalesLedgerPage::send_invoice_email(const Record& invoice, const Records& lines, const QString& company_name,
                                         QString* reason)
{
    return emails->send_invoice_email(invoice, lines, company_name, reason);
}

// Goes to the statement view and not to the e-mail class, because the rows it sends belong to the
// statement that is open there.
void SalesLedgerPage::send_statement_email(const Record& customer) { statement_view->send_email(customer); }

void SalesLedgerPage::show_customer_statement(const Record& customer, const QString& from_date_prefill,
                                              const QString& to_date_prefill)
{
    statement_view->show(customer, from_date_prefill, to_date_prefill);
}

// Static, like the range parser below, because parsing needs no page state; both can be called
// without building a page.
std::optional<QString> SalesLedgerPage::_parse_statement_date_uk(const QString& text)
{
    return statement::parse_statement_date_uk(text);
}

statement::DateRange SalesLedgerPage::_parse_statement_date_range(const QString& from_text, const QString& to_text)
{
    return statement::parse_statement_date_range(from_text, to_text);
}

// An absent date is passed on as an empty optional, not as an empty string. The result has the
// type that _fill_statement_table takes, so the two can be used one after the other.
QVector<statement::StatementEntry> SalesLedgerPage::_fetch_customer_statement_transactions(
    const Record& customer, const std::optional<QString>& from_date, const std::optional<QString>& to_date)
{
    return statement_view->fetch_transactions(customer, from_date, to_date);
}

void SalesLedgerPage::_fill_statement_table(const QVector<statement::StatementEntry>& transactions)
{
    statement_view->fill(transactions);
}

void SalesLedgerPage::filter_statement_table() { statement_view->filter(); }

void SalesLedgerPage::export_statement_csv(const Record& customer) { statement_view->export_csv(customer); }

void SalesLedgerPage::export_statement_pdf(const Record& customer) { statement_view->export_pdf(customer); }

void SalesLedgerPage::_build_statement_pdf_to_path(const Record& customer, const QString& path)
{
    statement_view->build_pdf(customer, path);
}

// The same call the estimates tab's delete signal makes, offered as a method for callers that hold
// an id and not the tab.
void SalesLedgerPage::delete_estimate(qint64 estimate_id) { soft_deletes->delete_estimate(estimate_id); }

void SalesLedgerPage::delete_credit_note(qint64 credit_note_id) { soft_deletes->delete_credit_note(credit_note_id); }
