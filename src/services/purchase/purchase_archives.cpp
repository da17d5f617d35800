#include "services/purchase/purchase_archives.h"

#include "services/purchase/bill_status.h"
#include "services/purchase/debit_notes.h"
#include "storage/database.h"

#include <stdexcept>

namespace purchase {

namespace {

sales::ItemTable table_of(const QString& type)
{
    const QString suppliers = QStringLiteral("suppliers");
    const QString supplier_id = QStringLiteral("supplier_id");
    if (type == bill_item_type)
        return {QStringLiteral("purchase_bills"), QStringLiteral("bill_number"), QStringLiteral("bill_date"),
                QStringLiteral("purchase_bill_lines"), QStringLiteral("bill_id"), suppliers, supplier_id};
    if (type == purchase_order_item_type)
        return {QStringLiteral("purchase_orders"), QStringLiteral("po_number"), QStringLiteral("po_date"),
                QStringLiteral("purchase_order_lines"), QStringLiteral("po_id"), suppliers, supplier_id};
    if (type == debit_note_item_type)
        return {QStringLiteral("purchase_debit_notes"), QStringLiteral("debit_note_number"),
                QStringLiteral("debit_note_date"), QStringLiteral("purchase_debit_note_lines"),
                QStringLiteral("debit_note_id"), suppliers, supplier_id};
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

}  // namespace

QVector<PurchaseItem> load_archived_bills(DatabaseService& db)
{
    return sales::load_item_rows(db, bill_item_type, table_of(bill_item_type), QStringLiteral("d.status = 'Archived'"),
                                 QStringLiteral("d.bill_date DESC, d.id DESC"));
}

QVector<PurchaseItem> load_soft_deleted_purchase_documents(DatabaseService& db)
{
    QVector<PurchaseItem> items;
    for (const QString& type : {purchase_order_item_type, bill_item_type, debit_note_item_type}) {
        const sales::ItemTable table = table_of(type);
        if (has_deleted_flag(db, table.table))
            items += sales::load_item_rows(db, type, table, QStringLiteral("IFNULL(d.is_deleted, 0) NOT IN (0, '')"),
                                           QStringLiteral("d.id"));
    }
    return items;
}

std::optional<UserMessage> purchase_item_change_refusal(DatabaseService& db, const QString& type, qint64 id,
                                                        PurchaseItemChange change)
{
    const std::optional<sales::ItemState> state = sales::load_item_state(db, type, table_of(type), id);
    if (!state)
        return std::nullopt;
    // An applied note's journal still debits its bill: deleting it for good is refused as its
    // soft deletion is.
    if (change == PurchaseItemChange::PermanentDelete && type == debit_note_item_type) {
        if (std::optional<UserMessage> refusal = debit_note_deletion_refusal(db, id))
            return refusal;
    }
    return state->period_locked;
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
    sales::set_item_deleted(db, table_of(type), id, false);
}

void delete_purchase_document_permanently(DatabaseService& db, const QString& type, qint64 id)
{
    sales::delete_item_with_lines(db, table_of(type), id);
}

}  // namespace purchase
