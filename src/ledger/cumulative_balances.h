#pragma once

#include "storage/ledger_types.h"

#include <QSet>
#include <QString>

class DatabaseService;

// The cumulative trial-balance entries of a few accounts (codes compared trimmed) up to `to_date`
// ("YYYY-MM-DD"), the year-end closing journal left out by its flag: the figures of
// LedgerEngine::get_trial_balance_of(codes, beginning_of_books(), to_date, false), summed in the
// same order. Made for the banking page's Bank & Cash accounts, whose journal lines run into the
// hundreds of thousands on a large book: no line is looked up on its own. The lines come from the
// covering index on account_code (code, id, journal, debit, credit); the journals that post
// nothing (dated outside the period, the closings) from the ends of the date index and the
// closings' own index; the receipt and payment journals' days and references, which the
// receipt-and-payment exclusion needs, from the covering index on (reference, date); the bank
// lines from one pass over their table. A line's journal is taken to exist, as the lines' foreign
// key makes sure. Database errors reach the caller.
TrialBalance read_cumulative_balances(DatabaseService& db, const QSet<QString>& trimmed_codes, const QString& to_date);
