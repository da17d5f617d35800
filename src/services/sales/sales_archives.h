#pragma once

#include "documents/user_interaction.h"

#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// The Archives and Deleted Items tabs: which documents they list, the status an unarchived
// invoice gets, and what a soft, permanent or undone deletion changes.
namespace sales {

inline const QString invoice_item_type = QStringLiteral("Invoice");
inline const QString estimate_item_type = QStringLiteral("Estimate");
inline const QString credit_note_item_type = QStringLiteral("Credit Note");

// One row of either tab.
struct ArchivedItem {
    // An entry may be made from its type and id alone, as the soft deletes do.
    QString type;  // one of the three above
    qint64 id = 0;
    QString number = QString();
    QString party_name = QString();  // the customer's or supplier's; empty when it is gone
    QString date = QString();           // as stored
    double total = 0.0;                 // unconverted, in `currency`
    QString currency = QString();       // the document's, else the home currency
    // The document's creation time, the only time stored: the Deleted Date shows it.
    QString created_at = QString();
};

// A document table as both ledgers' tabs read it (the names are the program's own, never input).
struct ItemTable {
    QString table;
    QString number_column;
    QString date_column;
    QString lines_table;
    QString lines_key;
    QString party_table;  // "customers" or "suppliers"
    QString party_column;
};

// The rows of `table` meeting `condition` (SQL on the document row `d`), ordered by `order`, each
// of type `type`, the currency the home currency's when empty.
QVector<ArchivedItem> load_item_rows(DatabaseService& db, const QString& type, const ItemTable& table,
                                     const QString& condition, const QString& order);

// The number and status of a listed document, and the "Period Locked" refusal when it is dated
// in a closed period. None when the document is gone.
struct ItemState {
    QString number;
    QString status;
    std::optional<UserMessage> period_locked;
};
std::optional<ItemState> load_item_state(DatabaseService& db, const QString& type, const ItemTable& table, qint64 id);

// Clears or sets the deleted flag; nothing else changes.
void set_item_deleted(DatabaseService& db, const ItemTable& table, qint64 id, bool deleted);
// Deletes the document and its lines in one transaction.
void delete_item_with_lines(DatabaseService& db, const ItemTable& table, qint64 id);

// Invoices stored "Archived", newest invoice date first.
QVector<ArchivedItem> load_archived_invoices(DatabaseService& db);

// Soft-deleted estimates, then soft-deleted credit notes, each in stored order.
QVector<ArchivedItem> load_soft_deleted_documents(DatabaseService& db);

// The setting `enable_deleted_items_delete_buttons` reads "true" in any letter case.
bool deleted_items_delete_buttons_enabled(DatabaseService& db);

// Estimates and credit notes are deleted softly, then restored or deleted for good.
bool is_deletable_item_type(const QString& type);

enum class ItemChange { Unarchive, SoftDelete, Restore, PermanentDelete };

// Why the change may not be made: the document is dated in a closed period ("Period Locked"),
// or, for either delete, it is a credit note stored "Applied" or "Credited" ("Cannot Delete":
// its journal still credits the invoice). None when it may, or when the document is gone.
std::optional<UserMessage> item_change_refusal(DatabaseService& db, const QString& type, qint64 id, ItemChange change);

// Gives an archived invoice the status its books say, in one transaction: a posted invoice the
// status rule over its receipts and counted credit notes ("Invoiced" when nothing stands against
// it), an unposted one "Draft". Receipts and journals stay as they are. Returns the status
// stored; throws DatabaseError when there is no such invoice.
QString unarchive_invoice(DatabaseService& db, qint64 invoice_id);

// Sets or clears the estimate's or credit note's deleted flag; nothing else changes.
void set_document_deleted(DatabaseService& db, const QString& type, qint64 id, bool deleted);

// Deletes the estimate or credit note and its lines in one transaction. Activity-log rows and
// journals stay.
void delete_document_permanently(DatabaseService& db, const QString& type, qint64 id);

}  // namespace sales
