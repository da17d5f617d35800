/*
 * Fits estimates into the shared order conversion: trade::convert_order runs the work and calls
 * back here for the stored rate, the copying of the lines and the journal. The posting callback
 * answers with a message to refuse and with nullopt to go on. The outcome is then repacked field
 * by field as an EstimateConversion.
 */
#include "services/sales/estimate_conversion.h"

#include "core/app_clock.h"
#include "core/error_text.h"
#include "services/sales/invoice_journal.h"
#include "services/trade_ledgers/order_conversion.h"
#include "storage/database.h"

#include <QStringList>

namespace sales {

namespace {

// The copied line's own fields, for the message of a line that would not copy.
QString line_data_text(const Record& line)
{
    QStringList fields = {QStringLiteral("description"), QStringLiteral("quantity"), QStringLiteral("unit_price"),
                          QStringLiteral("total"), QStringLiteral("account_code")};
    // Listed only when the record has the column, so the message does not show a field the
    // estimate line never had.
    if (line.contains(QStringLiteral("inventory_item_id")))
        fields.prepend(QStringLiteral("inventory_item_id"));
    QStringList parts;
    for (const QString& field : fields) {
        const QVariant value = line.value(field);
        // A null value and a field absent from the record both print as "None", which keeps them
        // apart from an empty text.
        parts << field + QStringLiteral(": ") + (value.isNull() ? QStringLiteral("None") : value.toString());
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

EstimateConversion convert_estimate_to_invoice(DatabaseService& db, qint64 estimate_id,
                                               const QString& invoice_date_text)
{
    trade::ConversionPosting posting;
    // Stored rates only: converting must not wait on the exchange-rate service.
    posting.stored_rate = [&](const QString& currency, const QString& date) {
        return invoice_posting_rate(db, currency, QVariant(1.0), date);
    };
    posting.post = [&](const Record&, const Records& lines, const trade::ConvertedOrder& invoice,
                       std::optional<double> rate) -> std::optional<UserMessage> {
        for (const Record& line : lines) {
            // The try surrounds a single line so that the message can quote the very line that
            // failed. The first failure ends the callback, before any journal is written.
            try {
                // Estimate lines carry a catalogue item only where the file has the column; else none.
                db.execute(QStringLiteral("INSERT INTO sales_invoice_lines (invoice_id, inventory_item_id, description, "
                                          "quantity, unit_price, total, account_code) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {invoice.document_id, line.value(QStringLiteral("inventory_item_id")),
                            line.value(QStringLiteral("description")), line.value(QStringLiteral("quantity")),
                            line.value(QStringLiteral("unit_price")), line.value(QStringLiteral("total")),
                            line.value(QStringLiteral("account_code"))});
            } catch (const std::exception& error) {
                return UserMessage::warning(QStringLiteral("Error"), QStringLiteral("Failed to copy line item: ") +
                                                                         error_text(error) +
                                                                         QStringLiteral("\n\nLine data: ") +
                                                                         line_data_text(line));
            }
        }
        // Runs once every line is in. The dereference needs a rate that holds a value, so
        // convert_order must pass one. An exception thrown here is outside the try above and
        // travels on to convert_order.
        write_invoice_journal(db, invoice.document_id, *rate);
        return std::nullopt;
    };
    const trade::ConvertedOrder converted = trade::convert_order(db, trade::sales_order_conversion(), estimate_id,
                                                                 invoice_date_text, app_clock::now().date(), posting);
    EstimateConversion result;
    // The fields are copied whatever the outcome, so a caller has to look at `ok` before using the
    // invoice id or number.
    result.ok = converted.ok;
    result.message = converted.message;
    result.invoice_id = converted.document_id;
    result.invoice_number = converted.document_number;
    return result;
}

}  // namespace sales
