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

// A ledger page's "Archives" tab: the archived invoices or bills, each with its "Unarchive".
class ArchivesTab : public QWidget {
    Q_OBJECT
public:
    ArchivesTab(BasePage& page, const ArchiveTabsLedger& ledger);

    void load_archives();
    void unarchive_item(const trade::ArchivedItem& entry);

    // Empties the list before a load, so a failed one shows nothing stale.
    void clear_rows();

signals:
    // An invoice or bill came back; the page reloads the archives and its document list through
    // its loaders.
    void document_unarchived();

private:
    friend class testing_support::ArchiveTabsDriver;

    QTableWidget* archives_table = nullptr;
    // The rows listed, in the order drawn; each row's actions cell holds its position here.
    QVector<trade::ArchivedItem> archived_items;

    BasePage& page;
    const ArchiveTabsLedger& ledger;
};
