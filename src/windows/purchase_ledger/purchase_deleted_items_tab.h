#pragma once

#include "services/purchase/purchase_archives.h"

#include <QVector>
#include <QWidget>

class BasePage;
class QTableWidget;

// The purchase page's "Deleted Items" tab: the deleted orders, bills and debit notes, each with
// its "Restore" and its deleting for good.
class PurchaseDeletedItemsTab : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseDeletedItemsTab(BasePage& page);

    void load_deleted_items();
    void restore_deleted_item(const purchase::PurchaseItem& entry);
    void permanently_delete_item(const purchase::PurchaseItem& entry);

    QTableWidget* deleted_table = nullptr;
    // The rows listed, in the order drawn; each row's actions cell holds its position here.
    QVector<purchase::PurchaseItem> deleted_items;

signals:
    // A document came back to its list; the page reloads that list through its loader.
    void purchase_order_restored();
    void bill_restored();
    void debit_note_restored();

private:
    BasePage& page;
};
