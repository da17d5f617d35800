// The purchase order operations: the order dialog, the conversion into a bill (asking the bill
// date) and deletion, each with its question and messages.
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/purchase/purchase_orders.h"
#include "storage/database.h"
#include "widgets/entry_fields.h"
#include "windows/purchase_ledger/purchase_order_dialog.h"

#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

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
        _show_failure(QStringLiteral("delete purchase order"), error);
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
    show_user_message(this, dialog.saved.shown());
    load_purchase_orders();
}
