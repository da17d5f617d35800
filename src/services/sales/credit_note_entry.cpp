/*
 * Backs the credit note dialog: it offers invoices and proposed lines, works out the currency,
 * checks the input and stores the note. Saving runs validation first, then the optional question
 * about crediting too much, then one transaction that writes header and lines and, for a note
 * linked to an invoice, applies it in a nested transaction. That nesting lets the posting fail
 * while the note itself is still stored as a draft. Activity rows and the boxes to show are made
 * after the commit, from what the apply step reported back. The later steps rely on validation
 * having passed, because they dereference the customer, the date and the stored note unchecked.
 */
#include "services/sales/credit_note_entry.h"

#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "ledger/document_activity_log.h"
#include "services/sales/credit_note_application.h"
#include "services/sales/document_lists.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_status.h"
#include "services/trade_ledgers/document_entry.h"
#include "storage/database.h"
#include "storage/database_schema.h"
#include "storage/money.h"

#include <cmath>

namespace sales {

namespace {

// Shared by the invoice, note and customer lookups: `sql` must take one id and return a column
// named `currency`. A missing row and a blank or NULL currency both come back as an empty string,
// which callers treat as "try the next source" or as the home currency.
QString stored_currency(DatabaseService& db, const QString& sql, qint64 id)
{
    const Records rows = db.query(sql, {id});
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("currency")).toString().trimmed();
}

// Returns the stored value without the home currency fallback, so that `credit_note_currency` can
// tell an invoice without a currency from one in the home currency and go on to its next source.
QString invoice_currency(DatabaseService& db, qint64 invoice_id)
{
    return stored_currency(db, QStringLiteral("SELECT currency FROM sales_invoices WHERE id = ?"), invoice_id);
}

// An empty currency is the home currency.
QString or_home(DatabaseService& db, const QString& currency)
{
    return currency.isEmpty() ? home_currency(db) : currency;
}

// The stored header as it stood before an edit. Validation reads its date and status to decide
// whether the note may be edited; `write_note` compares its date and invoice link with the new
// input to decide what happens to existing journals.
struct StoredNote {
    QString number;
    QString date;
    QString status;
    std::optional<qint64> invoice_id;
};

// Empty when no note has this id. Validation turns that into a refusal, which is why `write_note`
// can dereference the result directly.
std::optional<StoredNote> load_stored_note(DatabaseService& db, qint64 id)
{
    const Records rows = db.query(
        QStringLiteral("SELECT credit_note_number, credit_note_date, status, invoice_id FROM sales_credit_notes "
                       "WHERE id = ?"),
        {id});
    if (rows.isEmpty())
        return std::nullopt;
    const Record& row = rows.first();
    const QVariant invoice = row.value(QStringLiteral("invoice_id"));
    // An invoice link stored as NULL or as empty text counts as no link; without the text test an
    // empty string would convert to invoice 0.
    return StoredNote{row.value(QStringLiteral("credit_note_number")).toString(),
                      row.value(QStringLiteral("credit_note_date")).toString(),
                      row.value(QStringLiteral("status")).toString(),
                      invoice.isNull() || invoice.toString().isEmpty() ? std::nullopt
                                                                       : std::optional<qint64>(invoice.toLongLong())};
}

// What the save did, for the activity rows written after the commit.
struct AppliedNote {
    // Set as the last step before the nested commit, so it also vouches for the fields below: a
    // refusal can leave `new_invoice_status` filled although the change was undone. Readers test
    // this flag first.
    bool journal_written = false;
    QString old_invoice_status;
    std::optional<QString> new_invoice_status;
    // Settlement read after the note was counted, used for the balance, credit and payment amounts
    // in the activity row.
    InvoiceSettlement figures;
};

// The note's header (a new one "Draft") and its lines; an edited note's journals follow its new
// date, or go with its invoice link.
void write_note(DatabaseService& db, const CreditNoteInput& input, const QString& date, double total,
                const QString& currency, CreditNoteSaveResult& result)
{
    // An invalid QVariant binds as NULL, so a note without an invoice stores no link.
    const QVariant invoice = input.invoice_id ? QVariant(*input.invoice_id) : QVariant();
    if (input.credit_note_id) {
        // Read before the UPDATE below, which overwrites the date and invoice link that the
        // journal steps still need in their old form.
        const StoredNote stored = *load_stored_note(db, *input.credit_note_id);
        result.credit_note_id = *input.credit_note_id;
        result.credit_note_number = stored.number;
        // Status is left alone, since validation lets neither an applied nor a reversed note get
        // this far. Subtotal and total take the same figure, which is also the total later handed
        // to the journal.
        db.execute(QStringLiteral("UPDATE sales_credit_notes SET customer_id = ?, invoice_id = ?, "
                                  "credit_note_date = ?, reference = ?, subtotal = ?, total = ?, currency = ?, "
                                  "updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                   {*input.customer_id, invoice, date, input.reason, total, total, currency, result.credit_note_id});
        // The journals are looked up with both the old and the new date, so a note stored without
        // a date is skipped. An unchanged date needs no work.
        if (!stored.date.isEmpty() && stored.date != date)
            db.update_system_journal_date(stored.number, stored.date, date,
                                          QStringLiteral("[System] Credit Note ") + stored.number);
        // Lines are replaced as a whole instead of matched one by one, so line ids change with
        // each edit and nothing should hold on to them.
        db.execute(QStringLiteral("DELETE FROM sales_credit_note_lines WHERE credit_note_id = ?"),
                   {result.credit_note_id});
        // With the link gone `apply_saved_note` is not called, so the old journal would otherwise
        // stay behind. When a link remains, the apply step replaces the journal itself.
        if (stored.invoice_id && !input.invoice_id)
            db.delete_journals_for_reference(stored.number);
    } else {
        // Chosen inside the caller's transaction, together with the insert that uses it, and put
        // in the result because the activity rows need it.
        result.credit_note_number =
            trade::typed_or_next_number(db, input.credit_note_number, QStringLiteral("credit_note"));
        result.credit_note_id = db.execute_return_id(
            QStringLiteral("INSERT INTO sales_credit_notes (credit_note_number, invoice_id, customer_id, "
                           "credit_note_date, reference, subtotal, total, currency, status) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Draft')"),
            {result.credit_note_number, invoice, *input.customer_id, date, input.reason, total, total, currency});
    }
    // Comes after the header because a new note's id exists only then, and before applying because
    // the journal is built from the stored lines. The last argument says whether the line table in
    // the open database has an `inventory_item_id` column.
    insert_document_lines(
        db, QStringLiteral("sales_credit_note_lines"), QStringLiteral("credit_note_id"), result.credit_note_id,
        input.lines,
        schema::table_columns(db, QStringLiteral("sales_credit_note_lines")).contains(QStringLiteral("inventory_item_id")));
}

// Applies the saved note to its invoice in a scope of its own: a journal that cannot be written
// undoes this step alone and the note stays a draft. An invoice nothing has posted yet is posted
// first, as a receipt does.
AppliedNote apply_saved_note(DatabaseService& db, qint64 invoice_id, const QString& date, double total,
                             CreditNoteSaveResult& result)
{
    AppliedNote applied;
    const Records invoices = db.query(QStringLiteral("SELECT status FROM sales_invoices WHERE id = ?"), {invoice_id});
    // Taken before posting and the status rule can change it, for the "old → new" activity text;
    // "Invoiced" stands in when no invoice row is found.
    applied.old_invoice_status =
        invoices.isEmpty() ? QStringLiteral("Invoiced") : invoices.first().value(QStringLiteral("status")).toString();
    // Declared outside the `try`, so it is still open when a PostingError is caught and is undone
    // on return. Each way out that skips `commit()` rolls back the posted invoice, the journal and
    // the status changes, but not the note written by the caller.
    TransactionScope apply(db);
    try {
        // Has to precede the journal, which takes a foreign note's rate from the invoice's
        // posting.
        post_invoice_before_clearing(db, invoice_id);
        const CreditNoteJournalResult journal =
            _create_credit_note_journal_entries(db, result.credit_note_id, total, invoice_id, date);
        // Returning without a commit also undoes an invoice posted just above. The text in
        // `journal_error` must not be empty, because `tell_saved_note` shows its warning only when
        // there is one.
        if (!journal.written) {
            result.journal_error = journal.error.isEmpty() ? QStringLiteral("Unknown error") : journal.error;
            return applied;
        }
        db.execute(QStringLiteral("UPDATE sales_credit_notes SET status = 'Applied', "
                                  "updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                   {result.credit_note_id});
        // Runs after the note became "Applied" and passes its id, so that the new status counts
        // this credit.
        applied.new_invoice_status =
            update_invoice_status(db, invoice_id, InvoiceStatusRule::Full, date, result.credit_note_id);
        // Needs the journal written above: it sets the note's debtors line to what the note really
        // takes off the invoice.
        align_invoice_clearings(db, invoice_id);
        applied.figures = load_invoice_settlement(db, invoice_id);
        applied.journal_written = true;
        apply.commit();
    } catch (const PostingError& refusal) {
        // Only a posting refusal is absorbed here. Other exceptions pass to `save_credit_note`,
        // which then drops the whole save, note included.
        result.journal_error = refusal.message();
    }
    return applied;
}

// The activity rows of a saved note, after the commit.
void log_saved_note(DatabaseService& db, const CreditNoteInput& input, const CreditNoteSaveResult& result,
                    const AppliedNote& applied, double total, const QString& currency, const QString& user_name)
{
    const QString note_sign = currency_symbol(db, currency);
    // An edited note gets no creation row; if it is applied in the same save, the rows below still
    // record that.
    if (!input.credit_note_id)
        log_document_activity(db, QStringLiteral("credit_note"), result.credit_note_id,
                              QStringLiteral("Credit Note Created"),
                              QStringLiteral("Credit Note created - Amount: ") + format_money(total, note_sign) +
                                  QStringLiteral(", Customer: ") + input.customer_shown + QStringLiteral(", Invoice: ") +
                                  (input.invoice_id ? input.invoice_shown : QStringLiteral("None")),
                              user_name);
    // True only when `apply_saved_note` ran, which requires an invoice id, so the dereferences
    // below hold. A note that stayed a draft gets none of these rows.
    if (applied.journal_written) {
        const QString sign = currency_symbol(db, invoice_currency(db, *input.invoice_id));
        const QString invoice_id = QString::number(*input.invoice_id);
        log_document_activity(db, QStringLiteral("invoice"), *input.invoice_id, QStringLiteral("Credit Note Applied"),
                              QStringLiteral("Credit Note ") + result.credit_note_number +
                                  QStringLiteral(" applied - Amount: ") + format_money(total, sign) +
                                  QStringLiteral(", Journal entries created"),
                              user_name);
        log_document_activity(db, QStringLiteral("credit_note"), result.credit_note_id,
                              QStringLiteral("Credit Note Applied to Invoice"),
                              QStringLiteral("Credit Note applied to Invoice ") + invoice_id +
                                  QStringLiteral(" - Amount: ") + format_money(total, sign) +
                                  QStringLiteral(", Status: Draft → Applied"),
                              user_name);
        // Depends only on the status rule having returned a status; the old and new texts are not
        // compared here.
        if (applied.new_invoice_status) {
            log_document_activity(
                db, QStringLiteral("invoice"), *input.invoice_id, QStringLiteral("Invoice Status Changed"),
                QStringLiteral("Invoice status changed: ") + applied.old_invoice_status + QStringLiteral(" → ") +
                    *applied.new_invoice_status + QStringLiteral(" - Balance: ") +
                    format_money(applied.figures.balance(), sign) + QStringLiteral(", Credit Note: ") +
                    format_money(applied.figures.credited, sign) + QStringLiteral(", Payments: ") +
                    format_money(applied.figures.received, sign),
                user_name);
        }
    }
}

// The warning of a journal left unwritten, and the success box.
void tell_saved_note(CreditNoteSaveResult& result)
{
    // The warning comes in addition to the success box, not in its place: the note was committed
    // as a draft even though its journal was refused.
    if (!result.journal_error.isEmpty())
        result.warning = UserMessage::warning(
            QStringLiteral("Warning"),
            QStringLiteral("Credit note saved but journal entries could not be created.\n\nError: ") +
                result.journal_error +
                QStringLiteral("\n\nPlease check the credit note and create journal entries manually if needed.\n"
                               "Check the console for more details."));
    QString text = QStringLiteral("Credit note saved!");
    // Filled by `save_credit_note` before this call, and only for a note that was really applied.
    if (result.invoice_status)
        text += QStringLiteral("\nInvoice marked as ") + *result.invoice_status + QLatin1Char('.');
    result.answer(UserMessage::information(QStringLiteral("Success"), text));
}

}  // namespace

// Invoices sharing a date come with the highest id first. The callback reads columns by position,
// so the SELECT order must stay id, number, currency.
QVector<CreditNoteInvoiceChoice> load_credit_note_invoices(DatabaseService& db, qint64 customer_id)
{
    QVector<CreditNoteInvoiceChoice> invoices;
    const QString home = home_currency(db);
    db.query_each(QStringLiteral("SELECT id, invoice_number, currency FROM sales_invoices WHERE customer_id = ? "
                                 "ORDER BY invoice_date DESC, id DESC"),
                  {customer_id}, [&invoices, &home](const RowView& row) {
                      const QString currency = row.text(2).trimmed();
                      invoices.append({row.integer(0), row.text(1), currency.isEmpty() ? home : currency});
                  });
    return invoices;
}

// The first id given decides alone: if its record has no currency the answer is the home currency,
// and later ids are not tried. `credit_note_currency` differs in this and can go on to the next
// source.
QString credit_note_dialog_currency(DatabaseService& db, std::optional<qint64> chosen_invoice_id,
                                    std::optional<qint64> opened_from_invoice_id, std::optional<qint64> edited_note_id)
{
    if (chosen_invoice_id)
        return or_home(db, invoice_currency(db, *chosen_invoice_id));
    if (opened_from_invoice_id)
        return or_home(db, invoice_currency(db, *opened_from_invoice_id));
    if (edited_note_id)
        return or_home(db, stored_currency(db, QStringLiteral("SELECT currency FROM sales_credit_notes WHERE id = ?"),
                                      *edited_note_id));
    return home_currency(db);
}

// A chosen invoice settles the matter, falling back straight to the home currency. The other
// sources are tried in turn until one gives a non-empty currency: opened from an invoice without
// one, for a new note to a customer in EUR, the result is EUR.
QString credit_note_currency(DatabaseService& db, std::optional<qint64> chosen_invoice_id,
                             std::optional<qint64> opened_from_invoice_id, std::optional<qint64> edited_note_id,
                             std::optional<qint64> customer_id)
{
    if (chosen_invoice_id)
        return or_home(db, invoice_currency(db, *chosen_invoice_id));
    QString currency;
    if (opened_from_invoice_id)
        currency = invoice_currency(db, *opened_from_invoice_id);
    if (currency.isEmpty() && edited_note_id)
        currency = stored_currency(db, QStringLiteral("SELECT currency FROM sales_credit_notes WHERE id = ?"),
                                   *edited_note_id);
    if (currency.isEmpty() && customer_id)
        currency = stored_currency(db, QStringLiteral("SELECT currency FROM customers WHERE id = ?"), *customer_id);
    return or_home(db, currency);
}

Records load_credit_note_lines(DatabaseService& db, qint64 credit_note_id)
{
    return db.query(QStringLiteral("SELECT * FROM sales_credit_note_lines WHERE credit_note_id = ? ORDER BY id"),
                    {credit_note_id});
}

// Takes the balance from the same settlement figures as `credit_note_excess_question`, so an
// unchanged proposal does not trigger that question. On an invoice of 500 with 200 received it
// returns one line, quantity 1 at 300.
Records proposed_credit_note_lines(DatabaseService& db, qint64 invoice_id)
{
    const Records lines = db.query(QStringLiteral("SELECT inventory_item_id, account_code, description, quantity, "
                                                  "unit_price, total FROM sales_invoice_lines WHERE invoice_id = ? "
                                                  "ORDER BY id"),
                                   {invoice_id});
    const InvoiceSettlement figures = load_invoice_settlement(db, invoice_id);
    // Both figures must be negligible. Testing them separately keeps the invoice's own lines from
    // being proposed when either a receipt or another note already stands against it.
    if (is_negligible_amount(figures.received) && is_negligible_amount(figures.credited))
        return lines;
    Record balance;
    QString account;
    double largest = 0.0;
    for (const Record& line : lines) {
        const double total = std::fabs(line.value(QStringLiteral("total")).toDouble());
        // Sizes are compared without sign, so a discount line can win: 40 on one account and -90
        // on another picks the second. On a tie the earlier line keeps its place, and an account
        // still empty is replaced by the next line's whatever its size.
        if (account.isEmpty() || total > largest) {
            account = line.value(QStringLiteral("account_code")).toString();
            largest = total;
        }
    }
    const Records invoice =
        db.query(QStringLiteral("SELECT invoice_number FROM sales_invoices WHERE id = ?"), {invoice_id});
    balance.insert(QStringLiteral("inventory_item_id"), QVariant());
    balance.insert(QStringLiteral("account_code"), account);
    const QString number = invoice.isEmpty() ? QString() : invoice.first().value(QStringLiteral("invoice_number")).toString();
    balance.insert(QStringLiteral("description"), QString(QStringLiteral("Balance of invoice ") + number));
    balance.insert(QStringLiteral("quantity"), 1.0);
    // An overpaid or overcredited invoice has a negative balance; the floor proposes a price of 0
    // instead of a negative credit.
    balance.insert(QStringLiteral("unit_price"), std::max(0.0, figures.balance()));
    return {balance};
}

// Empty means there is nothing to ask, which covers a note without an invoice and an invoice that
// is not found. With 100 outstanding, a note of 120 asks and names 20 as the amount left owing to
// the customer.
QString credit_note_excess_question(DatabaseService& db, const CreditNoteInput& input)
{
    if (!input.invoice_id)
        return QString();
    const Records rows =
        db.query(QStringLiteral("SELECT invoice_number, currency FROM sales_invoices WHERE id = ?"), {*input.invoice_id});
    if (rows.isEmpty())
        return QString();
    // The edited note is a draft and does not count yet.
    const double outstanding = std::max(0.0, load_invoice_settlement(db, *input.invoice_id).balance());
    const double total = document_total(input.lines);
    // The 0.01 margin keeps floating-point residue and a difference of under a penny from raising
    // the question.
    if (total <= outstanding + 0.01)
        return QString();
    const QString sign = currency_symbol(db, or_home(db, rows.first().value(QStringLiteral("currency")).toString()));
    return QStringLiteral("This credit note of ") + sign + format_amount(total) +
           QStringLiteral(" is more than invoice ") + rows.first().value(QStringLiteral("invoice_number")).toString() +
           QStringLiteral(" still owes (") + sign + format_amount(outstanding) +
           QStringLiteral(").\n\nThe invoice would be left owing the customer ") + sign +
           format_amount(total - outstanding) + QStringLiteral(". Save the credit note anyway?");
}

// Reads only. Besides refusing bad input it establishes what saving relies on: a customer, a date
// that parses, and an existing stored note when one is edited.
EntryCheck validate_credit_note(DatabaseService& db, const CreditNoteInput& input)
{
    if (!input.customer_id)
        return EntryCheck::refused(QStringLiteral("Error"), QStringLiteral("Please select a customer"));
    if (input.lines.isEmpty())
        return EntryCheck::refused(QStringLiteral("Error"), QStringLiteral("Credit note must have at least one line"));
    const std::optional<QString> date = parse_date_input(input.credit_note_date);
    if (!date)
        return EntryCheck::refused(QStringLiteral("Invalid Date"),
                                   QStringLiteral("Please enter a valid date in dd/mm/yyyy format."));
    // Tested on the parsed date, not on the typed text. For an edited note the stored date is
    // tested as well further down, so both ends of a move must lie in open periods.
    if (db.is_period_locked(*date))
        return EntryCheck::refused(period_locked_title, credit_note_period_locked_text);
    if (input.credit_note_id) {
        const std::optional<StoredNote> stored = load_stored_note(db, *input.credit_note_id);
        if (!stored)
            return EntryCheck::refused(QStringLiteral("Error"), QStringLiteral("Credit note not found."));
        // Moving a note out of the closed books would change them too.
        if (!stored->date.isEmpty() && db.is_period_locked(stored->date))
            return EntryCheck::refused(period_locked_title, credit_note_period_locked_text);
        // An applied note already has its journal and counts towards its invoice's status;
        // changing its lines or total here would put it at odds with both.
        if (is_applied_credit_note_status(stored->status))
            return EntryCheck::refused(QStringLiteral("Error"),
                                       QStringLiteral("Cannot edit - credit note has been applied"));
        if (stored->status == QLatin1String("Reversed"))
            return EntryCheck::refused(QStringLiteral("Error"),
                                       QStringLiteral("Cannot edit - credit note has been reversed"));
    }
    return check_document_lines(db, input.lines);
}

CreditNoteSaveResult save_credit_note(DatabaseService& db, const CreditNoteInput& input, const QString& user_name,
                                      const trade::SaveQuestion& ask)
{
    CreditNoteSaveResult result;
    const EntryCheck check = validate_credit_note(db, input);
    if (!check.ok) {
        result.answer(UserMessage::warning(check.title, check.message));
        return result;
    }
    // Asked before the transaction opens, so none is held while the user decides. Without a
    // callback the excess check is skipped and the note is saved; a No returns with no message and
    // nothing written.
    if (ask) {
        const QString excess = credit_note_excess_question(db, input);
        if (!excess.isEmpty() && !ask(QStringLiteral("Credit Note Exceeds Balance"), excess))
            return result;
    }
    const QString date = *parse_date_input(input.credit_note_date);
    const double total = document_total(input.lines);
    AppliedNote applied;
    QString currency;
    try {
        // Resolved before `write_note`, because for an edited note the source can be its own
        // stored currency, which the UPDATE overwrites.
        currency = credit_note_currency(db, input.invoice_id, input.opened_from_invoice_id, input.credit_note_id,
                                        input.customer_id);
        TransactionScope scope(db);
        write_note(db, input, date, total, currency, result);
        // A refused posting returns normally with `journal_error` set, so the commit below still
        // keeps the note as a draft.
        if (input.invoice_id)
            applied = apply_saved_note(db, *input.invoice_id, date, total, result);
        scope.commit();
    } catch (const std::exception& error) {
        // The id, number and journal error may already be filled in for a note that was rolled
        // back; starting from a fresh result keeps them from reaching the caller.
        result = CreditNoteSaveResult();
        result.answer(UserMessage::critical(QStringLiteral("Error"),
                                            QStringLiteral("Failed to save credit note:\n") + error_text(error)));
        return result;
    }
    result.ok = true;
    // The flag is needed because an undone apply step can still carry a status the invoice did not
    // keep.
    if (applied.journal_written)
        result.invoice_status = applied.new_invoice_status;
    log_saved_note(db, input, result, applied, total, currency, user_name);
    tell_saved_note(result);
    return result;
}

}  // namespace sales
