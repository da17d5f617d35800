/*
 * Lists a ledger's archived documents and gives one its status back on request. Loading passes the
 * list filler a loader, a date formatter and a callback into unarchive_item. That method runs the
 * refusal and the change as steps and, on success, emits a signal instead of reloading the list
 * itself.
 */
#include "windows/trade_ledgers/archives_tab.h"

#include "documents/user_interaction.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/item_change.h"
#include "windows/page_style.h"
#include "windows/trade_ledgers/archive_tabs.h"

#include <QTableWidget>
#include <QVBoxLayout>

ArchivesTab::ArchivesTab(BasePage& page, const ArchiveTabsLedger& ledger) : page(page), ledger(ledger)
{
    QVBoxLayout* layout = tab_layout(this);
    archives_table = archive_list(ledger, QStringLiteral("Amount"));
    layout->addWidget(archives_table);
}

void ArchivesTab::load_archives()
{
    // Read at each call and not in the constructor, so the page needs its database only by the
    // first load.
    DatabaseService& db = *page.db;
    const trade::TradeLedger& books = ledger.lists.ledger;
    show_archived_items(
        archives_table, db, archived_items, [&db, &books] { return trade::load_archived_items(db, books); },
        ledger.date_text, [this](const trade::ArchivedItem& entry) { unarchive_item(entry); });
}

void ArchivesTab::unarchive_item(const trade::ArchivedItem& entry)
{
    DatabaseService& db = *page.db;
    ItemChangeSteps steps = unarchive_steps(entry.type);
    steps.refusal = item_refusal(db, ledger, entry, trade::ItemChange::Unarchive);
    // Holds entry by reference, unlike the refusal's copy, so the caller's entry must stay alive
    // until run_item_change returns.
    steps.change = [this, &db, &entry] {
        ledger.unarchive(db, entry.id);
        return true;
    };
    if (!run_item_change(&page, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Success"),
                                   entry.type + QStringLiteral(" unarchived successfully!"));
    emit document_unarchived();
}

void ArchivesTab::clear_rows()
{
    archives_table->setRowCount(0);
    archives_table->clearContents();
}
