#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class DatabaseService;

// What stands against a sales invoice, and the one status rule that follows from it.
//
// Every path that changes what an invoice has received or been credited with, or its total
// (receipts single and bulk, credit notes applied or reversed, deletions of receipts and
// journals, bank edits, the invoice's own edit, imports, archives) stores the invoice's status through `update_invoice_status`, so an
// invoice's status always says the same thing about the same figures. The invoice list's shown
// status and the documents read the same rule through `invoice_status_for`.
//
// The rule, on figures in the invoice's own currency:
//   balance 0.01 or less:  received and credited  "Paid/CN"
//                          credited only          "Credited"
//                          otherwise              "Paid"
//   balance above 0.01:    received and credited  "Partially Paid/CN"
//                          credited only          "Partially Credited"
//                          received only          "Partially Paid"
//                          nothing against it     none (the caller's status stands)
// Every path uses the whole table: a part receipt stores "Partially Paid", a note and then a
// part receipt "Partially Paid/CN".
namespace sales {

// Counted credit notes, by the ledgers' one rule (ledger/counted_notes.h): not deleted, neither
// "Draft" nor "Reversed"; the note being applied or saved (`also_counted`) counts as well.
bool is_counted_credit_note(const QVariant& is_deleted, const QString& status);
// The same test as an SQL condition on the `sales_credit_notes` row called `alias`.
QString counted_credit_note_condition(const QString& alias, std::optional<qint64> also_counted = std::nullopt);

// An invoice's figures as stored, in its own currency: its total, the sum of its receipts and
// the sum of its counted credit notes.
struct InvoiceSettlement {
    double total = 0.0;
    double received = 0.0;
    double credited = 0.0;
    double balance() const;
};

// Throws DatabaseError when there is no such invoice. `counting_note` counts that credit note too.
InvoiceSettlement load_invoice_settlement(DatabaseService& db, qint64 invoice_id,
                                          std::optional<qint64> counting_note = std::nullopt);

// The rule's status for the figures; none when the balance is open and nothing is against it.
std::optional<QString> invoice_status_for(double received, double credited, double balance);
// The first three rows only: a status once the balance is settled, none while it is open.
std::optional<QString> settled_invoice_status_for(double received, double credited, double balance);

// One of the six statuses the rule gives.
bool is_settlement_status(const QString& status);

// The rule of the table above; one value, so that the callers say which rule they store by.
enum class InvoiceStatusRule { Full };

// Recomputes the invoice's status from its stored figures and stores it. With nothing against
// the invoice, a status that spoke of money against it (one of the six) becomes
// `open_status`; "Draft", "Invoiced", "Archived" and the like stay. A settled status ("Paid",
// "Paid/CN", "Credited") sets `paid_date` to `settled_date` (when that is empty: keeps the one it
// has, else takes the day of the last receipt or note); any other status stored here clears it.
// Returns the status stored, none when the status was left alone. Writes in the caller's
// transaction. `counting_note` is a credit note being applied or saved, counted before its
// status says so.
std::optional<QString> update_invoice_status(DatabaseService& db, qint64 invoice_id, InvoiceStatusRule rule,
                                             const QString& settled_date = QString(),
                                             std::optional<qint64> counting_note = std::nullopt,
                                             const QString& open_status = QStringLiteral("Outstanding"));

}  // namespace sales
