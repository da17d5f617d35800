#include "services/banking/bank_balances.h"

#include "storage/database.h"
#include "storage/sql_marks.h"

#include <QVector>

#include <cmath>
#include <optional>

namespace {

struct StoredLine {
    qint64 id = 0;
    QString date;
    double amount = 0.0;
    bool has_balance = false;
    double balance = 0.0;
};

}  // namespace

Q_DECLARE_TYPEINFO(StoredLine, Q_MOVABLE_TYPE);

qint64 date_sort_key(const QString& date)
{
    if (date.size() != 10 || date.at(4) != QLatin1Char('-') || date.at(7) != QLatin1Char('-'))
        return -1;
    qint64 key = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const QChar c = date.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        key = key * 10 + (c.unicode() - '0');
    }
    return key;
}

namespace {

// Half a penny: a stored balance that far from the day totals' count was not counted by these rules.
constexpr double kCountedBalanceTolerance = 0.005;

std::optional<double> opening_balance_of(DatabaseService& db, qint64 account_id)
{
    std::optional<double> opening;
    db.query_each(QStringLiteral("SELECT COALESCE(opening_balance, 0) FROM bank_accounts WHERE id = ?"), {account_id},
                  [&opening](const RowView& row) { opening = row.real(0); });
    return opening;
}

// Writes the running balance of each of the account's lines dated `from_date` or later (every
// line when null), counting on from `running`.
void rewrite_balances(DatabaseService& db, qint64 account_id, const std::optional<QString>& from_date, double running)
{
    QVector<StoredLine> lines;
    const auto read = [&lines](const RowView& row) {
        lines.append({row.integer(0), row.text(1), row.is_null(2) ? 0.0 : row.real(2), !row.is_null(3),
                      row.is_null(3) ? 0.0 : row.real(3)});
    };
    // The index on account and date in its own order: no sort of every line in a temporary table.
    if (from_date)
        db.query_each(QStringLiteral("SELECT id, transaction_date, amount, balance FROM bank_transactions "
                                     "WHERE bank_account_id = ? AND transaction_date >= ? ORDER BY transaction_date, id"),
                      {account_id, *from_date}, read);
    else
        db.query_each(QStringLiteral("SELECT id, transaction_date, amount, balance FROM bank_transactions "
                                     "WHERE bank_account_id = ? ORDER BY transaction_date, id"),
                      {account_id}, read);
    order_by_date_then_id(lines);

    QVector<std::pair<qint64, double>> changed;
    for (const StoredLine& line : lines) {
        running += line.amount;
        // A balance already stored exactly needs no write: after an edit only the lines from it on change.
        if (!line.has_balance || line.balance != running)
            changed.append({line.id, running});
    }
    // In id order, the order of the table's pages.
    std::sort(changed.begin(), changed.end());
    const QString update = QStringLiteral("UPDATE bank_transactions SET balance = ? WHERE id = ?");
    for (const auto& [id, balance] : changed)
        db.execute(update, {balance, id});
}

}  // namespace

void banking::_recalculate_balances_for_account(DatabaseService& db, qint64 account_id)
{
    const std::optional<double> opening = opening_balance_of(db, account_id);
    if (!opening)
        return;
    TransactionScope scope(db);
    rewrite_balances(db, account_id, std::nullopt, *opening);
    scope.commit();
}

void banking::_recalculate_balances_for_account(DatabaseService& db, qint64 account_id, const QString& from_date)
{
    const std::optional<double> opening = opening_balance_of(db, account_id);
    if (!opening)
        return;
    TransactionScope scope(db);
    bool found = false;
    std::optional<double> stored;
    db.query_each(QStringLiteral("SELECT balance FROM bank_transactions WHERE bank_account_id = ? "
                                 "AND transaction_date < ? ORDER BY transaction_date DESC, id DESC LIMIT 1"),
                  {account_id, from_date}, [&](const RowView& row) {
                      found = true;
                      if (!row.is_null(0))
                          stored = row.real(0);
                  });
    if (!found) {
        rewrite_balances(db, account_id, from_date, *opening);
    } else {
        // The stored figure, not the day totals' sum: summed day by day, the same amounts can
        // differ from the line-by-line running total in their last bits.
        if (stored && std::abs(*stored - (*opening + bank_amounts_before(db, account_id, from_date))) <=
                          kCountedBalanceTolerance)
            rewrite_balances(db, account_id, from_date, *stored);
        else
            rewrite_balances(db, account_id, std::nullopt, *opening);
    }
    scope.commit();
}

double bank_amounts_before(DatabaseService& db, qint64 account_id, const QString& date)
{
    double sum = 0.0;
    db.query_each(QStringLiteral("SELECT total(amount) FROM bank_line_day_totals WHERE bank_account_id = ? "
                                 "AND transaction_date < ?"),
                  {account_id, date}, [&sum](const RowView& row) { sum = row.real(0); });
    return sum;
}

void TouchedBankDays::add(qint64 account_id, const QString& date)
{
    const auto known = first_days_.find(account_id);
    if (known == first_days_.end())
        first_days_.insert(account_id, date);
    else if (date < known.value())
        known.value() = date;
}

void TouchedBankDays::add_lines(DatabaseService& db, const QVector<qint64>& line_ids)
{
    // In slices, within SQLite's limit on bound parameters.
    constexpr int kSlice = 500;
    for (int first = 0; first < line_ids.size(); first += kSlice) {
        const QVector<qint64> slice = line_ids.mid(first, kSlice);
        db.query_each(QStringLiteral("SELECT bank_account_id, min(transaction_date) FROM bank_transactions "
                                     "WHERE id IN (") +
                          sql_marks(slice.size()) + QStringLiteral(") GROUP BY bank_account_id"),
                      sql_params(slice), [this](const RowView& row) { add(row.integer(0), row.text(1)); });
    }
}

QSet<qint64> TouchedBankDays::accounts() const
{
    QSet<qint64> accounts;
    for (auto day = first_days_.cbegin(); day != first_days_.cend(); ++day)
        accounts.insert(day.key());
    return accounts;
}

void TouchedBankDays::recalculate_balances(DatabaseService& db) const
{
    for (auto day = first_days_.cbegin(); day != first_days_.cend(); ++day)
        banking::_recalculate_balances_for_account(db, day.key(), day.value());
}
