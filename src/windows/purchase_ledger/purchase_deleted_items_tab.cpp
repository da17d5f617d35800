/*
 * Lists the deleted purchase documents and offers two ways out of the list: restoring and deleting
 * for good. load_deleted_items fills the table and deleted_items together and gives the rows a
 * callback for each way. Both go through run_item_change, end quietly if it returns false, and
 * otherwise report success and reload the list.
 */
#include "windows/purchase_ledger/purchase_deleted_items_tab.h"

#include "documents/user_interaction.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/item_change.h"
#include "windows/page_style.h"
#include "windows/purchase_ledger/purchase_item_refusal.h"
#include "windows/purchase_ledger/purchase_tab_parts.h"

#include <QTableWidget>
#include <QVBoxLayout>

PurchaseDeletedItemsTab::PurchaseDeletedItemsTab(BasePage& page) : page(page)
{
    QVBoxLayout* layout = tab_layout(this);
    deleted_table = purchase_item_list(QStringLiteral("Deleted Date"));
    layout->addWidget(deleted_table);
}

void PurchaseDeletedItemsTab::load_deleted_items()
{
    DatabaseService& db = *page.db;
    show_deleted_items(
        deleted_table, db, deleted_items, [&db] { return purchase::load_soft_deleted_purchase_documents(db); },
        &purchase_date_display, [this](const purchase::PurchaseItem& entry) { restore_deleted_item(entry); },
        [this](const purchase::PurchaseItem& entry) { permanently_delete_item(entry); });
}

// A restore tells the page which list gained a document. Orders and bills are recognised by their
// type and the remaining type counts as a debit note, so a further document type would need its
// own branch and signal.
void PurchaseDeletedItemsTab::restore_deleted_item(const purchase::PurchaseItem& entry)
{
    DatabaseService& db = *page.db;
    ItemChangeSteps steps = restore_steps(entry.type);
    steps.refusal = purchase_item_refusal(db, entry, purchase::PurchaseItemChange::Restore);
    // The callback returns true whenever the service call comes back, so a failure can only show
    // as an exception.
    steps.change = [&db, &entry] {
        purchase::restore_purchase_document(db, entry.type, entry.id);
        return true;
    };
    if (!run_item_change(&page, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Success"),
                                   entry.type + QStringLiteral(" restored successfully!"));
    load_deleted_items();
    if (entry.type == purchase::purchase_order_item_type)
        emit purchase_order_restored();
    else if (entry.type == purchase::bill_item_type)
        emit bill_restored();
    else
        emit debit_note_restored();
}

// No signal is emitted here, unlike after a restore: only the deleted list is reloaded. For type
// "Bill" and number "B-12" the message reads "Bill B-12 has been permanently deleted."
void PurchaseDeletedItemsTab::permanently_delete_item(const purchase::PurchaseItem& entry)
{
    DatabaseService& db = *page.db;
    ItemChangeSteps steps = permanent_delete_steps(entry.type, entry.number);
    steps.refusal = purchase_item_refusal(db, entry, purchase::PurchaseItemChange::PermanentDelete);
    steps.change = [&db, &entry] {
        purchase::delete_purchase_document_permanently(db, entry.type, entry.id);
        return true;
    };
    if (!run_item_change(&page, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Item Deleted"),
                                   entry.type + QLatin1Char(' ') + entry.number +
                                       QStringLiteral(" has been permanently deleted."));
    load_deleted_items();
}
