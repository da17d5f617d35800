// The debit note operations: the note dialog, applying a note to its bill, reversing and
// deleting one, each with its question and messages.
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/purchase/debit_notes.h"
#include "storage/database.h"
#include "windows/purchase_ledger/debit_note_dialog.h"

void PurchaseLedgerPage::apply_debit_note_to_bill(const Record& debit_note)
{
    if (!ensure_can_modify())
        return;
    const purchase::DebitNoteApplication result =
        purchase::apply_debit_note_to_bill(*db, debit_note.value(QStringLiteral("id")).toLongLong());
    show_user_message(this, result.message);
    if (!result.ok)
        return;
    load_debit_notes();
    load_bills();
}

void PurchaseLedgerPage::reverse_debit_note(const Record& debit_note)
{
    if (!ensure_can_modify())
        return;
    const qint64 id = debit_note.value(QStringLiteral("id")).toLongLong();
    try {
        if (const std::optional<UserMessage> refusal = purchase::debit_note_reversal_refusal(*db, id)) {
            show_user_message(this, *refusal);
            return;
        }
        if (!user_interaction().ask_yes_no(
                this, QStringLiteral("Reverse Debit Note"),
                purchase::reverse_debit_note_question(debit_note.value(QStringLiteral("debit_note_number")).toString())))
            return;
        const purchase::DebitNoteReversal result = purchase::reverse_debit_note(*db, id);
        show_user_message(this, result.message);
        if (!result.ok)
            return;
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("reverse debit note"), error);
        return;
    }
    load_debit_notes();
    load_bills();
}

void PurchaseLedgerPage::delete_debit_note(qint64 debit_note_id)
{
    if (!ensure_can_modify())
        return;
    try {
        if (!_confirm_deletion(purchase::debit_note_deletion_refusal(*db, debit_note_id),
                               QStringLiteral("Delete Debit Note"),
                               QStringLiteral("Are you sure you want to delete this debit note?")))
            return;
        purchase::soft_delete_debit_note(*db, debit_note_id);
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("delete debit note"), error);
        return;
    }
    load_debit_notes();
}

void PurchaseLedgerPage::show_add_debit_note_dialog() { show_add_debit_note_dialog(std::nullopt); }

void PurchaseLedgerPage::show_add_debit_note_dialog(const std::optional<Record>& debit_note,
                                                    const std::optional<Record>& bill)
{
    if (!ensure_can_modify())
        return;
    try {
        DebitNoteDialog dialog(*db, debit_note, bill, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        show_user_message(this, dialog.saved.shown());
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error saving debit note: ") + error_text(error));
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to save debit note:\n") + error_text(error) +
                                        QStringLiteral("\n\nCheck console for full details."));
        return;
    }
    load_debit_notes();
    load_bills();
}

void PurchaseLedgerPage::create_debit_note_from_bill(const Record& bill) { show_add_debit_note_dialog(std::nullopt, bill); }
