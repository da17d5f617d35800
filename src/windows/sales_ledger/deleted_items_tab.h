#pragma once

#include "services/sales/sales_archives.h"

#include <QVector>
#include <QWidget>

class BasePage;
class QTableWidget;

// The sales page's "Deleted Items" tab: the deleted estimates and credit notes, each with its
// "Restore" and its deleting for good.
class DeletedItemsTab : public QWidget {
    Q_OBJECT
public:
    explicit DeletedItemsTab(BasePage& page);

    // The dates show as stored.
    void load_deleted_items();
    void restore_deleted_item(const sales::ArchivedItem& entry);
    void permanently_delete_item(const sales::ArchivedItem& entry);

    QTableWidget* deleted_table = nullptr;
    // The entries behind the rows.
    QVector<sales::ArchivedItem> deleted_items;

signals:
    // A document came back to its list; the page reloads that list through its loader.
    void estimate_restored();
    void credit_note_restored();

private:
    BasePage& page;
};
