#pragma once

#include "documents/user_interaction.h"
#include "services/purchase/purchase_lines.h"

#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// Debit notes: the amount claimed back from a supplier against a bill. A note linked to a bill is
// applied to it: its journal (Dr creditors, Cr each line's account, per line in stored order, at
// the bill's posting rate), the note "Applied" and the bill's status by the one bill status rule,
// all in one transaction. A reversal removes the journal, marks the note "Reversed" and restores
// the bill's status from what still stands against it.
namespace purchase {

inline const QString debit_note_period_locked_text = QStringLiteral(
    "Debit note date falls in a locked period.\n\n"
    "Transactions dated on or before the year-end closing date cannot be created or modified.\n"
    "Use Accountant YE Journal for adjustments in closed periods.");

// A note counts as applied in either of its stored forms; the older one is read the same way.
bool is_applied_debit_note_status(const QString& status);

// Replaces the note's journal: the journals carrying its number go and, with a creditors account
// and at least one line, "Debit Note {number}" is written on `journal_date` (is_system 0), two
// rows a line: Dr creditors "Debit Note {number}", Cr the line's account (2045 without one)
// "Adjustment for Bill", each the line total times the bill's posting rate (the note's own
// currency and date without a bill), rounded to pennies. Applying the note then sets its
// creditors lines to what it takes off the bill (purchase::align_bill_clearings). False, with the
// reason in `error` and the old journal kept, when it cannot be written. One transaction.
bool _create_debit_note_journal_entries(DatabaseService& db, qint64 debit_note_id, const QString& journal_date,
                                        QString* error = nullptr);

struct DebitNoteApplication {
    bool ok = false;
    // The refusal or failure when not ok.
    UserMessage message;
    QString debit_note_number;
    QString bill_number;
    // The bill's status once applied.
    QString bill_status;
};

// The preview's "Apply to Bill": refused ("Error") without an id, without a bill, for a missing
// note, a note not "Draft" ("This debit note is already {status}."), a missing bill, a note dated
// in a closed period ("Period Locked"); a journal that cannot be written changes nothing
// ("Failed to create journal entries ..."). On success the journal, "Applied" and the bill's
// status are written together.
DebitNoteApplication apply_debit_note_to_bill(DatabaseService& db, qint64 debit_note_id);

// The application of the note's save and e-mail: true at once for a note already applied; false,
// with nothing changed, whenever the manual application would refuse or fail.
bool _apply_debit_note_silently(DatabaseService& db, qint64 debit_note_id);

struct DebitNoteReversal {
    bool ok = false;
    UserMessage message;
    QString debit_note_number;
    QString bill_number;
    QString bill_status;
    // "Debit note {number} has been reversed. ..." for the "Debit Note Reversed" box.
    QString success_text;
};

// What refuses a reversal before the question: no bill on the note, a note dated in a closed
// period. None when the question may be asked.
std::optional<UserMessage> debit_note_reversal_refusal(DatabaseService& db, qint64 debit_note_id);
// The question asked before reversing.
QString reverse_debit_note_question(const QString& debit_note_number);

// Deletes the note's journals, marks it "Reversed" and sets its bill's status from the payments
// and the other counted notes, in one transaction.
DebitNoteReversal reverse_debit_note(DatabaseService& db, qint64 debit_note_id);

// A debit note as the dialog hands it over.
struct DebitNoteInput {
    std::optional<qint64> debit_note_id;  // none for a new note
    QString debit_note_number;            // as shown; a new number is issued when empty
    std::optional<qint64> supplier_id;
    std::optional<qint64> bill_id;
    QString date_text;  // dd/mm/yyyy
    QString reason;
    QVector<DocumentLineInput> lines;
};

// The refusal or failure when not ok; the outcome ("Success" or the auto-apply "Warning") when
// ok.
struct DebitNoteSave : trade::DocumentSaveResult {
    qint64 debit_note_id = 0;
    QString debit_note_number;
    bool applied = false;
};

// The first checks of a save: a supplier, at least one line.
std::optional<UserMessage> debit_note_input_refusal(const DebitNoteInput& input);

// A bill a note may be linked to.
struct BillChoice {
    qint64 id = 0;
    QString bill_number;
};
// Every bill of the supplier whatever its status, newest bill date first.
QVector<BillChoice> supplier_bill_choices(DatabaseService& db, qint64 supplier_id);

// The note's currency: its bill's, else that bill's supplier's, else (no bill) the supplier's,
// else the home currency.
QString debit_note_currency(DatabaseService& db, const std::optional<qint64>& supplier_id,
                            const std::optional<qint64>& bill_id);

// Saves the note and its lines in one transaction: refused by `debit_note_input_refusal`, when
// `ask` did not accept lines without a nominal code (`missing_codes_accepted`), for an unreadable
// date ("Error") or one in a closed period ("Period Locked") before anything is written. A new note with a bill, or
// a draft that now has one, is applied in a nested scope: when that fails only the application is
// undone and the note stays a saved "Draft" with the auto-apply warning. An applied note's
// journal follows its bill and date (removed without a bill).
DebitNoteSave save_debit_note(DatabaseService& db, const DebitNoteInput& input, const trade::SaveQuestion& ask = {});

// One row of the Debit Notes tab.
struct DebitNoteRow {
    qint64 id = 0;
    QString debit_note_number;
    std::optional<qint64> bill_id;
    QString bill_number;
    QString supplier_text;  // "{code} - {name}"
    QString debit_note_date;
    double total = 0.0;  // in the note's currency
    // The list's sign of the note's currency (its own, else the supplier's, else GBP), and the
    // total after it.
    QString sign;
    QString total_text() const;
    QString status;
};

// The notes not deleted, newest date first, then highest id; one statement, streamed.
QVector<DebitNoteRow> load_debit_note_rows(DatabaseService& db);

// Soft deletion. An applied note is refused: its journal and its bill's status would stay behind.
std::optional<UserMessage> debit_note_deletion_refusal(DatabaseService& db, qint64 debit_note_id);
void soft_delete_debit_note(DatabaseService& db, qint64 debit_note_id);

}  // namespace purchase
