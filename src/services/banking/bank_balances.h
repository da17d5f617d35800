#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <algorithm>
#include <utility>
#include <vector>

class DatabaseService;

// Recomputes the running balance stored with each bank line of one account: the opening balance
// (0 when missing) plus the amounts of its lines in date order, then id order, unrounded; each
// line's `balance` is the total after it, the same figure the register shows for it. Nothing
// happens for an account that does not exist.
//
// Every writer of bank lines (banking, journals, sales and purchase ledgers) recomputes inside
// its own TransactionScope after adding, changing or deleting lines, from the first day it
// touched (TouchedBankDays below). These run in a scope of their own that nests in the caller's:
// they never commit the caller's transaction, and a failure (DatabaseError) leaves the caller to
// roll everything back. Called alone they commit all the balances at once or none. (In a
// namespace: a global name may not begin with an underscore.)
namespace banking {
// Every line of the account: for a changed opening balance, or balances nobody has counted.
void _recalculate_balances_for_account(DatabaseService& db, qint64 account_id);
// The lines dated `from_date` or later (as stored text), the same figures as the whole
// recount at the cost of those days: the count starts from the stored balance of the last line
// before the day, when the account's opening balance and kept day totals (bank_line_totals.h)
// bear it out to half a penny; otherwise (balances never counted, or counted by older rules)
// every line is counted again.
void _recalculate_balances_for_account(DatabaseService& db, qint64 account_id, const QString& from_date);
}  // namespace banking

// The amounts of the account's lines dated before `date` (as stored text), from the kept day
// totals (bank_line_totals.h).
double bank_amounts_before(DatabaseService& db, qint64 account_id, const QString& date);

// The bank accounts a write of bank lines touched, each with the first day it touched there: a
// new or deleted line's day, and both the old and the new day (and account) of a changed line.
// Once the lines are written, recalculate_balances recomputes each account from that day on.
class TouchedBankDays {
public:
    void add(qint64 account_id, const QString& date);
    // The account and day of each line as stored now: call it before deleting or moving them.
    void add_lines(DatabaseService& db, const QVector<qint64>& line_ids);

    QSet<qint64> accounts() const;
    // In the caller's transaction, as _recalculate_balances_for_account.
    void recalculate_balances(DatabaseService& db) const;

private:
    QMap<qint64, QString> first_days_;
};

// A date's place in the register's order: "YYYY-MM-DD" as the number YYYYMMDD, -1 for any other
// text (which then sorts by its text, as the stored text would).
qint64 date_sort_key(const QString& date);

// Lines read in id order (the file's own order, the quick read) put into the order running
// balances are counted in: date, then id. `Line` has a `date` ("YYYY-MM-DD").
template <typename Lines>
void order_by_date_then_id(Lines& lines)
{
    const int count = static_cast<int>(lines.size());
    std::vector<qint64> keys(count);
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) {
        keys[i] = date_sort_key(lines[i].date);
        order[i] = i;
    }
    // Numbers where both dates have the usual form (the same order as their texts), texts
    // otherwise; stable, so one day's lines keep their id order. Indexes move, not lines.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (keys[a] >= 0 && keys[b] >= 0)
            return keys[a] < keys[b];
        return lines[a].date < lines[b].date;
    });
    Lines sorted;
    sorted.reserve(count);
    for (int i : order)
        sorted.push_back(std::move(lines[i]));
    lines = std::move(sorted);
}
