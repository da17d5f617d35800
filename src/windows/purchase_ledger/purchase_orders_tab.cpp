// The Purchase Orders tab: the list with its actions, the conversion into a bill and deletion.
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/purchase/purchase_orders.h"
#include "storage/database.h"
#include "widgets/entry_fields.h"
#include "windows/page_style.h"
#include "windows/purchase_ledger/purchase_order_dialog.h"
#include "widgets/column_fit.h"

#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kGreyedButton = QStringLiteral("QPushButton { font-size: 10px; padding: 2px 8px; "
                                             "background-color: #bdc3c7; color: #7f8c8d; }");

}  // namespace

ConvertPoDialog::ConvertPoDialog(const QString& po_number, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Convert Purchase Order to Bill"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(QStringLiteral("Convert purchase order ") + po_number + QStringLiteral(" to bill?"));
    question->setTextFormat(Qt::PlainText);
    layout->addWidget(question);
    auto* form = new QFormLayout;
    bill_date_input = create_date_input(QDate::currentDate());
    form->addRow(QStringLiteral("Bill date:"), bill_date_input);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void PurchaseLedgerPage::load_purchase_orders()
{
    QVector<purchase::PurchaseOrderRow> orders;
    try {
        orders = purchase::load_purchase_order_rows(*db);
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
                                   _format_date_display(order.po_date),
                                   _format_date_display(order.expected_date),
                                   order.total_text,
                                   order.status_text};
        for (int column = 0; column < cells.size(); ++column)
            po_table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
        if (!order.attachment_path.isEmpty()) {
            auto* clip = new QPushButton(QStringLiteral("📎"));
            clip->setFlat(true);
            clip->setCursor(Qt::PointingHandCursor);
            clip->setToolTip(QStringLiteral("Attachment: ") + order.attachment_path + QStringLiteral("\nClick to open"));
            const QString path = order.attachment_path;
            connect(clip, &QPushButton::clicked, this, [this, path] { _open_bill_attachment(path); });
            po_table->setCellWidget(row, 7, clip);
        }
        po_table->setCellWidget(row, 8, _purchase_order_actions(order));
    }
    po_table->resizeColumnsToContents();
    // "S/No" and its numbers whole, however many rows.
    fit_columns_to_contents(po_table->horizontalHeader(), {0});
    po_table->horizontalHeader()->setStretchLastSection(true);
    po_table->setUpdatesEnabled(true);
    filter_pos();
}

QWidget* PurchaseLedgerPage::_purchase_order_actions(const purchase::PurchaseOrderRow& order)
{
    const Record record{{QStringLiteral("id"), order.id}, {QStringLiteral("po_number"), order.po_number}};
    QPushButton* edit = make_action_button(QStringLiteral("Edit"), QStringLiteral("#f39c12"));
    connect(edit, &QPushButton::clicked, this, [this, record] { show_add_po_dialog(record); });
    QPushButton* preview = make_action_button(QStringLiteral("Preview"), QStringLiteral("#3498db"));
    connect(preview, &QPushButton::clicked, this, [this, record] { preview_po(record); });
    QPushButton* remove = make_action_button(QStringLiteral("Delete"), QStringLiteral("#e74c3c"));
    const qint64 id = order.id;
    connect(remove, &QPushButton::clicked, this, [this, id] { delete_po(id); });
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
    connect(convert, &QPushButton::clicked, this, [this, record] { convert_po_to_bill(record); });
    return action_cell({edit, convert, preview, remove});
}

void PurchaseLedgerPage::filter_pos()
{
    filter_table_rows(po_table, po_search_input->text());
}

void PurchaseLedgerPage::convert_po_to_bill(const Record& po)
{
    if (!ensure_can_modify())
        return;
    ConvertPoDialog dialog(po.value(QStringLiteral("po_number")).toString(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const purchase::PurchaseOrderConversion result = purchase::convert_po_to_bill(
        *db, po.value(QStringLiteral("id")).toLongLong(), dialog.bill_date_input->text(), current_user_name());
    show_user_message(this, result.message);
    if (!result.ok)
        return;
    load_purchase_orders();
    load_bills();
}

void PurchaseLedgerPage::delete_po(qint64 po_id)
{
    if (!ensure_can_modify())
        return;
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Delete Purchase Order"),
                                       QStringLiteral("Are you sure you want to delete this purchase order?")))
        return;
    try {
        purchase::soft_delete_purchase_order(*db, po_id);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete purchase order:\n") + error_text(error));
        return;
    }
    load_purchase_orders();
}

void PurchaseLedgerPage::show_add_po_dialog() { show_add_po_dialog(std::nullopt); }

void PurchaseLedgerPage::show_add_po_dialog(const std::optional<Record>& po)
{
    try {
        _show_add_po_dialog_impl(po);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Failed to open PO dialog: ") + error_text(error));
        user_interaction().critical(this, QStringLiteral("PO Edit Error"),
                                    QStringLiteral("Failed to open PO dialog:\n\n") + error_text(error));
    }
}

void PurchaseLedgerPage::_show_add_po_dialog_impl(const std::optional<Record>& po)
{
    if (!ensure_can_modify())
        return;
    PurchaseOrderDialog dialog(*db, po, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    show_user_message(this, dialog.saved.message);
    load_purchase_orders();
}
