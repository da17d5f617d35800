#pragma once

#include "documents/user_interaction.h"

#include <QString>

#include <optional>

class DatabaseService;

// What a credit note does to the books and to its invoice: its journal, applying a draft note
// and reversing an applied one.
namespace sales {

// Refusal of a credit note dated in a closed period.
inline const QString credit_note_period_locked_text = QStringLiteral(
    "Credit note date falls in a locked period.\n\n"
    "Transactions dated on or before the year-end closing date cannot be created or modified.\n"
    "Use Accountant YE Journal for adjustments in closed periods.");

struct CreditNoteJournalResult {
    bool written = false;
    // Why it was not written; empty when no error explains it (the caller says "Unknown error").
    QString error;
};

// Replaces the note's journal, in one (nested) transaction: on any failure the old journal stays.
// Dated `credit_note_date`, reference the note's number; Cr debtors the credited amount (the
// stored subtotal when `credit_note_total` differs from it by more than 0.01), Dr each account of
// the note's lines with a positive sum, Dr the first Income account what lines without an account
// leave, a balance adjustment to it when the credit is still larger; all at the invoice's posting
// rate for a foreign note, rounded to pennies with the rounding on the largest debit. A journal
// whose sides still differ by more than 0.01 is not written. Applying the note then sets its
// debtors line to what it takes off the invoice (`align_invoice_clearings`).
CreditNoteJournalResult _create_credit_note_journal_entries(DatabaseService& db, qint64 credit_note_id,
                                                            double credit_note_total, qint64 invoice_id,
                                                            const QString& credit_note_date);

struct CreditNoteOutcome {
    // True when the note and its invoice changed.
    bool changed = false;
    // The box to show: success, or why nothing changed.
    UserMessage message;
    // The journal's reason, when that was what failed.
    QString journal_error;
};

// Applies a draft note to its invoice, in one transaction: an invoice nothing has posted yet is
// posted first, as a receipt does (refused when it is dated in a closed period); the journal,
// then "Applied", then the invoice's status by the status rule (this note counted). Nothing
// changes on a refusal or failure. Database errors throw.
CreditNoteOutcome apply_credit_note_to_invoice(DatabaseService& db, std::optional<qint64> credit_note_id,
                                               std::optional<qint64> invoice_id);

// The question asked before reversing.
QString reverse_credit_note_question(const QString& credit_note_number);

// Reverses a note: its journals go, it becomes "Reversed", and its invoice takes the status rule
// over its receipts and its other counted notes ("Invoiced" when nothing is against it any more);
// in one transaction. Database errors throw.
CreditNoteOutcome reverse_credit_note(DatabaseService& db, qint64 credit_note_id, std::optional<qint64> invoice_id);

}  // namespace sales
