#pragma once

#include "documents/user_interaction.h"
#include "services/purchase/purchase_lines.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// Purchase orders: saved with their lines (no posting), and converted into an "Outstanding" bill
// that posts through the bill journal writer. A save and a conversion each run in one
// transaction: a refusal or a failure leaves the book as it was.
namespace purchase {

inline const QString po_period_locked_text = QStringLiteral(
    "Purchase order date falls in a locked period.\n\n"
    "Transactions dated on or before the year-end closing date cannot be created or modified.\n"
    "Use Accountant YE Journal for adjustments in closed periods.");

struct PurchaseOrderInput {
    std::optional<qint64> po_id;  // none for a new order
    QString po_number;            // typed; a new number is issued when empty
    std::optional<qint64> supplier_id;
    QString po_date_text;        // dd/mm/yyyy
    QString expected_date_text;  // dd/mm/yyyy
    QString reference;
    QString attachment_path;
    QVector<DocumentLineInput> lines;
};

// The dialog's checks, in order, while it is open: supplier, lines, the PO date, the expected
// date, an expected date before the PO date ("Invalid Dates"), a PO date in a closed period.
std::optional<UserMessage> purchase_order_refusal(DatabaseService& db, const PurchaseOrderInput& input);

// The expected date proposed for a PO date: 30 days on.
QDate proposed_expected_date(const QDate& po_date);

// "Success" / "Purchase order saved!", or the refusal or failure.
struct PurchaseOrderSave : trade::DocumentSaveResult {
    qint64 po_id = 0;
    QString po_number;
};

// Saves the order once `purchase_order_refusal` passed it and `ask` accepted lines without a
// nominal code (`missing_codes_accepted`) (currency: the supplier's, else "GBP"; status "Draft"
// when new, kept when edited) and its lines anew; a failure (a number in use) writes nothing.
PurchaseOrderSave save_purchase_order(DatabaseService& db, const PurchaseOrderInput& input,
                                      const trade::SaveQuestion& ask = {});

// An order counts as converted when its status says so, or it names a bill.
bool is_converted_order(const QString& status, const QVariant& converted_to_bill_id);

struct PurchaseOrderConversion {
    bool ok = false;
    UserMessage message;  // "Success" / "Purchase Order converted to Bill {number}!", or why not
    qint64 bill_id = 0;
    QString bill_number;
};

// Converts the order into an "Outstanding" bill dated `bill_date_text` (dd/mm/yyyy): refused for
// an unreadable date or one in a closed period; then the bill (due on the order's expected date,
// else today + 30 days), its lines (2045 where a line has none), its journal (a bill without
// debits posts its total to 2045 "Expense: {number} [Suspense - No account code]"; none without
// a creditors account), the order "Converted" with the bill's id and the "Bill Created from PO"
// activity, all in one transaction.
PurchaseOrderConversion convert_po_to_bill(DatabaseService& db, qint64 po_id, const QString& bill_date_text,
                                           const QString& user_name, const QDate& today = QDate::currentDate());

// One row of the Purchase Orders tab.
struct PurchaseOrderRow {
    qint64 id = 0;
    QString po_number;
    QString supplier_text;  // "{code} - {name}"
    QString po_date;
    QString expected_date;
    double total = 0.0;  // in the order's currency
    QString sign;        // the list's sign of that currency (list_amount_sign)
    QString total_text() const;
    QString status_text;  // the stored status, " → {bill number}" after it while the bill exists
    QString attachment_path;
    bool converted = false;
};

// The orders not deleted, newest date first, then highest id; one statement, streamed.
QVector<PurchaseOrderRow> load_purchase_order_rows(DatabaseService& db);

void soft_delete_purchase_order(DatabaseService& db, qint64 po_id);

}  // namespace purchase
