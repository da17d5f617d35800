#pragma once

#include "storage/ledger_types.h"

#include <vector>

class DatabaseService;

// LedgerEngine::get_trial_balances on a large book, read in slices of whole days at once, each
// slice on a connection and a thread of its own, and added up. What the engine decides per day
// (the receipt-and-payment exclusion) or per line (the closing journal, the rate of a bank
// line's date) comes out as in one pass; only the order in which the amounts are added differs.
// `slices` 0 takes one slice per processor, at most four, and as many as the book's size is
// worth; a small book, one slice, or an open transaction (whose writes the other connections
// cannot see) is read in one pass on `db`.
std::vector<TrialBalance> get_trial_balances_in_slices(DatabaseService& db,
                                                       const std::vector<TrialBalanceWindow>& windows,
                                                       int slices = 0);

// Whether reading the book's whole ledger takes long enough that a page should read it off the
// window's thread: as many journal lines as two slices are worth.
bool is_large_ledger(DatabaseService& db);
