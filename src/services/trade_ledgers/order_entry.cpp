/*
 * Writes an order's header for either ledger with one set of SQL, whose table and column names
 * come from the `OrderEntry`. A header with an id updates its row, clears its lines and reads the
 * stored number back; one without an id settles its number and then inserts. No transaction is
 * opened here, so the caller's own is what holds the statements together.
 */
#include "services/trade_ledgers/order_entry.h"

#include "services/trade_ledgers/document_entry.h"
#include "storage/database.h"

namespace trade {

const OrderEntry& sales_order_entry()
{
    static const OrderEntry entry{sales_ledger(), QStringLiteral("expiry_date"), QStringLiteral("estimate"), QString(),
                                  false};
    return entry;
}

const OrderEntry& purchase_order_entry()
{
    static const OrderEntry entry{purchase_ledger(), QStringLiteral("expected_date"), QStringLiteral("purchase_order"),
                                  QStringLiteral("Purchase order not found."), true};
    return entry;
}

WrittenOrder write_order_header(DatabaseService& db, const OrderEntry& entry, const OrderHeader& header)
{
    // Table and column names are the ledger's own, never input.
    const DocumentTable& order = entry.ledger.order;
    const QString& party = entry.ledger.party_key;
    const QString attachment = header.attachment_path.trimmed();
    // A path of blanks is empty after trimming, so it becomes NULL for a purchase order and stays
    // text for an estimate.
    const QVariant attachment_value =
        entry.empty_attachment_as_null && attachment.isEmpty() ? QVariant() : QVariant(attachment);
    WrittenOrder written;
    if (header.id) {
        written.id = *header.id;
        // Number and status are not in the list, so `header.number` has no effect on an edited
        // order.
        db.execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, reference = ?, subtotal = ?, total = ?, "
                                  "currency = ?, attachment_path = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?")
                       .arg(order.table, party, order.date_column, entry.end_date_column),
                   {header.party_id, header.date, header.end_date, header.reference, header.total, header.total,
                    header.currency, attachment_value, written.id});
        db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(order.lines_table, order.lines_key), {written.id});
        const Records numbers = db.query(
            QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(order.number_column, order.table), {written.id});
        // An UPDATE or DELETE that matches no row is not an error, so the read above is what
        // notices a missing order. The throw comes after both statements; for an estimate the
        // number is left empty instead.
        if (numbers.isEmpty() && !entry.missing_order_error.isEmpty())
            throw DatabaseError(entry.missing_order_error);
        written.number = numbers.value(0).value(order.number_column).toString();
    } else {
        written.number = typed_or_next_number(db, header.number, entry.numbering);
        written.id = db.execute_return_id(
            QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, reference, subtotal, total, currency, status, "
                           "attachment_path) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Draft', ?)")
                .arg(order.table, order.number_column, party, order.date_column, entry.end_date_column),
            {written.number, header.party_id, header.date, header.end_date, header.reference, header.total,
             header.total, header.currency, attachment_value});
    }
    return written;
}

}  // namespace trade
