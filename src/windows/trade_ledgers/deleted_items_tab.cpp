/*
 * Lists a ledger's softly deleted documents and lets the user restore one or delete it for good.
 * Loading passes the list filler both actions as callbacks. Each action takes ready-made steps for
 * its kind of change, adds the ledger's refusal and the database call, and goes on to its success
 * message only if run_item_change returns true. Both then reload this list, and a restore also
 * signals which kind of document came back.
 */
#include "windows/trade_ledgers/deleted_items_tab.h"

#include "documents/user_interaction.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/item_change.h"
#include "windows/page_style.h"
#include "windows/trade_ledgers/archive_tabs.h"

#include <QTableWidget>
#include <QVBoxLayout>

DeletedItemsTab::DeletedItemsTab(BasePage& page, const ArchiveTabsLedger& ledger) : page(page), ledger(ledger)
{
    QVBoxLayout* layout = tab_layout(this);
    deleted_table = archive_list(ledger, QStringLiteral("Deleted Date"));
    layout->addWidget(deleted_table);
}

void DeletedItemsTab::load_deleted_items()
{
    DatabaseService& db = *page.db;
    const trade::ItemLists& lists = ledger.lists;
    show_deleted_items(
        deleted_table, db, deleted_items, [&db, &lists] { return trade::load_deleted_items(db, lists); },
        ledger.date_text, [this](const trade::ArchivedItem& entry) { restore_deleted_item(entry); },
        [this](const trade::ArchivedItem& entry) { permanently_delete_item(entry); });
}

void DeletedItemsTab::restore_deleted_item(const trade::ArchivedItem& entry)
{
    DatabaseService& db = *page.db;
    ItemChangeSteps steps = restore_steps(entry.type);
    steps.refusal = item_refusal(db, ledger, entry, trade::ItemChange::Restore);
    steps.change = [this, &db, &entry] {
        // The last argument is the deleted flag: false takes the mark off the document.
        trade::set_item_deleted(db, ledger.lists, entry.type, entry.id, false);
        return true;
    };
    if (!run_item_change(&page, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Success"), entry.type + QStringLiteral(" restored successfully!"));
    load_deleted_items();
    const trade::TradeLedger& books = ledger.lists.ledger;
    // The type is compared with the ledger's own nouns, so one chain serves both ledgers. The last
    // branch makes no check: a type that is neither the order's nor the document's noun counts as
    // a note.
    if (entry.type == books.order.noun)
        emit order_restored();
    else if (entry.type == books.document.noun)
        emit document_restored();
    else
        emit note_restored();
}

// The steps take the number as well as the type, unlike those of a restore.
void DeletedItemsTab::permanently_delete_item(const trade::ArchivedItem& entry)
{
    DatabaseService& db = *page.db;
    ItemChangeSteps steps = permanent_delete_steps(entry.type, entry.number);
    steps.refusal = item_refusal(db, ledger, entry, trade::ItemChange::PermanentDelete);
    steps.change = [this, &db, &entry] {
        // The refusal lets a type outside the ledger pass, so the change checks it again before
        // anything is deleted. Returning false reports that nothing was removed, after the warning
        // has told the user why.
        if (!trade::is_deletable_item_type(ledger.lists, entry.type)) {
            user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Unknown item type: ") + entry.type);
            return false;
        }
        trade::delete_item_permanently(db, ledger.lists, entry.type, entry.id);
        return true;
    };
    if (!run_item_change(&page, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Item Deleted"),
                                   entry.type + QLatin1Char(' ') + entry.number +
                                       QStringLiteral(" has been permanently deleted."));
    load_deleted_items();
}

void DeletedItemsTab::clear_rows()
{
    // Dropping the rows leaves the column headers in place, ready for the next load.
    deleted_table->setRowCount(0);
    deleted_table->clearContents();
}
