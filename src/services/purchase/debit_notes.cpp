/*
 * Saves supplier debit notes and carries them through their states: a draft is applied to its
 * bill, and a note with a bill can be reversed. Applying writes the journal, marks the note and
 * then recomputes the bill's status, in that order and in one transaction; reversing deletes the
 * journal and follows the same path back. Saving writes the header and lines first, then applies a
 * draft that has a bill or reposts the journal of a note already applied. The journal is tied to
 * its note by the note's number alone, and journals are built from the stored rows, not from the
 * input.
 */
#include "services/purchase/debit_notes.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "ledger/account_lookups.h"
#include "ledger/journal_lines.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_status.h"
#include "services/trade_ledgers/document_entry.h"
#include "storage/database.h"
#include "storage/money.h"

#include <stdexcept>

namespace purchase {

namespace {

const QString kInvalidDateText = QStringLiteral("Please enter a valid date in dd/mm/yyyy format.");

// The note's journal could not be written: the application says so in its own words.
struct JournalNotWritten : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A note's header as the actions below need it. A NULL status or currency arrives as empty text,
// and the total is in the note's own currency.
struct NoteRow {
    qint64 id = 0;
    QString number;
    std::optional<qint64> bill_id;
    QString date;
    QString status;
    QString currency;
    double total = 0.0;
};

std::optional<NoteRow> load_note(DatabaseService& db, qint64 debit_note_id)
{
    const Records rows = db.query(
        QStringLiteral("SELECT id, debit_note_number, bill_id, debit_note_date, IFNULL(status, '') AS status, "
                       "IFNULL(TRIM(currency), '') AS currency, IFNULL(total, 0) AS total "
                       "FROM purchase_debit_notes WHERE id = ?"),
        {debit_note_id});
    if (rows.isEmpty())
        return std::nullopt;
    const Record& row = rows.first();
    NoteRow note;
    note.id = debit_note_id;
    note.number = row.value(QStringLiteral("debit_note_number")).toString();
    // A NULL has to stay none: converted to a number it would become 0 and look like a link to a
    // bill.
    if (!row.value(QStringLiteral("bill_id")).isNull())
        note.bill_id = row.value(QStringLiteral("bill_id")).toLongLong();
    note.date = row.value(QStringLiteral("debit_note_date")).toString();
    note.status = row.value(QStringLiteral("status")).toString();
    note.currency = row.value(QStringLiteral("currency")).toString();
    note.total = row.value(QStringLiteral("total")).toDouble();
    return note;
}

// The bill's number and the rate its journal posted at; none when there is no such bill.
struct NoteBill {
    QString number;
    double rate = 1.0;
};

std::optional<NoteBill> load_note_bill(DatabaseService& db, qint64 bill_id)
{
    const Records rows = db.query(QStringLiteral("SELECT bill_number FROM purchase_bills WHERE id = ?"), {bill_id});
    if (rows.isEmpty())
        return std::nullopt;
    return NoteBill{rows.first().value(QStringLiteral("bill_number")).toString(), posted_bill_rate(db, bill_id)};
}

UserMessage error_box(const QString& text) { return UserMessage::warning(QStringLiteral("Error"), text); }

UserMessage locked_box() { return UserMessage::warning(QStringLiteral("Period Locked"), debit_note_period_locked_text); }

// An empty date counts as open, without asking the database.
bool is_locked(DatabaseService& db, const QString& date) { return !date.isEmpty() && db.is_period_locked(date); }

// The refusals of an application, in the order the preview's action tests them.
std::optional<UserMessage> application_refusal(DatabaseService& db, qint64 debit_note_id, std::optional<NoteRow>& note,
                                               std::optional<NoteBill>& bill)
{
    if (debit_note_id <= 0)
        return error_box(QStringLiteral("Debit note ID not found."));
    // The note and the bill are handed back through the parameters. When no refusal is returned
    // both hold a value, and the callers dereference them without testing again, so a new early
    // exit that returns none must fill them too.
    note = load_note(db, debit_note_id);
    if (!note)
        return error_box(QStringLiteral("Debit note not found."));
    if (!note->bill_id)
        return error_box(QStringLiteral("This debit note is not linked to a bill."));
    // Only a draft passes, which keeps an applied note from being posted a second time and a
    // reversed one from coming back. The stored status completes the sentence, as in "already
    // Applied.".
    if (note->status != QLatin1String("Draft"))
        return error_box(QStringLiteral("This debit note is already ") + note->status + QLatin1Char('.'));
    bill = load_note_bill(db, *note->bill_id);
    if (!bill)
        return error_box(QStringLiteral("Linked bill not found."));
    if (is_locked(db, note->date))
        return locked_box();
    return std::nullopt;
}

// Journal, "Applied" and the bill's status, in the caller's transaction; throws with the reason.
QString apply_in_transaction(DatabaseService& db, const NoteRow& note)
{
    // The journal comes first, and its failure is thrown, so that the caller's scope is left
    // without a commit and the note stays a draft. The exception has a type of its own because the
    // caller words this case differently from a database error.
    QString error;
    if (!_create_debit_note_journal_entries(db, note.id, note.date, &error))
        throw JournalNotWritten(error.toStdString());
    db.execute(QStringLiteral("UPDATE purchase_debit_notes SET status = 'Applied', updated_at = CURRENT_TIMESTAMP "
                              "WHERE id = ?"),
               {note.id});
    // This has to follow the update above: a draft does not count against its bill, an applied
    // note does. For an unpaid bill of 120.00 with a note of 120.00, the balance would still be
    // 120.00 before the update; after it the balance is 0.00 and the bill becomes "Debit Note
    // Applied".
    update_bill_status(db, *note.bill_id, BillStatusRule::Full);
    align_bill_clearings(db, *note.bill_id);
    // Read back from the bill because update_bill_status returns none when it leaves the status
    // alone, and the message to the user needs the status in either case.
    const Records status = db.query(QStringLiteral("SELECT IFNULL(status, '') AS status FROM purchase_bills WHERE id = ?"),
                                    {*note.bill_id});
    return status.isEmpty() ? QString() : status.first().value(QStringLiteral("status")).toString();
}

}  // namespace

// Two stored texts mean applied. Whatever depends on that state should ask here and not compare
// with one of them: the silent application, the reposting after an edit and the refusal to delete
// all do.
bool is_applied_debit_note_status(const QString& status)
{
    return status == QLatin1String("Applied") || status == QLatin1String("Debit Note Applied");
}

// Writes the note's journal from its stored lines, in place of any journal already under its
// number, so the same call serves a first posting and a reposting after an edit. It does not look
// at the note's status. A failure is returned as false with the reason in `error`, not thrown; a
// caller that must undo its own work has to turn that into an exception, as apply_in_transaction
// does.
bool _create_debit_note_journal_entries(DatabaseService& db, qint64 debit_note_id, const QString& journal_date,
                                        QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    try {
        const std::optional<NoteRow> note = load_note(db, debit_note_id);
        if (!note)
            return fail(QStringLiteral("Debit note not found."));
        const Records lines = db.query(
            QStringLiteral("SELECT IFNULL(TRIM(account_code), '') AS account_code, IFNULL(total, 0) AS total "
                           "FROM purchase_debit_note_lines WHERE debit_note_id = ? ORDER BY id"),
            {debit_note_id});
        if (lines.isEmpty())
            return fail(QStringLiteral("Debit note ") + note->number + QStringLiteral(" has no lines."));
        const QString creditors = find_creditors_account(db);
        if (creditors.isEmpty()) {
            console::print(QStringLiteral("Error: Trade Creditors account not found in chart of accounts"));
            return fail(QStringLiteral("Trade Creditors account not found in chart of accounts"));
        }
        // The note clears what its bill's journal booked, so it posts at that journal's rate.
        double rate = 1.0;
        if (note->bill_id) {
            // When the id matches no bill, the rate stays at 1.0.
            if (const std::optional<NoteBill> bill = load_note_bill(db, *note->bill_id))
                rate = bill->rate;
        } else {
            // Without a bill there is no earlier posting to match, so the rate follows from the
            // note's own currency and stored date.
            rate = bill_posting_rate(db, note->currency, note->date);
        }

        // Nothing has been written up to this point, so a note without lines or a missing
        // creditors account leaves an earlier journal as it was. The deletion and the new journal
        // share one scope: if the writing fails, the deletion is undone with it.
        TransactionScope scope(db);
        db.delete_journals_for_reference(note->number);
        const QString description = QStringLiteral("Debit Note ") + note->number;
        QVector<JournalLine> journal;
        for (const Record& line : lines) {
            // Line totals are in the note's currency and are converted one by one. A line of 50.00
            // at a rate of 0.80 debits the creditors account with 40.00 and credits the line's
            // account with 40.00. Both sides of a pair take the same amount, so the journal
            // balances whatever the rate or the number of lines.
            const double amount = line.value(QStringLiteral("total")).toDouble() * rate;
            QString account = line.value(QStringLiteral("account_code")).toString();
            // A line stored without an account still has to be credited somewhere, or its debit
            // would stand alone; it goes to suspense.
            if (account.isEmpty())
                account = suspense_account;
            journal.append({creditors, amount, 0.0, description});
            journal.append({account, 0.0, amount, QStringLiteral("Adjustment for Bill")});
        }
        write_journal(db, {journal_date, note->number, description}, journal);
        scope.commit();
        return true;
    } catch (const std::exception& failure) {
        console::print(QStringLiteral("Error creating debit note journal entries: ") + error_text(failure));
        return fail(error_text(failure));
    }
}

// The application as the user asks for it, with a message for every outcome. The refusals are
// tested before the transaction opens, and a refused note comes back with `ok` unset and no
// numbers filled in.
DebitNoteApplication apply_debit_note_to_bill(DatabaseService& db, qint64 debit_note_id)
{
    DebitNoteApplication result;
    std::optional<NoteRow> note;
    std::optional<NoteBill> bill;
    if (const std::optional<UserMessage> refusal = application_refusal(db, debit_note_id, note, bill)) {
        result.message = *refusal;
        return result;
    }
    result.debit_note_number = note->number;
    result.bill_number = bill->number;
    try {
        // This scope encloses the one the journal opens for itself, so a failure after the journal
        // was written, for instance while the bill's status is stored, takes the journal back as
        // well.
        TransactionScope scope(db);
        result.bill_status = apply_in_transaction(db, *note);
        scope.commit();
        // Set only after the commit, so that a failing commit is reported as a failure.
        result.ok = true;
        result.message = UserMessage::information(
            QStringLiteral("Success"), QStringLiteral("Debit note ") + note->number + QStringLiteral(" applied to bill ") +
                                           bill->number + QStringLiteral("!\nBill status updated to ") +
                                           result.bill_status + QLatin1Char('.'));
    } catch (const JournalNotWritten&) {
        // This handler has to stand before the general one: JournalNotWritten is a std::exception
        // as well and would otherwise get the wording for unexpected errors.
        result.message = error_box(QStringLiteral("Failed to create journal entries for debit note ") + note->number +
                                   QStringLiteral(".\nDebit note will remain as Draft. Please check and try again."));
    } catch (const std::exception& failure) {
        result.message = UserMessage::critical(QStringLiteral("Error"),
                                               QStringLiteral("Failed to apply debit note:\n") + error_text(failure));
    }
    return result;
}

// The application as part of a save: the same refusals and the same steps as
// apply_debit_note_to_bill, but with only true or false for an answer. Refusals are dropped
// without a word, and errors go to the console instead of reaching the caller, whose own
// transaction can therefore go on.
bool _apply_debit_note_silently(DatabaseService& db, qint64 debit_note_id)
{
    try {
        // A note already applied counts as success and is left untouched. The test must come
        // before the refusals, which turn away everything that is not a draft.
        if (const std::optional<NoteRow> stored = load_note(db, debit_note_id)) {
            if (is_applied_debit_note_status(stored->status))
                return true;
        }
        std::optional<NoteRow> note;
        std::optional<NoteBill> bill;
        if (application_refusal(db, debit_note_id, note, bill))
            return false;
        TransactionScope scope(db);
        apply_in_transaction(db, *note);
        scope.commit();
        return true;
    } catch (const std::exception& failure) {
        console::print(QStringLiteral("Error auto-applying debit note: ") + error_text(failure));
        return false;
    }
}

// The reversal needs a bill whose status it can recompute and an open period, because it deletes a
// journal of the note's date. It is separate from the reversal so that it can also be asked on its
// own, before anything is changed.
std::optional<UserMessage> debit_note_reversal_refusal(DatabaseService& db, qint64 debit_note_id)
{
    const std::optional<NoteRow> note = load_note(db, debit_note_id);
    if (!note || !note->bill_id)
        return error_box(QStringLiteral("Cannot reverse debit note: No linked bill found."));
    if (is_locked(db, note->date))
        return locked_box();
    return std::nullopt;
}

QString reverse_debit_note_question(const QString& debit_note_number)
{
    return QStringLiteral("Are you sure you want to reverse debit note ") + debit_note_number +
           QStringLiteral("?\n\nThis will:\n• Delete the journal entries created for this debit note\n"
                          "• Restore the bill status to its previous state\n"
                          "• Change the debit note status to Reversed\n\nThis action cannot be undone.");
}

DebitNoteReversal reverse_debit_note(DatabaseService& db, qint64 debit_note_id)
{
    DebitNoteReversal result;
    if (const std::optional<UserMessage> refusal = debit_note_reversal_refusal(db, debit_note_id)) {
        result.message = *refusal;
        return result;
    }
    // Dereferenced without a test because the refusal above has established that the note exists
    // and is linked to a bill. The bill row itself was not looked up there, hence the separate
    // test that follows.
    const NoteRow note = *load_note(db, debit_note_id);
    result.debit_note_number = note.number;
    const std::optional<NoteBill> bill = load_note_bill(db, *note.bill_id);
    if (!bill) {
        result.message = error_box(QStringLiteral("Bill not found."));
        return result;
    }
    result.bill_number = bill->number;
    try {
        TransactionScope scope(db);
        // Deletes by the note's number and does so without complaint to the user about what was
        // there; the status changes below belong to the same scope, so journal, note and bill
        // change together or not at all.
        db.delete_journals_for_reference(note.number);
        db.execute(QStringLiteral("UPDATE purchase_debit_notes SET status = 'Reversed', updated_at = CURRENT_TIMESTAMP "
                                  "WHERE id = ?"),
                   {note.id});
        // The bill's earlier status is not remembered anywhere; it is worked out again from the
        // figures, which no longer include the note once it is "Reversed". A bill of 100.00 with
        // 40.00 paid and a note of 60.00 stands at "Paid/DN"; without the note its balance is
        // 60.00 and it becomes "Partially Paid". Run before the update above, this would still
        // count the note.
        update_bill_status(db, *note.bill_id, BillStatusRule::Full);
        align_bill_clearings(db, *note.bill_id);
        // The first row is taken untested because the bill was found before the transaction began.
        result.bill_status = db.query(QStringLiteral("SELECT IFNULL(status, '') AS status FROM purchase_bills "
                                                     "WHERE id = ?"),
                                      {*note.bill_id})
                                 .first()
                                 .value(QStringLiteral("status"))
                                 .toString();
        scope.commit();
        result.ok = true;
        result.success_text = QStringLiteral("Debit note ") + note.number + QStringLiteral(" has been reversed.\n\nBill ") +
                              bill->number + QStringLiteral(" status restored to: ") + result.bill_status +
                              QStringLiteral("\nDebit note status changed to: Reversed\nJournal entries have been "
                                             "deleted.");
        result.message = UserMessage::information(QStringLiteral("Debit Note Reversed"), result.success_text);
    } catch (const std::exception& failure) {
        result.message = UserMessage::critical(QStringLiteral("Error"),
                                               QStringLiteral("Failed to reverse debit note:\n") + error_text(failure));
    }
    return result;
}

// Tests only what can be told from the input, without the database. A bill is not required: a note
// without one is saved and stays a draft.
std::optional<UserMessage> debit_note_input_refusal(const DebitNoteInput& input)
{
    if (!input.supplier_id)
        return error_box(QStringLiteral("Please select a supplier"));
    if (input.lines.isEmpty())
        return error_box(QStringLiteral("Debit note must have at least one line"));
    return std::nullopt;
}

// The newest bill comes first, and among bills of one date the one with the highest id. Bills of
// every status are offered, settled ones included; a supplier without bills gives an empty list.
QVector<BillChoice> supplier_bill_choices(DatabaseService& db, qint64 supplier_id)
{
    QVector<BillChoice> bills;
    for (const Record& row : db.query(QStringLiteral("SELECT id, bill_number FROM purchase_bills WHERE supplier_id = ? "
                                                     "ORDER BY bill_date DESC, id DESC"),
                                      {supplier_id}))
        bills.append({row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("bill_number")).toString()});
    return bills;
}

// A linked bill outranks the chosen supplier: for a bill in EUR the note is in EUR even if the
// supplier's currency is USD. A bill that stores no currency passes the question to its own
// supplier, not to the one given here, and an id that matches no bill gives the home currency.
// Only a note without a bill uses `supplier_id`.
QString debit_note_currency(DatabaseService& db, const std::optional<qint64>& supplier_id,
                            const std::optional<qint64>& bill_id)
{
    if (!bill_id)
        return supplier_currency(db, supplier_id);
    const Records rows = db.query(
        QStringLiteral("SELECT IFNULL(TRIM(currency), '') AS currency, supplier_id FROM purchase_bills WHERE id = ?"),
        {*bill_id});
    if (rows.isEmpty())
        return home_currency(db);
    const QString currency = rows.first().value(QStringLiteral("currency")).toString();
    if (!currency.isEmpty())
        return currency;
    return supplier_currency(db, rows.first().value(QStringLiteral("supplier_id")).toLongLong());
}

namespace {

// The note's header (a new one "Draft") and its lines on their resolved accounts; the status it
// had before.
QString write_debit_note(DatabaseService& db, const DebitNoteInput& input, const QString& date, DebitNoteSave& result)
{
    // The header's total comes from the lines as entered and is stored as both subtotal and total.
    const double total = document_total(input.lines);
    const QString currency = debit_note_currency(db, input.supplier_id, input.bill_id);
    const QVariant bill = input.bill_id ? QVariant(*input.bill_id) : QVariant();
    const QVariant supplier = input.supplier_id ? QVariant(*input.supplier_id) : QVariant();

    QString stored_status;
    if (input.debit_note_id) {
        const std::optional<NoteRow> stored = load_note(db, *input.debit_note_id);
        // Thrown, not returned, so that the save's transaction ends without a commit and the user
        // gets the reason.
        if (!stored)
            throw DatabaseError(QStringLiteral("Debit note not found."));
        stored_status = stored->status;
        result.debit_note_id = stored->id;
        result.debit_note_number = stored->number;
        // The status and the number are not among the columns set. The number must stay because
        // the note's journal is found by it, so a number typed during an edit is ignored; the
        // status is left to the step that follows the save.
        db.execute(QStringLiteral("UPDATE purchase_debit_notes SET supplier_id = ?, bill_id = ?, debit_note_date = ?, "
                                  "reference = ?, subtotal = ?, total = ?, currency = ?, "
                                  "updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                   {supplier, bill, date, input.reason, total, total, currency, stored->id});
        // The lines are replaced as a whole, so they get new ids at every edit; nothing should
        // hold on to an old line id.
        db.execute(QStringLiteral("DELETE FROM purchase_debit_note_lines WHERE debit_note_id = ?"), {stored->id});
    } else {
        result.debit_note_number =
            trade::typed_or_next_number(db, input.debit_note_number, QStringLiteral("debit_note"));
        result.debit_note_id = db.execute_return_id(
            QStringLiteral("INSERT INTO purchase_debit_notes (debit_note_number, supplier_id, bill_id, "
                           "debit_note_date, reference, subtotal, total, currency, status) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Draft')"),
            {result.debit_note_number, supplier, bill, date, input.reason, total, total, currency});
        stored_status = QStringLiteral("Draft");
    }
    // Each line's total is worked out again from quantity and price, so 3 at 12.50 stores 37.50.
    // The account is resolved now and stored with the line, since the journal later reads both
    // from this table.
    for (const DocumentLineInput& line : input.lines)
        db.execute(QStringLiteral("INSERT INTO purchase_debit_note_lines (debit_note_id, inventory_item_id, "
                                  "description, quantity, unit_price, total, account_code) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {result.debit_note_id, line.inventory_item_id ? QVariant(*line.inventory_item_id) : QVariant(),
                    line.description, line.quantity, line.unit_price,
                    document_line_total(line.quantity, line.unit_price),
                    resolve_line_account(db, line)});
    return stored_status;
}

// A draft that has a bill is applied now; an applied note's journal follows its bill and date.
void follow_saved_debit_note(DatabaseService& db, const DebitNoteInput& input, const QString& date,
                             const QString& stored_status, DebitNoteSave& result)
{
    result.answer(UserMessage::information(QStringLiteral("Success"), QStringLiteral("Debit note saved!")));
    // Decided on the status from before the save. A draft without a bill, or a reversed note,
    // matches neither branch: its rows are stored and no journal is touched.
    if (stored_status == QLatin1String("Draft") && input.bill_id) {
        // The note is kept when its application fails: that scope alone is undone.
        result.applied = _apply_debit_note_silently(db, result.debit_note_id);
        result.answer(result.applied
                             ? UserMessage::information(QStringLiteral("Success"),
                                                        QStringLiteral("Debit note ") + result.debit_note_number +
                                                            QStringLiteral(" saved and applied to bill!"))
                             : UserMessage::warning(QStringLiteral("Warning"),
                                                    QStringLiteral("Debit note saved, but failed to auto-apply. "
                                                                   "You can apply it manually later.")));
    } else if (is_applied_debit_note_status(stored_status)) {
        if (input.bill_id) {
            _create_debit_note_journal_entries(db, result.debit_note_id, date);
            align_bill_clearings(db, *input.bill_id);
        } else {
            db.delete_journals_for_reference(result.debit_note_number);
        }
    }
}

}  // namespace

// The refusals run from cheapest to dearest and all stand before the transaction, so a refused
// note writes nothing. The lock is tested on the date as entered, after it has been parsed into
// its stored form.
DebitNoteSave save_debit_note(DatabaseService& db, const DebitNoteInput& input, const trade::SaveQuestion& ask)
{
    DebitNoteSave result;
    if (const std::optional<UserMessage> refusal = debit_note_input_refusal(input)) {
        result.answer(*refusal);
        return result;
    }
    // When the user declines to go on with missing codes, the result goes back without an answer,
    // as there is nothing left to tell.
    if (!missing_codes_accepted(db, input.lines, ask))
        return result;
    const std::optional<QString> date = parse_date_input(input.date_text);
    if (!date) {
        result.answer(error_box(kInvalidDateText));
        return result;
    }
    if (db.is_period_locked(*date)) {
        result.answer(locked_box());
        return result;
    }
    try {
        // The outer scope holds the header, the lines and whatever follows from them. An
        // application that fails inside it returns false without an exception, so this scope still
        // commits and the note is kept as a draft.
        TransactionScope scope(db);
        const QString stored_status = write_debit_note(db, input, *date, result);
        follow_saved_debit_note(db, input, *date, stored_status, result);
        scope.commit();
        result.ok = true;
    } catch (const std::exception& failure) {
        console::print(QStringLiteral("Error saving debit note: ") + error_text(failure));
        // Both flags are reset because the note may already have been marked as applied when a
        // later step or the commit failed, and that application is undone with the rest.
        result.ok = false;
        result.applied = false;
        result.answer(UserMessage::critical(QStringLiteral("Error"), QStringLiteral("Failed to save debit note:\n") +
                                                                            error_text(failure) +
                                                                            QStringLiteral("\n\nCheck console for full "
                                                                                           "details.")));
    }
    return result;
}

QString DebitNoteRow::total_text() const { return format_money(total, sign); }

QVector<DebitNoteRow> load_debit_note_rows(DatabaseService& db)
{
    QVector<DebitNoteRow> rows;
    // Streamed, each repeated text made once, sorted here rather than by SQLite, which would carry
    // every column through its sort: a list of many thousand notes loads at once.
    ListRowTexts texts(db);
    // The left joins keep notes whose supplier or bill is missing. Drafts and reversed notes are
    // listed too; only deleted ones are left out. The sign follows the note's currency, else the
    // supplier's, else GBP.
    db.query_each(
        QStringLiteral("SELECT dn.id, dn.debit_note_number, dn.bill_id, b.bill_number, dn.supplier_id, s.code, s.name, "
                       "dn.debit_note_date, IFNULL(dn.total, 0), IFNULL(dn.status, ''), "
                       "COALESCE(NULLIF(TRIM(dn.currency), ''), NULLIF(TRIM(s.currency), ''), 'GBP') "
                       "FROM purchase_debit_notes dn LEFT JOIN suppliers s ON s.id = dn.supplier_id "
                       "LEFT JOIN purchase_bills b ON b.id = dn.bill_id WHERE IFNULL(dn.is_deleted, 0) = 0"),
        {}, [&](const RowView& row) {
            // Columns are read by their position in the SELECT, counted from 0: 8 is the total, 9
            // the status, 10 the currency. A column inserted in the middle shifts every number
            // after it.
            DebitNoteRow note;
            note.id = row.integer(0);
            note.debit_note_number = row.text(1);
            if (!row.is_null(2))
                note.bill_id = row.integer(2);
            note.bill_number = row.text(3);
            note.supplier_text = texts.supplier(row, 4, 5, 6);
            note.debit_note_date = texts.text(row, 7);
            note.total = row.real(8);
            note.sign = texts.sign(row, 10);
            note.status = texts.text(row, 9);
            rows.append(std::move(note));
        });
    sort_newest_first(rows, &DebitNoteRow::debit_note_date);
    return rows;
}

// Deleting only hides the note, so an applied one would leave its journal behind with nothing in
// the list to explain it. Drafts and reversed notes pass, and so does an id that matches no note.
std::optional<UserMessage> debit_note_deletion_refusal(DatabaseService& db, qint64 debit_note_id)
{
    const std::optional<NoteRow> note = load_note(db, debit_note_id);
    if (note && is_applied_debit_note_status(note->status))
        return UserMessage::warning(QStringLiteral("Cannot Delete"),
                                    QStringLiteral("Debit note ") + note->number +
                                        QStringLiteral(" is applied to its bill. Reverse it before deleting it."));
    return std::nullopt;
}

// Sets the flag and nothing else: the lines, the number and any journal stay. It tests nothing
// itself, so callers have to ask debit_note_deletion_refusal first.
void soft_delete_debit_note(DatabaseService& db, qint64 debit_note_id)
{
    db.execute(QStringLiteral("UPDATE purchase_debit_notes SET is_deleted = 1, updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
               {debit_note_id});
}

}  // namespace purchase
