/*
 * Lists the archived invoices in a table and brings one back on request. Loading hands the table,
 * the entry list and a row action to a shared helper, and that action leads to unarchive_item.
 * There the shared item-change routine runs the steps, and only its success leads to the message
 * and the signal on which the page reloads.
 */
#include "windows/sales_ledger/archives_tab.h"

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

ArchivesTab::ArchivesTab(BasePage& page) : page(page)
{
    QVBoxLayout* layout = tab_layout(this);
    archives_table = list_table({QStringLiteral("S/No"), QStringLiteral("Type"), QStringLiteral("Number"),
                                 QStringLiteral("Customer"), QStringLiteral("Date"), QStringLiteral("Amount"),
                                 QStringLiteral("Actions")});
    // "S/No" numbers the rows.
    archives_table->verticalHeader()->hide();
    make_table_responsive(archives_table);
    measure_few_rows(archives_table);
    layout->addWidget(archives_table);
}

void ArchivesTab::load_archives()
{
    DatabaseService& db = *page.db;
    show_archived_items(
        archives_table, db, archived_items, [&db] { return sales::load_archived_invoices(db); },
        [](const QString& date) { return date; }, [this](const sales::ArchivedItem& entry) { unarchive_item(entry); });
}

void ArchivesTab::unarchive_item(const sales::ArchivedItem& entry)
{
    DatabaseService& db = *page.db;
    ItemChangeSteps steps = unarchive_steps(entry.type);
    // Adds what is particular to this entry to the general steps for its type: the refusal and the
    // change itself.
    steps.refusal = sales_item_refusal(db, entry, sales::ItemChange::Unarchive);
    // Holds db and entry by reference, so steps must not outlive this call. It returns true
    // whenever unarchive_invoice comes back; a failure there can only show as an exception.
    steps.change = [&db, &entry] {
        sales::unarchive_invoice(db, entry.id);
        return true;
    };
    if (!run_item_change(&page, entry.id, steps))
        return;
    user_interaction().information(this, QStringLiteral("Success"),
                                   entry.type + QStringLiteral(" unarchived successfully!"));
    // Comes last because the reload it sets off may replace archived_items, and entry may refer
    // into that list. Nothing may read entry after this.
    emit invoice_unarchived();
}
