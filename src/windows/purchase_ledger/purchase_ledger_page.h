#pragma once

#include "core/aging.h"
#include "core/statement.h"
#include "services/purchase/bill_register.h"
#include "services/purchase/debit_notes.h"
#include "services/purchase/purchase_archives.h"
#include "services/purchase/purchase_documents.h"
#include "services/purchase/purchase_email.h"
#include "services/purchase/purchase_orders.h"
#include "storage/sqlite_connection.h"
#include "windows/base_page.h"

#include <QDialog>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BillListModel;
class EmailService;
class ExchangeRateService;
class PurchaseSpinBox;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QVBoxLayout;
class QDialog;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QWidget;
class StatementDialog;

// "Convert Purchase Order to Bill": the bill date of a conversion.
class ConvertPoDialog : public QDialog {
    Q_OBJECT
public:
    ConvertPoDialog(const QString& po_number, QWidget* parent = nullptr);
    QLineEdit* bill_date_input = nullptr;
};

// The purchase ledger's page (page id "purchase"): a header with four buttons and seven tabs,
// "Suppliers", "Bills", "Purchase Orders", "Debit Notes", "Archives", "Deleted Items" and
// "Reports". Its operations live in one file per concern beside this one; the rules they apply
// live in services/purchase.
class PurchaseLedgerPage : public BasePage {
    Q_OBJECT
public:
    PurchaseLedgerPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);
    ~PurchaseLedgerPage() override;

    // The page (purchase_ledger_page.cpp).
    void init_ui();
    // Loads what the tab of that index shows, chosen by its title.
    void on_tab_changed(int index);
    // Reloads the Suppliers, Bills, Purchase Orders or Debit Notes tab when it is the current
    // one; errors are printed and swallowed.
    void refresh() override;
    // Makes the e-mail and exchange-rate services anew on the new database.
    void set_database(std::shared_ptr<DatabaseService> new_db) override;
    // The page keeps no list of payments; the shell's refresh of the third tab calls this.
    virtual void load_payments();

    // Suppliers (suppliers_tab.cpp).
    virtual void load_suppliers();
    void filter_suppliers();
    // Add (no record) or edit (a supplier record).
    void show_add_supplier_dialog(const std::optional<Record>& supplier = std::nullopt);
    void edit_supplier(const Record& supplier);
    void delete_supplier(qint64 supplier_id);

    // Bill entry and deletion (bill_entry.cpp).
    // New (no record), edit (a record with `id`) or copy (a record without `id`, with its lines).
    void show_add_bill_dialog(const std::optional<Record>& bill = std::nullopt, const Records& lines_to_copy = {});
    void copy_bill(const Record& bill_data, const Records& lines);
    // Asks, deletes the bill with what hangs on it, closes the preview and reloads the bills.
    void delete_bill_from_preview(qint64 bill_id, QDialog* preview = nullptr);
    void filter_bills();

    // The bill register (bill_register.cpp): repairs, rows, filters, ticks and running total.
    virtual void load_bills();
    void apply_bill_filters();
    void on_bill_filters_enabled_changed(int state);
    void clear_bill_filters();
    void _display_filtered_bills(const QVector<purchase::BillRow>& bills);
    // "YYYY-MM-DD" as dd/mm/yyyy; a dd/mm/yyyy text as it is; anything else trimmed.
    static QString _format_date_display(const QString& date_text);
    void on_bill_checkbox_changed(qint64 bill_id, int state);
    void on_bill_select_all_changed(int state);
    void update_bill_select_all_checkbox();
    void update_bill_running_total();
    void _add_bill_select_all_checkbox();
    void _position_bill_select_all_checkbox();
    // The bill preview with its actions and activity log (purchase_previews.cpp).
    void preview_bill(const purchase::BillRow& bill);

    // Purchase orders (purchase_orders_tab.cpp): the list, its search, the conversion into a bill
    // (asking the bill date) and deletion, each with its question and messages.
    void load_purchase_orders();
    void filter_pos();
    void convert_po_to_bill(const Record& po);
    void delete_po(qint64 po_id);
    // The order dialog, new (no record) or for an order record to edit; an error that escapes it
    // is shown as "PO Edit Error".
    void show_add_po_dialog();
    void show_add_po_dialog(const std::optional<Record>& po);
    void _show_add_po_dialog_impl(const std::optional<Record>& po);

    // Debit notes (debit_notes_tab.cpp): the list, its search and the operations on one note,
    // each with its question and messages.
    void load_debit_notes();
    void filter_debit_notes();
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

    // The document activity log, in the signed-in user's name unless one is given
    // (activity_log.cpp).
    void log_document_activity(const QString& document_type, qint64 document_id, const QString& activity_type,
                               const QString& description, const QString& user_name = QString());
    Records get_document_activity_log(const QString& document_type, qint64 document_id);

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
    void import_csv();
    void export_csv();
    void export_pdf();
    void download_sample_csv();

    // Archives and Deleted Items (archives_tab.cpp). Unarchive, restore and the permanent delete
    // ask for the Read Only check, the entry's id and the rules' refusal before their question.
    virtual void load_archives();
    void unarchive_item(const purchase::PurchaseItem& entry);
    void load_deleted_items();
    void restore_deleted_item(const purchase::PurchaseItem& entry);
    void permanently_delete_item(const purchase::PurchaseItem& entry);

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

    // Aged and historic creditors (creditors_reports.cpp).
    void on_reports_sub_tab_changed(int index);
    void load_aging_creditors_report();
    void filter_aging_creditors();
    void show_aging_creditors_drill_down(int row, int column);
    void load_historic_creditors_report();
    void filter_historic_creditors();

    // The page's e-mail service, on the page's database.
    std::unique_ptr<EmailService> email_service;
    // The payment dialog's rates, on the page's database.
    std::unique_ptr<ExchangeRateService> exchange_rate_service;

    QTabWidget* tabs = nullptr;

    // Header.
    QPushButton* import_btn = nullptr;
    QPushButton* export_btn = nullptr;
    QPushButton* export_pdf_btn = nullptr;
    QPushButton* sample_btn = nullptr;

    // Suppliers tab.
    Records all_suppliers;
    QLineEdit* supplier_search_input = nullptr;
    QTableWidget* suppliers_table = nullptr;

    // Bills tab.
    QLineEdit* bill_search_input = nullptr;
    QTableView* bills_table = nullptr;
    BillListModel* bill_model = nullptr;
    QVector<purchase::BillRow> all_bills;
    QSet<qint64> selected_bills;
    QCheckBox* enable_bill_filters_checkbox = nullptr;
    QWidget* bill_filter_panel = nullptr;
    QDateEdit* bill_date_from = nullptr;
    QDateEdit* bill_date_to = nullptr;
    QCheckBox* bill_total_checkbox = nullptr;
    QComboBox* bill_total_operator = nullptr;
    PurchaseSpinBox* bill_total_value = nullptr;
    QCheckBox* bill_balance_checkbox = nullptr;
    QComboBox* bill_balance_operator = nullptr;
    PurchaseSpinBox* bill_balance_value = nullptr;
    QPushButton* clear_bill_filters_btn = nullptr;
    QLabel* bill_running_total_label = nullptr;
    QCheckBox* bill_select_all_checkbox = nullptr;

    // Purchase Orders and Debit Notes tabs.
    QLineEdit* po_search_input = nullptr;
    QTableWidget* po_table = nullptr;
    QLineEdit* debit_note_search_input = nullptr;
    QTableWidget* debit_notes_table = nullptr;

    // Archives and Deleted Items tabs.
    QTableWidget* archives_table = nullptr;
    QTableWidget* deleted_table = nullptr;
    // The rows listed, in the order drawn; each row's actions cell holds its position here.
    QVector<purchase::PurchaseItem> archived_items;
    QVector<purchase::PurchaseItem> deleted_items;

    // The open statement (null when none), its rows and the sign its figures are written with.
    StatementDialog* supplier_statement = nullptr;
    QVector<statement::StatementRow> supplier_statement_rows;
    bool supplier_statement_filled = false;
    QString supplier_statement_sign;

    // Reports tab.
    QTabWidget* reports_sub_tabs = nullptr;
    QLineEdit* aging_search_input = nullptr;
    QTableWidget* aging_creditors_table = nullptr;
    QLineEdit* historic_date_input = nullptr;
    QLineEdit* historic_search_input = nullptr;
    QTableWidget* historic_creditors_table = nullptr;
    // The last computed reports; searching redraws from them.
    QVector<aging::AgedParty> all_aging_creditors_data;
    QVector<aging::HistoricDocument> all_historic_creditors_data;

private:
    // What showing the tab loads; errors reach the caller.
    void _load_tab(int index);
    QWidget* _build_suppliers_tab();
    QWidget* _build_bills_tab();
    // The filter panel, running-total strip and bill table under the Bills tab's search row.
    void _build_bill_register(QVBoxLayout* layout);
    // Opens the bill's attachment, or says it has gone.
    void _open_bill_attachment(const QString& path);
    // The Purchase Orders and Debit Notes tabs: "Add ...", a search row and the list.
    QWidget* _build_document_tab(const QString& add_text, const QString& search_placeholder,
                                 void (PurchaseLedgerPage::*add)(), void (PurchaseLedgerPage::*filter)(),
                                 QLineEdit** search, QTableWidget** table);
    // The Archives and Deleted Items tabs: one read-only list.
    QWidget* _build_list_tab(const QString& sixth_column, QTableWidget** table);
    QWidget* _build_reports_tab();
    // The actions cell of one purchase order row.
    QWidget* _purchase_order_actions(const purchase::PurchaseOrderRow& order);
    // The actions cell of one debit note row, by its status.
    QWidget* _debit_note_actions(const purchase::DebitNoteRow& note);
    void _preview_document(purchase::DocumentKind kind, qint64 id);
    std::optional<QString> _export_purchase_pdf(const purchase::PurchaseDocument& document,
                                                const QString& save_only_folder = {});
    // The actions cell of one supplier row.
    QWidget* _supplier_actions(const Record& supplier, bool locked);
};
