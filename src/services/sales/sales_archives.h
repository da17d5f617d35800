#pragma once

#include "documents/user_interaction.h"
#include "services/trade_ledgers/archived_items.h"

#include <QString>

#include <optional>

class DatabaseService;

// The sales ledger's own rules for its Archives and Deleted Items tabs (the lists themselves are
// services/trade_ledgers/archived_items.h): the status an unarchived invoice gets, and which
// credit notes may not be deleted.
namespace sales {

inline const QString invoice_item_type = QStringLiteral("Invoice");
inline const QString estimate_item_type = QStringLiteral("Estimate");
inline const QString credit_note_item_type = QStringLiteral("Credit Note");

using ArchivedItem = trade::ArchivedItem;
using ItemChange = trade::ItemChange;
using trade::deleted_items_delete_buttons_enabled;

// Why the change may not be made: the document is dated in a closed period ("Period Locked"),
// or, for either delete, it is a credit note stored "Applied" or "Credited" ("Cannot Delete":
// its journal still credits the invoice). None when it may, or when the document is gone.
std::optional<UserMessage> item_change_refusal(DatabaseService& db, const QString& type, qint64 id, ItemChange change);

// Gives an archived invoice the status its books say, in one transaction: a posted invoice the
// status rule over its receipts and counted credit notes ("Invoiced" when nothing stands against
// it), an unposted one "Draft". Receipts and journals stay as they are. Returns the status
// stored; throws DatabaseError when there is no such invoice.
QString unarchive_invoice(DatabaseService& db, qint64 invoice_id);

}  // namespace sales
