#pragma once

#include "services/purchase/purchase_orders.h"
#include "storage/sqlite_connection.h"

#include <QWidget>

class BasePage;
class QLineEdit;
class QTableWidget;

namespace testing_support {
class PurchaseOrdersTabDriver;
}

// The purchase page's "Purchase Orders" tab: the list with its paperclips, actions and search.
// What a row's button does (the order dialog, the conversion into a bill, the preview, the
// deletion) is the page's: the tab asks for it through its signals.
class PurchaseOrdersTab : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseOrdersTab(BasePage& page);

    void load_purchase_orders();
    void filter_pos();

    // The list as shown, for the exports.
    const QTableWidget* list_table() const { return po_table; }

signals:
    void add_requested();
    // Records with `id` and `po_number`.
    void edit_requested(const Record& po);
    void convert_requested(const Record& po);
    void preview_requested(const Record& po);
    void delete_requested(qint64 po_id);

private:
    friend class testing_support::PurchaseOrdersTabDriver;

    QLineEdit* po_search_input = nullptr;
    QTableWidget* po_table = nullptr;

    // The actions cell of one purchase order row.
    QWidget* _purchase_order_actions(const purchase::PurchaseOrderRow& order);

    BasePage& page;
};
