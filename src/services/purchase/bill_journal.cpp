#include "services/purchase/bill_journal.h"

#include "services/purchase/purchase_lines.h"
#include "services/trade_ledgers/document_clearings.h"
#include "ledger/account_lookups.h"
#include "ledger/currency_converter.h"
#include "ledger/document_clearing.h"
#include "ledger/journal_lines.h"
#include "storage/database.h"
#include "core/dates.h"
#include "storage/money.h"

#include <cmath>

namespace purchase {

namespace {

Record load_bill(DatabaseService& db, qint64 bill_id)
{
    const Records rows = db.query(
        QStringLiteral("SELECT bill_number, bill_date, total, currency, exchange_rate FROM purchase_bills WHERE id = ?"),
        {bill_id});
    if (rows.isEmpty())
        throw DatabaseError(QStringLiteral("Bill ") + QString::number(bill_id) + QStringLiteral(" not found."));
    return rows.first();
}

double rate_of(DatabaseService& db, const Record& bill)
{
    return bill_posting_rate(db, bill.value(QStringLiteral("currency")).toString(),
                             bill.value(QStringLiteral("exchange_rate")), bill.value(QStringLiteral("bill_date")).toString());
}

QVector<BillJournalLine> lines_for(DatabaseService& db, qint64 bill_id, const Record& bill,
                                   const QString& creditors, const BillJournalOptions& options)
{
    const QString number = bill.value(QStringLiteral("bill_number")).toString();
    const double rate = rate_of(db, bill);
    QVector<JournalLine> lines;
    double lines_total = 0.0;
    // A null code and an empty one are one group, posted to suspense.
    const Records groups = db.query(
        QStringLiteral("SELECT IFNULL(account_code, '') AS code, SUM(total) AS group_total FROM purchase_bill_lines "
                       "WHERE bill_id = ? GROUP BY IFNULL(account_code, '') ORDER BY MIN(id)"),
        {bill_id});
    for (const Record& group : groups) {
        const QString code = group.value(QStringLiteral("code")).toString();
        lines_total += group.value(QStringLiteral("group_total")).toDouble();
        const double amount = group.value(QStringLiteral("group_total")).toDouble() * rate;
        if (code.isEmpty())
            lines.append({suspense_account, amount, 0.0,
                          QStringLiteral("Expense: ") + number + QStringLiteral(" [Suspense]")});
        else
            lines.append({code, amount, 0.0, QStringLiteral("Expense: ") + number});
    }
    const double total = bill.value(QStringLiteral("total")).toDouble();
    // The bill's total, which is what clears it; its lines' sum when the two are not the same money.
    double credit = control_amount(std::fabs(total - lines_total) <= 0.01 ? total : lines_total, rate);
    if (round_money(lines_total * rate) == 0.0 && !options.zero_debit_description.isEmpty()) {
        credit = total * rate;
        lines.append({suspense_account, credit, 0.0, options.zero_debit_description});
    }
    // Creditors keep what payments and notes clear; the largest debit takes the rounding.
    lines.append({creditors, 0.0, credit, QStringLiteral("Creditor: ") + number, true});
    balance_journal_lines(lines);
    return lines;
}


}  // namespace

double bill_posting_rate(DatabaseService& db, const QString& currency, const QString& bill_date)
{
    if (currency.trimmed().isEmpty() || is_home_currency(db, currency))
        return 1.0;
    return db.get_exchange_rate_to_default(currency, bill_date).value_or(1.0);
}

double bill_posting_rate(DatabaseService& db, const QString& currency, const QVariant& stored_rate,
                         const QString& bill_date)
{
    if (currency.trimmed().isEmpty() || is_home_currency(db, currency))
        return 1.0;
    const double stored = stored_rate.isNull() ? 0.0 : stored_rate.toDouble();
    if (stored > 0.0 && std::isfinite(stored))
        return stored;
    return bill_posting_rate(db, currency, bill_date);
}

double bill_posting_rate(CurrencyConverter& rates, const QString& currency, double stored_rate,
                         const QString& bill_date)
{
    if (currency.trimmed().isEmpty() || rates.is_home(currency))
        return 1.0;
    if (stored_rate > 0.0 && std::isfinite(stored_rate))
        return stored_rate;
    return rates.rate(currency, bill_date).value_or(1.0);
}

double posted_bill_rate(DatabaseService& db, qint64 bill_id)
{
    return rate_of(db, load_bill(db, bill_id));
}

QVector<BillJournalLine> bill_journal_lines(DatabaseService& db, qint64 bill_id, const BillJournalOptions& options)
{
    const Record bill = load_bill(db, bill_id);
    const QString creditors = find_creditors_account(db);
    if (creditors.isEmpty())
        return {};
    return lines_for(db, bill_id, bill, creditors, options);
}

BillJournalResult write_bill_journal(DatabaseService& db, qint64 bill_id, const BillJournalOptions& options)
{
    TransactionScope scope(db);
    const Record bill = load_bill(db, bill_id);
    const QString number = bill.value(QStringLiteral("bill_number")).toString();
    db.delete_journals_for_reference(number);
    BillJournalResult result;
    const QString creditors = find_creditors_account(db);
    if (creditors.isEmpty()) {
        scope.commit();
        return result;
    }
    const QVector<BillJournalLine> lines = lines_for(db, bill_id, bill, creditors, options);
    QString entry_date = bill.value(QStringLiteral("bill_date")).toString();
    if (entry_date.isEmpty())
        entry_date = date_to_text(QDate::currentDate());
    result.journal_id =
        write_journal(db, {entry_date, number, QStringLiteral("[System] Purchase Bill ") + number, true}, lines);
    // The bill keeps the rate it was posted at: payments and notes clear at it.
    db.execute(QStringLiteral("UPDATE purchase_bills SET exchange_rate = ? WHERE id = ?"), {rate_of(db, bill), bill_id});
    scope.commit();
    result.written = true;
    return result;
}

bool rewrite_bill_journal_lines(DatabaseService& db, qint64 bill_id, qint64 journal_id,
                                const BillJournalOptions& options)
{
    TransactionScope scope(db);
    const QVector<BillJournalLine> lines = bill_journal_lines(db, bill_id, options);
    replace_journal_lines(db, journal_id, lines);
    scope.commit();
    return !lines.isEmpty();
}

void align_bill_clearings(DatabaseService& db, qint64 bill_id)
{
    trade::align_document_clearings(
        db, trade::purchase_ledger(), bill_id, [&] { return find_creditors_account(db); },
        [&](const Record& bill) { return rate_of(db, bill); });
}

}  // namespace purchase
