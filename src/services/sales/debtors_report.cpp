#include "services/sales/debtors_report.h"

#include "core/console.h"
#include "core/error_text.h"
#include "ledger/currency_converter.h"
#include "services/sales/invoice_outstanding.h"
#include "services/sales/invoice_status.h"
#include "storage/database.h"

#include <QHash>

namespace sales {

namespace {

struct ReceiptSum {
    double amount = 0.0;
    QString last_date;
};

// The receipts of each invoice, summed; `as_of` limits them by date when not empty.
QHash<qint64, ReceiptSum> receipts_by_invoice(DatabaseService& db, const QString& as_of)
{
    QHash<qint64, ReceiptSum> sums;
    QString sql = QStringLiteral("SELECT invoice_id, SUM(amount), MAX(receipt_date) FROM sales_receipts "
                                 "WHERE invoice_id IS NOT NULL");
    QVariantList params;
    if (!as_of.isEmpty()) {
        sql += QStringLiteral(" AND receipt_date <= ?");
        params << as_of;
    }
    db.query_each(sql + QStringLiteral(" GROUP BY invoice_id"), params, [&sums](const RowView& row) {
        sums.insert(row.integer(0), {row.real(1), row.text(2)});
    });
    return sums;
}

// The counted credit notes of each invoice; `as_of` limits them by date when not empty.
QHash<qint64, QVector<CreditNoteAmount>> credit_notes_by_invoice(DatabaseService& db, const QString& as_of)
{
    QHash<qint64, QVector<CreditNoteAmount>> notes;
    QString sql = QStringLiteral("SELECT cn.invoice_id, cn.total, cn.currency FROM sales_credit_notes cn "
                                 "WHERE cn.invoice_id IS NOT NULL AND ") +
                  counted_credit_note_condition(QStringLiteral("cn"));
    QVariantList params;
    if (!as_of.isEmpty()) {
        sql += QStringLiteral(" AND cn.credit_note_date <= ?");
        params << as_of;
    }
    db.query_each(sql, params, [&notes](const RowView& row) {
        notes[row.integer(0)].append({row.real(1), row.text(2).trimmed()});
    });
    return notes;
}

// One invoice row of the reports' query.
struct InvoiceRow {
    qint64 id = 0;
    QString number;
    QString date;
    QString due_date;
    double total = 0.0;
    QString currency;
    double stored_rate = 0.0;
    bool has_customer = false;
    QString customer_code;
    QString customer_name;
};

// Streams the invoices (`as_of` limiting them by date when not empty) in id order.
void for_each_invoice(DatabaseService& db, const QString& as_of, const std::function<void(const InvoiceRow&)>& use)
{
    QString sql = QStringLiteral("SELECT i.id, i.invoice_number, i.invoice_date, i.due_date, i.total, i.currency, "
                                 "i.exchange_rate, c.id IS NOT NULL, c.code, c.name "
                                 "FROM sales_invoices i LEFT JOIN customers c ON c.id = i.customer_id");
    QVariantList params;
    if (!as_of.isEmpty()) {
        sql += QStringLiteral(" WHERE i.invoice_date <= ?");
        params << as_of;
    }
    db.query_each(sql + QStringLiteral(" ORDER BY i.id"), params, [&use](const RowView& row) {
        InvoiceRow invoice;
        invoice.id = row.integer(0);
        invoice.number = row.text(1);
        invoice.date = row.text(2);
        invoice.due_date = row.text(3);
        invoice.total = row.real(4);
        invoice.currency = row.text(5).trimmed();
        invoice.stored_rate = row.is_null(6) ? 0.0 : row.real(6);
        invoice.has_customer = row.integer(7) != 0;
        invoice.customer_code = row.text(8);
        invoice.customer_name = row.text(9);
        use(invoice);
    });
}

// Money received on account (no invoice), dated on or before `as_of` when it is not empty: it
// sits on Trade Debtors against its customer, so the reports show it.
void for_each_money_on_account(DatabaseService& db, const QString& as_of,
                               const std::function<void(const aging::AgedDocument&)>& use)
{
    QString sql = QStringLiteral("SELECT c.code, c.name, r.receipt_number, r.receipt_date, r.amount FROM sales_receipts r "
                                 "JOIN customers c ON c.id = r.customer_id WHERE r.invoice_id IS NULL");
    QVariantList params;
    if (!as_of.isEmpty()) {
        sql += QStringLiteral(" AND r.receipt_date <= ?");
        params << as_of;
    }
    db.query_each(sql + QStringLiteral(" ORDER BY r.id"), params, [&use](const RowView& row) {
        use({row.text(0), row.text(1), row.text(2), row.text(3), QString(), -row.real(4)});
    });
}

}  // namespace

QVector<aging::AgedParty> load_aging_debtors(DatabaseService& db, const QDate& today)
{
    CurrencyConverter rates(db);
    const QHash<qint64, ReceiptSum> receipts = receipts_by_invoice(db, QString());
    QHash<qint64, QVector<CreditNoteAmount>> notes;
    try {
        notes = credit_notes_by_invoice(db, QString());
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("Error reading credit notes for aging debtors: ") + error_text(error));
    }
    QVector<aging::AgedDocument> aged;
    for_each_invoice(db, QString(), [&](const InvoiceRow& invoice) {
        if (!invoice.has_customer)
            return;
        const std::optional<qint64> days = aging::days_past_due(invoice.due_date, today);
        if (!days)
            return;
        const InvoiceOutstanding figures =
            invoice_outstanding(rates, invoice.currency, invoice.stored_rate, invoice.date, invoice.total,
                                receipts.value(invoice.id).amount, notes.value(invoice.id));
        if (!figures.is_open())
            return;
        aged.append({invoice.customer_code, invoice.customer_name, invoice.number, invoice.date, invoice.due_date,
                     figures.amount(), aging::age_bucket_for_days(*days), std::max<qint64>(*days, 0)});
    });
    for_each_money_on_account(db, QString(), [&](const aging::AgedDocument& money) {
        aged.append(aging::aged_money_on_account(money, today));
    });
    return aging::group_by_party(aged);
}

QVector<aging::HistoricDocument> load_historic_debtors(DatabaseService& db, const QString& as_of)
{
    const QDate as_of_date = QDate::fromString(as_of, QStringLiteral("yyyy-MM-dd"));
    CurrencyConverter rates(db);
    const QHash<qint64, ReceiptSum> receipts = receipts_by_invoice(db, as_of);
    const QHash<qint64, QVector<CreditNoteAmount>> notes = credit_notes_by_invoice(db, as_of);
    QVector<aging::HistoricDocument> kept;
    for_each_invoice(db, as_of, [&](const InvoiceRow& invoice) {
        if (!invoice.has_customer)
            return;
        const ReceiptSum paid = receipts.value(invoice.id);
        const InvoiceOutstanding figures = invoice_outstanding(rates, invoice.currency, invoice.stored_rate,
                                                               invoice.date, invoice.total, paid.amount,
                                                               notes.value(invoice.id));
        if (!figures.is_open())
            return;
        const std::optional<qint64> days = aging::days_past_due(invoice.due_date, as_of_date);
        if (!days) {
            console::print(QStringLiteral("Error processing invoice ") + invoice.number +
                           QStringLiteral(": due date '") + invoice.due_date +
                           QStringLiteral("' is not a YYYY-MM-DD date"));
            return;
        }
        kept.append({invoice.customer_code, invoice.customer_name, invoice.number, invoice.date, invoice.due_date,
                     figures.amount(), paid.last_date, *days});
    });
    for_each_money_on_account(db, as_of, [&](const aging::AgedDocument& money) {
        kept.append(aging::historic_money_on_account(money, as_of_date));
    });
    aging::sort_newest_first(kept);
    return kept;
}

}  // namespace sales
