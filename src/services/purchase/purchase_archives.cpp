/*
 * Adds the purchase side's two rules to the shared archive handling: permanent deletion of an
 * applied debit note is refused through a hook, and an unarchived bill has its status worked out
 * again.
 */
#include "services/purchase/purchase_archives.h"

#include "services/purchase/bill_status.h"
#include "services/purchase/debit_notes.h"
#include "storage/database.h"

namespace purchase {

namespace {

// An applied note's journal still debits its bill: deleting it for good is refused as its soft
// deletion is.
std::optional<UserMessage> applied_debit_note_refusal(DatabaseService& db, qint64 note_id, const trade::ItemState&)
{
    return debit_note_deletion_refusal(db, note_id);
}

}  // namespace

std::optional<UserMessage> purchase_item_change_refusal(DatabaseService& db, const QString& type, qint64 id,
                                                        PurchaseItemChange change)
{
    return trade::item_change_refusal(db, trade::purchase_ledger(), type, id, change, &applied_debit_note_refusal);
}

QString unarchive_bill(DatabaseService& db, qint64 bill_id)
{
    TransactionScope scope(db);
    // The archived status is replaced before the rule runs. No row updated means no such bill, and
    // the throw leaves the scope uncommitted.
    if (db.execute(QStringLiteral("UPDATE purchase_bills SET status = 'Outstanding', updated_at = CURRENT_TIMESTAMP "
                                  "WHERE id = ?"),
                   {bill_id}) == 0)
        throw DatabaseError(QStringLiteral("Bill not found"));
    // When the rule returns no status, the fallback equals what was just written.
    const QString status =
        update_bill_status(db, bill_id, BillStatusRule::Full).value_or(QStringLiteral("Outstanding"));
    scope.commit();
    return status;
}

}  // namespace purchase
