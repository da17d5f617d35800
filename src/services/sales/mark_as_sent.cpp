/*
 * Posts an invoice and moves it to "Invoiced", and answers what a caller asks beforehand: which of
 * the chosen invoices are drafts, and which of them are dated in a closed period. The draft query
 * returns records that the period check can take, and a date is normalised before the lock is
 * asked. The journal and the status change share one transaction.
 */
#include "services/sales/mark_as_sent.h"

#include "services/sales/invoice_journal.h"
#include "storage/database.h"
#include "core/dates.h"
#include "storage/sql_marks.h"

namespace sales {

void apply_mark_as_sent(DatabaseService& db, qint64 invoice_id)
{
    TransactionScope scope(db);
    const Record invoice = load_invoice_row(db, invoice_id);
    // Asked by invoice number, so marking a posted invoice again writes no second journal.
    if (!is_invoice_posted(db, invoice.value(QStringLiteral("invoice_number")).toString())) {
        const double rate = invoice_posting_rate(db, invoice.value(QStringLiteral("currency")).toString(),
                                                 invoice.value(QStringLiteral("exchange_rate")),
                                                 invoice.value(QStringLiteral("invoice_date")).toString());
        write_invoice_journal(db, invoice_id, rate);
    }
    // Runs whether or not a journal was written above; both changes last only from the commit.
    db.execute(QStringLiteral("UPDATE sales_invoices SET status = 'Invoiced', updated_at = CURRENT_TIMESTAMP "
                              "WHERE id = ?"),
               {invoice_id});
    scope.commit();
}

QString normalised_invoice_date(const QString& date_text)
{
    // An ISO date such as 2026-01-15 has no slash and comes back untouched, as does an empty text.
    if (!date_text.contains(QLatin1Char('/')))
        return date_text;
    return parse_date_input(date_text).value_or(date_text);
}

Records draft_invoices_among(DatabaseService& db, const QSet<qint64>& invoice_ids)
{
    if (invoice_ids.isEmpty())
        return {};
    // The marks and the bound values come from the same set, so their counts agree.
    return db.query(QStringLiteral("SELECT id, invoice_number, invoice_date, status FROM sales_invoices "
                                   "WHERE id IN (") +
                        sql_marks(invoice_ids.size()) +
                        QStringLiteral(") AND (status IS NULL OR status = '' OR status = 'Draft') "
                                       "ORDER BY invoice_number"),
                    sql_params(invoice_ids));
}

bool is_invoice_date_locked(DatabaseService& db, const QString& date_text)
{
    const QString date = normalised_invoice_date(date_text);
    // Text that could not be read as a date is still passed to the lock as it stands.
    return !date.isEmpty() && db.is_period_locked(date);
}

QStringList invoices_in_locked_period(DatabaseService& db, const Records& invoices)
{
    QStringList numbers;
    for (const Record& invoice : invoices) {
        if (is_invoice_date_locked(db, invoice.value(QStringLiteral("invoice_date")).toString()))
            numbers << invoice.value(QStringLiteral("invoice_number")).toString();
    }
    return numbers;
}

}  // namespace sales
