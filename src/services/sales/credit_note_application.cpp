/*
 * Applies a draft sales credit note to its invoice, and reverses a note again. Applying makes sure
 * the invoice is posted, writes the note's journal, marks the note Applied and then works out the
 * invoice's status and clearings, all under one transaction. Reversing deletes that journal, marks
 * the note Reversed and repeats the last two steps. The note's number is the journal's reference,
 * and it is how both paths find the journal again. Requests that cannot be met are refused with a
 * message before anything is written; a journal that fails later makes the function leave without
 * committing.
 */
#include "services/sales/credit_note_application.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/error_text.h"
#include "ledger/account_lookups.h"
#include "ledger/journal_lines.h"
#include "services/sales/invoice_entry.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_status.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QMap>

#include <cmath>
#include <stdexcept>

namespace sales {

namespace {

// A journal that cannot be written; the text is the reason kept for the caller.
class CreditNoteJournalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The income account with the lowest rowid takes whatever the note's own lines leave uncovered.
// Empty when the chart has no such account, so the result is tested before each use.
QString first_income_account(DatabaseService& db)
{
    const Records rows =
        db.query(QStringLiteral("SELECT code FROM chart_of_accounts WHERE category = 'Income' ORDER BY rowid LIMIT 1"));
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("code")).toString();
}

// Leaves `changed` at its default. `journal_error` is filled only when the journal could not be
// written, not for the earlier refusals.
CreditNoteOutcome refused(const QString& title, const QString& text, const QString& journal_error = QString())
{
    CreditNoteOutcome outcome;
    outcome.message = UserMessage::warning(title, text);
    outcome.journal_error = journal_error;
    return outcome;
}

// Sums the lines per account, in the note's currency. Lines without an account gather under the
// empty key: 60 and 40 on "4000" and 25 on none give "4000" 100 and "" 25.
QMap<QString, double> credited_by_account(DatabaseService& db, qint64 credit_note_id)
{
    QMap<QString, double> by_account;
    for (const Record& line :
         db.query(QStringLiteral("SELECT IFNULL(account_code, '') AS account_code, total FROM sales_credit_note_lines "
                                 "WHERE credit_note_id = ? ORDER BY id"),
                  {credit_note_id}))
        by_account[line.value(QStringLiteral("account_code")).toString()] += line.value(QStringLiteral("total")).toDouble();
    return by_account;
}

// The debtors line keeps what the note clears (`credit`, home currency); the revenue lines take the rounding.
QVector<JournalLine> balanced_journal_lines(DatabaseService& db, const QString& number, const QString& debtors,
                                            const QMap<QString, double>& by_account, double rate, double subtotal,
                                            double credit)
{
    QVector<JournalLine> lines;
    // The fields are account, debit, credit and text. Debtors are credited because the note lowers
    // what the customer owes, and revenue is debited below to take the sale back.
    JournalLine debtors_line{debtors, 0.0, credit, QStringLiteral("Credit Note: ") + number};
    debtors_line.keep_amount = true;
    lines.append(debtors_line);
    double revenue = 0.0;
    for (auto it = by_account.cbegin(); it != by_account.cend(); ++it) {
        // Sums without an account or not above zero get no line here. What they leave short of the
        // subtotal is made up below from the income account.
        if (it.key().isEmpty() || !(it.value() > 0.0))
            continue;
        lines.append({it.key(), it.value() * rate, 0.0, QStringLiteral("Revenue Reversal: ") + number});
        revenue += it.value() * rate;
    }
    const QString income = first_income_account(db);
    // With a subtotal of 125 at rate 1 and lines for 100, the missing 25 is debited to the income
    // account. Only a shortfall is filled; lines that come to more than the subtotal are left as
    // they are.
    const double expected = subtotal * rate;
    if (std::abs(revenue - expected) > 0.01 && !income.isEmpty() && expected - revenue > 0.01) {
        lines.append({income, expected - revenue, 0.0, QStringLiteral("Revenue Reversal: ") + number});
        revenue = expected;
    }
    if (std::abs(revenue - credit) > 0.01) {
        console::print(QStringLiteral("WARNING: Credit note ") + number +
                       QStringLiteral(" journal entry unbalanced! Debits: ") + format_amount(revenue) +
                       QStringLiteral(", Credits: ") + format_amount(credit));
        // Again only missing debits can be made up. Lines of 110 against a credit of 100, or a
        // shortfall with no income account to take it, stay unbalanced and end in the exception
        // below.
        if (credit > revenue && !income.isEmpty()) {
            lines.append({income, credit - revenue, 0.0, QStringLiteral("Balance Adjustment: ") + number});
            revenue = credit;
        }
    }
    // An unbalanced journal would put the trial balance out: better none.
    if (std::abs(revenue - credit) > 0.01)
        throw CreditNoteJournalError(
            QString(QStringLiteral("Credit note ") + number + QStringLiteral(" journal does not balance: Debits: ") +
                    format_amount(revenue) + QStringLiteral(", Credits: ") + format_amount(credit))
                .toStdString());
    return lines;
}

}  // namespace

// Writes the note's journal afresh, replacing one already under its number. Exceptions are caught
// here and come back as `error`; a missing note, invoice or debtors account returns with `written`
// false and `error` empty, so callers must test `written` and not the text.
CreditNoteJournalResult _create_credit_note_journal_entries(DatabaseService& db, qint64 credit_note_id,
                                                            double credit_note_total, qint64 invoice_id,
                                                            const QString& credit_note_date)
{
    CreditNoteJournalResult result;
    try {
        const Records notes = db.query(
            QStringLiteral("SELECT credit_note_number, currency, subtotal FROM sales_credit_notes WHERE id = ?"),
            {credit_note_id});
        if (notes.isEmpty())
            return result;
        const QString number = notes.first().value(QStringLiteral("credit_note_number")).toString();

        // Deleted and rewritten together, so a failure keeps the old journal.
        TransactionScope scope(db);
        db.delete_journals_for_reference(number);

        const Records invoices = db.query(
            QStringLiteral("SELECT * FROM sales_invoices WHERE id = ?"),
            {invoice_id});
        // Returning from here on skips the commit, so the deletion above does not stand.
        if (invoices.isEmpty()) {
            console::print(QStringLiteral("Invoice ") + QString::number(invoice_id) +
                           QStringLiteral(" not found for credit note ") + number);
            return result;
        }
        const Record& invoice = invoices.first();

        const QMap<QString, double> by_account = credited_by_account(db, credit_note_id);

        const QString debtors = find_debtors_account(db);
        if (debtors.isEmpty()) {
            console::print(QStringLiteral("Trade Debtors account not found for credit note ") + number);
            return result;
        }

        QString currency = notes.first().value(QStringLiteral("currency")).toString().trimmed();
        // A note that names no currency is taken as GBP; is_home_currency then decides whether
        // that needs a rate.
        if (currency.isEmpty())
            currency = QStringLiteral("GBP");
        // Cleared at the rate the invoice's journal debited, so debtors are left exact.
        const double rate = is_home_currency(db, currency) ? 1.0 : posted_invoice_rate(db, invoice);
        const double subtotal = notes.first().value(QStringLiteral("subtotal")).toDouble();
        // When the two differ by more than a penny the subtotal wins: subtotal 100 and total 120
        // clear 100. The revenue lines are built up to the subtotal, so crediting 120 would send
        // the other 20 to the income account as a balance adjustment.
        const double credited = std::abs(credit_note_total - subtotal) > 0.01 ? subtotal : credit_note_total;

        const QVector<JournalLine> lines = balanced_journal_lines(db, number, debtors, by_account, rate, subtotal,
                                                                  credited * rate);
        // The second field is the reference, which must stay the bare note number: both the
        // rewrite above and reverse_credit_note delete by it.
        write_journal(db,
                      {credit_note_date, number,
                       QStringLiteral("[System] Credit Note ") + number + QStringLiteral(" for Invoice ") +
                           invoice.value(QStringLiteral("invoice_number")).toString(),
                       true},
                      lines);
        scope.commit();
        // Set after the commit, so an exception thrown by the commit itself still reports the
        // journal as not written.
        result.written = true;
    } catch (const std::exception& error) {
        result.error = error_text(error);
        console::print(QStringLiteral("Error creating credit note journal entries: ") + result.error);
    }
    return result;
}

CreditNoteOutcome apply_credit_note_to_invoice(DatabaseService& db, std::optional<qint64> credit_note_id,
                                               std::optional<qint64> invoice_id)
{
    if (!credit_note_id)
        return refused(QStringLiteral("Error"), QStringLiteral("Credit note ID not found."));
    if (!invoice_id)
        return refused(QStringLiteral("Error"), QStringLiteral("This credit note is not linked to an invoice."));
    const Records notes = db.query(
        QStringLiteral("SELECT credit_note_number, total, credit_note_date, status FROM sales_credit_notes WHERE id = ?"),
        {*credit_note_id});
    if (notes.isEmpty())
        return refused(QStringLiteral("Error"), QStringLiteral("Credit note not found."));
    const Record& note = notes.first();
    const QString number = note.value(QStringLiteral("credit_note_number")).toString();
    const QString status = note.value(QStringLiteral("status")).toString();
    // Only a draft passes, which keeps a note from being applied twice and a reversed one from
    // being applied again.
    if (status != QLatin1String("Draft"))
        return refused(QStringLiteral("Error"), QStringLiteral("This credit note is already ") + status +
                                                    QLatin1Char('.'));
    const Records invoices =
        db.query(QStringLiteral("SELECT invoice_number FROM sales_invoices WHERE id = ?"), {*invoice_id});
    if (invoices.isEmpty())
        return refused(QStringLiteral("Error"), QStringLiteral("Linked invoice not found."));
    const QString invoice_number = invoices.first().value(QStringLiteral("invoice_number")).toString();
    const QString date = note.value(QStringLiteral("credit_note_date")).toString();
    // The note's journal is dated with the note's own date, so that is the period that has to be
    // open.
    if (db.is_period_locked(date))
        return refused(QStringLiteral("Period Locked"), credit_note_period_locked_text);

    // A note clears what the invoice's journal booked: an invoice not yet posted is posted first,
    // as a receipt does.
    const Records posting = db.query(QStringLiteral("SELECT invoice_date FROM sales_invoices WHERE id = ?"), {*invoice_id});
    const QString invoice_date = posting.first().value(QStringLiteral("invoice_date")).toString();
    // The invoice's date matters only while the invoice still has to be posted; a posted invoice
    // in a locked period does not stop the note. An invoice without a date skips this check.
    if (!is_invoice_posted(db, invoice_number) && !invoice_date.isEmpty() && db.is_period_locked(invoice_date))
        return refused(QStringLiteral("Period Locked"), invoice_period_locked_text);

    // This scope spans the posting of the invoice as well as the note's own changes. The invoice
    // goes first because the note's journal takes its rate from the invoice's posted one.
    TransactionScope scope(db);
    post_invoice_before_clearing(db, *invoice_id);
    const CreditNoteJournalResult journal = _create_credit_note_journal_entries(
        db, *credit_note_id, note.value(QStringLiteral("total")).toDouble(), *invoice_id, date);
    // Leaves before the commit, so an invoice posted just above is not kept either. An empty
    // `error` means that no exception was thrown; for a missing invoice or debtors account the
    // cause is then on the console.
    if (!journal.written) {
        const QString reason = journal.error.isEmpty() ? QStringLiteral("Unknown error") : journal.error;
        return refused(QStringLiteral("Error"),
                       QStringLiteral("Failed to create journal entries for credit note ") + number +
                           QStringLiteral(".\n\nError: ") + reason +
                           QStringLiteral("\n\nCredit note will remain as Draft. Please check and try again.\n"
                                          "Check the console for more details."),
                       reason);
    }
    // Reached only once the journal is written, so a note is not marked Applied without one.
    db.execute(QStringLiteral("UPDATE sales_credit_notes SET status = 'Applied', updated_at = CURRENT_TIMESTAMP "
                              "WHERE id = ?"),
               {*credit_note_id});
    const std::optional<QString> invoice_status =
        update_invoice_status(db, *invoice_id, InvoiceStatusRule::Full, date, *credit_note_id);
    align_invoice_clearings(db, *invoice_id);
    scope.commit();

    CreditNoteOutcome outcome;
    outcome.changed = true;
    QString text = QStringLiteral("Credit note ") + number + QStringLiteral(" applied to invoice ") + invoice_number +
                   QLatin1Char('!');
    // Without a status returned, the message says nothing about the invoice's status.
    if (invoice_status)
        text += QStringLiteral("\nInvoice status updated to ") + *invoice_status + QLatin1Char('.');
    outcome.message = UserMessage::information(QStringLiteral("Success"), text);
    return outcome;
}

QString reverse_credit_note_question(const QString& credit_note_number)
{
    // Gives only the wording. reverse_credit_note does not ask for itself, so putting the question
    // is up to the caller.
    return QStringLiteral("Are you sure you want to reverse credit note ") + credit_note_number +
           QStringLiteral("?\n\nThis will:\n• Delete the journal entries created for this credit note\n"
                          "• Restore the invoice status to its previous state\n\nThis action cannot be undone.");
}

// Looks up no earlier invoice status: the status is worked out again once the journal is gone,
// with "Invoiced" handed over as the one for an open invoice.
CreditNoteOutcome reverse_credit_note(DatabaseService& db, qint64 credit_note_id, std::optional<qint64> invoice_id)
{
    if (!invoice_id)
        return refused(QStringLiteral("Error"), QStringLiteral("Cannot reverse credit note: No linked invoice found."));
    const Records invoices =
        db.query(QStringLiteral("SELECT invoice_number, status FROM sales_invoices WHERE id = ?"), {*invoice_id});
    if (invoices.isEmpty())
        return refused(QStringLiteral("Error"), QStringLiteral("Invoice not found."));
    const Records notes = db.query(
        QStringLiteral("SELECT credit_note_number, credit_note_date FROM sales_credit_notes WHERE id = ?"),
        {credit_note_id});
    if (notes.isEmpty())
        return refused(QStringLiteral("Error"), QStringLiteral("Credit note not found."));
    const QString number = notes.first().value(QStringLiteral("credit_note_number")).toString();
    // Reversing deletes a journal dated with the note, so a locked period refuses it just as it
    // refuses applying.
    if (db.is_period_locked(notes.first().value(QStringLiteral("credit_note_date")).toString()))
        return refused(QStringLiteral("Period Locked"), credit_note_period_locked_text);

    const QString invoice_number = invoices.first().value(QStringLiteral("invoice_number")).toString();
    TransactionScope scope(db);
    db.delete_journals_for_reference(number);
    // The note itself is kept under its new status, which apply_credit_note_to_invoice then turns
    // away because it is no longer a draft.
    db.execute(QStringLiteral("UPDATE sales_credit_notes SET status = 'Reversed', updated_at = CURRENT_TIMESTAMP "
                              "WHERE id = ?"),
               {credit_note_id});
    // With nothing left against it the invoice is open again, as it was when sent.
    update_invoice_status(db, *invoice_id, InvoiceStatusRule::Full, QString(), std::nullopt, QStringLiteral("Invoiced"));
    align_invoice_clearings(db, *invoice_id);
    // Read again after the updates, so the message names the status as now stored and not the one
    // fetched at the start. The invoice was found above, so first() has a row.
    const QString status =
        db.query(QStringLiteral("SELECT IFNULL(status, '') AS status FROM sales_invoices WHERE id = ?"), {*invoice_id})
            .first()
            .value(QStringLiteral("status"))
            .toString();
    scope.commit();

    CreditNoteOutcome outcome;
    outcome.changed = true;
    outcome.message = UserMessage::information(
        QStringLiteral("Credit Note Reversed"),
        QStringLiteral("Credit note ") + number + QStringLiteral(" has been reversed.\n\nInvoice ") + invoice_number +
            QStringLiteral(" status restored to: ") + status +
            QStringLiteral("\nCredit note status changed to: Reversed\nJournal entries have been deleted."));
    return outcome;
}

}  // namespace sales
