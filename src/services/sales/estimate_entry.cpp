/*
 * Checks a typed estimate and writes it as a header with lines. save_estimate calls
 * validate_estimate itself and goes on only when it passes, which lets the later steps use the
 * customer and the estimate date without testing them again. The header is written before the
 * lines because they need the id it returns, and both sit in one transaction. Exceptions from the
 * database work end as a message in the result.
 */
#include "services/sales/estimate_entry.h"

#include "core/dates.h"
#include "core/error_text.h"
#include "services/sales/document_lists.h"
#include "services/trade_ledgers/order_entry.h"
#include "storage/database.h"
#include "storage/database_schema.h"
#include "storage/money.h"

namespace sales {

namespace {

// Shared by both lock checks in validate_estimate: the date typed now and the date already stored.
const QString estimate_period_locked_text = QStringLiteral(
    "Estimate date falls in a locked period.\n\n"
    "Transactions dated on or before the year-end closing date cannot be created or modified.\n"
    "Use Accountant YE Journal for adjustments in closed periods.");

}  // namespace

// Counts calendar days, not a month: 31 January 2025 proposes 2 March 2025.
QDate estimate_expiry_for(const QDate& estimate_date) { return estimate_date.addDays(30); }

// Checks that need only the input come before those that query the database, and each refusal
// returns at once. save_estimate dereferences `customer_id` and the parsed estimate date on the
// strength of these checks, so loosening one means changing the save too.
EntryCheck validate_estimate(DatabaseService& db, const EstimateInput& input)
{
    if (!input.customer_id)
        return EntryCheck::refused(QStringLiteral("Missing Customer"),
                                   QStringLiteral("Please select a customer before saving."));
    if (input.lines.isEmpty())
        return EntryCheck::refused(QStringLiteral("Missing Line Items"),
                                   QStringLiteral("Estimate must have at least one line item."));
    const std::optional<QString> date = parse_date_input(input.estimate_date);
    const std::optional<QString> expiry = parse_date_input(input.expiry_date);
    // An edit may pass with an expiry that does not read, since save_estimate then fills one in; a
    // new estimate may not.
    if (!date || (!input.estimate_id && !expiry))
        return EntryCheck::refused(QStringLiteral("Invalid Date"),
                                   QStringLiteral("Please enter valid dates in dd/mm/yyyy format."));
    // Both dates are text here, so the comparison relies on the parsed form sorting in calendar
    // order, as year-month-day text does. Equal dates pass.
    if (expiry && *expiry < *date)
        return EntryCheck::refused(QStringLiteral("Invalid Dates"),
                                   QStringLiteral("Expiry date cannot be before the estimate date.\n\n"
                                                  "Please enter an expiry date on or after the estimate date."));
    if (db.is_period_locked(*date))
        return EntryCheck::refused(period_locked_title, estimate_period_locked_text);
    if (input.estimate_id) {
        const Records stored = db.query(
            QStringLiteral("SELECT estimate_date, status, converted_to_invoice_id FROM sales_estimates WHERE id = ?"),
            {*input.estimate_id});
        // The id may belong to an estimate deleted since it was opened; without this test first()
        // would be called on an empty list.
        if (stored.isEmpty())
            return EntryCheck::refused(QStringLiteral("Error"), QStringLiteral("Estimate not found."));
        const QString stored_date = stored.first().value(QStringLiteral("estimate_date")).toString();
        // Moving an estimate out of the closed books would change them too.
        if (!stored_date.isEmpty() && db.is_period_locked(stored_date))
            return EntryCheck::refused(period_locked_title, estimate_period_locked_text);
        if (is_converted_estimate(stored.first().value(QStringLiteral("status")).toString(),
                                  stored.first().value(QStringLiteral("converted_to_invoice_id"))))
            return EntryCheck::refused(QStringLiteral("Error"),
                                       QStringLiteral("Cannot edit - estimate has been converted to invoice"));
    }
    return check_document_lines(db, input.lines);
}

EstimateSaveResult save_estimate(DatabaseService& db, const EstimateInput& input, const QDate& today)
{
    EstimateSaveResult result;
    const EntryCheck check = validate_estimate(db, input);
    if (!check.ok) {
        result.answer(UserMessage::warning(check.title, check.message));
        return result;
    }
    // Validation has parsed this same text, so the optional holds a value.
    const QString date = *parse_date_input(input.estimate_date);
    const QString expiry =
        parse_date_input(input.expiry_date).value_or(date_to_text(estimate_expiry_for(today)));
    const double total = document_total(input.lines);
    try {
        const Records customers =
            db.query(QStringLiteral("SELECT currency FROM customers WHERE id = ?"), {*input.customer_id});
        QString currency =
            customers.isEmpty() ? QString() : customers.first().value(QStringLiteral("currency")).toString().trimmed();
        // A customer row that is not found, an empty currency and one of blanks alone all arrive
        // here as empty text and take the home currency.
        if (currency.isEmpty())
            currency = home_currency(db);

        // An exception below leaves this scope before commit(), which undoes the header together
        // with the lines.
        TransactionScope scope(db);
        const trade::WrittenOrder written = trade::write_order_header(
            db, trade::sales_order_entry(),
            {input.estimate_id, input.estimate_number, *input.customer_id, date, expiry, input.reference, total,
             currency, input.attachment_path});
        result.estimate_id = written.id;
        result.estimate_number = written.number;
        // The last argument says whether this book's line table has the inventory_item_id column,
        // looked up in the live schema so that the insert does not name a column that is absent.
        insert_document_lines(
            db, QStringLiteral("sales_estimate_lines"), QStringLiteral("estimate_id"), result.estimate_id, input.lines,
            schema::table_columns(db, QStringLiteral("sales_estimate_lines")).contains(QStringLiteral("inventory_item_id")));
        scope.commit();
    } catch (const std::exception& error) {
        // Starts afresh because the id and number may already be filled in from a header that was
        // rolled back; the caller must not see them.
        result = EstimateSaveResult();
        result.answer(UserMessage::critical(QStringLiteral("Error"), QStringLiteral("Failed to save estimate:\n") + error_text(error)));
        return result;
    }
    // Set only after the commit, so `ok` means that the header and lines are stored.
    result.ok = true;
    result.answer(UserMessage::information(QStringLiteral("Success"), QStringLiteral("Estimate saved!")));
    return result;
}

}  // namespace sales
