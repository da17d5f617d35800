#include "services/sales/invoice_status.h"

#include "ledger/counted_notes.h"
#include "storage/database.h"
#include "storage/money.h"

namespace sales {

bool is_counted_credit_note(const QVariant& is_deleted, const QString& status)
{
    return is_counted_note(is_deleted, status);
}

QString counted_credit_note_condition(const QString& alias, std::optional<qint64> also_counted)
{
    return counted_note_condition(alias, also_counted);
}

double InvoiceSettlement::balance() const { return round_money(total - received - credited); }

InvoiceSettlement load_invoice_settlement(DatabaseService& db, qint64 invoice_id, std::optional<qint64> counting_note)
{
    const Records rows = db.query(
        QStringLiteral("SELECT i.total, "
                       "(SELECT IFNULL(SUM(r.amount), 0) FROM sales_receipts r WHERE r.invoice_id = i.id) AS received, "
                       "(SELECT IFNULL(SUM(cn.total), 0) FROM sales_credit_notes cn WHERE cn.invoice_id = i.id AND ") +
            counted_credit_note_condition(QStringLiteral("cn"), counting_note) +
            QStringLiteral(") AS credited FROM sales_invoices i WHERE i.id = ?"),
        {invoice_id});
    if (rows.isEmpty())
        throw DatabaseError(QStringLiteral("Invoice ") + QString::number(invoice_id) + QStringLiteral(" not found."));
    const Record& row = rows.first();
    return {row.value(QStringLiteral("total")).toDouble(), row.value(QStringLiteral("received")).toDouble(),
            row.value(QStringLiteral("credited")).toDouble()};
}

std::optional<QString> settled_invoice_status_for(double received, double credited, double balance)
{
    if (!is_settled_balance(balance))
        return std::nullopt;
    const bool any_received = received > 0.0 && !is_negligible_amount(received);
    const bool any_credited = credited > 0.0 && !is_negligible_amount(credited);
    if (any_received && any_credited)
        return QStringLiteral("Paid/CN");
    if (any_credited)
        return QStringLiteral("Credited");
    return QStringLiteral("Paid");
}

std::optional<QString> invoice_status_for(double received, double credited, double balance)
{
    if (is_settled_balance(balance))
        return settled_invoice_status_for(received, credited, balance);
    const bool any_received = received > 0.0 && !is_negligible_amount(received);
    const bool any_credited = credited > 0.0 && !is_negligible_amount(credited);
    if (any_received && any_credited)
        return QStringLiteral("Partially Paid/CN");
    if (any_credited)
        return QStringLiteral("Partially Credited");
    if (any_received)
        return QStringLiteral("Partially Paid");
    return std::nullopt;
}

bool is_settlement_status(const QString& status)
{
    static const QStringList statuses = {QStringLiteral("Paid"),           QStringLiteral("Credited"),
                                         QStringLiteral("Paid/CN"),        QStringLiteral("Partially Paid"),
                                         QStringLiteral("Partially Credited"), QStringLiteral("Partially Paid/CN")};
    return statuses.contains(status);
}

std::optional<QString> update_invoice_status(DatabaseService& db, qint64 invoice_id, InvoiceStatusRule rule,
                                             const QString& settled_date, std::optional<qint64> counting_note,
                                             const QString& open_status)
{
    const InvoiceSettlement figures = load_invoice_settlement(db, invoice_id, counting_note);
    Q_UNUSED(rule);
    std::optional<QString> status = invoice_status_for(figures.received, figures.credited, figures.balance());
    if (!status) {
        const Records stored =
            db.query(QStringLiteral("SELECT IFNULL(status, '') AS status FROM sales_invoices WHERE id = ?"), {invoice_id});
        if (!stored.isEmpty() && is_settlement_status(stored.first().value(QStringLiteral("status")).toString()))
            status = open_status;
    }
    if (!status)
        return std::nullopt;
    // A settled invoice keeps the day it was settled unless a new one is given (without one, the
    // day of the last receipt or note against it); an open one has none.
    if (is_settled_balance(figures.balance()) && *status != open_status) {
        const QString last = db.query(QStringLiteral("SELECT MAX(d) AS d FROM (SELECT receipt_date AS d FROM sales_receipts "
                                                     "WHERE invoice_id = ?1 UNION ALL SELECT credit_note_date FROM "
                                                     "sales_credit_notes cn WHERE cn.invoice_id = ?1 AND ") +
                                          counted_credit_note_condition(QStringLiteral("cn"), counting_note) +
                                          QStringLiteral(")"),
                                      {invoice_id})
                                 .first()
                                 .value(QStringLiteral("d"))
                                 .toString();
        db.execute(QStringLiteral("UPDATE sales_invoices SET status = ?, paid_date = COALESCE(NULLIF(?, ''), paid_date, "
                                  "NULLIF(?, '')), updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                   {*status, settled_date, last, invoice_id});
    }
    else
        db.execute(QStringLiteral("UPDATE sales_invoices SET status = ?, paid_date = NULL, "
                                  "updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                   {*status, invoice_id});
    return status;
}

}  // namespace sales
