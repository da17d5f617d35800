/*
 * Validates a bill as entered and stores it with its lines, journal, status and activity row.
 * save_bill runs validate_bill first, then asks about missing nominal codes, and only then opens
 * the transaction in which everything is written. New and edited bills take separate branches for
 * the bill row and meet again at insert_lines; the journal, status and log steps that follow work
 * from the stored bill, so they depend on that order. An exception during the writes leaves the
 * scope uncommitted and becomes the message in the result.
 */
#include "services/purchase/bill_entry.h"

#include "services/purchase/bill_activity.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_status.h"
#include "core/console.h"
#include "services/trade_ledgers/document_entry.h"
#include "storage/database.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "storage/money.h"

namespace purchase {

namespace {

const QString kPeriodLocked = QStringLiteral("Period Locked");

Record load_bill(DatabaseService& db, qint64 bill_id)
{
    const Records rows = db.query(QStringLiteral("SELECT * FROM purchase_bills WHERE id = ?"), {bill_id});
    if (rows.isEmpty())
        throw DatabaseError(QStringLiteral("Bill ") + QString::number(bill_id) + QStringLiteral(" not found."));
    return rows.first();
}

// Only inserts: an edit must have removed the old lines beforehand or they would be doubled. A
// line without an inventory item stores NULL, and the line total is worked out here from quantity
// and unit price.
void insert_lines(DatabaseService& db, qint64 bill_id, const QVector<DocumentLineInput>& lines)
{
    const QString insert = QStringLiteral(
        "INSERT INTO purchase_bill_lines (bill_id, inventory_item_id, description, quantity, unit_price, total, "
        "account_code) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const DocumentLineInput& line : lines) {
        db.execute(insert, {bill_id, line.inventory_item_id ? QVariant(*line.inventory_item_id) : QVariant(),
                            line.description, line.quantity, line.unit_price,
                            document_line_total(line.quantity, line.unit_price),
                            resolve_line_account(db, line)});
    }
}

// Payments or counted debit notes stand against the bill.
bool anything_clears(DatabaseService& db, qint64 bill_id)
{
    // Compares against a tolerance and not exact zero, so a tiny rounding remainder does not count
    // as a payment or debit note.
    const BillSettlement figures = load_bill_settlement(db, bill_id);
    return !is_negligible_amount(figures.paid) || !is_negligible_amount(figures.debited);
}

}  // namespace

QString bill_period_locked_text(const QString& shown_date)
{
    return QStringLiteral("Bill date ") + shown_date +
           QStringLiteral(" falls in a locked period.\n\n"
                          "Transactions dated on or before the year-end closing date cannot be created or modified.\n"
                          "Only Accountant YE Journal entries are allowed in locked periods.");
}

std::optional<UserMessage> bill_edit_refusal(DatabaseService& db, qint64 bill_id)
{
    const Records rows = db.query(QStringLiteral("SELECT bill_date FROM purchase_bills WHERE id = ?"), {bill_id});
    // An unknown bill is not refused here; in validate_bill the load_bill call that follows throws
    // for it.
    if (rows.isEmpty())
        return std::nullopt;
    const QString date = rows.first().value(QStringLiteral("bill_date")).toString();
    // A bill stored without a date cannot be tested against the lock and is treated as editable.
    if (date.isEmpty() || !db.is_period_locked(date))
        return std::nullopt;
    return UserMessage::warning(kPeriodLocked, bill_period_locked_text(format_date_for_display(date)));
}

std::optional<UserMessage> validate_bill(DatabaseService& db, const BillInput& input)
{
    const QString error = QStringLiteral("Error");
    if (!input.supplier_id)
        return UserMessage::warning(error, QStringLiteral("Please select a supplier"));
    if (input.lines.isEmpty())
        return UserMessage::warning(error, QStringLiteral("Bill must have at least one line"));
    const std::optional<QString> bill_date = parse_date_input(input.bill_date);
    if (!bill_date)
        return UserMessage::warning(error, QStringLiteral("Please enter a valid bill date in dd/mm/yyyy format."));
    const std::optional<QString> due_date = parse_date_input(input.due_date);
    if (!due_date)
        return UserMessage::warning(error, QStringLiteral("Please enter a valid due date in dd/mm/yyyy format."));
    // The parsed dates are compared as text, so this relies on parse_date_input returning a form
    // that sorts by date. A due date equal to the bill date passes.
    if (*due_date < *bill_date)
        return UserMessage::warning(QStringLiteral("Invalid Dates"),
                                    QStringLiteral("Due date cannot be before the bill date.\n\n"
                                                   "Please enter a due date on or after the bill date."));
    // Tests the newly entered date, while bill_edit_refusal below tests the stored one. Both are
    // needed: moving a bill from a closed January to an open February passes here and is stopped
    // there.
    if (db.is_period_locked(*bill_date))
        return UserMessage::warning(kPeriodLocked, bill_period_locked_text(input.bill_date.trimmed()));
    if (input.bill_id) {
        if (std::optional<UserMessage> refusal = bill_edit_refusal(db, *input.bill_id))
            return refusal;
        // What cleared the bill is in its currency: another supplier's currency would leave it behind.
        const Record stored = load_bill(db, *input.bill_id);
        // A blank stored currency means the home currency, so a bill without one is not taken for
        // a currency change when its supplier uses the home currency.
        QString stored_currency = stored.value(QStringLiteral("currency")).toString().trimmed();
        if (stored_currency.isEmpty())
            stored_currency = home_currency(db);
        const QString currency = supplier_currency(db, *input.supplier_id);
        // Letter case is ignored, so "gbp" and "GBP" are the same currency. The settlement is
        // loaded only when the currencies differ, and a bill that nothing clears may change
        // currency freely.
        if (currency.compare(stored_currency, Qt::CaseInsensitive) != 0 && anything_clears(db, *input.bill_id))
            return UserMessage::warning(QStringLiteral("Currency Change"),
                                        QStringLiteral("Bill ") + stored.value(QStringLiteral("bill_number")).toString() +
                                            QStringLiteral(" has payments or debit notes in ") + stored_currency +
                                            QStringLiteral(", so it cannot move to a supplier who uses ") + currency +
                                            QLatin1Char('.'));
    }
    return std::nullopt;
}

BillSaveResult save_bill(DatabaseService& db, const BillInput& input, const QString& user_name,
                         const trade::SaveQuestion& ask)
{
    BillSaveResult result;
    try {
        if (const std::optional<UserMessage> refusal = validate_bill(db, input)) {
            result.answer(*refusal);
            return result;
        }
        // Asked before the transaction opens, so none is held by this function while the user
        // decides. Declining returns without a message and with nothing written.
        if (!missing_codes_accepted(db, input.lines, ask))
            return result;
        // These dereferences rely on validate_bill having refused a missing supplier and any date
        // that does not parse.
        const QString bill_date = *parse_date_input(input.bill_date);
        const QString due_date = *parse_date_input(input.due_date);
        // The currency comes from the chosen supplier and not from the input, so changing the
        // supplier can change the bill's currency.
        const QString currency = supplier_currency(db, *input.supplier_id);
        const double total = document_total(input.lines);
        const QVariant attachment =
            input.attachment_path.isEmpty() ? QVariant() : QVariant(input.attachment_path);

        TransactionScope scope(db);
        if (input.bill_id) {
            // Read before the UPDATE because the old date is needed below. The number also comes
            // from the stored row: an edit ignores input.bill_number.
            const Record stored = load_bill(db, *input.bill_id);
            result.bill_id = *input.bill_id;
            result.bill_number = stored.value(QStringLiteral("bill_number")).toString();
            // Subtotal and total receive the same figure, the sum over the input lines. Status is
            // left alone here and settled after the lines and journal are written.
            db.execute(QStringLiteral("UPDATE purchase_bills SET supplier_id = ?, bill_date = ?, due_date = ?, "
                                      "reference = ?, subtotal = ?, total = ?, currency = ?, attachment_path = ?, "
                                      "updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                       {*input.supplier_id, bill_date, due_date, input.reference, total, total, currency, attachment,
                        result.bill_id});
            const QString old_date = stored.value(QStringLiteral("bill_date")).toString();
            if (old_date != bill_date) {
                try {
                    // A nested scope of its own, so a failed move is undone alone and the rest of
                    // the save continues.
                    TransactionScope redating(db);
                    db.update_system_journal_date(result.bill_number, old_date, bill_date,
                                                  QStringLiteral("[System] Purchase Bill ") + result.bill_number);
                    redating.commit();
                } catch (const std::exception& error) {
                    // The journal written below carries the new date in any case.
                    console::print(QStringLiteral("Warning: Could not move the bill's journals: ") +
                                   error_text(error));
                }
            }
            // Edited lines are not matched to stored ones: the old set is dropped and the input's
            // set inserted below, which also covers added, removed and reordered lines.
            db.execute(QStringLiteral("DELETE FROM purchase_bill_lines WHERE bill_id = ?"), {result.bill_id});
        } else {
            // The number is settled inside the transaction, together with the insert that uses it.
            result.bill_number = trade::typed_or_next_number(db, input.bill_number, QStringLiteral("bill"));
            result.bill_id = db.execute_return_id(
                QStringLiteral("INSERT INTO purchase_bills (bill_number, supplier_id, bill_date, due_date, reference, "
                               "subtotal, total, currency, attachment_path, status) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'Outstanding')"),
                {result.bill_number, *input.supplier_id, bill_date, due_date, input.reference, total, total, currency,
                 attachment});
        }
        insert_lines(db, result.bill_id, input.lines);
        // A bill that anything clears keeps the rate it was posted at; otherwise it takes the rate
        // of its (new) date.
        if (input.bill_id && !anything_clears(db, result.bill_id))
            db.execute(QStringLiteral("UPDATE purchase_bills SET exchange_rate = NULL WHERE id = ?"), {result.bill_id});
        // Receives only the bill's id, so the bill row, its lines and the reset exchange rate must
        // all be stored by now.
        write_bill_journal(db, result.bill_id);
        // A bill inserted moments ago has nothing clearing it and already carries "Outstanding",
        // so only an edit needs its status and clearings worked out again.
        if (input.bill_id) {
            update_bill_status(db, result.bill_id, BillStatusRule::Full);
            align_bill_clearings(db, result.bill_id);
        }
        // Called after the writes so the logged amount is the new one, and before the commit so
        // the row is rolled back with a failed save. The absence of input.bill_id is what marks
        // the bill as created.
        log_bill_saved(db, result.bill_id, !input.bill_id, input.supplier_text, user_name);
        scope.commit();
        result.ok = true;
    } catch (const std::exception& error) {
        result.ok = false;
        // A new bill may have received an id before the failure, but its row is rolled back, so
        // the result returns to 0; an edit keeps the id it came with.
        result.bill_id = input.bill_id.value_or(0);
        result.answer(UserMessage::critical(QStringLiteral("Error"),
                                             QStringLiteral("Failed to save bill:\n") + error_text(error) +
                                                 QStringLiteral("\n\nPlease check all fields are filled correctly.")));
    }
    return result;
}

}  // namespace purchase
