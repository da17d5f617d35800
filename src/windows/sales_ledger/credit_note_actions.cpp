// The credit-note dialog, applying a draft credit note to its invoice and reversing an applied one:
// each can change an invoice, so both lists reload.
#include "windows/sales_ledger/credit_note_actions.h"

#include "documents/user_interaction.h"
#include "services/sales/credit_note_application.h"
#include "windows/base_page.h"
#include "windows/sales_ledger/credit_note_dialog.h"
#include "windows/sales_ledger/sales_ledger_context.h"

namespace {

// A missing field, a null and an empty text all count as no id, so callers can tell "not linked"
// from a number. "42" gives 42, and a stored 0 is still returned as an id.
std::optional<qint64> id_of(const Record& record, const char* key)
{
    const QVariant value = record.value(QString::fromLatin1(key));
    return value.isNull() || !value.isValid() || value.toString().isEmpty() ? std::nullopt
                                                                          : std::optional<qint64>(value.toLongLong());
}

}  // namespace

// The box appears whether or not anything changed, and the lists reload only after it is closed.
void CreditNoteActions::show_outcome(const sales::CreditNoteOutcome& outcome)
{
    show_user_message(&context.page(), outcome.message);
    if (outcome.changed) {
        context.load_credit_notes();
        context.load_invoices();
    }
}

void CreditNoteActions::apply_credit_note_to_invoice(const Record& credit_note)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    if (!page.ensure_can_modify())
        return;
    try {
        // Both ids are passed on as optionals, so a missing one is left for the service to answer
        // through its outcome. The reversal below stops on a missing invoice itself.
        const sales::CreditNoteOutcome outcome =
            sales::apply_credit_note_to_invoice(db, id_of(credit_note, "id"), id_of(credit_note, "invoice_id"));
        // Stored before the box opens and replaced by each attempt that returns an outcome,
        // including by an empty text. An exception leaves the earlier value in place.
        _last_cn_journal_error = outcome.journal_error;
        // Inside the try, so a failure while reloading the lists is also reported under this
        // action.
        show_outcome(outcome);
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("apply credit note"), error);
    }
}

void CreditNoteActions::reverse_credit_note(const Record& credit_note)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    if (!page.ensure_can_modify())
        return;
    try {
        const std::optional<qint64> invoice_id = id_of(credit_note, "invoice_id");
        // Checked before the question, so the user is not asked to confirm a reversal that has no
        // invoice to work on.
        if (!invoice_id) {
            user_interaction().warning(&page, QStringLiteral("Error"),
                                       QStringLiteral("Cannot reverse credit note: No linked invoice found."));
            return;
        }
        // Declining returns before the service is called, so neither the books nor the lists
        // change.
        if (!user_interaction().ask_yes_no(
                &page, QStringLiteral("Reverse Credit Note"),
                sales::reverse_credit_note_question(credit_note.value(QStringLiteral("credit_note_number")).toString())))
            return;
        const sales::CreditNoteOutcome outcome =
            sales::reverse_credit_note(db, credit_note.value(QStringLiteral("id")).toLongLong(), invoice_id);
        show_outcome(outcome);
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("reverse credit note"), error);
    }
}

void CreditNoteActions::show_add_credit_note_dialog(const std::optional<Record>& credit_note,
                                                  const std::optional<Record>& invoice)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    if (!page.ensure_can_modify())
        return;
    try {
        // Built inside the try so that an exception from its constructor is reported like one from
        // saving.
        CreditNoteDialog dialog(db, credit_note, invoice, page.current_user_name(), &page);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The warning is optional and comes in a box of its own, ahead of the message about the
        // saved note.
        if (dialog.saved.warning)
            show_user_message(&page, *dialog.saved.warning);
        show_user_message(&page, dialog.saved.shown());
        // There is no changed flag to consult here: an accepted dialog reloads both lists, while a
        // cancelled one has already returned.
        context.load_credit_notes();
        context.load_invoices();
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("save credit note"), error);
    }
}
