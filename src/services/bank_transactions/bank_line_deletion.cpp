/*
 * Deletes bank lines together with what hangs on them: linked receipts or payments, interbank
 * transfer journals and the opposite transfer lines. plan_bank_deletion reads the ticked lines,
 * finds their links and records a refusal if something is missing or in a closed period. The
 * question functions turn that plan into the text to confirm, and delete_bank_lines carries out
 * the same plan in one transaction. The caller has to stop at a refusal, because the deletion does
 * not look at it. The plan is not read again before deleting, so it should be fresh.
 */
#include "services/bank_transactions/bank_line_deletion.h"

#include "core/amount_text.h"
#include "core/error_text.h"
#include "ledger/document_activity_log.h"
#include "ledger/document_number_trials.h"
#include "ledger/receipt_payment_links.h"
#include "services/banking/bank_balances.h"
#include "services/banking/banking_texts.h"
#include "services/banking/transfer_links.h"
#include "services/purchase/bill_status.h"
#include "services/purchase/supplier_payments.h"
#include "services/sales/customer_receipts.h"
#include "storage/database.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace banking {

namespace {

// Loads a receipt or a payment into the same structure. Both queries give their columns the same
// aliases, so the reading code below needs no second branch.
std::optional<LinkedBankDocument> load_linked(DatabaseService& db, DocumentNumberKind kind, qint64 id)
{
    const bool receipt = kind == DocumentNumberKind::Receipt;
    // The LEFT JOINs keep a receipt or payment that has no invoice, bill or party: it still loads,
    // with those fields empty. A missing or empty document currency is read as GBP.
    const Records rows = db.query(
        receipt ? QStringLiteral("SELECT r.id, r.receipt_number AS number, r.receipt_date AS date, r.amount, "
                                 "COALESCE(NULLIF(i.currency, ''), 'GBP') AS currency, i.id AS document_id, "
                                 "i.invoice_number AS document_number, c.code AS party_code, c.name AS party_name "
                                 "FROM sales_receipts r LEFT JOIN sales_invoices i ON i.id = r.invoice_id "
                                 "LEFT JOIN customers c ON c.id = r.customer_id WHERE r.id = ?")
                : QStringLiteral("SELECT p.id, p.payment_number AS number, p.payment_date AS date, p.amount, "
                                 "COALESCE(NULLIF(b.currency, ''), 'GBP') AS currency, b.id AS document_id, "
                                 "b.bill_number AS document_number, s.code AS party_code, s.name AS party_name "
                                 "FROM purchase_payments p LEFT JOIN purchase_bills b ON b.id = p.bill_id "
                                 "LEFT JOIN suppliers s ON s.id = p.supplier_id WHERE p.id = ?"),
        {id});
    if (rows.isEmpty())
        return std::nullopt;
    const Record& row = rows.first();
    LinkedBankDocument document;
    document.id = id;
    document.number = row.value(QStringLiteral("number")).toString();
    document.date = row.value(QStringLiteral("date")).toString();
    document.amount = row.value(QStringLiteral("amount")).toDouble();
    document.currency = row.value(QStringLiteral("currency")).toString();
    // The id stays unset when no invoice or bill is joined, because toLongLong() would turn NULL
    // into 0 and look like a real id. delete_linked_receipt relies on this to decide whether there
    // is an invoice to log against.
    if (!row.value(QStringLiteral("document_id")).isNull())
        document.document_id = row.value(QStringLiteral("document_id")).toLongLong();
    document.document_number = row.value(QStringLiteral("document_number")).toString();
    document.party_code = row.value(QStringLiteral("party_code")).toString();
    document.party_name = row.value(QStringLiteral("party_name")).toString();
    return document;
}

// The receipt (payment) the line names by number, else, for money in (out) described as a
// receipt (payment), one of the line's account, day and amount.
std::optional<LinkedBankDocument> find_linked(DatabaseService& db, const LineDeletion& line, DocumentNumberKind kind)
{
    const bool receipt = kind == DocumentNumberKind::Receipt;
    // A number found in the description settles the link at once, without looking at the line's
    // sign, day or amount. The search below is only the fallback.
    if (const std::optional<Record> named = find_document_by_number_trials(db, line.description, kind))
        return load_linked(db, kind, named->value(QStringLiteral("id")).toLongLong());
    // Both the sign and the opening word must fit before a match by figures is tried. Money out
    // described as "Receipt ..." therefore finds no receipt here, which keeps an unrelated line of
    // equal amount from being linked.
    const bool right_sign = receipt ? line.amount > 0 : line.amount < 0;
    if (!right_sign || !line.description.startsWith(receipt ? QLatin1String("Receipt ") : QLatin1String("Payment ")))
        return std::nullopt;
    // The line's amount is negative for a payment, so its absolute value is compared. A line of
    // -120.00 matches a payment of 120.00 on the same account and day; the margin below 0.01
    // absorbs floating-point differences. If several fit, the lowest id is taken, so repeated
    // calls agree.
    const Records rows = db.query(
        receipt ? QStringLiteral("SELECT id FROM sales_receipts WHERE bank_account_id = ? AND receipt_date = ? "
                                 "AND abs(amount - ?) < 0.01 ORDER BY id LIMIT 1")
                : QStringLiteral("SELECT id FROM purchase_payments WHERE bank_account_id = ? AND payment_date = ? "
                                 "AND abs(amount - ?) < 0.01 ORDER BY id LIMIT 1"),
        {line.bank_account_id, line.date, std::abs(line.amount)});
    if (rows.isEmpty())
        return std::nullopt;
    return load_linked(db, kind, rows.first().value(QStringLiteral("id")).toLongLong());
}

QString linked_block(const LinkedBankDocument& document, bool receipt)
{
    QString text = QStringLiteral("\n\n⚠️ CRITICAL: This transaction is linked to:\n   • ") +
                   (receipt ? QStringLiteral("Receipt: ") : QStringLiteral("Payment: ")) + document.number;
    // The document and party lines appear only when there is something to name, so a receipt
    // without an invoice gets no empty bullet.
    if (!document.document_number.isEmpty())
        text += (receipt ? QStringLiteral("\n   • Invoice: ") : QStringLiteral("\n   • Bill: ")) + document.document_number;
    if (!document.party_label().isEmpty())
        text += (receipt ? QStringLiteral("\n   • Customer: ") : QStringLiteral("\n   • Supplier: ")) +
                document.party_label();
    text += receipt ? QStringLiteral("\n\n⚠️ Deleting this will:\n   • Delete the journal entry (Dr Bank, Cr Trade Debtors)\n"
                                     "   • Delete the linked receipt record\n"
                                     "   • Recalculate and update the related invoice balance and status\n\n"
                                     "This keeps double-entry bookkeeping correct; you do NOT need to delete it "
                                     "separately from the Sales Ledger.")
                    : QStringLiteral("\n\n⚠️ Deleting this will:\n   • Delete the journal entry (Dr Trade Creditors, Cr Bank)\n"
                                     "   • Delete the linked payment record\n"
                                     "   • Recalculate and update the related bill balance and status\n\n"
                                     "This keeps double-entry bookkeeping correct; you do NOT need to delete it "
                                     "separately from the Purchase Ledger.");
    return text;
}

QString bulk_block(const QVector<const LinkedBankDocument*>& documents, bool receipt)
{
    // An empty text lets the caller join the receipt and payment blocks without testing either.
    if (documents.isEmpty())
        return QString();
    // Counts ticked lines with a link, not distinct documents: two lines linked to the same
    // receipt count as two.
    QString text = QStringLiteral("\n\n⚠️ CRITICAL: ") + QString::number(documents.size()) +
                   (receipt ? QStringLiteral(" transaction(s) linked to RECEIPTS:")
                            : QStringLiteral(" transaction(s) linked to PAYMENTS:"));
    for (int i = 0; i < documents.size() && i < 5; ++i) {
        text += (receipt ? QStringLiteral("\n   • Receipt ") : QStringLiteral("\n   • Payment ")) + documents[i]->number;
        if (!documents[i]->document_number.isEmpty())
            text += (receipt ? QStringLiteral(" (Invoice ") : QStringLiteral(" (Bill ")) + documents[i]->document_number +
                    QLatin1Char(')');
    }
    // With eight documents, five are listed and this adds "... and 3 more". The 5 here and in the
    // loop above have to change together.
    if (documents.size() > 5)
        text += QStringLiteral("\n   ... and ") + QString::number(documents.size() - 5) + QStringLiteral(" more");
    text += receipt ? QStringLiteral("\n\n⚠️ This will delete journal entries and update invoice statuses!")
                    : QStringLiteral("\n\n⚠️ This will delete journal entries and update bill statuses!");
    return text;
}

// An unknown currency code gives an empty symbol; the log text names the code as well, so the
// amount's currency stays readable.
QString currency_symbol_of(DatabaseService& db, const QString& currency)
{
    const Records rows = db.query(QStringLiteral("SELECT symbol FROM currencies WHERE code = ?"), {currency});
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("symbol")).toString();
}

void delete_journal(DatabaseService& db, qint64 journal_id)
{
    // The lines go before their entry, so no line is left pointing at an entry that no longer
    // exists.
    db.execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?"), {journal_id});
    db.execute(QStringLiteral("DELETE FROM journal_entries WHERE id = ?"), {journal_id});
}

// The receipt with its journals and bank lines, the invoice's status by its rule, and the
// invoice's log entry.
void delete_linked_receipt(DatabaseService& db, const LinkedBankDocument& receipt)
{
    // Without an invoice there is no history to write to, so only the receipt is deleted. The
    // entry uses the details loaded while planning and is written in the caller's transaction, so
    // a later failure undoes it too.
    if (receipt.document_id) {
        QString text = QStringLiteral("Receipt ") + receipt.number + QStringLiteral(" deleted via Banking - Amount: ") +
                       format_money(receipt.amount, currency_symbol_of(db, receipt.currency)) + QStringLiteral(" (") +
                       receipt.currency + QLatin1Char(')');
        if (!receipt.party_label().isEmpty())
            text += QStringLiteral(", Customer: ") + receipt.party_label();
        log_document_activity(db, QStringLiteral("invoice"), *receipt.document_id, QStringLiteral("Receipt Deleted"),
                              text, QStringLiteral("System"));
    }
    sales::delete_receipt(db, receipt.id);
}

// The payment with its journals and bank lines, then the bill's status by its rule; the bank
// accounts that lose lines.
QSet<qint64> delete_linked_payment(DatabaseService& db, const LinkedBankDocument& payment)
{
    QSet<qint64> accounts;
    // The accounts have to be collected first, because delete_payment removes the bank lines that
    // name the payment and the search would then find nothing.
    for (const NamedBankLine& line : bank_lines_naming(db, payment.number))
        accounts.insert(line.bank_account_id);
    purchase::delete_payment(db, payment.id);
    return accounts;
}

}  // namespace

QString LinkedBankDocument::party_label() const
{
    // Both parts give "C001 - Smith Ltd", one part stands alone, and neither gives an empty text,
    // which callers take as no party to show.
    if (!party_code.isEmpty() && !party_name.isEmpty())
        return party_code + QStringLiteral(" - ") + party_name;
    return party_code.isEmpty() ? party_name : party_code;
}

BankDeletionPlan plan_bank_deletion(DatabaseService& db, const QVector<qint64>& ids)
{
    BankDeletionPlan plan;
    // Counts what the user ticked. Opposite sides found later are not added, so the question
    // repeats the number the user chose.
    plan.asked = ids.size();
    QStringList locked;
    // A ticked line that an earlier one took as its other side goes with that line.
    QHash<qint64, int> taken_by;
    // Keeps the rows read so far, so that a line taken as another's opposite side can get that
    // other line's record back without a new query.
    QHash<qint64, Record> rows_by_id;
    for (const qint64 id : ids) {
        const Records rows = db.query(QStringLiteral("SELECT * FROM bank_transactions WHERE id = ?"), {id});
        if (rows.isEmpty()) {
            // One missing line refuses the whole request at once. The plan then holds only the
            // lines before it, so nothing may be deleted from it.
            plan.refusal = UserMessage::warning(QStringLiteral("Error"), QStringLiteral("Transaction not found."));
            return plan;
        }
        const Record& row = rows.first();
        LineDeletion line;
        line.id = id;
        line.bank_account_id = row.value(QStringLiteral("bank_account_id")).toLongLong();
        line.date = row.value(QStringLiteral("transaction_date")).toString();
        line.description = row.value(QStringLiteral("description")).toString();
        line.amount = row.value(QStringLiteral("amount")).toDouble();
        // Both kinds are looked up for each line, independently of each other, and the later steps
        // treat each one that is found.
        line.receipt = find_linked(db, line, DocumentNumberKind::Receipt);
        line.payment = find_linked(db, line, DocumentNumberKind::Payment);
        rows_by_id.insert(id, row);
        if (taken_by.contains(id)) {
            const LineDeletion& taker = plan.lines.at(taken_by.value(id));
            line.other_side = rows_by_id.value(taker.id);
            line.transfer_journal = taker.transfer_journal;
        } else if (is_interbank_nominal(row.value(QStringLiteral("nominal_code")))) {
            // Reached only for a line with an interbank nominal code, so other lines never count
            // as unlinked transfers. When the transfer is not linked, the questions and answers
            // say what stays behind.
            const TransferSides sides = find_transfer(db, id);
            line.unlinked_transfer = !sides.linked;
            line.unfollowed = sides.unfollowed;
            line.other_side = sides.other_side;
            line.transfer_journal = sides.journal;
            // The size is the index this line will have, since it is appended at the end of this
            // pass. Appending anything earlier in the pass would make the index point at the wrong
            // line.
            if (line.other_side)
                taken_by.insert(line.other_side->value(QStringLiteral("id")).toLongLong(), plan.lines.size());
        }

        const QString shown = line.date + QStringLiteral(" - ") + line.description;
        // The line's own date is not enough, because the deletion also removes what is linked to
        // it. A line in an open period is still refused when its opposite side, receipt or payment
        // is dated in a closed one.
        bool closed = db.is_period_locked(line.date);
        if (line.other_side && db.is_period_locked(line.other_side->value(QStringLiteral("transaction_date")).toString()))
            closed = true;
        for (const std::optional<LinkedBankDocument>* document : {&line.receipt, &line.payment}) {
            if (*document && db.is_period_locked((*document)->date))
                closed = true;
        }
        if (closed)
            locked << shown;
        // Closed lines are appended as well, which keeps the indexes in taken_by in step with the
        // list. The refusal set after the loop is what stops them.
        plan.lines.append(line);
    }
    // Set after the loop so that the message lists all closed lines together, instead of making
    // the user find them one at a time.
    if (!locked.isEmpty())
        plan.refusal = UserMessage::warning(
            banking_texts::period_locked_title,
            QStringLiteral("These transactions, or what is linked to them, are dated in a closed period (on or before "
                           "the year-end closing date) and cannot be deleted:\n") +
                locked.join(QLatin1Char('\n')));
    return plan;
}

namespace {

// Only what surely belongs to an unlinked line goes with it: any other side or journal it had
// stays for the user to see (Verify System lists it).
const QString kUnlinkedQuestion =
    banking_texts::without_transfer_link(QStringLiteral("This line has")) +
    QStringLiteral("only this line will be deleted, and any such other side or journal is left as it is.");
const QString kUnlinkedAnswer =
    banking_texts::without_transfer_link(QStringLiteral("This line had")) + banking_texts::transfer_left_as_it_was;

// The same for a line whose link is not followed, naming the journal it names.
QString unlinked_text(const LineDeletion& line, bool answer)
{
    // Without a journal named by the line, the fixed texts are enough. Otherwise the wording names
    // that journal and depends on whether it still exists.
    if (!line.unfollowed)
        return answer ? kUnlinkedAnswer : kUnlinkedQuestion;
    const bool exists = line.unfollowed->journal_exists;
    const QString text = banking_texts::unfollowed_link(shown_journal(*line.unfollowed), answer);
    if (answer)
        return text + banking_texts::unfollowed_left(exists, true) + QStringLiteral(" Verify System shows what stays.");
    return text + QStringLiteral("only this line will be deleted, and ") + banking_texts::unfollowed_left(exists, false);
}

// "1 line has", "3 lines have"; "had" for both once deleted.
QString counted_lines(int count, bool deleted)
{
    // The verb is part of the phrase because it must agree with the count; callers continue the
    // sentence straight after it.
    return QString::number(count) + (count == 1 ? QStringLiteral(" line ") : QStringLiteral(" lines ")) +
           (deleted ? QStringLiteral("had") : count == 1 ? QStringLiteral("has") : QStringLiteral("have"));
}

// The lines without a link, and those whose link is not followed.
struct UnlinkedCounts {
    // The two counts do not overlap, so their sum is the number of unlinked transfer lines.
    int without_link = 0;
    int unfollowed = 0;
};

UnlinkedCounts unlinked_counts(const QVector<LineDeletion>& lines)
{
    UnlinkedCounts counts;
    for (const LineDeletion& line : lines) {
        // Each unlinked line raises exactly one of the counts, chosen by whether it names a
        // journal that was not followed. Lines that are not unlinked transfers are passed over.
        if (line.unlinked_transfer)
            ++(line.unfollowed ? counts.unfollowed : counts.without_link);
    }
    return counts;
}

// What the bulk question (or, once deleted, the answer) says of the lines whose link is not
// followed.
QString unfollowed_lines_text(int count, bool deleted)
{
    // Number and tense vary independently, giving four wordings. Each is written as a whole
    // phrase, because "it names" and "they named" differ in more than one word.
    const bool one = count == 1;
    QString text = counted_lines(count, deleted) +
                   (one ? (deleted ? QStringLiteral(" a link that was not followed, as the journal it named is")
                                   : QStringLiteral(" a link that is not followed, as the journal it names is"))
                        : (deleted ? QStringLiteral(" links that were not followed, as the journals they named are")
                                   : QStringLiteral(" links that are not followed, as the journals they name are"))) +
                   (one ? QStringLiteral(" not shown by its date and figures to be that line's own interbank "
                                         "transfer: ")
                        : QStringLiteral(" not shown by their dates and figures to be those lines' own interbank "
                                         "transfers: "));
    if (deleted)
        return text + (one ? QStringLiteral("that journal and any other side of it were left as they are.")
                           : QStringLiteral("those journals and any other sides of them were left as they are.")) +
               QStringLiteral(" Verify System shows what stays.");
    return text + (one ? QStringLiteral("only that line will be deleted, and that journal and any other side of it "
                                        "are left as they are.")
                       : QStringLiteral("only those lines will be deleted, and those journals and any other sides "
                                        "of them are left as they are."));
}

}  // namespace

QString single_deletion_question(const LineDeletion& line)
{
    // The base question comes first, and each consequence is added as its own paragraph only when
    // the plan holds it. A plain bank line therefore gets just the question.
    QString text = QStringLiteral("Are you sure you want to delete this transaction?\n\nThis action cannot be undone!");
    if (line.receipt)
        text += linked_block(*line.receipt, true);
    if (line.payment)
        text += linked_block(*line.payment, false);
    if (line.other_side)
        text += QStringLiteral("\n\nThis is an interbank transfer. The opposite side transaction will also be deleted.");
    if (line.unlinked_transfer)
        text += QStringLiteral("\n\n") + unlinked_text(line, false);
    return text;
}

QString bulk_deletion_question(const BankDeletionPlan& plan)
{
    // The pointers refer to the lines inside the plan, which outlives this call, so the linked
    // documents need not be copied.
    QVector<const LinkedBankDocument*> receipts;
    QVector<const LinkedBankDocument*> payments;
    int other_sides = 0;
    for (const LineDeletion& line : plan.lines) {
        if (line.receipt)
            receipts.append(&*line.receipt);
        if (line.payment)
            payments.append(&*line.payment);
        if (line.other_side)
            ++other_sides;
    }
    QString text = QStringLiteral("Are you sure you want to delete ") + QString::number(plan.asked) +
                   QStringLiteral(" transaction(s)?\n\nThis action cannot be undone!") + bulk_block(receipts, true) +
                   bulk_block(payments, false);
    if (other_sides > 0)
        text += QStringLiteral("\n\nDetected ") + QString::number(other_sides) +
                QStringLiteral(" linked interbank transfer(s). The opposite side will also be deleted.");
    const UnlinkedCounts unlinked = unlinked_counts(plan.lines);
    // Lines without a link and lines whose link is not followed get separate paragraphs, because
    // only the second kind has a named journal that stays behind.
    if (unlinked.without_link > 0)
        text += QStringLiteral("\n\n") +
                banking_texts::without_transfer_link(counted_lines(unlinked.without_link, false)) +
                (unlinked.without_link == 1 ? QStringLiteral("only that line") : QStringLiteral("only those lines")) +
                QStringLiteral(" will be deleted, and any such other side or journal is left as it is.");
    if (unlinked.unfollowed > 0)
        text += QStringLiteral("\n\n") + unfollowed_lines_text(unlinked.unfollowed, false);
    return text;
}

BankDeletionOutcome delete_bank_lines(DatabaseService& db, const BankDeletionPlan& plan, bool bulk)
{
    BankDeletionOutcome outcome;
    // Sets keep what is shared between lines from being handled twice and later give the counts
    // for the answer. A transfer with both sides ticked adds each id twice but ends as two lines.
    QSet<qint64> lines;
    QSet<qint64> receipts;
    QSet<qint64> payments;
    QSet<qint64> journals;
    try {
        // Covers the linked documents, journals, lines and balances together, so a failure in any
        // of them leaves no half-deleted transaction.
        TransactionScope scope(db);
        for (const LineDeletion& line : plan.lines) {
            // Several lines can lead to the same receipt. Only the first deletes it and writes the
            // log entry; later ones skip it. Payments and journals below follow the same pattern.
            if (line.receipt && !receipts.contains(line.receipt->id)) {
                receipts.insert(line.receipt->id);
                delete_linked_receipt(db, *line.receipt);
            }
            if (line.payment && !payments.contains(line.payment->id)) {
                payments.insert(line.payment->id);
                outcome.accounts.unite(delete_linked_payment(db, *line.payment));
            }
            if (line.transfer_journal && !journals.contains(*line.transfer_journal)) {
                journals.insert(*line.transfer_journal);
                delete_journal(db, *line.transfer_journal);
            }
            lines.insert(line.id);
            outcome.accounts.insert(line.bank_account_id);
            // The opposite line is added even if it was not ticked, and its account joins the
            // affected ones because its balance changes as well.
            if (line.other_side) {
                lines.insert(line.other_side->value(QStringLiteral("id")).toLongLong());
                outcome.accounts.insert(line.other_side->value(QStringLiteral("bank_account_id")).toLongLong());
            }
        }
        // A receipt's or payment's deletion above took its own line and counted its account again.
        TouchedBankDays touched;
        // Has to run before the deletion: it is given only ids, and the rows that tell their
        // account and day are about to go.
        touched.add_lines(db, QVector<qint64>(lines.cbegin(), lines.cend()));
        // Some of these lines may already have gone with their receipt or payment. Deleting an id
        // that no longer exists matches no row and is no error.
        for (const qint64 id : lines)
            db.execute(QStringLiteral("DELETE FROM bank_transactions WHERE id = ?"), {id});
        // Runs after the lines are gone, so that the new balances leave them out, and before the
        // commit, so that both take effect together.
        touched.recalculate_balances(db);
        scope.commit();
    } catch (const std::exception& error) {
        // Starts from a fresh outcome, because the other one may already hold accounts for changes
        // that were never committed.
        BankDeletionOutcome failed;
        failed.answer(UserMessage::critical(
            QStringLiteral("Error"),
            (bulk ? QStringLiteral("Failed to delete transactions:\n") : QStringLiteral("Failed to delete transaction:\n")) +
                error_text(error)));
        return failed;
    }
    outcome.ok = true;
    // Counts opposite sides too, so it can exceed the number ticked: one ticked side of a linked
    // transfer gives 2 here, while the question spoke of 1.
    outcome.lines_deleted = lines.size();
    outcome.receipts = receipts.size();
    outcome.payments = payments.size();
    outcome.transfer_journals = journals.size();
    const UnlinkedCounts unlinked = unlinked_counts(plan.lines);
    // The total includes the links that were not followed, which are also given on their own
    // below; adding the two fields would count those twice.
    outcome.unlinked_transfers = unlinked.without_link + unlinked.unfollowed;
    outcome.unfollowed_links = unlinked.unfollowed;

    QString text;
    // The bulk answer is built from the totals, each paragraph left out when its count is zero.
    if (bulk) {
        text = QString::number(outcome.lines_deleted) + QStringLiteral(" transaction(s) deleted successfully.");
        if (outcome.receipts > 0)
            text += QStringLiteral("\n\n⚠️ ") + QString::number(outcome.receipts) +
                    QStringLiteral(" receipt journal entry/entries deleted.\nInvoice statuses updated.");
        if (outcome.payments > 0)
            text += QStringLiteral("\n\n⚠️ ") + QString::number(outcome.payments) +
                    QStringLiteral(" payment journal entry/entries deleted.\nBill statuses updated.");
        if (outcome.transfer_journals > 0)
            text += QStringLiteral("\n\n") + QString::number(outcome.transfer_journals) +
                    QStringLiteral(" interbank transfer journal entry/entries also deleted.");
        if (unlinked.without_link > 0)
            text += QStringLiteral("\n\n") +
                    banking_texts::without_transfer_link(counted_lines(unlinked.without_link, true)) +
                    banking_texts::transfer_left_as_it_was;
        if (unlinked.unfollowed > 0)
            text += QStringLiteral("\n\n") + unfollowed_lines_text(unlinked.unfollowed, true);
    } else {
        text = QStringLiteral("Transaction deleted!");
        // The single answer describes the first line only, so with bulk false the plan must hold
        // exactly the one line asked about; an empty plan has no first line to read.
        const LineDeletion& line = plan.lines.first();
        if (line.receipt) {
            text += QStringLiteral("\n\n⚠️ Receipt ") + line.receipt->number + QStringLiteral(" journal entry deleted.");
            // The status sentence depends on the document number, so a receipt without an invoice
            // is reported without claiming that an invoice was updated.
            if (!line.receipt->document_number.isEmpty())
                text += QStringLiteral("\nInvoice ") + line.receipt->document_number + QStringLiteral(" status updated.");
        }
        if (line.payment) {
            text += QStringLiteral("\n\n⚠️ Payment ") + line.payment->number + QStringLiteral(" journal entry deleted.");
            if (!line.payment->document_number.isEmpty())
                text += QStringLiteral("\nBill ") + line.payment->document_number + QStringLiteral(" status updated.");
        }
        if (line.other_side)
            text += QStringLiteral("\n\nLinked interbank transfer transaction also deleted.");
        // Uses the past-tense wording of the text shown in the question, so that the user is told
        // again what was left in place.
        if (line.unlinked_transfer)
            text += QStringLiteral("\n\n") + unlinked_text(line, true);
    }
    outcome.answer(UserMessage::information(QStringLiteral("Success"), text));
    return outcome;
}

}  // namespace banking
