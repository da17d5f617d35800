#include "services/purchase/purchase_archives.h"

#include "services/purchase/bill_status.h"
#include "storage/database.h"
#include "storage/money.h"

#include <stdexcept>

namespace purchase {

namespace {

struct DocumentTable {
    QString table;
    QString number_column;
    QString date_column;
    QString lines_table;
    QString lines_key;
};

DocumentTable table_of(const QString& type)
{
    if (type == bill_item_type)
        return {QStringLiteral("purchase_bills"), QStringLiteral("bill_number"), QStringLiteral("bill_date"),
                QStringLiteral("purchase_bill_lines"), QStringLiteral("bill_id")};
    if (type == purchase_order_item_type)
        return {QStringLiteral("purchase_orders"), QStringLiteral("po_number"), QStringLiteral("po_date"),
                QStringLiteral("purchase_order_lines"), QStringLiteral("po_id")};
    if (type == debit_note_item_type)
        return {QStringLiteral("purchase_debit_notes"), QStringLiteral("debit_note_number"),
                QStringLiteral("debit_note_date"), QStringLiteral("purchase_debit_note_lines"),
                QStringLiteral("debit_note_id")};
    throw std::invalid_argument("Unknown item type: " + type.toStdString());
}

bool has_deleted_flag(DatabaseService& db, const QString& table)
{
    bool found = false;
    db.query_each(QStringLiteral("PRAGMA table_info(%1)").arg(table), {}, [&](const RowView& row) {
        if (row.text(1) == QLatin1String("is_deleted"))
            found = true;
    });
    return found;
}

const QString kLockedText = QStringLiteral(
    "%1 %2 is dated in a locked period (year-end closed) and cannot be changed.\n\n"
    "Transactions dated on or before the year-end closing date cannot be created or modified.");

}  // namespace

QVector<PurchaseItem> load_archived_bills(DatabaseService& db)
{
    const QString home = home_currency(db);
    QVector<PurchaseItem> items;
    db.query_each(QStringLiteral("SELECT b.id, b.bill_number, IFNULL(s.name, ''), b.bill_date, b.total, b.currency, "
                                 "b.created_at FROM purchase_bills b LEFT JOIN suppliers s ON s.id = b.supplier_id "
                                 "WHERE b.status = 'Archived' ORDER BY b.bill_date DESC, b.id DESC"),
                  {}, [&](const RowView& row) {
                      const QString currency = row.text(5).trimmed();
                      items.append({bill_item_type, row.integer(0), row.text(1), row.text(2), row.text(3),
                                    row.real(4), currency.isEmpty() ? home : currency, row.text(6)});
                  });
    return items;
}

QVector<PurchaseItem> load_soft_deleted_purchase_documents(DatabaseService& db)
{
    const QString home = home_currency(db);
    QVector<PurchaseItem> items;
    for (const QString& type : {purchase_order_item_type, bill_item_type, debit_note_item_type}) {
        const DocumentTable table = table_of(type);
        if (!has_deleted_flag(db, table.table))
            continue;
        db.query_each(QStringLiteral("SELECT d.id, d.%1, IFNULL(s.name, ''), d.%2, d.total, d.currency, d.created_at "
                                     "FROM %3 d LEFT JOIN suppliers s ON s.id = d.supplier_id "
                                     "WHERE IFNULL(d.is_deleted, 0) NOT IN (0, '') ORDER BY d.id")
                          .arg(table.number_column, table.date_column, table.table),
                      {}, [&](const RowView& row) {
                          const QString currency = row.text(5).trimmed();
                          items.append({type, row.integer(0), row.text(1), row.text(2), row.text(3), row.real(4),
                                        currency.isEmpty() ? home : currency, row.text(6)});
                      });
    }
    return items;
}

std::optional<UserMessage> purchase_item_change_refusal(DatabaseService& db, const QString& type, qint64 id,
                                                        PurchaseItemChange change)
{
    const DocumentTable table = table_of(type);
    const Records rows = db.query(QStringLiteral("SELECT %1 AS number, %2 AS document_date, IFNULL(status, '') AS status "
                                                 "FROM %3 WHERE id = ?")
                                      .arg(table.number_column, table.date_column, table.table),
                                  {id});
    if (rows.isEmpty())
        return std::nullopt;
    const QString number = rows.first().value(QStringLiteral("number")).toString();
    const QString status = rows.first().value(QStringLiteral("status")).toString();
    // An applied note's journal still debits its bill: removing the note would leave it behind.
    if (change == PurchaseItemChange::PermanentDelete && type == debit_note_item_type &&
        is_counted_debit_note(0, status))
        return UserMessage::warning(QStringLiteral("Cannot Delete"),
                                    QStringLiteral("Debit note ") + number +
                                        QStringLiteral(" is applied to its bill. Reverse it before deleting it."));
    const QString date = rows.first().value(QStringLiteral("document_date")).toString();
    if (!date.isEmpty() && db.is_period_locked(date))
        return UserMessage::warning(QStringLiteral("Period Locked"), kLockedText.arg(type, number));
    return std::nullopt;
}

QString unarchive_bill(DatabaseService& db, qint64 bill_id)
{
    TransactionScope scope(db);
    if (db.execute(QStringLiteral("UPDATE purchase_bills SET status = 'Outstanding', updated_at = CURRENT_TIMESTAMP "
                                  "WHERE id = ?"),
                   {bill_id}) == 0)
        throw DatabaseError(QStringLiteral("Bill not found"));
    const QString status =
        update_bill_status(db, bill_id, BillStatusRule::Full).value_or(QStringLiteral("Outstanding"));
    scope.commit();
    return status;
}

void restore_purchase_document(DatabaseService& db, const QString& type, qint64 id)
{
    const DocumentTable table = table_of(type);
    db.execute(QStringLiteral("UPDATE %1 SET is_deleted = 0 WHERE id = ?").arg(table.table), {id});
}

void delete_purchase_document_permanently(DatabaseService& db, const QString& type, qint64 id)
{
    const DocumentTable table = table_of(type);
    TransactionScope scope(db);
    db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table.lines_table, table.lines_key), {id});
    db.execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table.table), {id});
    scope.commit();
}

}  // namespace purchase
