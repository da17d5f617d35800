/*
 * Turns an estimate into an invoice, or a purchase order into a bill, and marks the order as
 * converted. Checks that can refuse run first, then the lines are repriced, and one transaction
 * covers the new number, the document, the caller's posting and the mark on the order. The
 * differences between the two ledgers sit in an `OrderConversion` value, while the caller supplies
 * the posting step and, if it wants one, a rate lookup. Refusals and exceptions both come back as
 * a message in the result.
 */
#include "services/trade_ledgers/order_conversion.h"

#include "core/dates.h"
#include "core/document_totals.h"
#include "core/error_text.h"
#include "ledger/numbering.h"
#include "storage/database.h"
#include "storage/money.h"
#include "storage/sql_marks.h"

namespace trade {

namespace {

const QString error_title = QStringLiteral("Error");

// Fills in the message alone; `ok` is set to true in one place, after a conversion has been
// committed.
ConvertedOrder refused(const QString& title, const QString& text)
{
    ConvertedOrder result;
    result.message = UserMessage::warning(title, text);
    return result;
}

// The document's currency: the order's; the home currency for an empty one where the ledger says so.
QVariant document_currency(DatabaseService& db, const OrderConversion& conversion, const Record& order)
{
    const QVariant currency = order.value(QStringLiteral("currency"));
    // Without the flag the stored value goes on unchanged, even when it is null or blank.
    if (!conversion.empty_currency_is_home)
        return currency;
    const QString code = currency.toString().trimmed();
    return code.isEmpty() ? home_currency(db) : code;
}

// The document's lines and total follow the one rule, whatever an older order stored; an order
// without lines keeps its own total.
QVariant reprice_lines(Records& lines, const QVariant& stored_total)
{
    if (lines.isEmpty())
        return stored_total;
    DocumentTotal figures;
    // The lines are changed in memory through the reference, so the posting step later receives
    // the repriced totals. The order's own line rows are not written.
    for (Record& line : lines)
        line.insert(QStringLiteral("total"), figures.add_line(line.value(QStringLiteral("quantity")).toDouble(),
                                                              line.value(QStringLiteral("unit_price")).toDouble()));
    return figures.total();
}

// Inserts the converted document: number, party, date, due date, reference, subtotal, total,
// currency, status and the order it came from, in `values`; the rate where there is one.
qint64 insert_document(DatabaseService& db, const OrderConversion& conversion, QVariantList values,
                       const std::optional<double>& rate)
{
    const TradeLedger& ledger = conversion.order.ledger;
    const DocumentTable& document_table = ledger.document;
    // This column order must match the order of the values built in `convert_order`, since they
    // are bound by position: ten without a rate, eleven with one.
    QString columns = QStringLiteral("%1, %2, %3, due_date, reference, subtotal, total, currency, status, %4")
                          .arg(document_table.number_column, ledger.party_key, document_table.date_column,
                               conversion.converted_from_column);
    // The column and its value are added together at the end. Without a rate the column is left
    // out, so the table's own default applies.
    if (rate) {
        columns += QStringLiteral(", exchange_rate");
        values.append(*rate);
    }
    return db.execute_return_id(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(document_table.table, columns, sql_marks(values.size())),
        values);
}

}  // namespace

// The values are matched to the members by position, so a member added or moved in
// `OrderConversion` needs the same change in both conversions.
const OrderConversion& sales_order_conversion()
{
    static const OrderConversion conversion{sales_order_entry(),
                                            QStringLiteral("invoice"),
                                            QStringLiteral("Invoiced"),
                                            QStringLiteral("converted_from_estimate_id"),
                                            QStringLiteral("converted_to_invoice_id"),
                                            QStringLiteral("invoice"),
                                            QStringLiteral("Failed to convert estimate:\n"),
                                            QStringLiteral("Estimate not found."),
                                            QStringLiteral("Cannot convert - estimate has been converted to invoice"),
                                            QStringLiteral("Estimate has no line items. Cannot convert to invoice."),
                                            true,
                                            false};
    return conversion;
}

// The empty text stands where the sales conversion refuses an order without lines, so a purchase
// order without lines goes through and keeps its stored total.
const OrderConversion& purchase_order_conversion()
{
    static const OrderConversion conversion{
        purchase_order_entry(),
        QStringLiteral("bill"),
        QStringLiteral("Outstanding"),
        QStringLiteral("converted_from_po_id"),
        QStringLiteral("converted_to_bill_id"),
        QStringLiteral("bill"),
        QStringLiteral("Failed to convert purchase order:\n"),
        QStringLiteral("Purchase order not found."),
        QStringLiteral("The purchase order has already been converted to a bill."),
        QString(),
        false,
        true};
    return conversion;
}

// Either mark is enough, so an order with just one of them still counts as converted. Any
// non-empty id does, even 0.
bool is_converted_order(const QString& status, const QVariant& converted_to_id)
{
    return status == QLatin1String("Converted") || (!converted_to_id.isNull() && !converted_to_id.toString().isEmpty());
}

ConvertedOrder convert_order(DatabaseService& db, const OrderConversion& conversion, qint64 order_id,
                             const QString& date_text, const QDate& today, const ConversionPosting& posting)
{
    const std::optional<QString> date = parse_date_input(date_text);
    if (!date)
        return refused(QStringLiteral("Invalid Date"), QStringLiteral("Please enter a valid date in dd/mm/yyyy format."));
    const auto failed = [&](const QString& error) { return refused(error_title, conversion.failure_prefix + error); };
    // Table and column names are the ledger's own, never input.
    const TradeLedger& ledger = conversion.order.ledger;
    const DocumentTable& order_table = ledger.order;
    try {
        // The lock is tested against the date chosen for the new document, not the order's own
        // date.
        if (db.is_period_locked(*date))
            return refused(QStringLiteral("Period Locked"),
                           QStringLiteral("The selected ") + conversion.date_noun + QStringLiteral(" date (") + *date +
                               QStringLiteral(") falls in a locked period.\n\nTransactions dated on or before the "
                                              "year-end closing date cannot be created.\nPlease choose a date after "
                                              "the year-end closing."));

        // The left join keeps an order whose party row is missing; its party name is then null.
        // The whole row is later handed to the posting step.
        const Records orders = db.query(
            QStringLiteral("SELECT o.*, p.name AS party_name FROM %1 o LEFT JOIN %2 p ON p.id = o.%3 WHERE o.id = ?")
                .arg(order_table.table, ledger.party_table, ledger.party_key),
            {order_id});
        if (orders.isEmpty())
            return failed(conversion.not_found_error);
        const Record& order = orders.first();
        Records lines =
            db.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY id").arg(order_table.lines_table, order_table.lines_key),
                     {order_id});
        // This comes before the test for an earlier conversion, so an estimate that is both
        // converted and without lines is answered with the message about lines.
        if (lines.isEmpty() && !conversion.no_lines_error.isEmpty())
            return refused(error_title, conversion.no_lines_error);
        // A second conversion would charge the same work twice.
        if (is_converted_order(order.value(QStringLiteral("status")).toString(),
                               order.value(conversion.converted_to_column)))
            return failed(conversion.converted_error);

        const QVariant currency = document_currency(db, conversion, order);
        // The order's end date becomes the due date. Without one, it is thirty days after `today`,
        // whatever date the document has: on 1 March that gives 31 March.
        QString due_date = order.value(conversion.order.end_date_column).toString().trimmed();
        if (due_date.isEmpty())
            due_date = date_to_text(today.addDays(30));
        const QVariant total = reprice_lines(lines, order.value(QStringLiteral("total")));

        // The new number, the document, the posting and the mark on the order belong together. A
        // return or an exception before the commit below leaves the scope uncommitted.
        TransactionScope scope(db);
        ConvertedOrder result;
        result.document_number = NumberingHelper::generate_next_number(db, conversion.numbering);
        // Stays empty when the caller gives no rate lookup; the document is then inserted without
        // a rate and the posting step is told so.
        std::optional<double> rate;
        if (posting.stored_rate)
            rate = posting.stored_rate(currency.toString(), *date);
        // The same figure is bound twice, as subtotal and as total.
        result.document_id = insert_document(db, conversion,
                                             {result.document_number, order.value(ledger.party_key), *date, due_date,
                                              order.value(QStringLiteral("reference")), total, total, currency,
                                              conversion.status, order_id},
                                             rate);

        // The document row exists by now, so the posting can use its id and number from `result`.
        // A refusal is returned in a fresh result, so the caller never sees the id or number of a
        // document that was not committed.
        if (const std::optional<UserMessage> refusal = posting.post(order, lines, result, rate)) {
            ConvertedOrder refused_result;
            refused_result.message = *refusal;
            return refused_result;
        }
        // Sets both marks that `is_converted_order` looks for, which is what stops a second
        // conversion.
        db.execute(QStringLiteral("UPDATE %1 SET status = 'Converted', %2 = ?%3 WHERE id = ?")
                       .arg(order_table.table, conversion.converted_to_column,
                            conversion.stamps_updated_at ? QStringLiteral(", updated_at = CURRENT_TIMESTAMP") : QString()),
                   {result.document_id, order_id});
        scope.commit();
        // Set after the commit, so a commit that throws is reported as a failure and not as a
        // converted order.
        result.ok = true;
        return result;
    } catch (const std::exception& error) {
        return failed(error_text(error));
    }
}

}  // namespace trade
