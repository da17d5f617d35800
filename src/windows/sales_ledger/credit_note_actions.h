#pragma once

#include "storage/sqlite_connection.h"

#include <QString>

#include <optional>

class SalesLedgerContext;
namespace sales {
struct CreditNoteOutcome;
}

// The credit-note dialog, applying a draft credit note to its invoice and reversing an applied
// one. Records with `id`, `credit_note_number` and `invoice_id`.
class CreditNoteActions {
public:
    explicit CreditNoteActions(SalesLedgerContext& context) : context(context) {}

    void apply_credit_note_to_invoice(const Record& credit_note);
    void reverse_credit_note(const Record& credit_note);
    // Add (neither), edit (a note) or start from an invoice, whose lines are copied.
    void show_add_credit_note_dialog(const std::optional<Record>& credit_note, const std::optional<Record>& invoice);

private:
    SalesLedgerContext& context;
    // Why the last credit-note journal was not written; empty when nothing said why.
    QString _last_cn_journal_error;

    // The outcome's box; both lists reloaded when the note changed.
    void show_outcome(const sales::CreditNoteOutcome& outcome);
};
