#pragma once

#include "services/trade_ledgers/archived_items.h"

#include <QVector>
#include <QWidget>

class BasePage;
class QTableWidget;
struct ArchiveTabsLedger;

namespace testing_support {
class ArchiveTabsDriver;
}

// A ledger page's "Deleted Items" tab: the documents the ledger deletes softly (estimates and
// credit notes; purchase orders, bills and debit notes), each with its "Restore" and its
// deleting for good.
class DeletedItemsTab : public QWidget {
    Q_OBJECT
public:
    DeletedItemsTab(BasePage& page, const ArchiveTabsLedger& ledger);

    void load_deleted_items();
    void restore_deleted_item(const trade::ArchivedItem& entry);
    void permanently_delete_item(const trade::ArchivedItem& entry);

    // Empties the list before a load, so a failed one shows nothing stale.
    void clear_rows();

signals:
    // A document came back to its list; the page reloads that list through its loader.
    void order_restored();
    void document_restored();
    void note_restored();

private:
    friend class testing_support::ArchiveTabsDriver;

    QTableWidget* deleted_table = nullptr;
    // The rows listed, in the order drawn; each row's actions cell holds its position here.
    QVector<trade::ArchivedItem> deleted_items;

    BasePage& page;
    const ArchiveTabsLedger& ledger;
};
