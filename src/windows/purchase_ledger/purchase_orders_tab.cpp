/*
 * Shows the purchase orders in a table and turns clicks on a row's buttons into signals. A load
 * reads the rows from the database, hands them to the list model and then refits the columns to
 * what came back. The model answers for text, sort value, paperclip and button state out of that
 * one vector, by record number. A clicked button comes back as a record number too, is resolved to
 * its order and leaves as a signal, so no order is changed here.
 */
#include "windows/purchase_ledger/purchase_orders_tab.h"

#include "core/console.h"
#include "core/error_text.h"
#include "services/purchase/purchase_orders.h"
#include "storage/database.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/action_list_model.h"
#include "widgets/column_fit.h"
#include "windows/base_page.h"
#include "windows/page_style.h"
#include "windows/purchase_ledger/purchase_tab_parts.h"
#include "windows/trade_ledgers/document_tab_parts.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The values are column positions, so they must run in the same order as the titles the model's
// constructor passes to its base.
enum Column { SerialNo, Number, Supplier, Date, Expected, Total, Status, Attachment, Actions };
// Also positions: the button list given to show_action_list and the lists in actions_data follow
// this order, and a new button needs an entry at the same place in each.
enum Button { Edit, Convert, Preview, Delete };

}  // namespace

// The orders of a load, newest first; a converted order's Edit and Delete greyed out and its
// "Convert to Bill" gone.
class PurchaseOrderListModel : public ActionListModel {
public:
    explicit PurchaseOrderListModel(QObject* parent)
        : ActionListModel({QStringLiteral("S/No"), QStringLiteral("PO #"), QStringLiteral("Supplier"),
                           QStringLiteral("Date"), QStringLiteral("Expected"), QStringLiteral("Total"),
                           QStringLiteral("Status"), QStringLiteral("Attachment"), QStringLiteral("Actions")},
                          parent)
    {
        set_serial_column(SerialNo);
        set_attachment_column(Attachment);
    }

    void set_orders(QVector<purchase::PurchaseOrderRow> orders)
    {
        // The reset encloses both the swap and the new count, so the view drops its old indexes
        // before it asks for records of the new vector.
        beginResetModel();
        orders_ = std::move(orders);
        // Counted from the member, because `orders` has been moved from by now.
        show_records(orders_.size());
        endResetModel();
    }
    // `record` is a position in the loaded vector, not a row on the screen; a view row goes
    // through record_at first. The reference holds until the next set_orders.
    const purchase::PurchaseOrderRow& order(int record) const { return orders_.at(record); }

protected:
    QString text(int record, int column) const override
    {
        const purchase::PurchaseOrderRow& order = orders_.at(record);
        switch (column) {
        case Number:
            return order.po_number;
        case Supplier:
            return order.supplier_text;
        case Date:
            return purchase_date_display(order.po_date);
        case Expected:
            return purchase_date_display(order.expected_date);
        case Total:
            return order.total_text();
        case Status:
            return order.status_text;
        // The serial number, paperclip and button columns have no text of their own here.
        default:
            return QString();
        }
    }

    // Dates and totals sort by the stored value instead of the shown text: as text, 1000 would
    // come before 200. The other columns keep the base's key.
    QVariant sort_key(int record, int column) const override
    {
        const purchase::PurchaseOrderRow& order = orders_.at(record);
        if (column == Date)
            return order.po_date;
        if (column == Expected)
            return order.expected_date;
        if (column == Total)
            return order.total;
        return ActionListModel::sort_key(record, column);
    }

    QVariant attachment_data(int record, int role) const override
    {
        return attachment_clip(orders_.at(record).attachment_path, role);
    }

    QVariant actions_data(int record, int role) const override
    {
        // An order still open only states that its four buttons are visible; for the other roles
        // the invalid QVariant leaves the matter unset.
        if (!orders_.at(record).converted)
            return role == ActionButtonsDelegate::VisibleRole ? QVariantList{true, true, true, true} : QVariant();
        switch (role) {
        case ActionButtonsDelegate::VisibleRole:
            // Position 1 is Convert, so that button alone goes. Edit at 0 and Delete at 3 stay
            // visible, are switched off by the EnabledRole list, and explain themselves through
            // the tooltips at the same positions.
            return QVariantList{true, false, true, true};
        case ActionButtonsDelegate::EnabledRole:
            return QVariantList{false, true, true, false};
        case ActionButtonsDelegate::ToolTipsRole:
            return QStringList{QStringLiteral("Cannot edit - purchase order has been converted to bill"), QString(),
                               QString(), QStringLiteral("Cannot delete - purchase order has been converted to bill")};
        default:
            return QVariant();
        }
    }

private:
    QVector<purchase::PurchaseOrderRow> orders_;
};

PurchaseOrdersTab::PurchaseOrdersTab(BasePage& page) : page(page)
{
    const DocumentTabTop top =
        document_tab_top(this, QStringLiteral("Add Purchase Order"), QStringLiteral("Search purchase orders..."));
    connect(top.add, &QPushButton::clicked, this, [this] { emit add_requested(); });
    po_search_input = top.search;
    connect(po_search_input, &QLineEdit::textChanged, this, [this] { filter_pos(); });
    po_table = document_list_table();
    po_model = new PurchaseOrderListModel(this);
    const QString black = QStringLiteral("#000000");
    // The specs stand in Button order, as the callback gets the position of the clicked one. Edit
    // and Delete alone carry the two extra colours, being the buttons a converted order disables.
    show_action_list(po_table, po_model,
                     {{QStringLiteral("Edit"), QStringLiteral("#f39c12"), QString(), black, false, false,
                       QStringLiteral("#bdc3c7"), QStringLiteral("#7f8c8d")},
                      {QStringLiteral("Convert to Bill"), QStringLiteral("#27ae60"), QString(), black},
                      {QStringLiteral("Preview"), QStringLiteral("#3498db"), QString(), black},
                      {QStringLiteral("Delete"), QStringLiteral("#e74c3c"), QString(), black, false, false,
                       QStringLiteral("#bdc3c7"), QStringLiteral("#7f8c8d")}},
                     this, [this](int record, int button) { _act(po_model->order(record), button); });
    connect(po_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != Attachment)
            return;
        // The clicked row is a place on the screen, which sorting and searching change, so
        // record_at turns it into the record: after a sort, row 0 may well be record 7.
        const QString path = po_model->order(po_model->record_at(index.row())).attachment_path;
        if (!path.isEmpty())
            open_document_attachment(this, path);
    });
    show_pointing_hand_over(po_table, Attachment);
    top.layout->addWidget(po_table);
}

void PurchaseOrdersTab::load_purchase_orders()
{
    // Stays empty if the read throws, so a failed load empties the list instead of leaving the
    // earlier orders on show; the error goes to the console only.
    QVector<purchase::PurchaseOrderRow> orders;
    try {
        orders = purchase::load_purchase_order_rows(*page.db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading purchase orders: ") + error_text(error));
    }
    // Must be asked before the move below, which takes the rows out of `orders`.
    const bool with_attachment = any_attachment(orders);
    po_model->set_orders(std::move(orders));
    // Where the room runs out the status gives way first, no further than the status itself (the
    // bill it became may go), then the supplier: the figures and the buttons stay in sight, and
    // the supplier takes any room left over.
    hide_column_while_empty(po_table, Attachment, with_attachment);
    fit_columns_in_view(po_table, {{Status, GivesWay::ToLead}, Supplier}, Supplier);
}

void PurchaseOrdersTab::_act(const purchase::PurchaseOrderRow& order, int button)
{
    // Copied out of the order before any signal goes out: a slot that reloads the list replaces
    // the vector `order` refers to, while this record stays whole.
    const Record record{{QStringLiteral("id"), order.id}, {QStringLiteral("po_number"), order.po_number}};
    switch (button) {
    case Edit:
        emit edit_requested(record);
        break;
    case Convert:
        emit convert_requested(record);
        break;
    case Preview:
        emit preview_requested(record);
        break;
    case Delete:
        emit delete_requested(record.value(QStringLiteral("id")).toLongLong());
        break;
    default:
        break;
    }
}

void PurchaseOrdersTab::filter_pos() { po_model->set_search(po_search_input->text()); }

QVector<QStringList> PurchaseOrdersTab::listed_texts(const QVector<int>& columns) const
{
    return po_model->texts_in_shown_order(columns);
}

int PurchaseOrdersTab::listed_count() const { return po_model->record_count(); }
