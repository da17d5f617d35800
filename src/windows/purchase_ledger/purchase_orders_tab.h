#pragma once

#include "services/purchase/purchase_orders.h"
#include "storage/sqlite_connection.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

class BasePage;
class PurchaseOrderListModel;
class QLineEdit;
class QTableView;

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

    // The list as shown, for the exports: the texts of `columns` of every order in the order
    // the rows show, those the search hides included; how many orders it holds.
    QVector<QStringList> listed_texts(const QVector<int>& columns) const;
    int listed_count() const;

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
    QTableView* po_table = nullptr;
    PurchaseOrderListModel* po_model = nullptr;

    // A row's button, clicked.
    void _act(const purchase::PurchaseOrderRow& order, int button);

    BasePage& page;
};
