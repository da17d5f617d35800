#pragma once

#include "core/statement.h"
#include "services/purchase/bill_register.h"
#include "services/purchase/debit_notes.h"
#include "services/purchase/purchase_archives.h"
#include "services/purchase/purchase_documents.h"
#include "services/purchase/purchase_email.h"
#include "services/purchase/purchase_orders.h"
#include "storage/sqlite_connection.h"
#include "windows/purchase_ledger/purchase_ledger_context.h"
#include "windows/trade_ledgers/trade_ledger_page.h"

#include <QString>

#include <memory>
#include <optional>

class BillActions;
class BillsTab;
class CreditorsReportsTab;
class DebitNoteActions;
class DebitNotesTab;
class PurchaseCsvExchange;
class PurchaseDocumentOutput;
class PurchaseEmails;
class PurchaseOrderActions;
class PurchaseOrdersTab;
class QDialog;
class SupplierPaymentActions;
class SupplierStatementView;
class SuppliersTab;

// The purchase ledger's page (page id "purchase"): a header with four buttons and seven tabs,
// "Suppliers", "Bills", "Purchase Orders", "Debit Notes", "Archives", "Deleted Items" and
// "Reports", each a class of its own in the file named after it (suppliers_tab.h, bills_tab.h,
// purchase_orders_tab.h, debit_notes_tab.h, creditors_reports_tab.h; the Archives and Deleted
// Items tabs are the ones both ledgers share, in windows/trade_ledgers/). The header, the tab
// widget and the services are `TradeLedgerPage`'s (windows/trade_ledgers/). A tab owns its
// widgets and list and asks for work on documents through its signals. That work is done by one
// class per concern beside this one (bill, order and note actions, payments, previews and PDFs,
// e-mails, the supplier statement, the CSV exchange), each knowing the page only through
// `PurchaseLedgerContext`; the page's methods below hand it on. A tab never reaches into
// another: a change to another tab's list reloads it through the page's loaders. The rules live
// in services/purchase.
class PurchaseLedgerPage : public TradeLedgerPage, public PurchaseLedgerContext {
    Q_OBJECT
public:
    PurchaseLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);
    ~PurchaseLedgerPage() override;

    void init_ui();
    // Reloads the Suppliers, Bills, Purchase Orders or Debit Notes tab when it is the current
    // one; errors are printed and swallowed.
    void refresh() override;
    // Forgets the ticked bills, then makes the services anew on the new database.
    void set_database(std::shared_ptr<DatabaseService> new_db) override;
    // The page keeps no list of payments; the shell's refresh of the third tab calls this.
    virtual void load_payments();

    SuppliersTab& suppliers_tab() const { return *suppliers; }
    BillsTab& bills_tab() const override { return *bills; }
    PurchaseOrdersTab& purchase_orders_tab() const override { return *purchase_orders; }
    DebitNotesTab& debit_notes_tab() const override { return *debit_notes; }
    CreditorsReportsTab& reports_tab() const { return *reports; }

    // The tabs' reloads, the way other tabs and pages ask for them. Virtual so that tests can
    // watch the reloads a change asks for.
    void load_suppliers() override;
    void load_bills() override;
    void load_purchase_orders() override;
    void load_debit_notes() override;

    // Bill entry and deletion (bill_actions.h).
    // New (no record), edit (a record with `id`) or copy (a record without `id`, with its lines).
    void show_add_bill_dialog(const std::optional<Record>& bill = std::nullopt,
                              const Records& lines_to_copy = Records()) override;
    void copy_bill(const Record& bill_data, const Records& lines) override;
    // Asks, deletes the bill with what hangs on it, closes the preview and reloads the bills.
    void delete_bill_from_preview(qint64 bill_id, QDialog* preview = nullptr) override;

    // Purchase orders (purchase_order_actions.h): the conversion into a bill (asking the bill
    // date) and deletion, each with its question and messages.
    void convert_po_to_bill(const Record& po) override;
    void delete_po(qint64 po_id);
    // The order dialog, new (no record) or for an order record to edit; an error that escapes it
    // is shown as "PO Edit Error".
    void show_add_po_dialog();
    void show_add_po_dialog(const std::optional<Record>& po);
    void _show_add_po_dialog_impl(const std::optional<Record>& po);

    // Debit notes (debit_note_actions.h): the operations on one note, each with its question
    // and messages.
    void apply_debit_note_to_bill(const Record& debit_note) override;
    void reverse_debit_note(const Record& debit_note);
    void delete_debit_note(qint64 debit_note_id);
    // The note dialog: new, for a note record to edit, or from a bill whose lines it copies.
    void show_add_debit_note_dialog();
    void show_add_debit_note_dialog(const std::optional<Record>& debit_note,
                                    const std::optional<Record>& bill = std::nullopt);
    // A bill record with `id` and `supplier_id`.
    void create_debit_note_from_bill(const Record& bill) override;

    // Supplier payments (supplier_payment_actions.h). A payment of the bill (a record with its
    // `id`); an unexpected error is shown as "Record Payment Error".
    void record_payment_for_bill(const Record& bill) override;
    void _record_payment_for_bill_impl(const Record& bill);
    // A payment on account: the Suppliers tab's Payment.
    void record_prepayment_for_supplier(const Record& supplier);

    // The bill, order and note previews (a record with `id`), and the documents' PDFs: asked for
    // a file name, or with `save_only_folder` written there under the document's name without a
    // word (purchase_document_output.h).
    void preview_bill(const purchase::BillRow& bill);
    void preview_po(const Record& po);
    void preview_debit_note(const Record& debit_note);
    std::optional<QString> export_bill_pdf(const purchase::PurchaseDocument& bill,
                                           const QString& save_only_folder = QString());
    std::optional<QString> export_po_pdf(const purchase::PurchaseDocument& po,
                                         const QString& save_only_folder = QString()) override;
    std::optional<QString> export_debit_note_pdf(const purchase::PurchaseDocument& debit_note,
                                                 const QString& save_only_folder = QString()) override;

    // The purchase e-mails (purchase_emails.h); each reports itself.
    void send_po_email(const purchase::PurchaseDocument& po) override;
    // A linked "Draft" note is applied after a successful send.
    void send_debit_note_email(const purchase::PurchaseDocument& debit_note) override;
    // The payment dialog's receipt, with its PDF made in a private folder.
    void send_payment_receipt_email(const Record& payment_data, const Record& bill) override;
    std::optional<QString> export_payment_receipt_pdf(const purchase::PaymentReceipt& receipt, const QString& folder);

    // CSV exchange and list export of the header (purchase_csv_exchange.h).
    void import_csv() override;
    void export_csv() override;
    void export_pdf() override;
    void download_sample_csv() override;

    // The supplier statement (supplier_statement_view.h): a modal dialog of one supplier's bills,
    // payments and debit notes with a running balance in the supplier's currency.
    void show_supplier_statement(const Record& supplier);
    static std::optional<QString> _parse_supplier_statement_date_uk(const QString& text);
    static statement::DateRange _parse_supplier_statement_date_range(const QString& from_text, const QString& to_text);
    QVector<statement::StatementEntry> _fetch_supplier_statement_transactions(const Record& supplier,
                                                                              const std::optional<QString>& from,
                                                                              const std::optional<QString>& to);
    void _fill_supplier_statement_table(const QVector<statement::StatementEntry>& entries);
    void filter_supplier_statement_table();
    void export_supplier_statement_csv(const Record& supplier);
    void export_supplier_statement_pdf(const Record& supplier);
    // The PDF of the rows the search leaves visible; errors reach the caller.
    void _build_supplier_statement_pdf_to_path(const Record& supplier, const QString& path);
    void send_supplier_statement_email(const Record& supplier);

private:
    // What the concerns below ask of the page (PurchaseLedgerContext).
    DatabaseService& database() override { return *db; }
    BasePage& page() override { return *this; }
    EmailService& email() override { return *email_service; }
    ExchangeRateService* exchange_rates() override { return exchange_rate_service.get(); }
    bool confirm_deletion(const std::optional<UserMessage>& refusal, const QString& title,
                          const std::function<QString()>& question) override
    {
        return _confirm_deletion(refusal, title, question);
    }
    void show_failure(const QString& action, const std::exception& error) override { _show_failure(action, error); }
    const QTabWidget* tab_widget() const override { return tabs; }

    // Chosen by the tab's title.
    void _load_tab(int index) override;
    // Connects what the tabs ask for to what the page does.
    void _connect_tabs();

    SuppliersTab* suppliers = nullptr;
    BillsTab* bills = nullptr;
    PurchaseOrdersTab* purchase_orders = nullptr;
    DebitNotesTab* debit_notes = nullptr;
    CreditorsReportsTab* reports = nullptr;

    std::unique_ptr<BillActions> bill_actions;
    std::unique_ptr<PurchaseOrderActions> order_actions;
    std::unique_ptr<DebitNoteActions> debit_note_actions;
    std::unique_ptr<SupplierPaymentActions> payments;
    std::unique_ptr<PurchaseDocumentOutput> documents;
    std::unique_ptr<PurchaseEmails> emails;
    std::unique_ptr<SupplierStatementView> supplier_statement;
    std::unique_ptr<PurchaseCsvExchange> csv_exchange;
};
