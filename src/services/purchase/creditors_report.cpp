#include "services/purchase/creditors_report.h"

#include "core/console.h"
#include "core/rounding.h"
#include "ledger/currency_converter.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/bill_status.h"
#include "storage/database.h"

#include <QHash>

#include <cmath>
#include <functional>

namespace purchase {

namespace {

struct PaymentSum {
    double amount = 0.0;
    QString last_date;
};

// `as_of` limits the rows by date when not empty.
QString dated(const QString& sql, const QString& column, const QString& as_of, QVariantList& params)
{
    if (as_of.isEmpty())
        return sql;
    params << as_of;
    return sql + QStringLiteral(" AND ") + column + QStringLiteral(" <= ?");
}

QHash<qint64, PaymentSum> payments_by_bill(DatabaseService& db, const QString& as_of)
{
    QHash<qint64, PaymentSum> sums;
    QVariantList params;
    const QString sql = dated(QStringLiteral("SELECT bill_id, SUM(amount), MAX(payment_date) FROM purchase_payments "
                                             "WHERE bill_id IS NOT NULL"),
                              QStringLiteral("payment_date"), as_of, params);
    db.query_each(sql + QStringLiteral(" GROUP BY bill_id"), params,
                  [&sums](const RowView& row) { sums.insert(row.integer(0), {row.real(1), row.text(2)}); });
    return sums;
}

QHash<qint64, double> debit_notes_by_bill(DatabaseService& db, const QString& as_of)
{
    QHash<qint64, double> sums;
    QVariantList params;
    const QString sql = dated(QStringLiteral("SELECT dn.bill_id, SUM(dn.total) FROM purchase_debit_notes dn "
                                             "WHERE dn.bill_id IS NOT NULL AND ") +
                                  counted_debit_note_condition(QStringLiteral("dn")),
                              QStringLiteral("dn.debit_note_date"), as_of, params);
    db.query_each(sql + QStringLiteral(" GROUP BY dn.bill_id"), params,
                  [&sums](const RowView& row) { sums.insert(row.integer(0), row.real(1)); });
    return sums;
}

struct BillFigures {
    QString supplier_code;
    QString supplier_name;
    QString number;
    QString date;
    QString due_date;
    double outstanding = 0.0;
    QString last_payment;
};

// Streams the bills with their outstanding amounts in the home currency, in id order, leaving out
// those with 0.01 or less either way and those whose supplier is gone.
void for_each_open_bill(DatabaseService& db, const QString& as_of, const std::function<void(const BillFigures&)>& use)
{
    CurrencyConverter rates(db);
    const QHash<qint64, PaymentSum> payments = payments_by_bill(db, as_of);
    const QHash<qint64, double> notes = debit_notes_by_bill(db, as_of);
    QVariantList params;
    const QString sql = dated(QStringLiteral("SELECT b.id, b.bill_number, b.bill_date, b.due_date, b.total, b.currency, "
                                             "s.id IS NOT NULL, s.code, s.name, IFNULL(b.exchange_rate, 0) FROM purchase_bills b "
                                             "LEFT JOIN suppliers s ON s.id = b.supplier_id WHERE 1"),
                              QStringLiteral("b.bill_date"), as_of, params);
    db.query_each(sql + QStringLiteral(" ORDER BY b.id"), params, [&](const RowView& row) {
        const qint64 id = row.integer(0);
        const PaymentSum paid = payments.value(id);
        const QString date = row.text(2);
        // At the rate the bill was posted at, as Trade Creditors holds it.
        const double rate = bill_posting_rate(rates, row.text(5).trimmed(), row.real(9), date);
        const double outstanding = (row.real(4) - paid.amount - notes.value(id)) * rate;
        // The rule is "more than 0.01 either way", on the converted amount with all its decimals.
        if (std::abs(outstanding) <= 0.01 || row.integer(6) == 0)
            return;
        use({row.text(7), row.text(8), row.text(1), date, row.text(3), outstanding, paid.last_date});
    });
}

// Whole days from the due date to `report_date`; none, told on the console, for a due date that
// is no "YYYY-MM-DD" date.
std::optional<qint64> days_past_due(const BillFigures& bill, const QDate& report_date)
{
    const std::optional<qint64> days = aging::days_past_due(bill.due_date, report_date);
    if (!days)
        console::print(QStringLiteral("Error processing bill ") + bill.number + QStringLiteral(": due date '") +
                       bill.due_date + QStringLiteral("' is not a YYYY-MM-DD date"));
    return days;
}

// Money paid on account (no bill), dated on or before `as_of` when it is not empty, at the rate it
// was paid at: it sits on Trade Creditors against its supplier, so the reports show it.
void for_each_money_on_account(DatabaseService& db, const QString& as_of,
                               const std::function<void(const aging::AgedDocument&)>& use)
{
    QString sql = QStringLiteral("SELECT s.code, s.name, p.payment_number, p.payment_date, "
                                 "p.amount * IFNULL(NULLIF(p.exchange_rate, 0), 1) FROM purchase_payments p "
                                 "JOIN suppliers s ON s.id = p.supplier_id WHERE p.bill_id IS NULL");
    QVariantList params;
    if (!as_of.isEmpty()) {
        sql += QStringLiteral(" AND p.payment_date <= ?");
        params << as_of;
    }
    db.query_each(sql + QStringLiteral(" ORDER BY p.id"), params, [&use](const RowView& row) {
        use({row.text(0), row.text(1), row.text(2), row.text(3), QString(), -round_money(row.real(4))});
    });
}

}  // namespace

QVector<aging::AgedParty> load_aging_creditors(DatabaseService& db, const QDate& today)
{
    QVector<aging::AgedDocument> aged;
    for_each_open_bill(db, QString(), [&](const BillFigures& bill) {
        const std::optional<qint64> days = days_past_due(bill, today);
        if (!days)
            return;
        aged.append({bill.supplier_code, bill.supplier_name, bill.number, bill.date, bill.due_date, bill.outstanding,
                     aging::age_bucket_for_days(*days), std::max<qint64>(*days, 0)});
    });
    for_each_money_on_account(db, QString(), [&](const aging::AgedDocument& money) {
        aged.append(aging::aged_money_on_account(money, today));
    });
    return aging::group_by_party(aged);
}

QVector<aging::HistoricDocument> load_historic_creditors(DatabaseService& db, const QString& as_of)
{
    const QDate as_of_date = QDate::fromString(as_of, QStringLiteral("yyyy-MM-dd"));
    QVector<aging::HistoricDocument> kept;
    for_each_open_bill(db, as_of, [&](const BillFigures& bill) {
        const std::optional<qint64> days = days_past_due(bill, as_of_date);
        if (!days)
            return;
        kept.append({bill.supplier_code, bill.supplier_name, bill.number, bill.date, bill.due_date, bill.outstanding,
                     bill.last_payment, std::max<qint64>(*days, 0)});
    });
    for_each_money_on_account(db, as_of, [&](const aging::AgedDocument& money) {
        kept.append(aging::historic_money_on_account(money, as_of_date));
    });
    aging::sort_newest_first(kept);
    return kept;
}

}  // namespace purchase
