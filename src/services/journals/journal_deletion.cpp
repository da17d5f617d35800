/*
 * Deletes a journal in two stages, so the user can be asked in between. Planning reads the
 * journal, looks up the receipt or payment it names and refuses when any of them is dated in a
 * closed period. The text functions then turn that plan into the question and the success message,
 * and the deletion acts on the same plan without reading the journal or checking the periods
 * again. A plan must therefore be used only when it carries no refusal, and soon after it was
 * made.
 */
#include "services/journals/journal_deletion.h"

#include "ledger/document_number_trials.h"
#include "ledger/receipt_payment_links.h"
#include "services/purchase/supplier_payments.h"
#include "services/sales/customer_receipts.h"
#include "storage/database.h"

namespace journals {

namespace {

// The receipt or payment the journal names: the reference when it holds the prefix and digits,
// else the description.
std::optional<LinkedDocument> _linked(DatabaseService& db, const QString& reference, const QString& description,
                                      DocumentNumberKind kind)
{
    // One text is searched, not both: when the reference holds a number of this kind, the
    // description is not tried, even if no document has that number. A reference of "RCP-00012" is
    // searched itself; a reference of "Refund" hands the search to the description.
    const QString text = document_number_digits(reference, kind).isEmpty() ? description : reference;
    const std::optional<Record> row = find_document_by_number_trials(db, text, kind);
    if (!row)
        return std::nullopt;
    // Receipts and payments keep the same facts under different column names, so the kind picks
    // the column for the number, the date and the invoice or bill.
    const bool receipt = kind == DocumentNumberKind::Receipt;
    LinkedDocument linked;
    linked.id = row->value(QStringLiteral("id")).toLongLong();
    linked.number = row->value(receipt ? QStringLiteral("receipt_number") : QStringLiteral("payment_number")).toString();
    linked.amount = row->value(QStringLiteral("amount")).toDouble();
    linked.date = row->value(receipt ? QStringLiteral("receipt_date") : QStringLiteral("payment_date")).toString();
    const QVariant document = row->value(receipt ? QStringLiteral("invoice_id") : QStringLiteral("bill_id"));
    // A null id would convert to 0 and pass for a real document, so the field stays unset instead.
    if (!document.isNull())
        linked.document_id = document.toLongLong();
    return linked;
}

// Declared ahead because delete_journal_with_links calls both before their definitions, which
// follow in the reopened unnamed namespace.
void _delete_receipt(DatabaseService& db, const LinkedDocument& receipt);
void _delete_payment(DatabaseService& db, const LinkedDocument& payment);

}  // namespace

// A refusal met at the journal itself returns before the links are looked up, leaving them empty.
// A refusal over a linked document returns a plan with the links filled, so callers must test the
// refusal and not the links.
DeletionPlan plan_journal_deletion(DatabaseService& db, qint64 journal_id)
{
    DeletionPlan plan;
    plan.journal_id = journal_id;
    const Records rows = db.query(
        QStringLiteral("SELECT entry_date, reference, description FROM journal_entries WHERE id = ?"), {journal_id});
    if (rows.isEmpty()) {
        plan.refusal = UserMessage::critical(QStringLiteral("Error"), QStringLiteral("Journal entry not found."));
        return plan;
    }
    const Record& journal = rows.first();
    if (db.is_period_locked(journal.value(QStringLiteral("entry_date")).toString())) {
        plan.refusal = UserMessage::warning(QStringLiteral("Period Locked"),
                                            QStringLiteral("Cannot delete - period has been closed"));
        return plan;
    }
    plan.reference = journal.value(QStringLiteral("reference")).toString();
    plan.description = journal.value(QStringLiteral("description")).toString();
    // Both kinds are tried on the same two texts, so a journal that names a receipt and a payment
    // gets both links, and both are deleted with it.
    plan.receipt = _linked(db, plan.reference, plan.description, DocumentNumberKind::Receipt);
    plan.payment = _linked(db, plan.reference, plan.description, DocumentNumberKind::Payment);
    // The receipt or payment and its bank lines go too: not out of a closed period either.
    for (const std::optional<LinkedDocument>* linked : {&plan.receipt, &plan.payment}) {
        if (*linked && db.is_period_locked((*linked)->date)) {
            // The loop walks pointers to the plan's two fields, so comparing addresses tells which
            // kind is being refused.
            const QString kind = linked == &plan.receipt ? QStringLiteral("Receipt") : QStringLiteral("Payment");
            plan.refusal = UserMessage::warning(
                QStringLiteral("Period Locked"),
                QStringLiteral("%1 %2 is dated in a closed period (on or before the year-end closing date), so this "
                               "journal cannot be deleted.")
                    .arg(kind, (*linked)->number));
            return plan;
        }
    }
    return plan;
}

// Each part opens with a blank line, so the result can be appended to any question as it is, and
// an empty result leaves no gap.
QString linked_documents_text(const DeletionPlan& plan)
{
    QString text;
    if (plan.receipt) {
        text += QStringLiteral("\n\n⚠️ This journal entry is linked to Receipt %1 (£%2).\n"
                               "Deleting this journal will also delete the receipt and update the invoice status.")
                    .arg(plan.receipt->number, QString::asprintf("%.2f", plan.receipt->amount));
    }
    if (plan.payment) {
        text += QStringLiteral("\n\n⚠️ This journal entry is linked to Payment %1 (£%2).\n"
                               "Deleting this journal will also delete the payment and update the bill status.")
                    .arg(plan.payment->number, QString::asprintf("%.2f", plan.payment->amount));
    }
    return text;
}

QString system_deletion_question(const QString& linked_text)
{
    return QStringLiteral(
               "⚠️ WARNING: You are about to delete a SYSTEM-GENERATED journal entry.\n\nThis journal was "
               "automatically created by the system for:\n- Sales invoices\n- Purchase bills\n- Bank transactions\n"
               "- Interbank transfers\n\n⚠️ RISKS:\n• This may cause data inconsistencies\n• Reports (GL, TB, BS, "
               "P&L) may show incorrect balances\n• The source transaction will still exist but without its journal "
               "entry")
           + linked_text + QStringLiteral("\n\nAre you absolutely sure you want to delete this system journal?");
}

// Works from the plan because the deleted rows can no longer be read; the numbers were copied into
// it beforehand.
QString deletion_success_text(const DeletionPlan& plan, bool is_system)
{
    QString text = QStringLiteral("Journal entry deleted!");
    if (plan.receipt)
        text += QStringLiteral("\n\nReceipt %1 and linked bank transaction also deleted.").arg(plan.receipt->number);
    if (plan.payment)
        text += QStringLiteral("\n\nPayment %1 and linked bank transaction also deleted.").arg(plan.payment->number);
    if (is_system)
        text += QStringLiteral("\n\n⚠️ Note: Reports may need to be refreshed.");
    return text;
}

// The links go first. Should deleting a receipt or payment already have removed this journal among
// its own, the two statements below match no rows, which SQL does not treat as an error.
void delete_journal_with_links(DatabaseService& db, const DeletionPlan& plan)
{
    TransactionScope scope(db);
    if (plan.receipt)
        _delete_receipt(db, *plan.receipt);
    if (plan.payment)
        _delete_payment(db, *plan.payment);
    // Lines go before their entry, so no step leaves lines pointing at a missing journal.
    db.execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?"), {plan.journal_id});
    db.execute(QStringLiteral("DELETE FROM journal_entries WHERE id = ?"), {plan.journal_id});
    scope.commit();
}

namespace {

// The receipt with its own journals ("RCP-" and its number) and its bank lines, the bank
// accounts' running balances recomputed and the invoice's status set again, as the sales
// ledger deletes a receipt.
void _delete_receipt(DatabaseService& db, const LinkedDocument& receipt)
{
    // The id is enough here; the number, amount and date in the link serve the messages and the
    // period check.
    sales::delete_receipt(db, receipt.id);
}

// The payment with its own journals ("PAY-" and its number) and its bank lines, the bank
// accounts' running balances recomputed, then the bill's status, as the purchase ledger deletes a
// payment.
void _delete_payment(DatabaseService& db, const LinkedDocument& payment)
{
    purchase::delete_payment(db, payment.id);
}

}  // namespace

}  // namespace journals
