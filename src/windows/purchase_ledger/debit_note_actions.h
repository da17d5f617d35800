#pragma once

#include "storage/sqlite_connection.h"

#include <optional>

class PurchaseLedgerContext;

// The debit note operations: the note dialog, applying a note to its bill, reversing and
// deleting one, each with its question and messages.
class DebitNoteActions {
public:
    explicit DebitNoteActions(PurchaseLedgerContext& context) : context(context) {}

    void apply_debit_note_to_bill(const Record& debit_note);
    void reverse_debit_note(const Record& debit_note);
    void delete_debit_note(qint64 debit_note_id);
    // New, for a note record to edit, or from a bill whose lines it copies.
    void show_add_debit_note_dialog(const std::optional<Record>& debit_note, const std::optional<Record>& bill);

private:
    PurchaseLedgerContext& context;
};
