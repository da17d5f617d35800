#pragma once

#include "core/statement.h"
#include "services/sales/credit_note_application.h"
#include "services/sales/sales_archives.h"
#include "services/sales/sales_documents.h"
#include "storage/sqlite_connection.h"
#include "windows/sales_ledger/sales_ledger_context.h"
#include "windows/trade_ledgers/trade_ledger_page.h"

#include <QString>

#include <memory>
#include <optional>

class CreditNoteActions;
class CreditNotesTab;
class CustomerReceiptActions;
class CustomerStatementView;
class CustomersTab;
class DebtorsReportsTab;
class EstimateConversionActions;
class EstimatesTab;
class InvoiceActions;
class InvoicesTab;
class QDialog;
class SalesCsvExchange;
class SalesDocumentOutput;
class SalesEmails;
class SalesSoftDeletes;

// The sales ledger's page (page id "sales"): a toolbar and seven tabs, "Customers",
// "Invoices", "Estimates", "Credit Notes", "Archives", "Deleted Items" and "Reports", each a
// class of its own in the file named after it (customers_tab.h, invoices_tab.h, ...; the Archives
// and Deleted Items tabs are the ones both ledgers share, in windows/trade_ledgers/). The header,
// the tab widget and the services are `TradeLedgerPage`'s (windows/trade_ledgers/). A tab owns
// its widgets and list and what changes only that list; the work that reaches further is done by
// one class per concern beside this file (invoice_actions.h, customer_receipt_actions.h,
// credit_note_actions.h, estimate_conversion_actions.h, sales_document_output.h, sales_emails.h,
// customer_statement_view.h, sales_csv_exchange.h, sales_soft_deletes.h), which know the page
// through `SalesLedgerContext` alone. The page keeps its named methods as forwards to them; the
// tabs ask for that work through their signals. A tab never reaches into another: a change to
// another tab's list reloads it through the page's loaders below. The rules live in services/sales.
class SalesLedgerPage : public TradeLedgerPage, public SalesLedgerContext {
    Q_OBJECT
public:
    SalesLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);
    ~SalesLedgerPage() override;

    // The page (sales_ledger_page.cpp).
    void init_ui();
    // Reloads the visible tab as showing it does.
    void refresh() override;

    CustomersTab& customers_tab() const { return *customers; }
    InvoicesTab& invoices_tab() const override { return *invoices; }
    EstimatesTab& estimates_tab() const override { return *estimates; }
    CreditNotesTab& credit_notes_tab() const override { return *credit_notes; }
    DebtorsReportsTab& reports_tab() const { return *reports; }

    // The tabs' reloads, the way other tabs and pages ask for them. Virtual so that tests can
    // watch the reloads a change asks for.
    void load_customers() override;
    void load_invoices() override;
    void load_estimates() override;
    void load_credit_notes() override;
    // The page keeps no list of receipts; the developer tools' screen audit calls this.
    void load_receipts() {}

    // Invoice entry, marking as sent, deleting and copying (invoice_actions.h).
    // New (no record), edit (a record with `id`) or copy (a record without `id`, its lines under
    // `_copied_lines`).
    void show_add_invoice_dialog(const std::optional<Record>& invoice = std::nullopt) override;
    // Posts and sets "Invoiced"; asks and shows nothing, errors reach the caller.
    void _apply_mark_as_sent(const Record& invoice);
    void mark_invoice_as_sent(const Record& invoice) override;
    void bulk_mark_as_sent();
    void bulk_delete_invoices();
    // Asks, deletes, closes `dialog` (the preview) and reloads; the preview stays open when the
    // deletion is refused or fails.
    void delete_invoice_from_preview(qint64 invoice_id, QDialog* dialog) override;
    void delete_invoice(qint64 invoice_id);
    void copy_invoice(const Record& invoice) override;

    // Customer receipts: in bulk, against one invoice from its preview, on account, the general
    // receipt and deleting one (customer_receipt_actions.h).
    void bulk_record_receipt();
    void record_receipt_for_invoice(const Record& invoice) override;
    void record_customer_payment(const Record& customer);
    void show_add_receipt_dialog(const std::optional<Record>& receipt = std::nullopt);
    void delete_receipt(qint64 receipt_id);

    // The toolbar's CSV exchange and list export, on the tab showing (sales_csv_exchange.h);
    // print_data prints the customer list and no control calls it.
    void import_csv() override;
    void export_csv() override;
    void export_pdf() override;
    void download_sample_csv() override;
    void print_data();

    // The previews, PDFs and printing (sales_document_output.h). The previews take a record with
    // the document's `id`; the exports the record, lines and company name a preview read. A PDF
    // goes to a file the user chooses, or with `save_only` into a private temporary folder; the
    // path, none when cancelled or failed.
    void preview_invoice_by_id(qint64 invoice_id);
    void preview_invoice(const Record& invoice);
    void preview_estimate(const Record& estimate);
    void preview_credit_note(const Record& credit_note);
    std::optional<QString> export_invoice_pdf(const Record& invoice, const Records& lines, const QString& company_name,
                                              bool save_only = false);
    void print_invoice(const Record& invoice, const Records& lines, const QString& company_name);
    std::optional<QString> export_estimate_pdf(const Record& estimate, const Records& lines, const QString& company_name,
                                               bool save_only = false);
    std::optional<QString> export_credit_note_pdf(const Record& cn, const Records& lines, const QString& company_name,
                                                  bool save_only = false);
    // `invoice` with its `invoice_number`, none for a receipt on account. No message either way.
    std::optional<QString> export_receipt_pdf(const Record& receipt, const Record& customer,
                                              const std::optional<Record>& invoice, const QString& company_name,
                                              bool save_only = false);

    // The credit-note dialog, applying a draft credit note to its invoice and reversing an
    // applied one (credit_note_actions.h). Records with `id`, `credit_note_number` and
    // `invoice_id`.
    void apply_credit_note_to_invoice(const Record& credit_note);
    void reverse_credit_note(const Record& credit_note);
    // Add (neither), edit (a note) or start from an invoice, whose lines are copied.
    void show_add_credit_note_dialog(const std::optional<Record>& credit_note = std::nullopt,
                                     const std::optional<Record>& invoice = std::nullopt);
    void create_credit_note_from_invoice(const Record& invoice) override;

    // Converting an estimate into an invoice that is posted at once (estimate_conversion_actions.h).
    void convert_estimate_to_invoice(const Record& estimate) override;

    // The customer e-mails (sales_emails.h; the statement's in customer_statement_view.h) show
    // their own messages; sending a draft invoice or an estimate is a write.
    void send_receipt_email(const Record& receipt) override;
    void _safe_send_estimate_email(const Record& estimate) override;
    void send_estimate_email(const Record& estimate);
    void send_credit_note_email(const Record& credit_note) override;
    // True when the message went out; otherwise *reason (when given) says why.
    bool send_invoice_email(const Record& invoice, const Records& lines, const QString& company_name,
                            QString* reason = nullptr) override;
    void send_statement_email(const Record& customer);

    // The customer statement (customer_statement_view.h). `customer` is a customers row; the
    // dates (dd/mm/yyyy) are typed into the range before the first fill.
    void show_customer_statement(const Record& customer, const QString& from_date_prefill = QString(),
                                 const QString& to_date_prefill = QString());
    static std::optional<QString> _parse_statement_date_uk(const QString& text);
    static statement::DateRange _parse_statement_date_range(const QString& from_text, const QString& to_text);
    QVector<statement::StatementEntry> _fetch_customer_statement_transactions(const Record& customer,
                                                                             const std::optional<QString>& from_date,
                                                                             const std::optional<QString>& to_date);
    // Fills the open statement's table and label, and the rows the e-mail sends.
    void _fill_statement_table(const QVector<statement::StatementEntry>& transactions);
    void filter_statement_table();
    void export_statement_csv(const Record& customer);
    void export_statement_pdf(const Record& customer);
    // The PDF of the rows the search leaves visible; errors reach the caller.
    void _build_statement_pdf_to_path(const Record& customer, const QString& path);

    // The soft deletes of estimates and credit notes (sales_soft_deletes.h).
    void delete_estimate(qint64 estimate_id);
    void delete_credit_note(qint64 credit_note_id);

    void log_document_activity(const QString& document_type, qint64 document_id, const QString& activity_type,
                               const QString& description, const QString& user_name = QString()) override;

private:
    // What the work classes ask of the page.
    BasePage& page() override { return *this; }
    DatabaseService& database() override { return *db; }
    EmailService& email() override { return *email_service; }
    ExchangeRateService* exchange_rates() override { return exchange_rate_service.get(); }
    QTabWidget* tab_widget() override { return tabs; }
    bool confirm_deletion(const std::optional<UserMessage>& refusal, const QString& title,
                          const std::function<QString()>& question) override;
    void show_failure(const QString& action, const std::exception& error) override;

    void _load_tab(int index) override;
    // Connects what the tabs ask for to what the page does.
    void _connect_tabs();

    CustomersTab* customers = nullptr;
    InvoicesTab* invoices = nullptr;
    EstimatesTab* estimates = nullptr;
    CreditNotesTab* credit_notes = nullptr;
    DebtorsReportsTab* reports = nullptr;

    std::unique_ptr<InvoiceActions> invoice_actions;
    std::unique_ptr<CustomerReceiptActions> receipts;
    std::unique_ptr<CreditNoteActions> credit_note_actions;
    std::unique_ptr<EstimateConversionActions> estimate_conversion;
    std::unique_ptr<SalesDocumentOutput> documents;
    std::unique_ptr<SalesEmails> emails;
    std::unique_ptr<CustomerStatementView> statement_view;
    std::unique_ptr<SalesCsvExchange> csv_exchange;
    std::unique_ptr<SalesSoftDeletes> soft_deletes;
};
