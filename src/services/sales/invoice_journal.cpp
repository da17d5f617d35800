/*
 * Posts sales invoices and keeps what clears them in step with the ledger, mostly by handing the
 * work to the shared trade document code with the sales ledger as its argument. Decided here are
 * when an invoice counts as posted, where a missing rate may come from and what must happen before
 * something clears an invoice. The posted state is read from `journal_entries` by matching
 * `reference` to `invoice_number`, so the number ties the two tables together.
 */
#include "services/sales/invoice_journal.h"

#include "ledger/account_lookups.h"
#include "ledger/document_clearing.h"
#include "ledger/currency_converter.h"
#include "ledger/journal_lines.h"
#include "core/console.h"
#include "storage/database.h"
#include "core/dates.h"
#include "net/exchange_rate_service.h"
#include "services/sales/invoice_entry.h"
#include "services/trade_ledgers/document_clearings.h"
#include "storage/money.h"

namespace sales {

Record load_invoice_row(DatabaseService& db, qint64 invoice_id)
{
    const Records rows = db.query(QStringLiteral("SELECT * FROM sales_invoices WHERE id = ?"), {invoice_id});
    if (rows.isEmpty())
        throw DatabaseError(QStringLiteral("Invoice ") + QString::number(invoice_id) + QStringLiteral(" not found."));
    return rows.first();
}

bool is_invoice_posted(DatabaseService& db, const QString& invoice_number)
{
    // An empty number must not reach the query: a journal with an empty reference would make every
    // unnumbered invoice look posted.
    if (invoice_number.isEmpty())
        return false;
    return !db.query(QStringLiteral("SELECT 1 FROM journal_entries WHERE reference = ? LIMIT 1"), {invoice_number})
                .isEmpty();
}

QString owed_invoice_condition(const QString& alias)
{
    // IFNULL puts a null status among the drafts, and the last test stops an unnumbered draft from
    // matching journals with an empty reference. A "Draft" numbered X1 passes only when some
    // journal has the reference X1. The alias is pasted in as text and must differ from `owed_j`,
    // which the subquery uses itself.
    return QStringLiteral("(IFNULL(%1.status, '') NOT IN ('', 'Draft', 'Draft/Unposted') OR "
                          "EXISTS (SELECT 1 FROM journal_entries owed_j WHERE owed_j.reference = %1.invoice_number "
                          "AND %1.invoice_number <> ''))")
        .arg(alias);
}

double invoice_posting_rate(DatabaseService& db, const QString& currency, const QVariant& stored_rate,
                            const QString& invoice_date, ExchangeRateService* rate_service,
                            const QString& fetch_warning)
{
    const QDate date = date_from_text(invoice_date);
    return trade::posting_rate(db, trade::sales_ledger(), currency, stored_rate, invoice_date,
                               [&]() -> std::optional<double> {
                                   // Without a service or a readable date there is nothing to ask;
                                   // the empty result leaves the fallback to
                                   // `trade::posting_rate`.
                                   if (!rate_service || !date.isValid())
                                       return std::nullopt;
                                   const std::optional<double> fetched =
                                       rate_service->get_rate_for_transaction(currency, date, true);
                                   if (!fetched && !fetch_warning.isEmpty())
                                       console::print(fetch_warning + rate_service->last_error());
                                   return fetched;
                               });
}

double invoice_posting_rate(CurrencyConverter& rates, const QString& currency, double stored_rate,
                            const QString& invoice_date)
{
    return trade::posting_rate(rates, trade::sales_ledger(), currency, stored_rate, invoice_date);
}

InvoiceJournalResult write_invoice_journal(DatabaseService& db, qint64 invoice_id, double rate)
{
    return trade::write_document_journal(db, trade::sales_ledger(), invoice_id, rate);
}

void post_invoice_before_clearing(DatabaseService& db, qint64 invoice_id)
{
    const Record invoice = load_invoice_row(db, invoice_id);
    if (find_debtors_account(db).isEmpty())
        return;
    const QString number = invoice.value(QStringLiteral("invoice_number")).toString();
    // The period lock matters only while the journal is still to be written. An invoice that
    // already has one skips this block, so it can be cleared after its period was closed.
    if (!is_invoice_posted(db, number)) {
        const QString invoice_date = invoice.value(QStringLiteral("invoice_date")).toString();
        if (!invoice_date.isEmpty() && db.is_period_locked(invoice_date))
            throw PostingError(invoice_period_locked_text);
        write_invoice_journal(db, invoice_id, posted_invoice_rate(db, invoice));
    }
    // This runs for an invoice posted earlier too, so a "Draft" with a journal also moves on.
    // Other statuses stay as they are.
    const QString status = invoice.value(QStringLiteral("status")).toString();
    if (status.isEmpty() || status == QLatin1String("Draft"))
        db.execute(QStringLiteral("UPDATE sales_invoices SET status = 'Invoiced', updated_at = CURRENT_TIMESTAMP "
                                  "WHERE id = ?"),
                   {invoice_id});
}

double posted_invoice_rate(DatabaseService& db, const Record& invoice)
{
    // No rate service is passed, so this asks no web service and rests on stored rates alone.
    return invoice_posting_rate(db, invoice.value(QStringLiteral("currency")).toString(),
                                invoice.value(QStringLiteral("exchange_rate")),
                                invoice.value(QStringLiteral("invoice_date")).toString());
}

void align_invoice_clearings(DatabaseService& db, qint64 invoice_id)
{
    trade::align_document_clearings(
        db, trade::sales_ledger(), invoice_id, [&] { return find_debtors_account(db); },
        [&](const Record& invoice) { return posted_invoice_rate(db, invoice); });
}

}  // namespace sales
