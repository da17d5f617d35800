#include "windows/purchase_ledger/purchase_orders_tab.h"

#include "core/console.h"
#include "core/error_text.h"
#include "services/purchase/purchase_orders.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/page_style.h"
#include "windows/purchase_ledger/purchase_tab_parts.h"
#include "windows/trade_ledgers/document_tab_parts.h"
#include "widgets/column_fit.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kGreyedButton = QStringLiteral("QPushButton { font-size: 10px; padding: 2px 8px; "
                                             "background-color: #bdc3c7; color: #7f8c8d; }");

}  // namespace

PurchaseOrdersTab::PurchaseOrdersTab(BasePage& page) : page(page)
{
    const DocumentTabTop top =
        document_tab_top(this, QStringLiteral("Add Purchase Order"), QStringLiteral("Search purchase orders..."));
    connect(top.add, &QPushButton::clicked, this, [this] { emit add_requested(); });
    po_search_input = top.search;
    connect(po_search_input, &QLineEdit::textChanged, this, [this] { filter_pos(); });
    po_table = document_list_table();
    top.layout->addWidget(po_table);
}

void PurchaseOrdersTab::load_purchase_orders()
{
    QVector<purchase::PurchaseOrderRow> orders;
    try {
        orders = purchase::load_purchase_order_rows(*page.db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading purchase orders: ") + error_text(error));
    }
    po_table->setSortingEnabled(false);
    po_table->setUpdatesEnabled(false);
    po_table->clear();
    po_table->setColumnCount(9);
    po_table->setHorizontalHeaderLabels({QStringLiteral("S/No"), QStringLiteral("PO #"), QStringLiteral("Supplier"),
                                         QStringLiteral("Date"), QStringLiteral("Expected"), QStringLiteral("Total"),
                                         QStringLiteral("Status"), QStringLiteral("Attachment"),
                                         QStringLiteral("Actions")});
    po_table->setRowCount(orders.size());
    for (int row = 0; row < orders.size(); ++row) {
        const purchase::PurchaseOrderRow& order = orders.at(row);
        const QStringList cells = {QString::number(row + 1),
                                   order.po_number,
                                   order.supplier_text,
                                   purchase_date_display(order.po_date),
                                   purchase_date_display(order.expected_date),
                                   order.total_text,
                                   order.status_text};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells.at(column));
            item->setToolTip(cells.at(column));
            po_table->setItem(row, column, item);
        }
        if (!order.attachment_path.isEmpty()) {
            auto* clip = new QPushButton(QStringLiteral("📎"));
            clip->setFlat(true);
            clip->setCursor(Qt::PointingHandCursor);
            clip->setToolTip(attachment_tip(order.attachment_path));
            const QString path = order.attachment_path;
            connect(clip, &QPushButton::clicked, this, [this, path] { open_document_attachment(this, path); });
            po_table->setCellWidget(row, 7, clip);
        }
        po_table->setCellWidget(row, 8, _purchase_order_actions(order));
    }
    po_table->horizontalHeader()->setStretchLastSection(true);
    // The supplier and the status give way first where the room runs out: the buttons stay in sight.
    fit_columns_in_view(po_table, {2, 6});
    po_table->setUpdatesEnabled(true);
    filter_pos();
}

QWidget* PurchaseOrdersTab::_purchase_order_actions(const purchase::PurchaseOrderRow& order)
{
    const Record record{{QStringLiteral("id"), order.id}, {QStringLiteral("po_number"), order.po_number}};
    QPushButton* edit = make_action_button(QStringLiteral("Edit"), QStringLiteral("#f39c12"));
    connect(edit, &QPushButton::clicked, this, [this, record] { emit edit_requested(record); });
    QPushButton* preview = make_action_button(QStringLiteral("Preview"), QStringLiteral("#3498db"));
    connect(preview, &QPushButton::clicked, this, [this, record] { emit preview_requested(record); });
    QPushButton* remove = make_action_button(QStringLiteral("Delete"), QStringLiteral("#e74c3c"));
    const qint64 id = order.id;
    connect(remove, &QPushButton::clicked, this, [this, id] { emit delete_requested(id); });
    if (order.converted) {
        for (QPushButton* button : {edit, remove}) {
            button->setEnabled(false);
            button->setStyleSheet(kGreyedButton);
        }
        edit->setToolTip(QStringLiteral("Cannot edit - purchase order has been converted to bill"));
        remove->setToolTip(QStringLiteral("Cannot delete - purchase order has been converted to bill"));
        return action_cell({edit, preview, remove});
    }
    QPushButton* convert = make_action_button(QStringLiteral("Convert to Bill"), QStringLiteral("#27ae60"));
    connect(convert, &QPushButton::clicked, this, [this, record] { emit convert_requested(record); });
    return action_cell({edit, convert, preview, remove});
}

void PurchaseOrdersTab::filter_pos()
{
    filter_table_rows(po_table, po_search_input->text());
}

