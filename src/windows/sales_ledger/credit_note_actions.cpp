// The credit-note dialog, applying a draft credit note to its invoice and reversing an applied one:
// each can change an invoice, so both lists reload.
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/sales/credit_note_application.h"
#include "windows/sales_ledger/credit_note_dialog.h"
#include "windows/sales_ledger/sales_ledger_page.h"

namespace {

std::optional<qint64> id_of(const Record& record, const char* key)
{
    const QVariant value = record.value(QString::fromLatin1(key));
    return value.isNull() || !value.isValid() || value.toString().isEmpty() ? std::nullopt
                                                                          : std::optional<qint64>(value.toLongLong());
}

}  // namespace

void SalesLedgerPage::_show_credit_note_outcome(const sales::CreditNoteOutcome& outcome)
{
    show_user_message(this, outcome.message);
    if (outcome.changed) {
        load_credit_notes();
        load_invoices();
    }
}

void SalesLedgerPage::apply_credit_note_to_invoice(const Record& credit_note)
{
    if (!ensure_can_modify())
        return;
    try {
        const sales::CreditNoteOutcome outcome =
            sales::apply_credit_note_to_invoice(*db, id_of(credit_note, "id"), id_of(credit_note, "invoice_id"));
        _last_cn_journal_error = outcome.journal_error;
        _show_credit_note_outcome(outcome);
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("apply credit note"), error);
    }
}

void SalesLedgerPage::reverse_credit_note(const Record& credit_note)
{
    if (!ensure_can_modify())
        return;
    try {
        const std::optional<qint64> invoice_id = id_of(credit_note, "invoice_id");
        if (!invoice_id) {
            user_interaction().warning(this, QStringLiteral("Error"),
                                       QStringLiteral("Cannot reverse credit note: No linked invoice found."));
            return;
        }
        if (!user_interaction().ask_yes_no(
                this, QStringLiteral("Reverse Credit Note"),
                sales::reverse_credit_note_question(credit_note.value(QStringLiteral("credit_note_number")).toString())))
            return;
        const sales::CreditNoteOutcome outcome =
            sales::reverse_credit_note(*db, credit_note.value(QStringLiteral("id")).toLongLong(), invoice_id);
        _show_credit_note_outcome(outcome);
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("reverse credit note"), error);
    }
}

void SalesLedgerPage::show_add_credit_note_dialog(const std::optional<Record>& credit_note,
                                                  const std::optional<Record>& invoice)
{
    if (!ensure_can_modify())
        return;
    try {
        CreditNoteDialog dialog(*db, credit_note, invoice, current_user_name(), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        if (dialog.saved.warning)
            show_user_message(this, *dialog.saved.warning);
        show_user_message(this, dialog.saved.shown());
        load_credit_notes();
        load_invoices();
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("save credit note"), error);
    }
}

void SalesLedgerPage::create_credit_note_from_invoice(const Record& invoice)
{
    show_add_credit_note_dialog(std::nullopt, invoice);
}
