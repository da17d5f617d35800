#pragma once

#include <QString>

class DatabaseService;

// The bill events of the document activity log (document type "bill"). Each row is written in a
// savepoint of its own inside the caller's transaction: it stands or falls with the work it
// records, and a failure to write it is only printed.
namespace purchase {

inline const QString bill_document_type = QStringLiteral("bill");

void log_bill_activity(DatabaseService& db, qint64 bill_id, const QString& activity_type, const QString& description,
                       const QString& user_name);

// "Bill Created" or "Bill Updated": "Bill created - Amount: {symbol}{total}, Supplier: {name}",
// total and currency read back from the saved bill; `supplier_text` when the supplier is not
// found.
void log_bill_saved(DatabaseService& db, qint64 bill_id, bool created, const QString& supplier_text,
                    const QString& user_name);

// "Bill Deleted": "Bill {number} deleted - Amount: {symbol}{total}, Supplier: {name}", written
// while the bill still exists; "N/A" for a missing number, "Unknown" for a missing supplier.
void log_bill_deleted(DatabaseService& db, qint64 bill_id, const QString& user_name);

}  // namespace purchase
