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

namespace {

bool account_exists(DatabaseService& db, const QString& code)
{
    return !db.query(QStringLiteral("SELECT 1 FROM chart_of_accounts WHERE code = ?"), {code}).isEmpty();
}

}  // namespace

Record load_invoice_row(DatabaseService& db, qint64 invoice_id)
{
    const Records rows = db.query(QStringLiteral("SELECT * FROM sales_invoices WHERE id = ?"), {invoice_id});
    if (rows.isEmpty())
        throw DatabaseError(QStringLiteral("Invoice ") + QString::number(invoice_id) + QStringLiteral(" not found."));
    return rows.first();
}

bool is_invoice_posted(DatabaseService& db, const QString& invoice_number)
{
    if (invoice_number.isEmpty())
        return false;
    return !db.query(QStringLiteral("SELECT 1 FROM journal_entries WHERE reference = ? LIMIT 1"), {invoice_number})
                .isEmpty();
}

double invoice_posting_rate(DatabaseService& db, const QString& currency, const QVariant& stored_rate,
                            const QString& invoice_date, ExchangeRateService* rate_service,
                            const QString& fetch_warning)
{
    if (currency.trimmed().isEmpty() || is_home_currency(db, currency))
        return 1.0;
    double rate = stored_rate.toDouble();
    if (rate == 0.0)
        rate = 1.0;
    if (rate != 1.0)
        return rate;
    if (const std::optional<double> stored = db.get_exchange_rate_to_default(currency, invoice_date))
        return *stored;
    const QDate date = date_from_text(invoice_date);
    if (rate_service && date.isValid()) {
        if (const std::optional<double> fetched = rate_service->get_rate_for_transaction(currency, date, true))
            return *fetched;
        if (!fetch_warning.isEmpty())
            console::print(fetch_warning + rate_service->last_error());
    }
    return 1.0;
}

double invoice_posting_rate(CurrencyConverter& rates, const QString& currency, double stored_rate,
                            const QString& invoice_date)
{
    if (rates.is_home(currency))
        return 1.0;
    const double rate = stored_rate == 0.0 ? 1.0 : stored_rate;
    if (rate != 1.0 || invoice_date.isEmpty())
        return rate;
    return rates.rate(currency, invoice_date).value_or(1.0);
}

InvoiceJournalResult write_invoice_journal(DatabaseService& db, qint64 invoice_id, double rate)
{
    TransactionScope scope(db);
    const Record invoice = load_invoice_row(db, invoice_id);
    const QString number = invoice.value(QStringLiteral("invoice_number")).toString();
    db.delete_journals_for_reference(number);

    InvoiceJournalResult result;
    result.rate = rate;
    const QString debtors = find_debtors_account(db);
    if (debtors.isEmpty()) {
        scope.commit();
        return result;
    }

    // Lines by account code in the order the codes first appear; a null code and an empty one
    // are two groups, both credited to suspense.
    const Records groups = db.query(
        QStringLiteral("SELECT account_code, SUM(total) AS group_total FROM sales_invoice_lines WHERE invoice_id = ? "
                       "GROUP BY account_code ORDER BY MIN(id)"),
        {invoice_id});
    bool needs_suspense = false;
    for (const Record& group : groups) {
        if (group.value(QStringLiteral("account_code")).toString().isEmpty())
            needs_suspense = true;
    }
    if (needs_suspense && !account_exists(db, suspense_account))
        throw PostingError(QStringLiteral("Invoice ") + number +
                           QStringLiteral(" has lines without a nominal code, which post to account 2045 "
                                          "(Suspense), and account 2045 is missing from the chart of accounts."));

    const QString currency = invoice.value(QStringLiteral("currency")).toString();
    const double factor = (currency.trimmed().isEmpty() || is_home_currency(db, currency)) ? 1.0 : rate;
    QString entry_date = invoice.value(QStringLiteral("invoice_date")).toString();
    if (entry_date.isEmpty())
        entry_date = date_to_text(QDate::currentDate());

    // The debtors line is what receipts and notes clear, so it keeps the rounded total; the
    // largest revenue line takes what rounding the groups leaves.
    QVector<JournalLine> lines;
    JournalLine debit{debtors, control_amount(invoice.value(QStringLiteral("total")).toDouble(), factor), 0.0,
                      QStringLiteral("Debtor: ") + number};
    debit.keep_amount = true;
    lines.append(debit);
    for (const Record& group : groups) {
        const QString code = group.value(QStringLiteral("account_code")).toString();
        const double amount = group.value(QStringLiteral("group_total")).toDouble() * factor;
        if (code.isEmpty())
            lines.append({suspense_account, 0.0, amount, QStringLiteral("Revenue: ") + number + QStringLiteral(" [Suspense]")});
        else
            lines.append({code, 0.0, amount, QStringLiteral("Revenue: ") + number});
    }
    const qint64 journal_id =
        write_journal(db, {entry_date, number, QStringLiteral("[System] Sales Invoice ") + number, true}, lines);
    db.execute(QStringLiteral("UPDATE sales_invoices SET exchange_rate = ? WHERE id = ?"), {rate, invoice_id});
    scope.commit();

    result.written = true;
    result.journal_id = journal_id;
    return result;
}

void post_invoice_before_clearing(DatabaseService& db, qint64 invoice_id)
{
    const Record invoice = load_invoice_row(db, invoice_id);
    if (find_debtors_account(db).isEmpty())
        return;
    const QString number = invoice.value(QStringLiteral("invoice_number")).toString();
    if (!is_invoice_posted(db, number)) {
        const QString invoice_date = invoice.value(QStringLiteral("invoice_date")).toString();
        if (!invoice_date.isEmpty() && db.is_period_locked(invoice_date))
            throw PostingError(invoice_period_locked_text);
        write_invoice_journal(db, invoice_id, posted_invoice_rate(db, invoice));
    }
    const QString status = invoice.value(QStringLiteral("status")).toString();
    if (status.isEmpty() || status == QLatin1String("Draft"))
        db.execute(QStringLiteral("UPDATE sales_invoices SET status = 'Invoiced', updated_at = CURRENT_TIMESTAMP "
                                  "WHERE id = ?"),
                   {invoice_id});
}

double posted_invoice_rate(DatabaseService& db, const Record& invoice)
{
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
