/*
 * Carries out what the user asks of a debit note: applying, reversing, deleting, and adding or
 * editing through the dialog. Each operation first checks that the page may be modified, then
 * leaves the ledger rules to the purchase services and shows their messages over the page. The
 * lists are reloaded through the shared context only after success. Deleting reloads just the
 * notes, while the other operations reload the bills as well.
 */
#include "windows/purchase_ledger/debit_note_actions.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/purchase/debit_notes.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/purchase_ledger/debit_note_dialog.h"
#include "windows/purchase_ledger/purchase_ledger_context.h"

void DebitNoteActions::apply_debit_note_to_bill(const Record& debit_note)
{
    BasePage& page = context.page();
    if (!page.ensure_can_modify())
        return;
    const purchase::DebitNoteApplication result =
        purchase::apply_debit_note_to_bill(context.database(), debit_note.value(QStringLiteral("id")).toLongLong());
    // The message is shown for success and refusal alike; result.ok only decides whether the lists
    // need reloading.
    show_user_message(&page, result.message);
    if (!result.ok)
        return;
    context.load_debit_notes();
    context.load_bills();
}

void DebitNoteActions::reverse_debit_note(const Record& debit_note)
{
    BasePage& page = context.page();
    if (!page.ensure_can_modify())
        return;
    const qint64 id = debit_note.value(QStringLiteral("id")).toLongLong();
    try {
        // The refusal comes before the question, so the user is not asked to confirm a reversal
        // that would be turned down.
        if (const std::optional<UserMessage> refusal = purchase::debit_note_reversal_refusal(context.database(), id)) {
            show_user_message(&page, *refusal);
            return;
        }
        if (!user_interaction().ask_yes_no(
                &page, QStringLiteral("Reverse Debit Note"),
                purchase::reverse_debit_note_question(debit_note.value(QStringLiteral("debit_note_number")).toString())))
            return;
        // The reversal reports its own outcome and can still fail after the earlier check, so
        // result.ok is tested before the lists are reloaded.
        const purchase::DebitNoteReversal result = purchase::reverse_debit_note(context.database(), id);
        show_user_message(&page, result.message);
        if (!result.ok)
            return;
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("reverse debit note"), error);
        return;
    }
    // Reloading sits outside the try, so an error while reading the lists is not reported as a
    // failed reversal.
    context.load_debit_notes();
    context.load_bills();
}

void DebitNoteActions::delete_debit_note(qint64 debit_note_id)
{
    BasePage& page = context.page();
    if (!page.ensure_can_modify())
        return;
    try {
        // The refusal is worked out first and passed in with a function that supplies the
        // question. Anything but a confirmed answer leaves the note untouched.
        if (!context.confirm_deletion(purchase::debit_note_deletion_refusal(context.database(), debit_note_id),
                                      QStringLiteral("Delete Debit Note"), [] {
                                          return QStringLiteral("Are you sure you want to delete this debit note?");
                                      }))
            return;
        purchase::soft_delete_debit_note(context.database(), debit_note_id);
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("delete debit note"), error);
        return;
    }
    context.load_debit_notes();
}

void DebitNoteActions::show_add_debit_note_dialog(const std::optional<Record>& debit_note,
                                                  const std::optional<Record>& bill)
{
    BasePage& page = context.page();
    if (!page.ensure_can_modify())
        return;
    try {
        // Built inside the try because opening a stored note reads the database and throws if the
        // note is gone. With neither record given, the dialog starts a new note.
        DebitNoteDialog dialog(context.database(), debit_note, bill, &page);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The dialog has done the saving itself by the time it is accepted; only its result is
        // left to show. Cancelling returns above, with no message and no reload.
        show_user_message(&page, dialog.saved.shown());
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error saving debit note: ") + error_text(error));
        user_interaction().critical(&page, QStringLiteral("Error"),
                                    QStringLiteral("Failed to save debit note:\n") + error_text(error) +
                                        QStringLiteral("\n\nCheck console for full details."));
        return;
    }
    context.load_debit_notes();
    context.load_bills();
}
