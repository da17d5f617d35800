#pragma once

#include "documents/user_interaction.h"
#include "services/purchase/purchase_documents.h"
#include "storage/sqlite_connection.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

class BasePage;
class BillsTab;
class DatabaseService;
class DebitNotesTab;
class EmailService;
class ExchangeRateService;
class PurchaseOrdersTab;
class QDialog;
class QTabWidget;

// What the purchase page's parts (bill, order and note actions, payments, previews and PDFs,
// e-mails, the supplier statement, the CSV exchange) need of the page. The page implements it;
// the parts include this and never the page, and reach one another only through the page's own
// operations below.
class PurchaseLedgerContext {
public:
    virtual ~PurchaseLedgerContext() = default;

    // The page's database now: a mode switch hands the page another, so read it at each use.
    virtual DatabaseService& database() = 0;
    // The page itself: what boxes and dialogs show over, who asks before a write, names the user
    // and tells the other pages of a change.
    virtual BasePage& page() = 0;
    virtual EmailService& email() = 0;
    // Null while the page has none.
    virtual ExchangeRateService* exchange_rates() = 0;

    // The ledger page's steps around a deletion and a failed action.
    virtual bool confirm_deletion(const std::optional<UserMessage>& refusal, const QString& title,
                                  const std::function<QString()>& question) = 0;
    virtual void show_failure(const QString& action, const std::exception& error) = 0;

    // The tabs and their reloads.
    virtual const QTabWidget* tab_widget() const = 0;
    virtual BillsTab& bills_tab() const = 0;
    virtual PurchaseOrdersTab& purchase_orders_tab() const = 0;
    virtual DebitNotesTab& debit_notes_tab() const = 0;
    virtual void load_suppliers() = 0;
    virtual void load_bills() = 0;
    virtual void load_purchase_orders() = 0;
    virtual void load_debit_notes() = 0;

    // The page's operations that one part asks of another (a preview's buttons, a payment's
    // receipt, an e-mail's PDF).
    virtual void show_add_bill_dialog(const std::optional<Record>& bill, const Records& lines_to_copy) = 0;
    virtual void copy_bill(const Record& bill_data, const Records& lines) = 0;
    virtual void delete_bill_from_preview(qint64 bill_id, QDialog* preview) = 0;
    virtual void create_debit_note_from_bill(const Record& bill) = 0;
    virtual void record_payment_for_bill(const Record& bill) = 0;
    virtual void convert_po_to_bill(const Record& po) = 0;
    virtual void apply_debit_note_to_bill(const Record& debit_note) = 0;
    virtual void send_po_email(const purchase::PurchaseDocument& po) = 0;
    virtual void send_debit_note_email(const purchase::PurchaseDocument& debit_note) = 0;
    virtual void send_payment_receipt_email(const Record& payment_data, const Record& bill) = 0;
    virtual std::optional<QString> export_po_pdf(const purchase::PurchaseDocument& po,
                                                 const QString& save_only_folder) = 0;
    virtual std::optional<QString> export_debit_note_pdf(const purchase::PurchaseDocument& debit_note,
                                                         const QString& save_only_folder) = 0;
};
