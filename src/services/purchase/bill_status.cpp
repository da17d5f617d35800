#include "services/purchase/bill_status.h"

#include "ledger/counted_notes.h"
#include "storage/database.h"
#include "storage/money.h"

namespace purchase {

namespace {

bool is_some(double amount) { return amount > 0.0 && !is_negligible_amount(amount); }

}  // namespace

bool is_counted_debit_note(const QVariant& is_deleted, const QString& status)
{
    return is_counted_note(is_deleted, status);
}

QString counted_debit_note_condition(const QString& alias)
{
    return counted_note_condition(alias);
}

double BillSettlement::balance() const { return round_money(total - paid - debited); }

BillSettlement load_bill_settlement(DatabaseService& db, qint64 bill_id)
{
    const Records rows = db.query(
        QStringLiteral("SELECT b.total, "
                       "(SELECT IFNULL(SUM(p.amount), 0) FROM purchase_payments p WHERE p.bill_id = b.id) AS paid, "
                       "(SELECT IFNULL(SUM(dn.total), 0) FROM purchase_debit_notes dn WHERE dn.bill_id = b.id AND ") +
            counted_debit_note_condition(QStringLiteral("dn")) +
            QStringLiteral(") AS debited FROM purchase_bills b WHERE b.id = ?"),
        {bill_id});
    if (rows.isEmpty())
        throw DatabaseError(QStringLiteral("Bill ") + QString::number(bill_id) + QStringLiteral(" not found."));
    const Record& row = rows.first();
    return {row.value(QStringLiteral("total")).toDouble(), row.value(QStringLiteral("paid")).toDouble(),
            row.value(QStringLiteral("debited")).toDouble()};
}

std::optional<QString> settled_bill_status_for(double paid, double debited, double balance)
{
    if (!is_settled_balance(balance))
        return std::nullopt;
    if (is_some(paid) && is_some(debited))
        return QStringLiteral("Paid/DN");
    if (is_some(debited))
        return QStringLiteral("Debit Note Applied");
    return QStringLiteral("Paid");
}

std::optional<QString> bill_status_for(double paid, double debited, double balance)
{
    if (is_settled_balance(balance))
        return settled_bill_status_for(paid, debited, balance);
    if (is_some(paid) && is_some(debited))
        return QStringLiteral("Partially Paid/DN");
    if (is_some(debited))
        return QStringLiteral("Partially Credited");
    if (is_some(paid))
        return QStringLiteral("Partially Paid");
    return std::nullopt;
}

bool is_bill_settlement_status(const QString& status)
{
    static const QStringList statuses = {QStringLiteral("Paid"),           QStringLiteral("Debit Note Applied"),
                                         QStringLiteral("Paid/DN"),        QStringLiteral("Partially Paid"),
                                         QStringLiteral("Partially Credited"), QStringLiteral("Partially Paid/DN")};
    return statuses.contains(status);
}

std::optional<QString> update_bill_status(DatabaseService& db, qint64 bill_id, BillStatusRule rule,
                                          const QString& settled_date)
{
    const BillSettlement figures = load_bill_settlement(db, bill_id);
    Q_UNUSED(rule);
    std::optional<QString> status = bill_status_for(figures.paid, figures.debited, figures.balance());
    if (!status) {
        const Records stored =
            db.query(QStringLiteral("SELECT IFNULL(status, '') AS status FROM purchase_bills WHERE id = ?"), {bill_id});
        if (!stored.isEmpty() && is_bill_settlement_status(stored.first().value(QStringLiteral("status")).toString()))
            status = QStringLiteral("Outstanding");
    }
    if (!status)
        return std::nullopt;
    // A settled bill keeps the day it was settled unless a new one is given; an open one has none.
    const bool settled = is_settled_balance(figures.balance()) && *status != QLatin1String("Outstanding");
    if (settled) {
        // Without a day given, the day of the last payment or note against the bill.
        const QString last = db.query(QStringLiteral("SELECT MAX(d) AS d FROM (SELECT payment_date AS d FROM "
                                                     "purchase_payments WHERE bill_id = ?1 UNION ALL SELECT "
                                                     "debit_note_date FROM purchase_debit_notes dn WHERE dn.bill_id = ?1 "
                                                     "AND ") +
                                          counted_debit_note_condition(QStringLiteral("dn")) + QStringLiteral(")"),
                                      {bill_id})
                                 .first()
                                 .value(QStringLiteral("d"))
                                 .toString();
        db.execute(QStringLiteral("UPDATE purchase_bills SET status = ?, paid_date = COALESCE(NULLIF(?, ''), paid_date, "
                                  "NULLIF(?, '')), updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                   {*status, settled_date, last, bill_id});
    } else
        db.execute(QStringLiteral("UPDATE purchase_bills SET status = ?, paid_date = NULL, "
                                  "updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                   {*status, bill_id});
    return status;
}

}  // namespace purchase
