#pragma once

#include "services/sales/sales_archives.h"

#include <QVector>
#include <QWidget>

class BasePage;
class QTableWidget;

// The sales page's "Archives" tab: the archived invoices, each with its "Unarchive".
class ArchivesTab : public QWidget {
    Q_OBJECT
public:
    explicit ArchivesTab(BasePage& page);

    // The dates show as stored.
    void load_archives();
    void unarchive_item(const sales::ArchivedItem& entry);

    QTableWidget* archives_table = nullptr;
    // The entries behind the rows.
    QVector<sales::ArchivedItem> archived_items;

signals:
    // An invoice came back; the page reloads the archives and the invoices through its loaders.
    void invoice_unarchived();

private:
    BasePage& page;
};
