// Bill entry, copying and deletion on the purchase page.
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "services/purchase/bill_deletion.h"
#include "services/purchase/bill_entry.h"
#include "storage/database.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "windows/purchase_ledger/bill_dialog.h"

void PurchaseLedgerPage::show_add_bill_dialog(const std::optional<Record>& bill, const Records& lines_to_copy)
{
    // Copying and editing both end here, so this one check covers them as well as adding a new
    // bill.
    if (!ensure_can_modify())
        return;
    try {
        // Only a record carrying an "id" is an existing bill that may be refused editing. No
        // record at all, or one without an "id" such as copy_bill builds, goes straight to the
        // dialog.
        if (bill && bill->contains(QStringLiteral("id"))) {
            if (const std::optional<UserMessage> refusal =
                    purchase::bill_edit_refusal(*db, bill->value(QStringLiteral("id")).toLongLong())) {
                show_user_message(this, *refusal);
                return;
            }
        }
        BillDialog dialog(*db, bill, lines_to_copy, current_user_name(), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Bill saved!"));
        load_bills();
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("save bill"), error);
    }
}

void PurchaseLedgerPage::copy_bill(const Record& bill_data, const Records& lines)
{
    Record copy = bill_data;
    // With "id" gone the copy skips the edit refusal in show_add_bill_dialog. The other fields
    // dropped belong to the source bill alone; whatever remains is handed on unchanged with the
    // lines.
    for (const char* field :
         {"id", "bill_number", "status", "subtotal", "total", "created_at", "updated_at"})
        copy.remove(QLatin1String(field));
    show_add_bill_dialog(copy, lines);
}

void PurchaseLedgerPage::delete_bill_from_preview(qint64 bill_id, QDialog* preview)
{
    if (!ensure_can_modify())
        return;
    try {
        // The refusal is read before the call, while the question is read only if
        // _confirm_deletion runs the lambda. Both read the database, so both stay inside the try.
        if (!_confirm_deletion(purchase::bill_deletion_refusal(*db, bill_id), QStringLiteral("Delete Bill"),
                               [&] { return purchase::bill_deletion_question(*db, bill_id); }))
            return;
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("delete bill"), error);
        return;
    }
    const ActionOutcome outcome = purchase::delete_bill(*db, bill_id, current_user_name());
    // The outcome's message is shown whether or not anything was written; an unwritten deletion
    // leaves the preview open and the list as it was.
    show_user_message(this, outcome.message);
    if (!outcome.written)
        return;
    if (preview)
        preview->close();
    // The bill is already deleted here, so an error is reported as a failed load, not as a failed
    // deletion.
    try {
        load_bills();
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("load Bills"), error);
    }
}

