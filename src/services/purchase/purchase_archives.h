#pragma once

#include "documents/user_interaction.h"
#include "services/trade_ledgers/archived_items.h"

#include <QString>

#include <optional>

class DatabaseService;

// The purchase ledger's own rules for its Archives and Deleted Items tabs (the lists themselves
// are services/trade_ledgers/archived_items.h): the status an unarchived bill gets, and which
// debit notes may not be deleted.
namespace purchase {

inline const QString bill_item_type = QStringLiteral("Bill");
inline const QString purchase_order_item_type = QStringLiteral("Purchase Order");
inline const QString debit_note_item_type = QStringLiteral("Debit Note");

using PurchaseItemChange = trade::ItemChange;

// Why the change may not be made: the document is dated in a closed period ("Period Locked"),
// or a delete of an applied debit note ("Cannot Delete": its journal still debits the bill).
// None when it may, or when the document is gone.
std::optional<UserMessage> purchase_item_change_refusal(DatabaseService& db, const QString& type, qint64 id,
                                                        PurchaseItemChange change);

// Gives an archived bill the status its figures say, in one transaction: "Outstanding" when
// nothing stands against it, else the bill status rule over its payments and counted notes.
// Returns the status stored; throws DatabaseError when there is no such bill.
QString unarchive_bill(DatabaseService& db, qint64 bill_id);

}  // namespace purchase
