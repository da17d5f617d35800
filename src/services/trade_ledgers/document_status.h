#pragma once

#include "services/trade_ledgers/trade_ledger.h"

#include <QString>

#include <optional>

class DatabaseService;

// The one status rule of invoices and bills, on what stands against the document in its own
// currency: its settlements (receipts, payments) and its counted notes (credit, debit notes).
//   balance 0.01 or less:  settled and noted   `settled_with_note`
//                          noted only          `settled_by_note`
//                          otherwise           "Paid"
//   balance above 0.01:    settled and noted   `part_settled_with_note`
//                          noted only          "Partially Credited"
//                          settled only        "Partially Paid"
//                          nothing against it  none (the caller's status stands)
// The ledgers name the three statuses that speak of a note in their own words.
namespace trade {

struct DocumentStatusRule {
    const TradeLedger& ledger;
    QString settled_with_note;       // "Paid/CN", "Paid/DN"
    QString settled_by_note;         // "Credited", "Debit Note Applied"
    QString part_settled_with_note;  // "Partially Paid/CN", "Partially Paid/DN"
};
const DocumentStatusRule& sales_status_rule();
const DocumentStatusRule& purchase_status_rule();

// A document's figures as stored: its total, the sum of its settlements and the sum of its
// counted notes.
struct DocumentFigures {
    double total = 0.0;
    double settled = 0.0;
    double noted = 0.0;
    // Rounded to pennies.
    double balance() const;
};

// Throws DatabaseError ("Invoice 7 not found.") when there is no such document. `counting_note`
// counts that note too.
DocumentFigures load_document_figures(DatabaseService& db, const DocumentStatusRule& rule, qint64 document_id,
                                      std::optional<qint64> counting_note);

std::optional<QString> document_status_for(const DocumentStatusRule& rule, double settled, double noted,
                                           double balance);
// The first three rows only: a status once the balance is settled, none while it is open.
std::optional<QString> settled_document_status_for(const DocumentStatusRule& rule, double settled, double noted,
                                                   double balance);
// One of the six statuses the rule gives.
bool is_settlement_status(const DocumentStatusRule& rule, const QString& status);

// Recomputes the document's status and stores it with `updated_at`. With nothing against the
// document, one of the six statuses becomes `open_status`; any other stays. A settled status sets
// `paid_date` to `settled_date` (when that is empty: keeps the one it has, else takes the day of
// the last settlement or note); any other status stored here clears it. Returns the status
// stored, none when it was left alone. Writes in the caller's transaction.
std::optional<QString> update_document_status(DatabaseService& db, const DocumentStatusRule& rule, qint64 document_id,
                                              const QString& settled_date, std::optional<qint64> counting_note,
                                              const QString& open_status);

}  // namespace trade
