/*
 * Turns a stored bill into the text of its activity row and writes that row so that a failure to
 * log is printed instead of reaching the caller. log_bill_saved and log_bill_deleted both read the
 * bill joined to its supplier, build a description with the formatted amount, and hand it to
 * log_bill_activity for the write. Because the text comes from the database and not from the
 * caller, a save has to store the bill before logging, and a deletion has to log before removing
 * it.
 */
#include "services/purchase/bill_activity.h"

#include "core/console.h"
#include "storage/database.h"
#include "ledger/document_activity_log.h"
#include "core/error_text.h"
#include "storage/money.h"

namespace purchase {

namespace {

// The bill with its supplier's name; empty when there is no such bill.
Record bill_with_supplier(DatabaseService& db, qint64 bill_id)
{
    // The LEFT JOIN keeps the bill's row when its supplier no longer exists; supplier_name is then
    // null and reads as empty text, which is what makes the callers use their fallback wording.
    const Records rows = db.query(
        QStringLiteral("SELECT b.bill_number, b.total, b.currency, s.name AS supplier_name FROM purchase_bills b "
                       "LEFT JOIN suppliers s ON s.id = b.supplier_id WHERE b.id = ?"),
        {bill_id});
    return rows.isEmpty() ? Record() : rows.first();
}

QString amount_text(DatabaseService& db, const Record& bill)
{
    return format_money(bill.value(QStringLiteral("total")).toDouble(),
                        currency_symbol(db, bill.value(QStringLiteral("currency")).toString()));
}

}  // namespace

void log_bill_activity(DatabaseService& db, qint64 bill_id, const QString& activity_type, const QString& description,
                       const QString& user_name)
{
    try {
        // Declared inside the try, so an exception destroys the scope uncommitted before the
        // handler prints, and the caller's transaction can go on without the row.
        TransactionScope savepoint(db);
        log_document_activity(db, bill_document_type, bill_id, activity_type, description, user_name);
        savepoint.commit();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error logging document activity: ") + error_text(error));
    }
}

void log_bill_saved(DatabaseService& db, qint64 bill_id, bool created, const QString& supplier_text,
                    const QString& user_name)
{
    try {
        const Record bill = bill_with_supplier(db, bill_id);
        // Without a stored bill there is no amount to report, so no row is written and nothing is
        // printed.
        if (bill.isEmpty())
            return;
        QString supplier = bill.value(QStringLiteral("supplier_name")).toString();
        if (supplier.isEmpty())
            supplier = supplier_text;
        const QString description = (created ? QStringLiteral("Bill created") : QStringLiteral("Bill updated")) +
                                    QStringLiteral(" - Amount: ") + amount_text(db, bill) +
                                    QStringLiteral(", Supplier: ") + supplier;
        log_bill_activity(db, bill_id, created ? QStringLiteral("Bill Created") : QStringLiteral("Bill Updated"),
                          description, user_name);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error logging bill activity: ") + error_text(error));
    }
}

void log_bill_deleted(DatabaseService& db, qint64 bill_id, const QString& user_name)
{
    // log_bill_activity has its own handler, but the reads and formatting before it do not; this
    // one keeps an error there from aborting the deletion that called it.
    try {
        const Record bill = bill_with_supplier(db, bill_id);
        QString number = bill.value(QStringLiteral("bill_number")).toString();
        if (number.isEmpty())
            number = QStringLiteral("N/A");
        QString supplier = bill.value(QStringLiteral("supplier_name")).toString();
        if (supplier.isEmpty())
            supplier = QStringLiteral("Unknown");
        log_bill_activity(db, bill_id, QStringLiteral("Bill Deleted"),
                          QStringLiteral("Bill ") + number + QStringLiteral(" deleted - Amount: ") +
                              amount_text(db, bill) + QStringLiteral(", Supplier: ") + supplier,
                          user_name);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error logging bill activity: ") + error_text(error));
    }
}

}  // namespace purchase
