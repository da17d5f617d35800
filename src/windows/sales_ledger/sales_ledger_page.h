#pragma once

#include "services/sales/credit_note_application.h"
#include "services/sales/document_lists.h"
#include "core/aging.h"
#include "core/statement.h"
#include "services/sales/invoice_list.h"
#include "services/sales/sales_archives.h"
#include "services/sales/sales_documents.h"
#include "storage/sqlite_connection.h"
#include "windows/base_page.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class EmailService;
class ExchangeRateService;
class QCheckBox;
class QComboBox;
class QDialog;
class InvoiceListModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTemporaryDir;
class QWidget;
class PrefixedAmountInput;
class StatementDialog;

// The sales ledger's page (page id "sales"): a toolbar and seven tabs, "Customers",
// "Invoices", "Estimates", "Credit Notes", "Archives", "Deleted Items" and "Reports". Its
// operations live in one file per concern beside this one; the rules they apply live in
// services/sales.
class SalesLedgerPage : public BasePage {
    Q_OBJECT
public:
    SalesLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);
    ~SalesLedgerPage() override;

    // The page (sales_ledger_page.cpp).
    void init_ui();
    void make_tables_responsive();
    void on_tab_changed(int index);
    // Reloads the visible tab as showing it does.
    void refresh() override;
    // Makes the e-mail and exchange-rate services anew on the new database.
    void set_database(std::shared_ptr<DatabaseService> new_db) override;

    // Customers (customers_tab.cpp).
    virtual void load_customers();
    void filter_customers();
    // Add (no record) or edit (a customer record).
    void show_add_customer_dialog(const std::optional<Record>& customer = std::nullopt);
    void edit_customer(const Record& customer);
    void delete_customer(qint64 customer_id);

    // Invoice entry and marking as sent (invoice_entry.cpp).
    // New (no record), edit (a record with `id`) or copy (a record without `id`, its lines under
    // `_copied_lines`).
    void show_add_invoice_dialog(const std::optional<Record>& invoice = std::nullopt);
    // Posts and sets "Invoiced"; asks and shows nothing, errors reach the caller.
    void _apply_mark_as_sent(const Record& invoice);
    void mark_invoice_as_sent(const Record& invoice);
    void bulk_mark_as_sent();
    void update_bulk_action_visibility();

    // The document activity log, in the signed-in user's name unless one is given
    // (activity_log.cpp).
    void log_document_activity(const QString& document_type, qint64 document_id, const QString& activity_type,
                               const QString& description, const QString& user_name = QString());
    Records get_document_activity_log(const QString& document_type, qint64 document_id);

    // The invoice list: automatic posting, filters, ticks, running totals and bulk actions
    // (invoice_list.cpp).
    // Posts what "Invoiced" invoices still lack, reads every invoice, then filters; a failure
    // is shown and empties the table.
    virtual void load_invoices();
    // The page keeps no list of receipts; the developer tools' screen audit calls this.
    void load_receipts() {}
    void filter_invoices();
    void apply_invoice_filters();
    void on_filters_enabled_changed(int state);
    void clear_invoice_filters();
    // "YYYY-MM-DD" as "dd/mm/yyyy"; any other text as it is.
    static QString _format_date_display(const QString& text);
    // Fills the table with the invoices at `positions` in `all_invoices`, in that order.
    void _display_filtered_invoices(const QVector<int>& positions);
    void _add_select_all_checkbox();
    void _position_select_all_checkbox();
    void on_select_all_changed(int state);
    void on_invoice_checkbox_changed(qint64 invoice_id, int state);
    void update_select_all_checkbox();
    void on_bulk_action_selected(int index);
    void update_running_total();
    void on_credit_note_checkbox_changed(qint64 credit_note_id, int state);
    void update_cn_running_total();
    void update_estimate_running_total();
    void on_estimate_selection_changed();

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

    void import_csv();
    void export_csv();
    void export_pdf();
    void download_sample_csv();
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

    // Applying a draft credit note to its invoice and reversing an applied one, from the
    // credit-note list (credit_note_actions.cpp). Records with `id`, `credit_note_number` and
    // `invoice_id`.
    void apply_credit_note_to_invoice(const Record& credit_note);
    void reverse_credit_note(const Record& credit_note);
    // Why the last credit-note journal was not written; empty when nothing said why.
    QString _last_cn_journal_error;

    // The Estimates tab: the list with its search, dates and row actions, and the entry dialog
    // (estimates_tab.cpp). Virtual so that tests can watch the reloads that restoring and
    // deleting ask for.
    virtual void load_estimates();
    void filter_estimates();
    void apply_estimate_filters();
    // Add (no record) or edit (a list record).
    void show_add_estimate_dialog(const std::optional<Record>& estimate = std::nullopt);
    // Opens the row's attachment, or says that its file is gone.
    void open_estimate_attachment(const QString& path);

    // Converting an estimate (a list record with `id` and `estimate_number`) into an invoice that
    // is posted at once, then e-mailing it or reporting it as sent (estimate_conversion.cpp).
    void convert_estimate_to_invoice(const Record& estimate);

    // The Credit Notes tab: the list with its journal repair, search, dates, ticks and row
    // actions, and the entry dialog (credit_notes_tab.cpp).
    virtual void load_credit_notes();
    void filter_credit_notes();
    void apply_credit_note_filters();
    // Add (neither), edit (a note) or start from an invoice, whose lines are copied.
    void show_add_credit_note_dialog(const std::optional<Record>& credit_note = std::nullopt,
                                     const std::optional<Record>& invoice = std::nullopt);
    void create_credit_note_from_invoice(const Record& invoice);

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

    // Archives and deleted items, and the soft deletes of estimates and credit notes
    // (archives_tab.cpp). The rules are sales_archives.h's.
    // Virtual so that the admin page's tests can watch the reload after archiving.
    virtual void load_archives();
    void unarchive_item(const sales::ArchivedItem& entry);
    void load_deleted_items();
    void restore_deleted_item(const sales::ArchivedItem& entry);
    void permanently_delete_item(const sales::ArchivedItem& entry);
    void delete_estimate(qint64 estimate_id);
    void delete_credit_note(qint64 credit_note_id);

    // Aged and historic debtors (debtors_reports.cpp).
    void on_reports_sub_tab_changed(int index);
    void load_aging_debtors_report();
    void filter_aging_debtors();
    void show_aging_drill_down(int row, int column);
    void load_historic_debtors_report();
    void filter_historic_debtors();

    // The page's services, on the page's database.
    std::unique_ptr<EmailService> email_service;
    std::unique_ptr<ExchangeRateService> exchange_rate_service;
    // A private folder (0700) holding the last PDF written to attach; replaced by the next one and
    // removed with it, so documents do not pile up in the shared temporary folder.
    std::unique_ptr<QTemporaryDir> temporary_pdf_folder;

    QTabWidget* tabs = nullptr;

    // Customers tab.
    Records all_customers;
    QTableWidget* customers_table = nullptr;
    QLineEdit* customer_search_input = nullptr;

    // Toolbar.
    QPushButton* import_btn = nullptr;
    QPushButton* export_btn = nullptr;
    QPushButton* export_pdf_btn = nullptr;
    QPushButton* sample_btn = nullptr;

    // Invoices tab.
    QLineEdit* invoice_search_input = nullptr;
    QCheckBox* enable_filters_checkbox = nullptr;
    QWidget* filter_options_widget = nullptr;
    QLineEdit* invoice_date_from = nullptr;
    QLineEdit* invoice_date_to = nullptr;
    QCheckBox* invoice_total_checkbox = nullptr;
    QComboBox* invoice_total_operator = nullptr;
    PrefixedAmountInput* invoice_total_value = nullptr;
    QCheckBox* invoice_balance_checkbox = nullptr;
    QComboBox* invoice_balance_operator = nullptr;
    PrefixedAmountInput* invoice_balance_value = nullptr;
    QWidget* running_total_widget = nullptr;
    QLabel* running_total_label = nullptr;
    QLabel* bulk_action_label = nullptr;
    QComboBox* bulk_action_combo = nullptr;
    QTableView* invoices_table = nullptr;
    InvoiceListModel* invoice_model = nullptr;
    // Laid over the header of the tick column.
    QCheckBox* select_all_checkbox = nullptr;
    QSet<qint64> selected_invoices;
    // The last load, newest invoice date first.
    QVector<sales::InvoiceListEntry> all_invoices;

    // Estimates tab.
    QLineEdit* estimate_search_input = nullptr;
    QCheckBox* enable_estimate_filters_checkbox = nullptr;
    QLineEdit* estimate_date_from = nullptr;
    QLineEdit* estimate_date_to = nullptr;
    QWidget* estimate_running_total_widget = nullptr;
    QLabel* estimate_running_total_label = nullptr;
    QTableWidget* estimates_table = nullptr;
    QSet<qint64> selected_estimates;
    // The last load, unfiltered, newest estimate date first.
    QVector<sales::EstimateListEntry> all_estimates;

    // Credit Notes tab.
    QLineEdit* credit_note_search_input = nullptr;
    QCheckBox* enable_cn_filters_checkbox = nullptr;
    QLineEdit* cn_date_from = nullptr;
    QLineEdit* cn_date_to = nullptr;
    QWidget* cn_running_total_widget = nullptr;
    QLabel* cn_running_total_label = nullptr;
    QTableWidget* credit_notes_table = nullptr;
    QSet<qint64> selected_credit_notes;
    // The last load, unfiltered, newest credit-note date first.
    QVector<sales::CreditNoteListEntry> all_credit_notes;

    // Archives and Deleted Items tabs, with the entries behind their rows.
    QTableWidget* archives_table = nullptr;
    QTableWidget* deleted_table = nullptr;
    QVector<sales::ArchivedItem> archived_items;
    QVector<sales::ArchivedItem> deleted_items;

    // The open customer statement (null when none); its rows stay after it closes, for the
    // e-mail. Figures are in the home currency, written with `statement_sign`.
    StatementDialog* customer_statement = nullptr;
    QVector<statement::StatementRow> statement_transactions;
    bool statement_filled = false;
    QString statement_sign;

    // Reports tab.
    QTabWidget* reports_sub_tabs = nullptr;
    QLineEdit* aging_search_input = nullptr;
    QTableWidget* aging_debtors_table = nullptr;
    QLineEdit* historic_date_input = nullptr;
    QLineEdit* historic_search_input = nullptr;
    QTableWidget* historic_debtors_table = nullptr;
    // The last computed reports; searching redraws from them.
    QVector<aging::AgedParty> all_aging_data;
    QVector<aging::HistoricDocument> all_historic_data;

private:
    // Where a document's PDF goes: with `save_only` a fresh private folder replacing the last,
    // else the file the user picks in the save dialog (".pdf" added); empty when cancelled.
    QString _document_pdf_path(const QString& file_name, bool save_only, const QString& title, const QString& filter);
    void _preview_sales_document(sales::SalesDocumentKind kind, const Record& record);
    std::optional<QString> _export_sales_document_pdf(sales::SalesDocumentKind kind, const Record& record, const Records& lines,
                                                      const QString& company_name, bool save_only);
    // The outcome's box; both lists reloaded when the note changed.
    void _show_credit_note_outcome(const sales::CreditNoteOutcome& outcome);
    // What showing the tab loads; errors reach the caller.
    void _load_tab(int index);
    QWidget* _build_customers_tab();
    QWidget* _build_invoices_tab();
    struct DocumentTab;
    QWidget* _build_document_tab(const QString& add_text, const QString& search_placeholder,
                                 const std::function<void()>& add, const std::function<void()>& filter,
                                 const DocumentTab& parts);
    QWidget* _build_estimates_tab();
    QWidget* _build_credit_notes_tab();
    // Columns, delegates and connections of the two lists, once.
    void _prepare_estimates_table();
    void _prepare_credit_notes_table();
    QWidget* _build_archives_tab();
    QWidget* _build_deleted_items_tab();
    QWidget* _build_reports_tab();
    // The actions cell of one customer row.
    QWidget* _customer_actions(const Record& customer);
    // The period of the running total's ledger figures: the dashboard's when it reads, else
    // this calendar year.
    sales::ReferencePeriod _reference_period();
    // A Credit Notes or Estimates strip: "Selected {n} {noun}(s) | Total: " and the sum in the
    // home currency; a failure is printed and hides it.
    void _show_selection_strip(QWidget* strip, QLabel* label, const QString& noun,
                              const std::function<sales::DocumentSelectionTotal()>& total_of);
    // The ticked invoice ids in the order of the last load (newest first), so bulk actions and
    // their dialogs go through the invoices in a fixed order.
    QVector<qint64> _ticked_in_list_order() const;
};
