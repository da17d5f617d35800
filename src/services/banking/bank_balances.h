#pragma once

#include <QString>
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
// Every writer of bank lines (banking, journals, sales and purchase ledgers) calls this inside
// its own TransactionScope after adding, changing or deleting lines. It runs in a scope of its
// own that nests in the caller's: it never commits the caller's transaction, and a failure
// (DatabaseError) leaves the caller to roll everything back. Called alone it commits all the
// balances at once or none. (In a namespace: a global name may not begin with an underscore.)
namespace banking {
void _recalculate_balances_for_account(DatabaseService& db, qint64 account_id);
}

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
