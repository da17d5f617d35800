/*
 * Lists the archived bills and brings one back on request. load_archives fills the table and
 * archived_items together and routes a row's action to unarchive_item, which goes through
 * run_item_change and stops there if that returns false.
 */
#include "windows/purchase_ledger/purchase_archives_tab.h"

#include "documents/user_interaction.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/item_change.h"
#include "windows/page_style.h"
#include "windows/purchase_ledger/purchase_item_refusal.h"
#include "windows/purchase_ledger/purchase_tab_parts.h"

#include <QTableWidget>
#include <QVBoxLayout>

PurchaseArchivesTab::PurchaseArchivesTab(BasePage& page) : page(page)
{
    QVBoxLayout* layout = tab_layout(this);
    archives_table = purchase_item_list(QStringLiteral("Amount"));
    layout->addWidget(archives_table);
}

void PurchaseArchivesTab::load_archives()
{
    DatabaseService& db = *page.db;
    show_archived_items(
        archives_table, db, archived_items, [&db] { return purchase::load_archived_bills(db); }, &purchase_date_display,
        [this](const purchase::PurchaseItem& entry) { unarchive_item(entry); });
}

void PurchaseArchivesTab::unarchive_item(const purchase::PurchaseItem& entry)
{
    DatabaseService& db = *page.db;
    ItemChangeSteps steps = unarchive_steps(entry.type);
    steps.refusal = purchase_item_refusal(db, entry, purchase::PurchaseItemChange::Unarchive);
    // The callback borrows entry and db, so steps must not be kept beyond this call.
    steps.change = [&db, &entry] {
        purchase::unarchive_bill(db, entry.id);
        return true;
    };
    if (!run_item_change(&page, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Success"),
                                   entry.type + QStringLiteral(" unarchived successfully!"));
    // Comes after the last use of entry, because the page answers the signal by reloading the
    // archives.
    emit bill_unarchived();
}
