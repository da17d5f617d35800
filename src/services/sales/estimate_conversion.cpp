#include "services/sales/estimate_conversion.h"

#include "core/app_clock.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "ledger/numbering.h"
#include "services/sales/document_lists.h"
#include "services/sales/invoice_journal.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QStringList>

namespace sales {

namespace {

const QString error_title = QStringLiteral("Error");

// The copied line's own fields, for the message of a line that would not copy.
QString line_data_text(const Record& line)
{
    QStringList fields = {QStringLiteral("description"), QStringLiteral("quantity"), QStringLiteral("unit_price"),
                          QStringLiteral("total"), QStringLiteral("account_code")};
    if (line.contains(QStringLiteral("inventory_item_id")))
        fields.prepend(QStringLiteral("inventory_item_id"));
    QStringList parts;
    for (const QString& field : fields) {
        const QVariant value = line.value(field);
        parts << field + QStringLiteral(": ") + (value.isNull() ? QStringLiteral("None") : value.toString());
    }
    return parts.join(QStringLiteral(", "));
}

EstimateConversion refused(const QString& title, const QString& text)
{
    EstimateConversion result;
    result.message = UserMessage::warning(title, text);
    return result;
}

EstimateConversion failed(const QString& error)
{
    return refused(error_title, QStringLiteral("Failed to convert estimate:\n") + error);
}

}  // namespace

EstimateConversion convert_estimate_to_invoice(DatabaseService& db, qint64 estimate_id,
                                               const QString& invoice_date_text)
{
    const std::optional<QString> invoice_date = parse_date_input(invoice_date_text);
    if (!invoice_date)
        return refused(QStringLiteral("Invalid Date"), QStringLiteral("Please enter a valid date in dd/mm/yyyy format."));
    try {
        if (db.is_period_locked(*invoice_date))
            return refused(QStringLiteral("Period Locked"),
                           QStringLiteral("The selected invoice date (") + *invoice_date +
                               QStringLiteral(") falls in a locked period.\n\nTransactions dated on or before the "
                                              "year-end closing date cannot be created.\nPlease choose a date after "
                                              "the year-end closing."));

        const Records estimates = db.query(
            QStringLiteral("SELECT customer_id, expiry_date, reference, subtotal, total, currency, status, "
                           "converted_to_invoice_id FROM sales_estimates WHERE id = ?"),
            {estimate_id});
        if (estimates.isEmpty())
            return failed(QStringLiteral("Estimate not found."));
        const Record& estimate = estimates.first();
        const Records lines = db.query(
            QStringLiteral("SELECT * FROM sales_estimate_lines WHERE estimate_id = ? ORDER BY id"), {estimate_id});
        if (lines.isEmpty())
            return refused(error_title, QStringLiteral("Estimate has no line items. Cannot convert to invoice."));
        // A second conversion would bill the same work twice.
        if (is_converted_estimate(estimate.value(QStringLiteral("status")).toString(),
                                  estimate.value(QStringLiteral("converted_to_invoice_id"))))
            return failed(QStringLiteral("Cannot convert - estimate has been converted to invoice"));

        QString currency = estimate.value(QStringLiteral("currency")).toString().trimmed();
        if (currency.isEmpty())
            currency = home_currency(db);
        QString due_date = estimate.value(QStringLiteral("expiry_date")).toString().trimmed();
        if (due_date.isEmpty())
            due_date = date_to_text(app_clock::now().date().addDays(30));

        TransactionScope scope(db);
        EstimateConversion result;
        result.invoice_number = NumberingHelper::generate_next_number(db, QStringLiteral("invoice"));
        // Stored rates only: converting must not wait on the exchange-rate service.
        const double rate = invoice_posting_rate(db, currency, QVariant(1.0), *invoice_date);
        result.invoice_id = db.execute_return_id(
            QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, reference, "
                           "subtotal, total, currency, status, converted_from_estimate_id, exchange_rate) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Invoiced', ?, ?)"),
            {result.invoice_number, estimate.value(QStringLiteral("customer_id")), *invoice_date, due_date,
             estimate.value(QStringLiteral("reference")), estimate.value(QStringLiteral("subtotal")),
             estimate.value(QStringLiteral("total")), currency, estimate_id, rate});

        for (const Record& line : lines) {
            try {
                // Estimate lines carry a catalogue item only where the file has the column; else none.
                db.execute(QStringLiteral("INSERT INTO sales_invoice_lines (invoice_id, inventory_item_id, description, "
                                          "quantity, unit_price, total, account_code) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {result.invoice_id, line.value(QStringLiteral("inventory_item_id")),
                            line.value(QStringLiteral("description")), line.value(QStringLiteral("quantity")),
                            line.value(QStringLiteral("unit_price")), line.value(QStringLiteral("total")),
                            line.value(QStringLiteral("account_code"))});
            } catch (const std::exception& error) {
                return refused(error_title, QStringLiteral("Failed to copy line item: ") + error_text(error) +
                                                QStringLiteral("\n\nLine data: ") + line_data_text(line));
            }
        }

        write_invoice_journal(db, result.invoice_id, rate);
        db.execute(QStringLiteral("UPDATE sales_estimates SET status = 'Converted', converted_to_invoice_id = ? "
                                  "WHERE id = ?"),
                   {result.invoice_id, estimate_id});
        scope.commit();
        result.ok = true;
        return result;
    } catch (const std::exception& error) {
        return failed(error_text(error));
    }
}

}  // namespace sales
