/*
 * Collects a customer's invoices, receipts and credit notes as statement entries in the home
 * currency, one loader for each kind. The loaders share one rate converter and append to one list,
 * which is sorted at the end. Invoices go into `amount` as stored, credit notes into `amount` with
 * the sign turned, and receipts into `payment`. Each loader catches and prints its own errors, so
 * a failure in one does not stop the others, and the list may then be incomplete without the
 * caller being told.
 */
#include "services/sales/customer_statement.h"

#include "core/console.h"
#include "core/error_text.h"
#include "ledger/currency_converter.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_status.h"
#include "storage/database.h"

namespace sales {

namespace {

// The date condition on `column`, with its two parameters, when both dates are given.
QString range_condition(const QString& column, const std::optional<QString>& from, const std::optional<QString>& to,
                        QVariantList& params)
{
    // One date alone sets no limit: the range applies only when both ends are given.
    if (!from || !to)
        return QString();
    // The two dates are appended to `params`, so the returned condition has to stand after all the
    // query's other placeholders. BETWEEN includes both end dates.
    params << *from << *to;
    return QStringLiteral(" AND ") + column + QStringLiteral(" BETWEEN ? AND ?");
}

// The customer's owed invoices, at their posting rates.
void add_invoices(DatabaseService& db, CurrencyConverter& rates, qint64 customer_id,
                  const std::optional<QString>& from_date, const std::optional<QString>& to_date,
                  QVector<statement::StatementEntry>& transactions)
{
    try {
        QVariantList params{customer_id};
        const QString range = range_condition(QStringLiteral("invoice_date"), from_date, to_date, params);
        // The columns are read by position in the callback, so the SELECT list and the `row`
        // indexes must be changed together. A missing exchange rate arrives as 0.
        db.query_each(QStringLiteral("SELECT invoice_number, invoice_date, total, currency, IFNULL(exchange_rate, 0) "
                                     "FROM sales_invoices WHERE customer_id = ? AND ") +
                          owed_invoice_condition(QStringLiteral("sales_invoices")) + range +
                          QStringLiteral(" ORDER BY invoice_date, id"),
                      params, [&](const RowView& row) {
                          statement::StatementEntry invoice;
                          invoice.type = QStringLiteral("Invoice");
                          invoice.number = row.text(0);
                          invoice.date = row.text(1);
                          // The rate turns the invoice's currency into home currency: a total of
                          // 100 at 0.85 is entered as 85. The product is not rounded here.
                          invoice.amount =
                              row.real(2) * invoice_posting_rate(rates, row.text(3).trimmed(), row.real(4), invoice.date);
                          transactions.append(invoice);
                      });
    } catch (const std::exception& error) {
        // Entries appended before the error stay in the list, and the statement goes on with the
        // receipts.
        console::print(QStringLiteral("Error loading invoices for statement: ") + error_text(error));
    }
}

// The customer's receipts, at the rates they clear at.
void add_receipts(DatabaseService& db, CurrencyConverter& rates, qint64 customer_id,
                  const std::optional<QString>& from_date, const std::optional<QString>& to_date,
                  QVector<statement::StatementEntry>& transactions)
{
    try {
        QVariantList params{customer_id};
        const QString range = range_condition(QStringLiteral("r.receipt_date"), from_date, to_date, params);
        // The left join keeps receipts that have no invoice. Columns 3 and 1 are the receipt's own
        // currency and date; columns 5 to 7 belong to the invoice. When the invoice link or the
        // invoice's date is null, the rate is worked from the receipt's own currency and date,
        // with 0 in place of a stored rate.
        db.query_each(QStringLiteral("SELECT r.receipt_number, r.receipt_date, r.amount, r.currency, r.invoice_id, "
                                     "i.currency, IFNULL(i.exchange_rate, 0), i.invoice_date FROM sales_receipts r "
                                     "LEFT JOIN sales_invoices i ON i.id = r.invoice_id WHERE r.customer_id = ?") +
                          range + QStringLiteral(" ORDER BY r.receipt_date, r.id"),
                      params, [&](const RowView& row) {
                          statement::StatementEntry receipt;
                          receipt.type = QStringLiteral("Receipt");
                          receipt.number = row.text(0);
                          receipt.date = row.text(1);
                          // A receipt clears its invoice at the invoice's posting rate, as its
                          // journal does; money on account is in the home currency.
                          const double rate =
                              row.is_null(4) || row.is_null(7)
                                  ? invoice_posting_rate(rates, row.text(3).trimmed(), 0.0, receipt.date)
                                  : invoice_posting_rate(rates, row.text(5).trimmed(), row.real(6), row.text(7));
                          // Kept positive and in its own field, unlike a credit note, which is a
                          // negative `amount`.
                          receipt.payment = row.real(2) * rate;
                          transactions.append(receipt);
                      });
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading receipts for statement: ") + error_text(error));
    }
}

// The counted credit notes of the customer or of the customer's invoices, the customer's own first.
void add_credit_notes(DatabaseService& db, CurrencyConverter& rates, qint64 customer_id,
                      const std::optional<QString>& from_date, const std::optional<QString>& to_date,
                  QVector<statement::StatementEntry>& transactions)
{
    try {
        // The customer's id fills four placeholders in the order they appear in the text: one in
        // the CASE, three in the WHERE. The optional dates come after them, so adding a
        // placeholder means adding its value at the same position.
        QVariantList params{customer_id, customer_id, customer_id, customer_id};
        const QString range = range_condition(QStringLiteral("cn.credit_note_date"), from_date, to_date, params);
        // A note is taken if it names this customer (`grp` 0), or if its invoice is this
        // customer's while the note names nobody or somebody else (`grp` 1). The IS NULL test is
        // needed because NULL compared by `<>` is not true and such notes would be lost.
        db.query_each(
            QStringLiteral("SELECT cn.credit_note_number, cn.credit_note_date, cn.total, cn.currency, cn.invoice_id, "
                           "IFNULL(i.exchange_rate, 0), i.invoice_date, "
                           "CASE WHEN cn.customer_id = ? THEN 0 ELSE 1 END AS grp "
                           "FROM sales_credit_notes cn LEFT JOIN sales_invoices i ON i.id = cn.invoice_id "
                           "WHERE (cn.customer_id = ? OR (i.customer_id = ? AND (cn.customer_id IS NULL "
                           "OR cn.customer_id <> ?))) AND ") +
                counted_credit_note_condition(QStringLiteral("cn")) + range +
                QStringLiteral(" ORDER BY grp, cn.credit_note_date, cn.id"),
            params, [&](const RowView& row) {
                statement::StatementEntry note;
                note.type = QStringLiteral("Credit Note");
                note.number = row.text(0);
                note.date = row.text(1);
                const QString currency = row.text(3).trimmed();
                // Home-currency notes keep this 1.0 without a rate lookup. In another currency, a
                // note with no dated invoice takes the rate of its own day, and 1.0 again when
                // there is none.
                double rate = 1.0;
                if (!rates.is_home(currency)) {
                    // A linked note clears at its invoice's posting rate, as its journal does.
                    rate = !row.is_null(4) && !row.is_null(6)
                               ? invoice_posting_rate(rates, currency, row.real(5), row.text(6))
                               : rates.rate(currency, note.date).value_or(1.0);
                }
                // The sign is turned so that the note reduces what is owed: 50 at a rate of 0.8 is
                // entered as -40.
                note.amount = -row.real(2) * rate;
                transactions.append(note);
            });
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading credit notes for statement: ") + error_text(error));
    }
}

}  // namespace

QVector<statement::StatementEntry> _fetch_customer_statement_transactions(DatabaseService& db, qint64 customer_id,
                                                                         const std::optional<QString>& from_date,
                                                                         const std::optional<QString>& to_date)
{
    // One converter serves all three loaders, so the whole statement draws its rates from the same
    // source.
    CurrencyConverter rates(db);
    QVector<statement::StatementEntry> transactions;

    // The order of these three calls sets the order of entries that share a day, which the sort
    // then keeps.
    add_invoices(db, rates, customer_id, from_date, to_date, transactions);
    add_receipts(db, rates, customer_id, from_date, to_date, transactions);
    add_credit_notes(db, rates, customer_id, from_date, to_date, transactions);

    // On one day invoices stay before receipts before notes.
    statement::sort_statement_entries(transactions);
    return transactions;
}

}  // namespace sales
