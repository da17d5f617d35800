#pragma once

#include "documents/user_interaction.h"
#include "services/sales/sales_archives.h"

#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// The purchase Archives and Deleted Items tabs: which documents they list, the status an
// unarchived bill gets, and what restoring or deleting a soft-deleted document changes.
namespace purchase {

inline const QString bill_item_type = QStringLiteral("Bill");
inline const QString purchase_order_item_type = QStringLiteral("Purchase Order");
inline const QString debit_note_item_type = QStringLiteral("Debit Note");

// One row of either tab, as the sales tabs have it (`party_name` the supplier's).
using PurchaseItem = sales::ArchivedItem;

// Bills stored "Archived", newest bill date first.
QVector<PurchaseItem> load_archived_bills(DatabaseService& db);

// Soft-deleted purchase orders, bills (only where the bill table has the flag) and debit notes,
// each kind in stored order. A kind whose table has no `is_deleted` column is left out.
QVector<PurchaseItem> load_soft_deleted_purchase_documents(DatabaseService& db);

enum class PurchaseItemChange { Unarchive, Restore, PermanentDelete };

// Why the change may not be made: the document is dated in a closed period ("Period Locked"),
// or a permanent delete of an applied debit note ("Cannot Delete": its journal still debits the
// bill). None when it may, or when the document is gone.
std::optional<UserMessage> purchase_item_change_refusal(DatabaseService& db, const QString& type, qint64 id,
                                                        PurchaseItemChange change);

// Gives an archived bill the status its figures say, in one transaction: "Outstanding" when
// nothing stands against it, else the bill status rule over its payments and counted notes.
// Returns the status stored; throws DatabaseError when there is no such bill.
QString unarchive_bill(DatabaseService& db, qint64 bill_id);

// Clears the document's deleted flag; nothing else changes. Throws std::invalid_argument for
// another type.
void restore_purchase_document(DatabaseService& db, const QString& type, qint64 id);

// Deletes the document and its lines in one transaction. Journals and activity-log rows stay.
// Throws std::invalid_argument for another type.
void delete_purchase_document_permanently(DatabaseService& db, const QString& type, qint64 id);

}  // namespace purchase
