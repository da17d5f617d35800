/*
 * Ties each ledger's service functions and list style into one record, so the same tab code serves
 * sales and purchases. Each record is built on first use and then shared by reference for the rest
 * of the program. archive_list builds an empty table in the record's style, and item_refusal turns
 * the record's rule into a check that can run later.
 */
#include "windows/trade_ledgers/archive_tabs.h"

#include "services/purchase/purchase_archives.h"
#include "services/sales/sales_archives.h"
#include "windows/page_style.h"
#include "windows/trade_ledgers/document_tab_parts.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

// Fills the date_text slot where purchases put a formatter, so callers need no branch for sales.
QString as_stored(const QString& date) { return date; }

}  // namespace

const ArchiveTabsLedger& sales_archive_tabs()
{
    static const ArchiveTabsLedger ledger{trade::sales_item_lists(), &sales::unarchive_invoice,
                                          &sales::item_change_refusal, &as_stored, true};
    return ledger;
}

const ArchiveTabsLedger& purchase_archive_tabs()
{
    static const ArchiveTabsLedger ledger{trade::purchase_item_lists(), &purchase::unarchive_bill,
                                          &purchase::purchase_item_change_refusal, &purchase_date_display, false};
    return ledger;
}

QTableWidget* archive_list(const ArchiveTabsLedger& ledger, const QString& sixth_column)
{
    QTableWidget* table = list_table({QStringLiteral("S/No"), QStringLiteral("Type"), QStringLiteral("Number"),
                                      ledger.lists.ledger.party_noun, QStringLiteral("Date"), sixth_column,
                                      QStringLiteral("Actions")});
    if (ledger.responsive_columns) {
        table->verticalHeader()->hide();
        make_table_responsive(table);
        measure_few_rows(table);
    } else {
        table->horizontalHeader()->setStretchLastSection(true);
    }
    return table;
}

std::function<std::optional<UserMessage>()> item_refusal(DatabaseService& db, const ArchiveTabsLedger& ledger,
                                                         const trade::ArchivedItem& entry, trade::ItemChange change)
{
    // The entry is copied into the closure, but db and ledger are held by reference, so both must
    // outlive the returned function.
    return [&db, &ledger, entry, change]() -> std::optional<UserMessage> {
        // Keeps a type the ledger doesn't know from reaching the service's rule.
        if (!trade::is_item_type(ledger.lists.ledger, entry.type))
            return std::nullopt;
        return ledger.refusal(db, entry.type, entry.id, change);
    };
}
