// The Archives and Deleted Items tabs.
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/sales/sales_archives.h"
#include "storage/database.h"
#include "storage/money.h"
#include "windows/item_change.h"
#include "windows/page_style.h"

#include <QTableWidget>

namespace {

// Delays the refusal check until the returned function is called, so it sees the database as it is
// then. The entry is copied into the function; the database is held by reference and must outlive
// it.
std::function<std::optional<UserMessage>()> refusal_of(DatabaseService& db, const purchase::PurchaseItem& entry,
                                                      purchase::PurchaseItemChange change)
{
    return [&db, entry, change] { return purchase::purchase_item_change_refusal(db, entry.type, entry.id, change); };
}

}  // namespace

void PurchaseLedgerPage::load_archives()
{
    // The loader and the row action are passed as functions, so the shared helper needs no
    // knowledge of bills; the action leads to unarchive_item with the chosen entry.
    show_archived_items(
        archives_table, *db, archived_items, [this] { return purchase::load_archived_bills(*db); },
        &PurchaseLedgerPage::_format_date_display, [this](const purchase::PurchaseItem& entry) { unarchive_item(entry); });
}

void PurchaseLedgerPage::unarchive_item(const purchase::PurchaseItem& entry)
{
    // unarchive_steps supplies what depends on the document type alone; the refusal and the change
    // are added here because they need this entry and the purchase service.
    ItemChangeSteps steps = unarchive_steps(entry.type);
    steps.refusal = refusal_of(*db, entry, purchase::PurchaseItemChange::Unarchive);
    // `entry` is captured by reference, so this function must not be kept beyond the call to
    // run_item_change.
    steps.change = [this, &entry] {
        purchase::unarchive_bill(*db, entry.id);
        return true;
    };
    // A false result ends here, without a success message or a reload.
    if (!run_item_change(this, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Success"),
                                   entry.type + QStringLiteral(" unarchived successfully!"));
    // The bill moves from one list to the other, so both are read again.
    load_archives();
    load_bills();
}

void PurchaseLedgerPage::load_deleted_items()
{
    // Works like load_archives, with two actions for an entry: one restores it, the other deletes
    // it for good.
    show_deleted_items(
        deleted_table, *db, deleted_items, [this] { return purchase::load_soft_deleted_purchase_documents(*db); },
        &PurchaseLedgerPage::_format_date_display,
        [this](const purchase::PurchaseItem& entry) { restore_deleted_item(entry); },
        [this](const purchase::PurchaseItem& entry) { permanently_delete_item(entry); });
}

void PurchaseLedgerPage::restore_deleted_item(const purchase::PurchaseItem& entry)
{
    ItemChangeSteps steps = restore_steps(entry.type);
    steps.refusal = refusal_of(*db, entry, purchase::PurchaseItemChange::Restore);
    // The type goes with the id because this list mixes purchase orders, bills and debit notes.
    // Unarchiving passes the id alone, as that list holds bills.
    steps.change = [this, &entry] {
        purchase::restore_purchase_document(*db, entry.type, entry.id);
        return true;
    };
    if (!run_item_change(this, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Success"),
                                   entry.type + QStringLiteral(" restored successfully!"));
    load_deleted_items();
    // Reloads just the list of the entry's own type; whatever is neither a purchase order nor a
    // bill counts as a debit note.
    if (entry.type == purchase::purchase_order_item_type)
        load_purchase_orders();
    else if (entry.type == purchase::bill_item_type)
        load_bills();
    else
        load_debit_notes();
}

void PurchaseLedgerPage::permanently_delete_item(const purchase::PurchaseItem& entry)
{
    ItemChangeSteps steps = permanent_delete_steps(entry.type, entry.number);
    steps.refusal = refusal_of(*db, entry, purchase::PurchaseItemChange::PermanentDelete);
    steps.change = [this, &entry] {
        purchase::delete_purchase_document_permanently(*db, entry.type, entry.id);
        return true;
    };
    if (!run_item_change(this, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Item Deleted"),
                                   entry.type + QLatin1Char(' ') + entry.number +
                                       QStringLiteral(" has been permanently deleted."));
    // Only this list is read again: unlike after a restore, nothing returns to the ledger lists.
    load_deleted_items();
}
