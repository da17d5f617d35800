/*
 * Carries out the user's actions on bills. Entry and deletion first check that the user may modify
 * the data and, for a stored bill, that the purchase service does not refuse; once the change is
 * made they reload the bill list through the context. Adding, editing and copying share one
 * dialog, told apart by the record and its `id`. The page supplies the user name and the parent of
 * the messages, the context the database and the error display.
 */
#include "windows/purchase_ledger/bill_actions.h"

#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/purchase/bill_deletion.h"
#include "services/purchase/bill_entry.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/purchase_ledger/bill_dialog.h"
#include "windows/purchase_ledger/purchase_ledger_context.h"

void BillActions::show_add_bill_dialog(const std::optional<Record>& bill, const Records& lines_to_copy)
{
    BasePage& page = context.page();
    if (!page.ensure_can_modify())
        return;
    try {
        // A copy has no `id`, so it skips the refusal check just as a new bill does.
        if (bill && bill->contains(QStringLiteral("id"))) {
            if (const std::optional<UserMessage> refusal =
                    purchase::bill_edit_refusal(context.database(), bill->value(QStringLiteral("id")).toLongLong())) {
                show_user_message(&page, *refusal);
                return;
            }
        }
        BillDialog dialog(context.database(), bill, lines_to_copy, page.current_user_name(), &page);
        if (dialog.exec() != QDialog::Accepted)
            return;
        user_interaction().information(&page, QStringLiteral("Success"), QStringLiteral("Bill saved!"));
        context.load_bills();
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("save bill"), error);
    }
}

void BillActions::copy_bill(const Record& bill_data, const Records& lines)
{
    // The fields listed here belong to the source bill alone; whatever else the record holds is
    // carried over. Without `id` the dialog treats the copy as new and generates a number for it.
    Record copy = bill_data;
    for (const char* field :
         {"id", "bill_number", "status", "subtotal", "total", "created_at", "updated_at"})
        copy.remove(QLatin1String(field));
    context.show_add_bill_dialog(copy, lines);
}

void BillActions::delete_bill_from_preview(qint64 bill_id, QDialog* preview)
{
    BasePage& page = context.page();
    if (!page.ensure_can_modify())
        return;
    try {
        // The refusal is worked out before the call, the question only when confirm_deletion asks
        // for it.
        if (!context.confirm_deletion(purchase::bill_deletion_refusal(context.database(), bill_id),
                                      QStringLiteral("Delete Bill"),
                                      [&] { return purchase::bill_deletion_question(context.database(), bill_id); }))
            return;
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("delete bill"), error);
        return;
    }
    const ShownResult outcome = purchase::delete_bill(context.database(), bill_id, page.current_user_name());
    show_user_message(&page, outcome.shown());
    if (!outcome.ok)
        return;
    if (preview)
        preview->close();
    // The bill is already deleted at this point, so a failing reload gets its own message instead
    // of being reported as a failed deletion.
    try {
        context.load_bills();
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("load Bills"), error);
    }
}

