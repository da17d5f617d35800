#pragma once

#include "documents/user_interaction.h"
#include "services/trade_ledgers/trade_ledger.h"

#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// The Archives and Deleted Items tabs of either ledger: which documents they list, and what
// restoring or deleting one for good changes. The status an unarchived document gets and the
// notes that may not be deleted are each ledger's own rules (sales_archives.h, purchase_archives.h).
namespace trade {

// One row of either tab.
struct ArchivedItem {
    // An entry may be made from its type and id alone, as the soft deletes do.
    QString type;  // the noun of its document table: "Invoice", "Estimate", "Bill", ...
    qint64 id = 0;
    QString number = QString();
    QString party_name = QString();  // the customer's or supplier's; empty when it is gone
    QString date = QString();           // as stored
    double total = 0.0;                 // unconverted, in `currency`
    QString currency = QString();       // the document's, else the home currency
    // The document's creation time, the only time stored: the Deleted Date shows it.
    QString created_at = QString();
};

// Which documents a ledger deletes softly: its Deleted Items tab lists them, in this order, and
// restores or deletes them for good. No other kind is restored or deleted there.
struct ItemLists {
    const TradeLedger& ledger;
    QVector<const DocumentTable*> deleted_kinds;
    // An older purchase book may lack a kind's `is_deleted` column: that kind is left out of the
    // list. The sales tables always have it (a missing one fails the list).
    bool skips_tables_without_flag = false;
};
// Estimates and credit notes.
const ItemLists& sales_item_lists();
// Purchase orders, bills and debit notes.
const ItemLists& purchase_item_lists();

// The ledger's document, order or note table whose noun is `type`; throws std::invalid_argument
// ("Unknown item type: ...") for another.
const DocumentTable& item_table(const TradeLedger& ledger, const QString& type);
bool is_item_type(const TradeLedger& ledger, const QString& type);
bool is_deletable_item_type(const ItemLists& lists, const QString& type);

// The ledger's documents stored "Archived", newest document date first.
QVector<ArchivedItem> load_archived_items(DatabaseService& db, const TradeLedger& ledger);
// The soft-deleted documents of each deleted kind in turn, each kind in stored order.
QVector<ArchivedItem> load_deleted_items(DatabaseService& db, const ItemLists& lists);

// The setting `enable_deleted_items_delete_buttons` reads "true" in any letter case.
bool deleted_items_delete_buttons_enabled(DatabaseService& db);

enum class ItemChange { Unarchive, SoftDelete, Restore, PermanentDelete };

// The number and status of a listed document, and the "Period Locked" refusal when it is dated
// in a closed period.
struct ItemState {
    QString number;
    QString status;
    std::optional<UserMessage> period_locked;
};

// The ledger's refusal of deleting one of its notes (its journal may still stand against the
// document it was applied to); none when it may go.
using NoteDeletionRefusal = std::optional<UserMessage> (*)(DatabaseService& db, qint64 note_id, const ItemState& note);

// Why the change may not be made: deleting a note the ledger's `note_refusal` refuses, else a
// document dated in a closed period ("Period Locked"). None when it may, or when the document is
// gone. Throws std::invalid_argument for a type not of the ledger.
std::optional<UserMessage> item_change_refusal(DatabaseService& db, const TradeLedger& ledger, const QString& type,
                                               qint64 id, ItemChange change, NoteDeletionRefusal note_refusal);

// Sets or clears the deleted flag; nothing else changes. Throws std::invalid_argument for a kind
// the ledger does not delete softly.
void set_item_deleted(DatabaseService& db, const ItemLists& lists, const QString& type, qint64 id, bool deleted);

// Deletes the document and its lines in one transaction. Journals and activity-log rows stay.
// Throws std::invalid_argument for a kind the ledger does not delete softly.
void delete_item_permanently(DatabaseService& db, const ItemLists& lists, const QString& type, qint64 id);

}  // namespace trade
