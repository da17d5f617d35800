// Deleting invoices, one from its preview or the ticked ones in bulk, and copying an invoice.
#include "windows/sales_ledger/sales_ledger_page.h"

#include "services/sales/invoice_deletion.h"
#include "storage/database.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "windows/sales_ledger/invoices_tab.h"

#include <QDate>
#include <QDialog>

// Refusal and question cover all the ids together, but the deletion runs one by one, so a failure
// can leave part of the batch deleted.
void SalesLedgerPage::bulk_delete_invoices()
{
    // A reference, not a copy: clearing it after success removes the ticks in the tab itself.
    QSet<qint64>& selected_invoices = invoices_tab().selected_invoices;
    if (selected_invoices.isEmpty() || !ensure_can_modify())
        return;
    // List order first, then whatever ticks that order does not contain. Ticks 2, 5 and 8 with a
    // list order of 8, 2 give 8, 2, 5.
    QVector<qint64> ids = invoices_tab().ticked_in_list_order();
    for (const qint64 id : selected_invoices) {
        if (!ids.contains(id))
            ids.append(id);
    }
    // Kept for the message below, which is shown when the set is already empty.
    const int count = selected_invoices.size();
    int deleted = 0;
    try {
        if (!_confirm_deletion(sales::invoice_deletion_refusal(*db, ids), QStringLiteral("Delete Invoices"),
                               [&] { return sales::invoice_deletion_question(*db, ids); }))
            return;
        for (const qint64 id : ids) {
            sales::delete_invoice_with_dependants(*db, id);
            // Counted after each success, so a value above 0 in the handler means that the list on
            // screen is out of date.
            ++deleted;
        }
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("delete invoices"), error);
        // The invoices deleted before the failure are gone: the list must not offer them.
        if (deleted > 0)
            load_invoices();
        return;
    }
    selected_invoices.clear();
    user_interaction().information(this, QStringLiteral("Success"),
                                   QString::number(count) + QStringLiteral(" invoice(s) deleted successfully!"));
    load_invoices();
}

// A refusal, a "no" or an error returns before close(), so the preview remains open in these
// cases.
void SalesLedgerPage::delete_invoice_from_preview(qint64 invoice_id, QDialog* dialog)
{
    if (!ensure_can_modify())
        return;
    try {
        if (!_confirm_deletion(sales::invoice_deletion_refusal(*db, {invoice_id}), QStringLiteral("Delete Invoice"),
                               [&] { return sales::invoice_deletion_question(*db, {invoice_id}); }))
            return;
        sales::delete_invoice_with_dependants(*db, invoice_id);
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("delete invoice"), error);
        return;
    }
    // The deleted id must not stay ticked, or a later bulk action would still include it.
    invoices_tab().selected_invoices.remove(invoice_id);
    user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Invoice deleted!"));
    if (dialog)
        dialog->close();
    load_invoices();
}

// Without a preview there is no dialog to close; null is the value the shared method expects for
// that.
void SalesLedgerPage::delete_invoice(qint64 invoice_id) { delete_invoice_from_preview(invoice_id, nullptr); }

void SalesLedgerPage::copy_invoice(const Record& invoice)
{
    // Declared outside the try so that the dialog opens after it: the catch covers only the
    // preparation of the copy.
    Record copy;
    try {
        copy = sales::invoice_copy_record(*db, invoice, QDate::currentDate());
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("copy invoice"), error);
        return;
    }
    show_add_invoice_dialog(copy);
}
