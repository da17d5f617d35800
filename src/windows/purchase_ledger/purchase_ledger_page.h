#pragma once

#include "core/statement.h"
#include "services/purchase/bill_register.h"
#include "services/purchase/debit_notes.h"
#include "services/purchase/purchase_archives.h"
#include "services/purchase/purchase_documents.h"
#include "services/purchase/purchase_email.h"
#include "services/purchase/purchase_orders.h"
#include "storage/sqlite_connection.h"
#include "windows/trade_ledgers/trade_ledger_page.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class BillsTab;
class CreditorsReportsTab;
class DebitNotesTab;
class PartyStatement;
class PurchaseOrdersTab;
class QDialog;
class QLineEdit;
class QWidget;
class StatementDialog;
class SuppliersTab;

// "Convert Purchase Order to Bill": the bill date of a conversion.
class ConvertPoDialog : public QDialog {
    Q_OBJECT
public:
    ConvertPoDialog(const QString& po_number, QWidget* parent = nullptr);
    QLineEdit* bill_date_input = nullptr;
};

// The purchase ledger's page (page id "purchase"): a header with four buttons and seven tabs,
// "Suppliers", "Bills", "Purchase Orders", "Debit Notes", "Archives", "Deleted Items" and
// "Reports", each a class of its own in the file named after it (suppliers_tab.h, bills_tab.h,
// purchase_orders_tab.h, debit_notes_tab.h, creditors_reports_tab.h; the Archives and Deleted
// Items tabs are the ones both ledgers share, in windows/trade_ledgers/). The header, the tab
// widget and the services are `TradeLedgerPage`'s (windows/trade_ledgers/). A tab owns its widgets and list; the
// work on documents (dialogs, previews, PDFs, e-mails, payments, the statement) is the page's,
// in one file per concern beside this one, and the tabs ask for it through their signals. A tab
// never reaches into another: a change to another tab's list reloads it through the page's
// loaders below. The rules live in services/purchase.
class PurchaseLedgerPage : public TradeLedgerPage {
    Q_OBJECT
public:
    PurchaseLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);
    ~PurchaseLedgerPage() override;

    // The page (purchase_ledger_page.cpp).
    void init_ui();
    // Reloads the Suppliers, Bills, Purchase Orders or Debit Notes tab when it is the current
    // one; errors are printed and swallowed.
    void refresh() override;
    // Forgets the ticked bills, then makes the services anew on the new database.
    void set_database(std::shared_ptr<DatabaseService> new_db) override;
    // The page keeps no list of payments; the shell's refresh of the third tab calls this.
    virtual void load_payments();

    SuppliersTab& suppliers_tab() const { return *suppliers; }
    BillsTab& bills_tab() const { return *bills; }
    PurchaseOrdersTab& purchase_orders_tab() const { return *purchase_orders; }
    DebitNotesTab& debit_notes_tab() const { return *debit_notes; }
    CreditorsReportsTab& reports_tab() const { return *reports; }

    // The tabs' reloads, the way other tabs and pages ask for them. Virtual so that tests can
    // watch the reloads a change asks for.
    virtual void load_suppliers();
    virtual void load_bills();
    void load_purchase_orders();
    void load_debit_notes();

    // Bill entry and deletion (bill_entry.cpp).
    // New (no record), edit (a record with `id`) or copy (a record without `id`, with its lines).
    void show_add_bill_dialog(const std::optional<Record>& bill = std::nullopt, const Records& lines_to_copy = {});
    void copy_bill(const Record& bill_data, const Records& lines);
    // Asks, deletes the bill with what hangs on it, closes the preview and reloads the bills.
    void delete_bill_from_preview(qint64 bill_id, QDialog* preview = nullptr);

    // The bill preview with its actions and activity log (purchase_previews.cpp).
    void preview_bill(const purchase::BillRow& bill);

    // Purchase orders (purchase_order_actions.cpp): the conversion into a bill (asking the bill
    // date) and deletion, each with its question and messages.
    void convert_po_to_bill(const Record& po);
    void delete_po(qint64 po_id);
    // The order dialog, new (no record) or for an order record to edit; an error that escapes it
    // is shown as "PO Edit Error".
    void show_add_po_dialog();
    void show_add_po_dialog(const std::optional<Record>& po);
    void _show_add_po_dialog_impl(const std::optional<Record>& po);

    // Debit notes (debit_note_actions.cpp): the operations on one note, each with its question
    // and messages.
    void apply_debit_note_to_bill(const Record& debit_note);
    void reverse_debit_note(const Record& debit_note);
    void delete_debit_note(qint64 debit_note_id);
    // The note dialog: new, for a note record to edit, or from a bill whose lines it copies.
    void show_add_debit_note_dialog();
    void show_add_debit_note_dialog(const std::optional<Record>& debit_note,
                                    const std::optional<Record>& bill = std::nullopt);
    // A bill record with `id` and `supplier_id`.
    void create_debit_note_from_bill(const Record& bill);

    // Supplier payments (supplier_payments.cpp). A payment of the bill (a record with its `id`);
    // an unexpected error is shown as "Record Payment Error".
    void record_payment_for_bill(const Record& bill);
    void _record_payment_for_bill_impl(const Record& bill);
    // A payment on account: the Suppliers tab's Payment.
    void record_prepayment_for_supplier(const Record& supplier);

    // The order and note previews (a record with `id`), and the documents' PDFs: asked for a file
    // name, or with `save_only_folder` written there under the document's name without a word
    // (purchase_previews.cpp).
    void preview_po(const Record& po);
    void preview_debit_note(const Record& debit_note);
    std::optional<QString> export_bill_pdf(const purchase::PurchaseDocument& bill, const QString& save_only_folder = {});
    std::optional<QString> export_po_pdf(const purchase::PurchaseDocument& po, const QString& save_only_folder = {});
    std::optional<QString> export_debit_note_pdf(const purchase::PurchaseDocument& debit_note,
                                                 const QString& save_only_folder = {});

    // The purchase e-mails (purchase_email.cpp); each reports itself.
    void send_po_email(const purchase::PurchaseDocument& po);
    // A linked "Draft" note is applied after a successful send.
    void send_debit_note_email(const purchase::PurchaseDocument& debit_note);
    // The payment dialog's receipt, with its PDF made in a private folder.
    void send_payment_receipt_email(const Record& payment_data, const Record& bill);
    std::optional<QString> export_payment_receipt_pdf(const purchase::PaymentReceipt& receipt, const QString& folder);

    // CSV exchange and list export of the header (csv_exchange.cpp).
    void import_csv() override;
    void export_csv() override;
    void export_pdf() override;
    void download_sample_csv() override;

    // The supplier statement (supplier_statement.cpp): a modal dialog of one supplier's bills,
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
    // The open statement (null when none), its rows and the sign its figures are written with.
    StatementDialog* supplier_statement = nullptr;
    QVector<statement::StatementRow> supplier_statement_rows;
    bool supplier_statement_filled = false;
    QString supplier_statement_sign;

    // The shared statement over this page's statement state.
    PartyStatement _supplier_statement();
    // Chosen by the tab's title.
    void _load_tab(int index) override;
    // Connects what the tabs ask for to what the page does.
    void _connect_tabs();
    void _preview_document(purchase::DocumentKind kind, qint64 id);
    std::optional<QString> _export_purchase_pdf(const purchase::PurchaseDocument& document,
                                                const QString& save_only_folder = {});

    SuppliersTab* suppliers = nullptr;
    BillsTab* bills = nullptr;
    PurchaseOrdersTab* purchase_orders = nullptr;
    DebitNotesTab* debit_notes = nullptr;
    CreditorsReportsTab* reports = nullptr;
};
