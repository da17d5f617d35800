/*
 * Lists a trade ledger's archived and deleted items, decides whether a change to one must be
 * refused, and marks, restores or removes items. A type travels as the noun of a document table,
 * and that noun is resolved to the table whose names are built into the SQL. The two ItemLists say
 * which kinds of each ledger can be deleted, and the listing and deleting functions both follow
 * them. The functions that write do not look at locked periods themselves, so item_change_refusal
 * has to be asked before them.
 */
#include "services/trade_ledgers/archived_items.h"

#include "storage/database.h"
#include "storage/money.h"

#include <stdexcept>

namespace trade {

namespace {

const QString kLockedText = QStringLiteral(
    "%1 %2 is dated in a locked period (year-end closed) and cannot be changed.\n\n"
    "Transactions dated on or before the year-end closing date cannot be created or modified.");

// A missing flag counts as not deleted, and so do 0 and an empty text; the 1 written by
// set_item_deleted meets the condition.
const QString kDeletedCondition = QStringLiteral("IFNULL(d.is_deleted, 0) NOT IN (0, '')");

// The rows of `table` meeting `condition` (SQL on the document row `d`), ordered by `order`, the
// currency the home currency's when empty.
QVector<ArchivedItem> load_item_rows(DatabaseService& db, const TradeLedger& ledger, const DocumentTable& table,
                                     const QString& condition, const QString& order)
{
    // Read once before the rows, since it is the same for each of them.
    const QString home = home_currency(db);
    QVector<ArchivedItem> items;
    // The left join keeps a document whose party no longer exists, with an empty name. Condition
    // and order go into the statement as SQL text, not as bound values, so they must be fixed
    // strings from the code.
    db.query_each(QStringLiteral("SELECT d.id, d.%1, IFNULL(p.name, ''), d.%2, d.total, d.currency, d.created_at "
                                 "FROM %3 d LEFT JOIN %4 p ON p.id = d.%5 WHERE %6 ORDER BY %7")
                      .arg(table.number_column, table.date_column, table.table, ledger.party_table, ledger.party_key,
                           condition, order),
                  {}, [&](const RowView& row) {
                      // Trimmed first, so a currency of blanks alone also falls back to the home
                      // currency.
                      const QString currency = row.text(5).trimmed();
                      items.append({table.noun, row.integer(0), row.text(1), row.text(2), row.text(3), row.real(4),
                                    currency.isEmpty() ? home : currency, row.text(6)});
                  });
    return items;
}

// Asks SQLite for the table's columns; field 1 of each row is the column name. A table that does
// not exist gives no rows and so false.
bool has_deleted_flag(DatabaseService& db, const QString& table)
{
    bool found = false;
    db.query_each(QStringLiteral("PRAGMA table_info(%1)").arg(table), {}, [&](const RowView& row) {
        if (row.text(1) == QLatin1String("is_deleted"))
            found = true;
    });
    return found;
}

// Gives nothing when no row has the id. Otherwise period_locked holds the ready-made refusal if
// the document's date is in a closed period, and stays empty if not.
std::optional<ItemState> load_item_state(DatabaseService& db, const DocumentTable& table, qint64 id)
{
    const Records rows = db.query(QStringLiteral("SELECT %1 AS number, %2 AS document_date, IFNULL(status, '') AS status "
                                                 "FROM %3 WHERE id = ?")
                                      .arg(table.number_column, table.date_column, table.table),
                                  {id});
    if (rows.isEmpty())
        return std::nullopt;
    ItemState state;
    state.number = rows.first().value(QStringLiteral("number")).toString();
    state.status = rows.first().value(QStringLiteral("status")).toString();
    const QString date = rows.first().value(QStringLiteral("document_date")).toString();
    // An item without a date is never put to the lock check and counts as unlocked.
    if (!date.isEmpty() && db.is_period_locked(date))
        state.period_locked = UserMessage::warning(QStringLiteral("Period Locked"), kLockedText.arg(table.noun, state.number));
    return state;
}

// Stricter than item_table: the main document noun of the sales ledger names a table there, but is
// refused here because sales_item_lists leaves it out of its deletable kinds. The exception comes
// before any SQL is built.
const DocumentTable& deletable_table(const ItemLists& lists, const QString& type)
{
    if (!is_deletable_item_type(lists, type))
        throw std::invalid_argument("Unknown item type: " + type.toStdString());
    return item_table(lists.ledger, type);
}

}  // namespace

const ItemLists& sales_item_lists()
{
    // Built on the first call and kept for the rest of the run. The pointers lead into the ledger
    // object itself, and their order is the order in which load_deleted_items lists the kinds. The
    // false means that each table is expected to have the is_deleted column.
    static const ItemLists lists{sales_ledger(), {&sales_ledger().order, &sales_ledger().note}, false};
    return lists;
}

const ItemLists& purchase_item_lists()
{
    // Unlike sales, the main document is deletable here too. The true makes load_deleted_items
    // pass over a table without the is_deleted column, where the query would otherwise fail on the
    // unknown name.
    static const ItemLists lists{
        purchase_ledger(), {&purchase_ledger().order, &purchase_ledger().document, &purchase_ledger().note}, true};
    return lists;
}

// The noun must match exactly, case included. The result refers into the ledger passed in, so it
// is valid only as long as that ledger, and callers may compare its address with the ledger's
// members.
const DocumentTable& item_table(const TradeLedger& ledger, const QString& type)
{
    for (const DocumentTable* table : {&ledger.document, &ledger.order, &ledger.note}) {
        if (table->noun == type)
            return *table;
    }
    throw std::invalid_argument("Unknown item type: " + type.toStdString());
}

// Tests the same three nouns as item_table, so a type accepted here does not make that function
// throw.
bool is_item_type(const TradeLedger& ledger, const QString& type)
{
    return type == ledger.document.noun || type == ledger.order.noun || type == ledger.note.noun;
}

bool is_deletable_item_type(const ItemLists& lists, const QString& type)
{
    for (const DocumentTable* table : lists.deleted_kinds) {
        if (table->noun == type)
            return true;
    }
    return false;
}

QVector<ArchivedItem> load_archived_items(DatabaseService& db, const TradeLedger& ledger)
{
    // Newest document date first; among equal dates the higher id comes first.
    return load_item_rows(db, ledger, ledger.document, QStringLiteral("d.status = 'Archived'"),
                          QStringLiteral("d.%1 DESC, d.id DESC").arg(ledger.document.date_column));
}

// The items come kind by kind, not merged by date: the whole of one table in id order, then the
// next table.
QVector<ArchivedItem> load_deleted_items(DatabaseService& db, const ItemLists& lists)
{
    QVector<ArchivedItem> items;
    for (const DocumentTable* table : lists.deleted_kinds) {
        if (!lists.skips_tables_without_flag || has_deleted_flag(db, table->table))
            items += load_item_rows(db, lists.ledger, *table, kDeletedCondition, QStringLiteral("d.id"));
    }
    return items;
}

bool deleted_items_delete_buttons_enabled(DatabaseService& db)
{
    // Only the word true, in any letter case, switches the buttons on; an empty or different value
    // leaves them off.
    return db.get_app_setting(QStringLiteral("enable_deleted_items_delete_buttons")).compare(
               QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// An empty result means no objection, which is also the answer for an id that has no row. An
// unknown type throws instead.
std::optional<UserMessage> item_change_refusal(DatabaseService& db, const TradeLedger& ledger, const QString& type,
                                               qint64 id, ItemChange change, NoteDeletionRefusal note_refusal)
{
    const DocumentTable& table = item_table(ledger, type);
    const std::optional<ItemState> state = load_item_state(db, table, id);
    if (!state)
        return std::nullopt;
    const bool deleting = change == ItemChange::SoftDelete || change == ItemChange::PermanentDelete;
    // Comparing addresses works because item_table returns the ledger's own member. The note's own
    // refusal is asked before the period lock, so when both apply the user sees the note's reason;
    // changes other than deletions skip it and meet the period lock alone.
    if (deleting && &table == &ledger.note) {
        if (std::optional<UserMessage> refusal = note_refusal(db, id, *state))
            return refusal;
    }
    return state->period_locked;
}

void set_item_deleted(DatabaseService& db, const ItemLists& lists, const QString& type, qint64 id, bool deleted)
{
    // The table name cannot be a bound value, so it comes from the ledger's definition by way of
    // deletable_table and never from the type text. Writing 0 restores the item, and its lines are
    // untouched either way.
    db.execute(QStringLiteral("UPDATE %1 SET is_deleted = ? WHERE id = ?").arg(deletable_table(lists, type).table),
               {deleted ? 1 : 0, id});
}

void delete_item_permanently(DatabaseService& db, const ItemLists& lists, const QString& type, qint64 id)
{
    // Resolved before the transaction opens, so an unknown type throws with nothing begun.
    const DocumentTable& table = deletable_table(lists, type);
    TransactionScope scope(db);
    // The lines go first, while the document they point to still exists. Both deletions share one
    // transaction, committed only after the second, so that a document is not left without its
    // lines or lines without their document.
    db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table.lines_table, table.lines_key), {id});
    db.execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table.table), {id});
    scope.commit();
}

}  // namespace trade
