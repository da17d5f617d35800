#pragma once

#include "storage/ledger_types.h"

#include <QSet>
#include <QString>

class DatabaseService;

// The cumulative trial-balance entries of a few accounts (codes compared trimmed) up to `to_date`
// ("YYYY-MM-DD"), the year-end closing journal left out by its flag: the figures of
// LedgerEngine::get_trial_balance_of(codes, beginning_of_books(), to_date, false), summed in
// another order. Made for the banking page's Bank & Cash accounts, whose journal and bank lines
// run into the hundreds of thousands on a large book: no line is read on its own. The journal
// lines come from their day totals (storage/journal_totals.h), the bank lines from their totals
// by bank account, day and nominal code (ledger/bank_line_figures.h). Database errors reach the caller.
TrialBalance read_cumulative_balances(DatabaseService& db, const QSet<QString>& trimmed_codes, const QString& to_date);
