#pragma once

#include "documents/user_interaction.h"
#include "services/trade_ledgers/archived_items.h"

#include <QString>

#include <functional>
#include <optional>

class DatabaseService;
class QTableWidget;

// What a ledger's Archives and Deleted Items tabs do in their own way: the rules of its service
// (the status an unarchived document gets, which deletions are refused) and how its lists look.
struct ArchiveTabsLedger {
    const trade::ItemLists& lists;
    // Gives the archived document its status back; returns the status stored.
    QString (*unarchive)(DatabaseService& db, qint64 id);
    std::optional<UserMessage> (*refusal)(DatabaseService& db, const QString& type, qint64 id, trade::ItemChange change);
    // A stored date (or creation time) as the list shows it: the sales lists show it as stored,
    // the purchase lists as dd/mm/yyyy.
    QString (*date_text)(const QString& stored);
    // The sales lists hide the row numbers ("S/No" numbers the rows) and size their columns to a
    // few rows; the purchase lists stretch their last column.
    bool responsive_columns = false;
};

const ArchiveTabsLedger& sales_archive_tabs();
const ArchiveTabsLedger& purchase_archive_tabs();

// The list of either tab, its sixth column "Amount" or "Deleted Date".
QTableWidget* archive_list(const ArchiveTabsLedger& ledger, const QString& sixth_column);

// The rules' refusal of changing a listed document, asked when the change runs. A type not of the
// ledger is no refusal: the change tells it after its question.
std::function<std::optional<UserMessage>()> item_refusal(DatabaseService& db, const ArchiveTabsLedger& ledger,
                                                         const trade::ArchivedItem& entry, trade::ItemChange change);
