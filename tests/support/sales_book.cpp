/*
 * Writes sales ledger rows straight into the database with SQL, so a test gets just the rows it
 * asks for. The ids returned by one call feed the next: a customer's id goes into an invoice, and
 * the invoice's id into credit notes and receipts, which look up the customer from it.
 * `add_bank_receipt` goes furthest, writing the receipt, its journal and the bank line together.
 * The single-row lookups give an empty record when nothing matches.
 */
#include "support/sales_book.h"

#include "core/rounding.h"
#include "services/banking/bank_balances.h"

namespace testing_support {

SalesBook::SalesBook() { add_account(suspense(), QStringLiteral("Suspense"), QStringLiteral("Admin Expenses")); }

qint64 SalesBook::add_customer(const QString& code, const QString& name, const QString& currency, bool active)
{
    // Makes sure the currency has a row before the customer refers to it. The code doubles as name
    // and country, and OR IGNORE leaves a currency that is already there untouched.
    db().execute(QStringLiteral("INSERT OR IGNORE INTO currencies (code, name, country) VALUES (?, ?, ?)"),
                 {currency, currency, currency});
    return db().execute_return_id(
        QStringLiteral("INSERT INTO customers (code, name, currency, is_active) VALUES (?, ?, ?, ?)"),
        {code, name, currency, active ? 1 : 0});
}

qint64 SalesBook::add_item(const QString& code, const QString& name, const QString& type, double unit_price,
                           const QString& account_code, const QString& description)
{
    // A null description is stored as NULL but an empty, non-null one as empty text; for the
    // account code, both become NULL.
    return db().execute_return_id(
        QStringLiteral("INSERT INTO inventory_items (code, name, type, description, unit_price, account_code) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {code, name, type, description.isNull() ? QVariant() : QVariant(description), unit_price,
         account_code.isEmpty() ? QVariant() : QVariant(account_code)});
}

qint64 SalesBook::add_invoice(const QString& number, qint64 customer_id, const QString& date,
                              const QVector<InvoiceLine>& lines, const QString& currency, double exchange_rate,
                              const QString& status)
{
    // The header and its lines are written within one transaction, committed only after the last
    // line.
    TransactionScope scope(db());
    // Lines of 2 at 50 and 1 at 25 give 125, stored unrounded as both subtotal and total.
    double total = 0.0;
    for (const InvoiceLine& line : lines)
        total += line.quantity * line.unit_price;
    // SQLite works out the due date, which is why `date` is bound twice: 1 June gives 1 July.
    const qint64 id = db().execute_return_id(
        QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, subtotal, "
                       "total, currency, exchange_rate, status) VALUES (?, ?, ?, date(?, '+30 days'), ?, ?, ?, ?, ?)"),
        {number, customer_id, date, date, total, total, currency, exchange_rate, status});
    for (const InvoiceLine& line : lines) {
        db().execute(QStringLiteral("INSERT INTO sales_invoice_lines (invoice_id, inventory_item_id, description, "
                                    "quantity, unit_price, total, account_code) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {id, line.inventory_item_id, line.description, line.quantity, line.unit_price,
                      line.quantity * line.unit_price,
                      line.account_code.isEmpty() ? QVariant() : QVariant(line.account_code)});
    }
    scope.commit();
    return id;
}

qint64 SalesBook::add_credit_note(qint64 invoice_id, const QString& number, const QString& date, double total,
                                  const QString& status, const QString& currency, bool deleted)
{
    db().execute(QStringLiteral("INSERT OR IGNORE INTO currencies (code, name, country) VALUES (?, ?, ?)"),
                 {currency, currency, currency});
    // Selecting from the invoice supplies its customer id in the same statement. If no invoice has
    // that id, the SELECT yields no row and nothing is inserted. The currency comes from the
    // argument, not from the invoice.
    return db().execute_return_id(
        QStringLiteral("INSERT INTO sales_credit_notes (credit_note_number, invoice_id, customer_id, credit_note_date, "
                       "subtotal, total, currency, status, is_deleted) "
                       "SELECT ?, id, customer_id, ?, ?, ?, ?, ?, ? FROM sales_invoices WHERE id = ?"),
        {number, date, total, total, currency, status, deleted ? 1 : 0, invoice_id});
}

qint64 SalesBook::add_receipt(qint64 invoice_id, const QString& number, const QString& date, double amount,
                              const QString& currency, qint64 bank_account_id)
{
    // MIN gives one row even when there are no customers, with a null id, so `first()` has a row
    // to read.
    const QVariant customer =
        invoice_id ? invoice(invoice_id).value(QStringLiteral("customer_id"))
                   : db().query(QStringLiteral("SELECT MIN(id) AS id FROM customers")).first().value(QStringLiteral("id"));
    return db().execute_return_id(
        QStringLiteral("INSERT INTO sales_receipts (receipt_number, invoice_id, customer_id, receipt_date, amount, "
                       "payment_method, currency, bank_account_id) VALUES (?, ?, ?, ?, ?, 'Bank Transfer', ?, ?)"),
        {number, invoice_id ? QVariant(invoice_id) : QVariant(), customer, date, amount, currency,
         bank_account_id ? QVariant(bank_account_id) : QVariant()});
}

qint64 SalesBook::add_bank_receipt(qint64 invoice_id, const QString& number, const QString& date, double amount,
                                   qint64 bank_account_id, double rate)
{
    TransactionScope scope(db());
    // The invoice supplies the customer, currency, original rate and number used below, so it must
    // already exist.
    const Record invoice_row = invoice(invoice_id);
    const QString currency = invoice_row.value(QStringLiteral("currency")).toString();
    const double invoice_rate = invoice_row.value(QStringLiteral("exchange_rate")).toDouble();
    const QString invoice_number = invoice_row.value(QStringLiteral("invoice_number")).toString();
    const QString bank_code =
        db().query(QStringLiteral("SELECT coa_code FROM bank_accounts WHERE id = ?"), {bank_account_id})
            .first()
            .value(QStringLiteral("coa_code"))
            .toString();
    const qint64 id = db().execute_return_id(
        QStringLiteral("INSERT INTO sales_receipts (receipt_number, invoice_id, customer_id, receipt_date, amount, "
                       "payment_method, currency, bank_account_id, exchange_rate) "
                       "VALUES (?, ?, ?, ?, ?, 'Bank Transfer', ?, ?, ?)"),
        {number, invoice_id, invoice_row.value(QStringLiteral("customer_id")), date, amount, currency,
         bank_account_id, rate});
    // Both sides are rounded before they are compared, so the journal balances to the penny. For
    // 100 on an invoice at 0.80 received at 0.85, the bank is debited 85, debtors are credited 80
    // and the gain of 5 is credited to `fx()`. Received at 0.75, the bank gets 75 and the loss of
    // 5 is debited.
    const double bank = round_money(amount * rate);
    const double cleared = round_money(amount * invoice_rate);
    QVector<Line> lines{{bank_code, bank, 0.0, QStringLiteral("Receipt ") + number},
                        {debtors(), 0.0, cleared, QStringLiteral("Receipt against Invoice ") + invoice_number}};
    // Rounded again because subtracting two doubles can leave a tiny remainder. Equal rates give
    // zero, and the journal then has just two lines.
    const double difference = round_money(bank - cleared);
    if (difference > 0)
        lines.append({fx(), 0.0, difference, QStringLiteral("FX Gain on Receipt ") + number});
    else if (difference < 0)
        lines.append({fx(), -difference, 0.0, QStringLiteral("FX Loss on Receipt ") + number});
    const QString description = QStringLiteral("Receipt ") + number + QStringLiteral(" - Invoice ") + invoice_number;
    add_journal(date, lines, QStringLiteral("RCP-") + number, description);
    // Stores the amount unconverted, without `rate`. The zero balance is only a starting value, so
    // the recalculation has to follow this insert.
    db().execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, "
                                "amount, balance, nominal_code) VALUES (?, ?, ?, ?, 0, ?)"),
                 {bank_account_id, date, description, amount, debtors()});
    banking::_recalculate_balances_for_account(db(), bank_account_id);
    scope.commit();
    return id;
}

Record SalesBook::bank_line_of(const QString& number)
{
    // Matches on the start of the description; when several lines fit, the one with the lowest id
    // is returned.
    const Records rows = db().query(
        QStringLiteral("SELECT * FROM bank_transactions WHERE description LIKE 'Receipt ' || ? || '%' "
                       "OR description LIKE 'Payment ' || ? || '%' ORDER BY id LIMIT 1"),
        {number, number});
    return rows.isEmpty() ? Record() : rows.first();
}

void SalesBook::close_year(const QString& date)
{
    db().execute(QStringLiteral("INSERT INTO year_end_closings (year_end_date) VALUES (?)"), {date});
}

Record SalesBook::invoice(qint64 invoice_id)
{
    const Records rows = db().query(QStringLiteral("SELECT * FROM sales_invoices WHERE id = ?"), {invoice_id});
    return rows.isEmpty() ? Record() : rows.first();
}

Records SalesBook::journal_lines(const QString& reference)
{
    // The entry's description is renamed so that it cannot clash with a column of the same name
    // among the line's own.
    return db().query(QStringLiteral("SELECT l.*, e.entry_date, e.description AS entry_description, e.is_system "
                                     "FROM journal_entry_lines l JOIN journal_entries e ON e.id = l.journal_entry_id "
                                     "WHERE e.reference = ? ORDER BY l.id"),
                      {reference});
}

qint64 SalesBook::journal_count(const QString& reference)
{
    // COUNT returns one row even when nothing matches, so `first()` is valid and an unknown
    // reference gives 0.
    return db().query(QStringLiteral("SELECT COUNT(*) AS n FROM journal_entries WHERE reference = ?"), {reference})
        .first()
        .value(QStringLiteral("n"))
        .toLongLong();
}

}  // namespace testing_support
