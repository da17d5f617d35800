/*
 * Decides whether a sales document may be changed or deleted, and brings an archived invoice back
 * with a status drawn from the books. The decision is the shared trade one, given the sales ledger
 * and a callback for credit notes.
 */
#include "services/sales/sales_archives.h"

#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_status.h"
#include "storage/database.h"

namespace sales {

namespace {

// The database and the id go unused; they are there to match the callback that the shared check
// takes.
std::optional<UserMessage> credit_note_deletion_refusal(DatabaseService&, qint64, const trade::ItemState& note)
{
    if (note.status == QLatin1String("Applied") || note.status == QLatin1String("Credited"))
        return UserMessage::warning(QStringLiteral("Cannot Delete"),
                                    QStringLiteral("Credit note ") + note.number +
                                        QStringLiteral(" is applied to its invoice. Reverse it before deleting it."));
    return std::nullopt;
}

}  // namespace

std::optional<UserMessage> item_change_refusal(DatabaseService& db, const QString& type, qint64 id, ItemChange change)
{
    return trade::item_change_refusal(db, trade::sales_ledger(), type, id, change, &credit_note_deletion_refusal);
}

QString unarchive_invoice(DatabaseService& db, qint64 invoice_id)
{
    TransactionScope scope(db);
    const Record invoice = load_invoice_row(db, invoice_id);
    const bool posted = is_invoice_posted(db, invoice.value(QStringLiteral("invoice_number")).toString());
    QString status = posted ? QStringLiteral("Invoiced") : QStringLiteral("Draft");
    // Stored before the rule is asked, since the rule leaves the status alone when nothing stands
    // against the invoice and would otherwise leave "Archived" in place.
    db.execute(QStringLiteral("UPDATE sales_invoices SET status = ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
               {status, invoice_id});
    if (posted) {
        // No result means "Invoiced" stands.
        if (const std::optional<QString> ruled = update_invoice_status(db, invoice_id, InvoiceStatusRule::Full))
            status = *ruled;
    }
    scope.commit();
    return status;
}

}  // namespace sales
