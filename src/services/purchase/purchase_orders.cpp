/*
 * Checks, stores, converts and lists purchase orders in the database. A save runs the same refusal
 * checks the dialog uses, then writes the header and the lines in one transaction, because the
 * lines need the id the header write returns. Conversion hands a posting callback to the shared
 * order converter, which gives it the stored order, its lines and the new bill; the callback adds
 * what is particular to purchases: bill lines, journal and activity entry. The list reads the same
 * tables back as display rows and leaves out the orders flagged as deleted.
 */
#include "services/purchase/purchase_orders.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "services/purchase/bill_activity.h"
#include "services/purchase/bill_journal.h"
#include "services/trade_ledgers/order_conversion.h"
#include "services/trade_ledgers/order_entry.h"
#include "storage/database.h"
#include "storage/money.h"

namespace purchase {

namespace {

UserMessage error_box(const QString& text) { return UserMessage::warning(QStringLiteral("Error"), text); }

}  // namespace

std::optional<UserMessage> purchase_order_refusal(DatabaseService& db, const PurchaseOrderInput& input)
{
    if (!input.supplier_id)
        return error_box(QStringLiteral("Please select a supplier"));
    if (input.lines.isEmpty())
        return error_box(QStringLiteral("Purchase order must have at least one line"));
    // The parsed text is kept as well as tested, because the comparison and the period check below
    // work on it and not on what was typed.
    const std::optional<QString> po_date = parse_date_input(input.po_date_text);
    if (!po_date)
        return error_box(QStringLiteral("Please enter a valid PO date in dd/mm/yyyy format."));
    const std::optional<QString> expected = parse_date_input(input.expected_date_text);
    if (!expected)
        return error_box(QStringLiteral("Please enter a valid expected date in dd/mm/yyyy format."));
    // The parsed dates are year-first text, so comparing strings compares dates: 31/03/2025
    // becomes 2025-03-31 and sorts before 2025-04-01, although the typed texts would sort the
    // other way. Equal dates pass.
    if (*expected < *po_date)
        return UserMessage::warning(QStringLiteral("Invalid Dates"),
                                    QStringLiteral("Expected date cannot be before the PO date.\n\n"
                                                   "Please enter an expected date on or after the PO date."));
    if (db.is_period_locked(*po_date))
        return UserMessage::warning(QStringLiteral("Period Locked"), po_period_locked_text);
    return std::nullopt;
}

// Counts days and not a calendar month: 31/01/2025 gives 02/03/2025. An invalid date stays
// invalid.
QDate proposed_expected_date(const QDate& po_date) { return po_date.addDays(30); }

PurchaseOrderSave save_purchase_order(DatabaseService& db, const PurchaseOrderInput& input,
                                      const trade::SaveQuestion& ask)
{
    PurchaseOrderSave result;
    // Repeats the dialog's checks, so a caller that skipped them is refused here too. The
    // dereferences of the supplier and of both parsed dates further down rely on this check having
    // passed.
    if (const std::optional<UserMessage> refusal = purchase_order_refusal(db, input)) {
        result.answer(*refusal);
        return result;
    }
    // When the question is declined the result goes back without a message set here: the user has
    // just answered and needs no further box.
    if (!missing_codes_accepted(db, input.lines, ask))
        return result;
    try {
        const double total = document_total(input.lines);
        const QString po_date = *parse_date_input(input.po_date_text);
        const QString expected = *parse_date_input(input.expected_date_text);
        const QString currency = supplier_currency(db, input.supplier_id);

        // Everything written from here to the commit stands or falls together; an exception on any
        // line leaves the scope uncommitted, so no header remains without its lines.
        TransactionScope scope(db);
        const trade::WrittenOrder written = trade::write_order_header(
            db, trade::purchase_order_entry(),
            {input.po_id, input.po_number, *input.supplier_id, po_date, expected, input.reference, total, currency,
             input.attachment_path});
        result.po_id = written.id;
        result.po_number = written.number;
        // The header has to be written first: a new order has no id to hang its lines on until
        // then. Each line total is worked out again from quantity and unit price, and the account
        // is settled now, so a line without a nominal code is stored on its item's account or on
        // suspense.
        for (const DocumentLineInput& line : input.lines)
            db.execute(QStringLiteral("INSERT INTO purchase_order_lines (po_id, inventory_item_id, description, quantity, "
                                      "unit_price, total, account_code) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {result.po_id, line.inventory_item_id ? QVariant(*line.inventory_item_id) : QVariant(),
                        line.description, line.quantity, line.unit_price,
                        document_line_total(line.quantity, line.unit_price),
                        resolve_line_account(db, line)});
        scope.commit();
        result.ok = true;
        result.answer(UserMessage::information(QStringLiteral("Success"), QStringLiteral("Purchase order saved!")));
    } catch (const std::exception& failure) {
        // Drops the id and number already filled in. If the third line fails, for instance, the
        // header's id is in the result but its row is rolled back, and the caller must not go on
        // using it.
        result = PurchaseOrderSave();
        result.answer(error_box(QStringLiteral("Failed to save purchase order:\n") + error_text(failure)));
    }
    return result;
}

bool is_converted_order(const QString& status, const QVariant& converted_to_bill_id)
{
    return trade::is_converted_order(status, converted_to_bill_id);
}

PurchaseOrderConversion convert_po_to_bill(DatabaseService& db, qint64 po_id, const QString& bill_date_text,
                                           const QString& user_name, const QDate& today)
{
    trade::ConversionPosting posting;
    // Called by the converter once the bill exists, as it receives the bill's id and number. The
    // captures are references, which holds because the converter is called within this function.
    // Returning no message lets the conversion go on.
    posting.post = [&](const Record& order, const Records& lines, const trade::ConvertedOrder& bill,
                       std::optional<double>) -> std::optional<UserMessage> {
        for (const Record& line : lines) {
            // Trimmed first, so a code of blanks counts as none and the line goes to suspense.
            // Quantity, price and total are copied as stored and not recalculated, so the bill
            // keeps the figures of the order.
            const QString account = line.value(QStringLiteral("account_code")).toString().trimmed();
            db.execute(QStringLiteral("INSERT INTO purchase_bill_lines (bill_id, inventory_item_id, description, "
                                      "quantity, unit_price, total, account_code) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {bill.document_id, line.value(QStringLiteral("inventory_item_id")),
                        line.value(QStringLiteral("description")), line.value(QStringLiteral("quantity")),
                        line.value(QStringLiteral("unit_price")), line.value(QStringLiteral("total")),
                        account.isEmpty() ? suspense_account : account});
        }
        // The journal writer is given only the bill's id and not the lines, so the bill lines must
        // be stored before this call.
        BillJournalOptions options;
        options.zero_lines_description =
            QStringLiteral("Expense: ") + bill.document_number + QStringLiteral(" [Suspense - No account code]");
        write_bill_journal(db, bill.document_id, options);
        QString supplier = order.value(QStringLiteral("party_name")).toString();
        if (supplier.isEmpty())
            supplier = QStringLiteral("Unknown");
        log_bill_activity(db, bill.document_id, QStringLiteral("Bill Created from PO"),
                          QStringLiteral("Bill ") + bill.document_number +
                              QStringLiteral(" created from Purchase Order ") +
                              order.value(QStringLiteral("po_number")).toString() + QStringLiteral(" - Amount: ") +
                              format_money(order.value(QStringLiteral("total")).toDouble(), QStringLiteral("£")) +
                              QStringLiteral(", Supplier: ") + supplier,
                          user_name);
        return std::nullopt;
    };
    const trade::ConvertedOrder converted =
        trade::convert_order(db, trade::purchase_order_conversion(), po_id, bill_date_text, today, posting);
    PurchaseOrderConversion result;
    result.ok = converted.ok;
    result.message = converted.message;
    result.bill_id = converted.document_id;
    result.bill_number = converted.document_number;
    // Only the success text is reworded for purchases; a refusal or failure keeps the converter's
    // own message.
    if (result.ok)
        result.message = UserMessage::information(
            QStringLiteral("Success"), QStringLiteral("Purchase Order converted to Bill ") + result.bill_number +
                                           QLatin1Char('!'));
    return result;
}

// Formatted when asked for, so loading a long list builds no amount texts.
QString PurchaseOrderRow::total_text() const { return format_money(total, sign); }

QVector<PurchaseOrderRow> load_purchase_order_rows(DatabaseService& db)
{
    QVector<PurchaseOrderRow> rows;
    // Streamed, each repeated text made once, sorted here rather than by SQLite, which would carry
    // every column through its sort: a list of many thousand orders loads at once.
    ListRowTexts texts(db);
    // The row reader below takes columns by position, so a change to this column list must be
    // matched there. The left joins keep orders whose supplier or bill is gone. Blank currencies
    // count as missing: an order with blanks and a supplier on EUR shows EUR, and with neither it
    // shows GBP.
    db.query_each(
        QStringLiteral("SELECT o.id, o.po_number, o.supplier_id, s.code, s.name, o.po_date, o.expected_date, "
                       "IFNULL(o.total, 0), IFNULL(o.status, ''), o.converted_to_bill_id, b.bill_number, "
                       "IFNULL(o.attachment_path, ''), "
                       "COALESCE(NULLIF(TRIM(o.currency), ''), NULLIF(TRIM(s.currency), ''), 'GBP') "
                       "FROM purchase_orders o LEFT JOIN suppliers s ON s.id = o.supplier_id "
                       "LEFT JOIN purchase_bills b ON b.id = o.converted_to_bill_id WHERE IFNULL(o.is_deleted, 0) = 0"),
        {}, [&](const RowView& row) {
            PurchaseOrderRow order;
            order.id = row.integer(0);
            order.po_number = row.text(1);
            order.supplier_text = texts.supplier(row, 2, 3, 4);
            order.po_date = texts.text(row, 5);
            order.expected_date = texts.text(row, 6);
            order.total = row.real(7);
            order.sign = texts.sign(row, 12);
            const QString status = texts.text(row, 8);
            order.status_text = status;
            // Null when the order names no bill or the bill row is gone. The arrow needs the
            // status "Converted" as well, as in "Converted → 123", while a bill number alone is
            // enough to mark the row converted.
            if (!row.is_null(10)) {
                const QString bill_number = row.text(10);
                if (status == QLatin1String("Converted") && !bill_number.isEmpty())
                    order.status_text += QStringLiteral(" → ") + bill_number;
                order.converted = !bill_number.isEmpty();
            }
            order.attachment_path = row.is_null(11) || row.utf8(11).empty() ? QString() : row.text(11).trimmed();
            // Adds the orders that count as converted by status or bill id although no bill number
            // was found above.
            order.converted = order.converted || is_converted_order(status, row.value(9));
            rows.append(std::move(order));
        });
    sort_newest_first(rows, &PurchaseOrderRow::po_date);
    return rows;
}

// Only flags the row, so the order and its lines stay stored; the list query filters on this flag.
// An id that matches no order changes nothing.
void soft_delete_purchase_order(DatabaseService& db, qint64 po_id)
{
    db.execute(QStringLiteral("UPDATE purchase_orders SET is_deleted = 1, updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
               {po_id});
}

}  // namespace purchase
