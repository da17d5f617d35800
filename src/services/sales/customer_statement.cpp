#include "services/sales/customer_statement.h"

#include "core/console.h"
#include "core/error_text.h"
#include "ledger/currency_converter.h"
#include "services/sales/invoice_journal.h"
#include "storage/database.h"

#include <QRegularExpression>

#include <algorithm>

namespace sales {

namespace {

// The date condition on `column`, with its two parameters, when both dates are given.
QString range_condition(const QString& column, const std::optional<QString>& from, const std::optional<QString>& to,
                        QVariantList& params)
{
    if (!from || !to)
        return QString();
    params << *from << *to;
    return QStringLiteral(" AND ") + column + QStringLiteral(" BETWEEN ? AND ?");
}

}  // namespace

std::optional<QString> _parse_statement_date_uk(const QString& text)
{
    QString compact = text;
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    if (compact.isEmpty())
        return std::nullopt;
    const QStringList parts =
        compact.split(compact.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    const QString day = parts.at(0).rightJustified(2, QLatin1Char('0'));
    const QString month = parts.at(1).rightJustified(2, QLatin1Char('0'));
    const QString year = parts.at(2).size() == 2 ? QStringLiteral("20") + parts.at(2) : parts.at(2);
    return year + QLatin1Char('-') + month + QLatin1Char('-') + day;
}

std::pair<std::optional<QString>, std::optional<QString>> _parse_statement_date_range(const QString& from_text,
                                                                                      const QString& to_text)
{
    return {_parse_statement_date_uk(from_text), _parse_statement_date_uk(to_text)};
}

QVector<StatementTransaction> _fetch_customer_statement_transactions(DatabaseService& db, qint64 customer_id,
                                                                    const std::optional<QString>& from_date,
                                                                    const std::optional<QString>& to_date)
{
    CurrencyConverter rates(db);
    QVector<StatementTransaction> transactions;

    try {
        QVariantList params{customer_id};
        const QString range = range_condition(QStringLiteral("invoice_date"), from_date, to_date, params);
        db.query_each(QStringLiteral("SELECT invoice_number, invoice_date, due_date, total, currency, "
                                     "IFNULL(exchange_rate, 0) FROM sales_invoices WHERE customer_id = ?") +
                          range + QStringLiteral(" ORDER BY invoice_date, id"),
                      params, [&](const RowView& row) {
                          StatementTransaction invoice;
                          invoice.type = QStringLiteral("Invoice");
                          invoice.number = row.text(0);
                          invoice.date = row.text(1);
                          invoice.due_date = row.text(2);
                          invoice.amount =
                              row.real(3) * invoice_posting_rate(rates, row.text(4).trimmed(), row.real(5), invoice.date);
                          transactions.append(invoice);
                      });
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading invoices for statement: ") + error_text(error));
    }

    try {
        QVariantList params{customer_id};
        const QString range = range_condition(QStringLiteral("receipt_date"), from_date, to_date, params);
        db.query_each(QStringLiteral("SELECT receipt_number, receipt_date, amount, currency, IFNULL(exchange_rate, 0) "
                                     "FROM sales_receipts WHERE customer_id = ?") +
                          range + QStringLiteral(" ORDER BY receipt_date, id"),
                      params, [&](const RowView& row) {
                          StatementTransaction receipt;
                          receipt.type = QStringLiteral("Receipt");
                          receipt.number = row.text(0);
                          receipt.date = row.text(1);
                          // A receipt is converted by the same rule as an invoice.
                          receipt.payment =
                              row.real(2) * invoice_posting_rate(rates, row.text(3).trimmed(), row.real(4), receipt.date);
                          transactions.append(receipt);
                      });
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading receipts for statement: ") + error_text(error));
    }

    try {
        QVariantList params{customer_id, customer_id, customer_id, customer_id};
        const QString range = range_condition(QStringLiteral("cn.credit_note_date"), from_date, to_date, params);
        db.query_each(
            QStringLiteral("SELECT cn.credit_note_number, cn.credit_note_date, cn.total, cn.currency, cn.invoice_id, "
                           "IFNULL(i.exchange_rate, 0), i.invoice_date, "
                           "CASE WHEN cn.customer_id = ? THEN 0 ELSE 1 END AS grp "
                           "FROM sales_credit_notes cn LEFT JOIN sales_invoices i ON i.id = cn.invoice_id "
                           "WHERE IFNULL(cn.status, '') <> 'Reversed' AND IFNULL(cn.is_deleted, 0) = 0 "
                           "AND (cn.customer_id = ? OR (i.customer_id = ? AND (cn.customer_id IS NULL "
                           "OR cn.customer_id <> ?)))") +
                range + QStringLiteral(" ORDER BY grp, cn.credit_note_date, cn.id"),
            params, [&](const RowView& row) {
                StatementTransaction note;
                note.type = QStringLiteral("Credit Note");
                note.number = row.text(0);
                note.date = row.text(1);
                const QString currency = row.text(3).trimmed();
                double rate = 1.0;
                if (!rates.is_home(currency)) {
                    // A linked note clears at its invoice's posting rate, as its journal does.
                    rate = !row.is_null(4) && !row.is_null(6)
                               ? invoice_posting_rate(rates, currency, row.real(5), row.text(6))
                               : rates.rate(currency, note.date).value_or(1.0);
                }
                note.amount = -row.real(2) * rate;
                transactions.append(note);
            });
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading credit notes for statement: ") + error_text(error));
    }

    // Stable: on one day invoices stay before receipts before notes.
    std::stable_sort(transactions.begin(), transactions.end(),
                     [](const StatementTransaction& a, const StatementTransaction& b) { return a.date < b.date; });
    return transactions;
}

}  // namespace sales
