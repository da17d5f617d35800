/*
 * Lists soft-deleted sales documents in a table and lets the user restore one or remove it for
 * good. Loading hands the table and the entry list to a shared helper, together with callbacks
 * that lead back into this class. Both actions follow one path: prepare the steps for the document
 * type, add a refusal and a change, run them through the shared runner, then report and reload.
 * When the runner returns false, no success message appears and the list is not reloaded.
 */
#include "windows/sales_ledger/deleted_items_tab.h"

#include "documents/user_interaction.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/item_change.h"
#include "windows/page_style.h"
#include "windows/sales_ledger/document_tab_parts.h"
#include "windows/sales_ledger/item_refusal.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

DeletedItemsTab::DeletedItemsTab(BasePage& page) : page(page)
{
    QVBoxLayout* layout = tab_layout(this);
    deleted_table = list_table({QStringLiteral("S/No"), QStringLiteral("Type"), QStringLiteral("Number"),
                                QStringLiteral("Customer"), QStringLiteral("Date"), QStringLiteral("Deleted Date"),
                                QStringLiteral("Actions")});
    deleted_table->verticalHeader()->hide();
    make_table_responsive(deleted_table);
    measure_few_rows(deleted_table);
    layout->addWidget(deleted_table);
}

void DeletedItemsTab::load_deleted_items()
{
    DatabaseService& db = *page.db;
    show_deleted_items(
        deleted_table, db, deleted_items, [&db] { return sales::load_soft_deleted_documents(db); },
        [](const QString& date) { return date; }, [this](const sales::ArchivedItem& entry) { restore_deleted_item(entry); },
        [this](const sales::ArchivedItem& entry) { permanently_delete_item(entry); });
}

void DeletedItemsTab::restore_deleted_item(const sales::ArchivedItem& entry)
{
    DatabaseService& db = *page.db;
    ItemChangeSteps steps = restore_steps(entry.type);
    // The refusal is worked out before the runner starts, from the entry and the kind of change,
    // so restoring and permanent deletion can be refused on different grounds.
    steps.refusal = sales_item_refusal(db, entry, sales::ItemChange::Restore);
    // The step holds the entry and database by reference, so it has to run before this method
    // returns. Passing false clears the deleted state; the document itself is not recreated.
    steps.change = [&db, &entry] {
        sales::set_document_deleted(db, entry.type, entry.id, false);
        return true;
    };
    if (!run_item_change(&page, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Success"), entry.type + QStringLiteral(" restored successfully!"));
    load_deleted_items();
    if (entry.type == sales::estimate_item_type)
        emit estimate_restored();
    else
        emit credit_note_restored();
}

void DeletedItemsTab::permanently_delete_item(const sales::ArchivedItem& entry)
{
    DatabaseService& db = *page.db;
    ItemChangeSteps steps = permanent_delete_steps(entry.type, entry.number);
    steps.refusal = sales_item_refusal(db, entry, sales::ItemChange::PermanentDelete);
    steps.change = [this, &db, &entry] {
        // The type is checked before the delete call, so an entry of an unknown type gets a
        // warning and never reaches the database. Returning false tells the runner that nothing
        // was changed.
        if (!sales::is_deletable_item_type(entry.type)) {
            user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Unknown item type: ") + entry.type);
            return false;
        }
        sales::delete_document_permanently(db, entry.type, entry.id);
        return true;
    };
    if (!run_item_change(&page, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Item Deleted"),
                                   entry.type + QLatin1Char(' ') + entry.number +
                                       QStringLiteral(" has been permanently deleted."));
    load_deleted_items();
}
