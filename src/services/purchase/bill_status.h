#pragma once

#include <QString>
#include <QVariant>

#include <optional>

class DatabaseService;

// What stands against a supplier bill, and the one status rule that follows from it.
//
// Every path that changes what a bill has paid or been debited with, or its total (supplier
// payments, debit notes applied or reversed, deletions of payments and journals, bank edits, the
// bill's own edit, imports, archives)
// stores the bill's status through `update_bill_status`, so a bill's stored status always says
// the same thing about the same figures. The bill register's shown status and the documents
// read the same rule through `bill_status_for`.
//
// The rule, on figures in the bill's own currency (payments and notes are not converted):
//   balance 0.01 or less:  paid and debited   "Paid/DN"
//                          debited only       "Debit Note Applied"
//                          otherwise          "Paid"
//   balance above 0.01:    paid and debited   "Partially Paid/DN"
//                          debited only       "Partially Credited"
//                          paid only          "Partially Paid"
//                          nothing against it none (the caller's status stands)
// Every path uses the whole table: a part payment stores "Partially Paid", a payment that settles
// a bill with a debit note "Paid/DN".
namespace purchase {

// Counted debit notes: a debit note counts against its bill (balances, statuses, payments,
// documents, statements, aged creditors) while it is not deleted and its status is neither
// "Draft" nor "Reversed". A draft has no journal, so counting it would show a balance the
// ledger does not hold. The purchase twin of the sales ledger's counted credit notes.
bool is_counted_debit_note(const QVariant& is_deleted, const QString& status);
// The same test as an SQL condition on the `purchase_debit_notes` row called `alias`.
QString counted_debit_note_condition(const QString& alias);

// A bill's figures as stored, in its own currency: its total, the sum of its payments (payments
// on account have no bill and never count) and the sum of its counted debit notes.
struct BillSettlement {
    double total = 0.0;
    double paid = 0.0;
    double debited = 0.0;
    // Rounded to pennies.
    double balance() const;
};

// Throws DatabaseError when there is no such bill.
BillSettlement load_bill_settlement(DatabaseService& db, qint64 bill_id);

// The rule's status for the figures; none when the balance is open and nothing is against it.
std::optional<QString> bill_status_for(double paid, double debited, double balance);

// One of the six statuses the rule gives.
bool is_bill_settlement_status(const QString& status);

// The rule of the table above; one value, so that the callers say which rule they store by.
enum class BillStatusRule { Full };

// Recomputes the bill's status from its stored figures and stores it with `updated_at`. With
// nothing against the bill, a status that spoke of money against it (one of the six) becomes
// "Outstanding"; "Draft", "Outstanding", "Archived" and the like stay. A settled status sets
// `paid_date` to `settled_date` (when that is empty: keeps the one it has, else takes the day of
// the last payment or note); any other status stored here clears it. Returns the status stored,
// none when the status was left alone. Writes in the caller's transaction; throws DatabaseError
// when there is no such bill.
std::optional<QString> update_bill_status(DatabaseService& db, qint64 bill_id, BillStatusRule rule,
                                          const QString& settled_date = QString());

}  // namespace purchase
