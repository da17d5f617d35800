/*
 * Covers the steps of deleting sales invoices, and prepares the record for copying one. A caller
 * asks invoice_deletion_refusal about the whole selection, shows invoice_deletion_question, and
 * then calls delete_invoice_with_dependants for each id. The order matters because the delete
 * repeats none of the refusal checks. The question and the delete both find bank lines through the
 * receipt number, so a change to one lookup must be matched in the other.
 */
#include "services/sales/invoice_deletion.h"

#include "services/banking/bank_balances.h"
#include "services/trade_ledgers/document_deletion.h"
#include "storage/database.h"
#include "storage/money.h"
#include "core/amount_text.h"
#include "core/dates.h"
#include "core/message_lists.h"
#include "ledger/receipt_payment_links.h"

namespace sales {

namespace {

const QString kLockedText = QStringLiteral(
    "These invoices, or receipts or credit notes of them, are dated in a locked period (year-end closed) and "
    "cannot be deleted:\n\n%1\n\n"
    "Transactions dated on or before the year-end closing date cannot be created or modified.");

const QString kConvertedText = QStringLiteral(
    "These invoices were converted from an estimate, which still points at them, and cannot be deleted:\n\n%1");

}  // namespace

// Goes through the whole selection before answering, so one message can name every invoice
// concerned. When some are locked and others converted, only the locked ones are reported.
std::optional<UserMessage> invoice_deletion_refusal(DatabaseService& db, const QVector<qint64>& invoice_ids)
{
    // Without any year-end closing the text stays empty, and the lock test below is skipped.
    const std::optional<Record> closing = db.get_latest_year_end_closing();
    const QString closed_until = closing ? closing->value(QStringLiteral("year_end_date")).toString() : QString();
    QStringList locked;
    QStringList converted;
    for (const qint64 id : invoice_ids) {
        // The earliest receipt and credit note dates are enough: if the earliest lies after the
        // closing date, so do the others. Subqueries keep the answer to one row per invoice, where
        // joins would repeat it for each receipt and note. With no receipts, notes or estimates
        // the columns are NULL and read as empty text.
        const Records rows = db.query(
            QStringLiteral(
                "SELECT i.invoice_number, i.invoice_date, "
                "(SELECT MIN(r.receipt_date) FROM sales_receipts r WHERE r.invoice_id = i.id) AS first_receipt, "
                "(SELECT MIN(cn.credit_note_date) FROM sales_credit_notes cn WHERE cn.invoice_id = i.id) AS first_note, "
                "(SELECT group_concat(e.estimate_number, ', ') FROM sales_estimates e "
                "WHERE e.converted_to_invoice_id = i.id) AS estimates "
                "FROM sales_invoices i WHERE i.id = ?"),
            {id});
        // An id without a row has nothing to protect and does not block the rest of the selection.
        if (rows.isEmpty())
            continue;
        const Record& row = rows.first();
        const QString number = row.value(QStringLiteral("invoice_number")).toString();
        if (!closed_until.isEmpty()) {
            for (const char* column : {"invoice_date", "first_receipt", "first_note"}) {
                const QString date = row.value(QLatin1String(column)).toString();
                // Text comparison, closing day included. With books closed to 2024-12-31, an
                // invoice of 2025-01-10 is still locked if a receipt of it is dated 2024-12-31.
                if (!date.isEmpty() && date <= closed_until) {
                    locked << number;
                    // One locked date is enough; going on could list the same invoice up to three
                    // times.
                    break;
                }
            }
        }
        const QString estimates = row.value(QStringLiteral("estimates")).toString();
        if (!estimates.isEmpty())
            converted << number + QStringLiteral(" (estimate ") + estimates + QStringLiteral(")");
    }
    if (!locked.isEmpty())
        return UserMessage::warning(QStringLiteral("Period Locked"), kLockedText.arg(locked.join(QStringLiteral(", "))));
    if (!converted.isEmpty())
        return UserMessage::warning(QStringLiteral("Cannot Delete"),
                                    kConvertedText.arg(converted.join(QStringLiteral("\n"))));
    return std::nullopt;
}

QString invoice_deletion_question(DatabaseService& db, const QVector<qint64>& invoice_ids)
{
    // Decided by the size of the selection, not by how many invoices are found. It sets the
    // wording and whether each entry starts with its invoice number.
    const bool one = invoice_ids.size() == 1;
    // In the document's own currency, as its previews show it.
    const auto money_of = [&db](const Record& row, const char* column) {
        return format_money(row.value(QLatin1String(column)).toDouble(),
                            currency_symbol(db, row.value(QStringLiteral("currency")).toString()));
    };
    QStringList going;
    for (const qint64 id : invoice_ids) {
        const Records invoice = db.query(QStringLiteral("SELECT invoice_number FROM sales_invoices WHERE id = ?"), {id});
        if (invoice.isEmpty())
            continue;
        // With several invoices, each entry says which one it belongs to, as in "INV-7: receipt 12
        // of ...".
        const QString lead =
            one ? QString() : invoice.first().value(QStringLiteral("invoice_number")).toString() + QStringLiteral(": ");
        for (const Record& receipt :
             db.query(QStringLiteral("SELECT receipt_number, amount, currency FROM sales_receipts WHERE invoice_id = ? "
                                     "ORDER BY receipt_date, id"),
                      {id})) {
            const QString number = receipt.value(QStringLiteral("receipt_number")).toString();
            QStringList accounts;
            // More than one bank line can name a receipt, so the account names are gathered and
            // each is shown once.
            for (const NamedBankLine& line : bank_lines_naming(db, number)) {
                const Records account =
                    db.query(QStringLiteral("SELECT name FROM bank_accounts WHERE id = ?"), {line.bank_account_id});
                // A bank line can outlast its account; it is still mentioned because the delete
                // removes it as well.
                const QString name = account.isEmpty() ? QStringLiteral("a deleted bank account")
                                                       : account.first().value(QStringLiteral("name")).toString();
                if (!accounts.contains(name))
                    accounts << name;
            }
            going << lead + QStringLiteral("receipt ") + number + QStringLiteral(" of ") +
                         money_of(receipt, "amount") +
                         (accounts.isEmpty() ? QStringLiteral(" (no bank line)")
                                             : QStringLiteral(", with its bank line in ") +
                                                   accounts.join(QStringLiteral(" and ")));
        }
        for (const Record& note :
             db.query(QStringLiteral("SELECT credit_note_number, total, currency FROM sales_credit_notes "
                                     "WHERE invoice_id = ? ORDER BY credit_note_date, id"),
                      {id})) {
            going << lead + QStringLiteral("credit note ") + note.value(QStringLiteral("credit_note_number")).toString() +
                         QStringLiteral(" of ") + money_of(note, "total");
        }
    }
    QString text = one ? QStringLiteral("Are you sure you want to delete this invoice?")
                       : QStringLiteral("Are you sure you want to delete ") + QString::number(invoice_ids.size()) +
                             QStringLiteral(" selected invoice(s)?");
    // Left out when nothing hangs on the invoices, so the question does not end in a heading
    // without a list.
    if (!going.isEmpty())
        text += (one ? QStringLiteral("\n\nThese go with it, with their journals:\n")
                     : QStringLiteral("\n\nThese go with them, with their journals:\n")) +
                bulleted_list(going);
    if (!one)
        text += QStringLiteral("\n\nThis action cannot be undone.");
    return text;
}

// Works from the outside in: whatever is found through a document number goes while the row
// holding that number can still be read. Call it only after invoice_deletion_refusal has answered
// none, as period locks and estimate links are not looked at here.
void delete_invoice_with_dependants(DatabaseService& db, qint64 invoice_id)
{
    TransactionScope scope(db);
    const Records invoice =
        db.query(QStringLiteral("SELECT invoice_number FROM sales_invoices WHERE id = ?"), {invoice_id});
    // The journals are tied to the invoice by its number, not its id, so the number is read before
    // the row goes.
    if (!invoice.isEmpty())
        db.delete_journals_for_reference(invoice.first().value(QStringLiteral("invoice_number")).toString());

    trade::delete_document_notes(db, trade::sales_ledger(), invoice_id);

    // Collects the account and date of every bank line removed, so that the balances are
    // recomputed in one go after the last deletion.
    TouchedBankDays touched;
    for (const Record& receipt :
         db.query(QStringLiteral("SELECT receipt_number FROM sales_receipts WHERE invoice_id = ?"), {invoice_id})) {
        // The number is the only way from a receipt to its journals and bank lines. Deleting the
        // receipt rows first would leave both behind with nothing pointing at them.
        const QString number = receipt.value(QStringLiteral("receipt_number")).toString();
        delete_receipt_payment_journals(db, DocumentNumberKind::Receipt, number);
        for (const NamedBankLine& line : delete_bank_lines_naming(db, number))
            touched.add(line.bank_account_id, line.date);
    }
    // Rows that refer to the invoice go before the invoice itself, so a foreign key on invoice_id
    // is not broken along the way.
    db.execute(QStringLiteral("DELETE FROM sales_receipts WHERE invoice_id = ?"), {invoice_id});
    db.execute(QStringLiteral("DELETE FROM sales_invoice_lines WHERE invoice_id = ?"), {invoice_id});
    db.execute(QStringLiteral("DELETE FROM sales_invoices WHERE id = ?"), {invoice_id});
    // Inside the transaction, so the lines and the balances that follow from them change together
    // or not at all.
    touched.recalculate_balances(db);
    scope.commit();
}

// Builds the record in memory and only reads the database. Columns not replaced below, such as the
// customer and amounts, carry over from `invoice`, which must still have its `id`.
Record invoice_copy_record(DatabaseService& db, const Record& invoice, const QDate& today)
{
    Record copy = invoice;
    // Takes the id out of the copy, so it cannot be mistaken for the source invoice, and keeps it
    // for finding the source's lines.
    const QVariant source_id = copy.take(QStringLiteral("id"));
    copy[QStringLiteral("invoice_number")] = QString();
    copy[QStringLiteral("invoice_date")] = date_to_text(today);
    copy[QStringLiteral("due_date")] = date_to_text(today.addDays(30));
    copy[QStringLiteral("status")] = QStringLiteral("Draft");
    QVariantList lines;
    // Each line is taken by value because its keys are removed; ordering by id keeps the lines in
    // the source's order.
    for (Record line :
         db.query(QStringLiteral("SELECT * FROM sales_invoice_lines WHERE invoice_id = ? ORDER BY id"), {source_id})) {
        line.remove(QStringLiteral("id"));
        line.remove(QStringLiteral("invoice_id"));
        lines << line;
    }
    copy[QStringLiteral("_copied_lines")] = lines;
    return copy;
}

}  // namespace sales
