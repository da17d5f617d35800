#pragma once

#include "services/trade_ledgers/trade_ledger.h"

#include <QString>

#include <optional>

class DatabaseService;

// Saving the header of an estimate or a purchase order: the same row in each ledger's order
// table, with the differences below.
namespace trade {

struct OrderEntry {
    const TradeLedger& ledger;
    QString end_date_column;  // "expiry_date", "expected_date"
    QString numbering;        // the numbering kind of a new order: "estimate", "purchase_order"
    // An edited order whose row is gone by the time its number is read back: a failure
    // ("Purchase order not found.") rather than a save without a number.
    QString missing_order_error;
    // An empty attachment stored as NULL rather than as empty text.
    bool empty_attachment_as_null = false;
};
const OrderEntry& sales_order_entry();
const OrderEntry& purchase_order_entry();

struct OrderHeader {
    // Set for an edited order.
    std::optional<qint64> id;
    // A new order's number; empty takes the next free one.
    QString number;
    qint64 party_id = 0;
    QString date;      // yyyy-MM-dd
    QString end_date;  // yyyy-MM-dd
    QString reference;
    double total = 0.0;
    QString currency;
    QString attachment_path;
};

struct WrittenOrder {
    qint64 id = 0;
    QString number;
};

// Inserts a new order as a "Draft", or updates an edited one and deletes its lines for the
// caller to write anew, in the caller's transaction. Subtotal and total are both `total`.
WrittenOrder write_order_header(DatabaseService& db, const OrderEntry& entry, const OrderHeader& header);

}  // namespace trade
