#pragma once

#include "services/sales/credit_note_application.h"
#include "core/statement.h"
#include "services/sales/sales_archives.h"
#include "services/sales/sales_documents.h"
#include "storage/sqlite_connection.h"
#include "windows/trade_ledgers/trade_ledger_page.h"

#include <QString>

#include <memory>
#include <optional>

class CreditNotesTab;
class CustomersTab;
class DebtorsReportsTab;
class EstimatesTab;
class InvoicesTab;
class PartyStatement;
class QDialog;
class QTemporaryDir;
class QWidget;
class StatementDialog;

// The sales ledger's page (page id "sales"): a toolbar and seven tabs, "Customers",
// "Invoices", "Estimates", "Credit Notes", "Archives", "Deleted Items" and "Reports", each a
// class of its own in the file named after it (customers_tab.h, invoices_tab.h, ...; the Archives
// and Deleted Items tabs are the ones both ledgers share, in windows/trade_ledgers/). The header,
// the tab widget and the services are `TradeLedgerPage`'s (windows/trade_ledgers/). A tab owns
// its widgets and list and what changes only that list; the work that reaches further (the
// invoice and credit-note dialogs, previews, PDFs, e-mails, receipts, the statement) is the
// page's, in one file per concern beside this one, and the tabs ask for it through their
// signals. A tab never reaches into another: a change to another tab's list reloads it through
// the page's loaders below. The rules live in services/sales.
class SalesLedgerPage : public TradeLedgerPage {
    Q_OBJECT
public:
    SalesLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);
    ~SalesLedgerPage() override;

    // The page (sales_ledger_page.cpp).
    void init_ui();
    // Reloads the visible tab as showing it does.
    void refresh() override;

    CustomersTab& customers_tab() const { return *customers; }
    InvoicesTab& invoices_tab() const { return *invoices; }
    EstimatesTab& estimates_tab() const { return *estimates; }
    CreditNotesTab& credit_notes_tab() const { return *credit_notes; }
    DebtorsReportsTab& reports_tab() const { return *reports; }

    // The tabs' reloads, the way other tabs and pages ask for them. Virtual so that tests can
    // watch the reloads a change asks for.
    virtual void load_customers();
    virtual void load_invoices();
    virtual void load_estimates();
    virtual void load_credit_notes();
    // The page keeps no list of receipts; the developer tools' screen audit calls this.
    void load_receipts() {}

    // Invoice entry and marking as sent (invoice_entry.cpp).
    // New (no record), edit (a record with `id`) or copy (a record without `id`, its lines under
    // `_copied_lines`).
    void show_add_invoice_dialog(const std::optional<Record>& invoice = std::nullopt);
    // Posts and sets "Invoiced"; asks and shows nothing, errors reach the caller.
    void _apply_mark_as_sent(const Record& invoice);
    void mark_invoice_as_sent(const Record& invoice);
    void bulk_mark_as_sent();

    // Deleting and copying invoices (invoice_deletion.cpp).
    void bulk_delete_invoices();
    // Asks, deletes, closes `dialog` (the preview) and reloads; the preview stays open when the
    // deletion is refused or fails.
    void delete_invoice_from_preview(qint64 invoice_id, QDialog* dialog);
    void delete_invoice(qint64 invoice_id);
    void copy_invoice(const Record& invoice);

    // Customer receipts: in bulk, on account, the general receipt and deleting one
    // (customer_receipts.cpp).
    void bulk_record_receipt();
    void record_customer_payment(const Record& customer);
    void show_add_receipt_dialog(const std::optional<Record>& receipt = std::nullopt);
    void delete_receipt(qint64 receipt_id);

    // The toolbar's CSV exchange and list export, on the tab showing (sales_csv_exchange.cpp);
    // print_data prints the customer list and no control calls it.
    // The invoice preview with its buttons and activity log (invoice_preview.cpp).
    void preview_invoice_by_id(qint64 invoice_id);
    void preview_invoice(const Record& invoice);

    void import_csv() override;
    void export_csv() override;
    void export_pdf() override;
    void download_sample_csv() override;
    void print_data();

    // The invoice's PDF and printing (invoice_pdf.cpp). The PDF goes to a file the user chooses,
    // or with `save_only` into `temporary_pdf_folder`; the path, none when cancelled or failed.
    std::optional<QString> export_invoice_pdf(const Record& invoice, const Records& lines, const QString& company_name,
                                              bool save_only = false);
    void print_invoice(const Record& invoice, const Records& lines, const QString& company_name);

    // The estimate and credit-note previews and PDFs, and the receipt PDF (document_previews.cpp).
    // The previews take a record with the document's `id`; the exports the record, lines and
    // company name a preview read. A PDF goes to a file the user chooses (".pdf" added), or with
    // `save_only` quietly into a fresh `temporary_pdf_folder`; the path, none when cancelled or
    // failed. A quiet estimate export passes its failure on; the others print it.
    void preview_estimate(const Record& estimate);
    void preview_credit_note(const Record& credit_note);
    std::optional<QString> export_estimate_pdf(const Record& estimate, const Records& lines, const QString& company_name,
                                               bool save_only = false);
    std::optional<QString> export_credit_note_pdf(const Record& cn, const Records& lines, const QString& company_name,
                                                  bool save_only = false);
    // `invoice` with its `invoice_number`, none for a receipt on account. No message either way.
    std::optional<QString> export_receipt_pdf(const Record& receipt, const Record& customer,
                                              const std::optional<Record>& invoice, const QString& company_name,
                                              bool save_only = false);

    // A receipt against one invoice, from its preview (invoice_receipt.cpp).
    void record_receipt_for_invoice(const Record& invoice);

    // The credit-note dialog, applying a draft credit note to its invoice and reversing an
    // applied one (credit_note_actions.cpp). Records with `id`, `credit_note_number` and
    // `invoice_id`.
    void apply_credit_note_to_invoice(const Record& credit_note);
    void reverse_credit_note(const Record& credit_note);
    // Add (neither), edit (a note) or start from an invoice, whose lines are copied.
    void show_add_credit_note_dialog(const std::optional<Record>& credit_note = std::nullopt,
                                     const std::optional<Record>& invoice = std::nullopt);
    void create_credit_note_from_invoice(const Record& invoice);

    // Converting an estimate (a list record with `id` and `estimate_number`) into an invoice that
    // is posted at once, then e-mailing it or reporting it as sent (estimate_conversion.cpp).
    void convert_estimate_to_invoice(const Record& estimate);

    // The customer e-mails (sales_email.cpp) show their own messages; sending a draft invoice or
    // an estimate is a write.
    void send_receipt_email(const Record& receipt);
    void _safe_send_estimate_email(const Record& estimate);
    void send_estimate_email(const Record& estimate);
    void send_credit_note_email(const Record& credit_note);
    // True when the message went out; otherwise *reason (when given) says why.
    bool send_invoice_email(const Record& invoice, const Records& lines, const QString& company_name,
                            QString* reason = nullptr);
    void send_statement_email(const Record& customer);

    // The customer statement: the modal dialog of a customer row's "Statement", its search and
    // exports (customer_statement.cpp). `customer` is a customers row; the dates (dd/mm/yyyy)
    // are typed into the range before the first fill.
    void show_customer_statement(const Record& customer, const QString& from_date_prefill = QString(),
                                 const QString& to_date_prefill = QString());
    static std::optional<QString> _parse_statement_date_uk(const QString& text);
    static statement::DateRange _parse_statement_date_range(const QString& from_text, const QString& to_text);
    QVector<statement::StatementEntry> _fetch_customer_statement_transactions(const Record& customer,
                                                                             const std::optional<QString>& from_date,
                                                                             const std::optional<QString>& to_date);
    // Fills the open statement's table and label, and `statement_transactions`.
    void _fill_statement_table(const QVector<statement::StatementEntry>& transactions);
    void filter_statement_table();
    void export_statement_csv(const Record& customer);
    void export_statement_pdf(const Record& customer);
    // The PDF of the rows the search leaves visible; errors reach the caller.
    void _build_statement_pdf_to_path(const Record& customer, const QString& path);

    // The soft deletes of estimates and credit notes (soft_deletes.cpp).
    void delete_estimate(qint64 estimate_id);
    void delete_credit_note(qint64 credit_note_id);

private:
    // A private folder (0700) holding the last PDF written to attach; replaced by the next one and
    // removed with it, so documents do not pile up in the shared temporary folder.
    std::unique_ptr<QTemporaryDir> temporary_pdf_folder;

    // The open customer statement (null when none); its rows stay after it closes, for the
    // e-mail. Figures are in the home currency, written with `statement_sign`.
    StatementDialog* customer_statement = nullptr;
    QVector<statement::StatementRow> statement_transactions;
    bool statement_filled = false;
    QString statement_sign;
    // Why the last credit-note journal was not written; empty when nothing said why.
    QString _last_cn_journal_error;

    // The shared statement over this page's statement state.
    PartyStatement _customer_statement();
    // Where a document's PDF goes: with `save_only` a fresh private folder replacing the last,
    // else the file the user picks in the save dialog (".pdf" added); empty when cancelled.
    QString _document_pdf_path(const QString& file_name, bool save_only, const QString& title, const QString& filter);
    void _preview_sales_document(sales::SalesDocumentKind kind, const Record& record);
    std::optional<QString> _export_sales_document_pdf(sales::SalesDocumentKind kind, const Record& record, const Records& lines,
                                                      const QString& company_name, bool save_only);
    // The outcome's box; both lists reloaded when the note changed.
    void _show_credit_note_outcome(const sales::CreditNoteOutcome& outcome);
    void _load_tab(int index) override;
    // Connects what the tabs ask for to what the page does.
    void _connect_tabs();

    CustomersTab* customers = nullptr;
    InvoicesTab* invoices = nullptr;
    EstimatesTab* estimates = nullptr;
    CreditNotesTab* credit_notes = nullptr;
    DebtorsReportsTab* reports = nullptr;
};
