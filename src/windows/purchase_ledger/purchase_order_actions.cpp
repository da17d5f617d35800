/*
 * Runs the operations on purchase orders from the user's side: check the right to modify, ask,
 * hand the work to the purchase services or the order dialog, report, and reload the lists that
 * changed. A refusal or a cancelled question ends an operation before anything is written. The
 * page is reached through the context, which also supplies the database and the reloads.
 */
#include "windows/purchase_ledger/purchase_order_actions.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/purchase/purchase_orders.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/purchase_ledger/convert_po_dialog.h"
#include "windows/purchase_ledger/purchase_ledger_context.h"
#include "windows/purchase_ledger/purchase_order_dialog.h"

void PurchaseOrderActions::convert_po_to_bill(const Record& po)
{
    BasePage& page = context.page();
    if (!page.ensure_can_modify())
        return;
    ConvertPoDialog dialog(po.value(QStringLiteral("po_number")).toString(), &page);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const purchase::PurchaseOrderConversion result = purchase::convert_po_to_bill(
        context.database(), po.value(QStringLiteral("id")).toLongLong(), dialog.bill_date(), page.current_user_name());
    // The service's message is shown for success and refusal alike; a refusal then leaves the
    // lists as they are.
    show_user_message(&page, result.message);
    if (!result.ok)
        return;
    // A conversion touches both an order and a bill, so both lists are reloaded.
    context.load_purchase_orders();
    context.load_bills();
}

void PurchaseOrderActions::delete_po(qint64 po_id)
{
    BasePage& page = context.page();
    if (!page.ensure_can_modify())
        return;
    if (!user_interaction().ask_yes_no(&page, QStringLiteral("Delete Purchase Order"),
                                       QStringLiteral("Are you sure you want to delete this purchase order?")))
        return;
    try {
        purchase::soft_delete_purchase_order(context.database(), po_id);
    } catch (const std::exception& error) {
        // After a failure the list is not reloaded.
        context.show_failure(QStringLiteral("delete purchase order"), error);
        return;
    }
    context.load_purchase_orders();
}

void PurchaseOrderActions::show_add_po_dialog(const std::optional<Record>& po)
{
    // The dialog's constructor reads the order and throws if it is gone, so the guard covers
    // building the dialog as well as running it.
    try {
        _show_add_po_dialog_impl(po);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Failed to open PO dialog: ") + error_text(error));
        user_interaction().critical(&context.page(), QStringLiteral("PO Edit Error"),
                                    QStringLiteral("Failed to open PO dialog:\n\n") + error_text(error));
    }
}

void PurchaseOrderActions::_show_add_po_dialog_impl(const std::optional<Record>& po)
{
    BasePage& page = context.page();
    if (!page.ensure_can_modify())
        return;
    PurchaseOrderDialog dialog(context.database(), po, &page);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The outcome is read from the dialog after exec() returns, while the dialog is still on the
    // stack.
    show_user_message(&page, dialog.saved.shown());
    context.load_purchase_orders();
}
