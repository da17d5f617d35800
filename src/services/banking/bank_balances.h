#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>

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
// balances at once or none.
void _recalculate_balances_for_account(DatabaseService& db, qint64 account_id);

// Lines read in id order (the file's own order, the quick read) put into the order running
// balances are counted in: date, then id. `Line` has a `date` ("YYYY-MM-DD").
template <typename Lines>
void order_by_date_then_id(Lines& lines)
{
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
}
