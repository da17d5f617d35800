#pragma once

#include "documents/user_interaction.h"
#include "services/trade_ledgers/order_entry.h"
#include "storage/sqlite_connection.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class DatabaseService;

// Turning an estimate into an invoice, or a purchase order into a bill: the same steps in each
// ledger, with the differences below and in the ledger's `ConversionPosting`.
namespace trade {

struct OrderConversion {
    const OrderEntry& order;  // the order's table, its party and its end date (the document's due date)
    QString numbering;        // the numbering kind of the new document: "invoice", "bill"
    QString status;           // the new document's: "Invoiced", "Outstanding"
    QString converted_from_column;  // on the document: "converted_from_estimate_id"
    QString converted_to_column;    // on the order: "converted_to_invoice_id"
    QString date_noun;              // "invoice" in "The selected invoice date (...) falls in a locked period."
    QString failure_prefix;         // "Failed to convert estimate:\n", before every failure's text
    QString not_found_error;
    QString converted_error;
    // Refused (title "Error") before the converted check when the order has no lines; empty
    // converts an order without lines.
    QString no_lines_error;
    // An order without a currency makes a document in the home currency rather than none.
    bool empty_currency_is_home = false;
    // The converted order's `updated_at` is stamped.
    bool stamps_updated_at = false;
};
const OrderConversion& sales_order_conversion();
const OrderConversion& purchase_order_conversion();

// An order is converted once its status says so or it names its document.
bool is_converted_order(const QString& status, const QVariant& converted_to_id);

struct ConvertedOrder {
    bool ok = false;
    // Why nothing was written when `ok` is false.
    UserMessage message;
    qint64 document_id = 0;
    QString document_number;
};

// What each ledger writes after the document's row, in the conversion's transaction.
struct ConversionPosting {
    // The rate stored on the new document; unset where the ledger stores none at conversion.
    std::function<double(const QString& currency, const QString& date)> stored_rate;
    // Copies `lines` (the order's, id order, each `total` worked out anew from its quantity and
    // unit price) onto the document and posts it; `order` is the order's row with its party's
    // `party_name`. A message refuses the conversion.
    std::function<std::optional<UserMessage>(const Record& order, const Records& lines, const ConvertedOrder& document,
                                             std::optional<double> rate)>
        post;
};

// Refused, in this order, for a date (dd/mm/yyyy) that does not read ("Invalid Date"), one in a
// closed period ("Period Locked"), a missing order, an order without lines (where the ledger
// refuses it) and one already converted. Then, in one transaction: the next number; the document
// with the order's party, reference and currency, its subtotal and total the sum of its lines'
// totals (the order's stored total when it has no lines), due on the order's end date (else
// `today` + 30 days); the ledger's posting; the order "Converted" and linked to the document.
// Any failure leaves the book as it was.
ConvertedOrder convert_order(DatabaseService& db, const OrderConversion& conversion, qint64 order_id,
                             const QString& date_text, const QDate& today, const ConversionPosting& posting);

}  // namespace trade
