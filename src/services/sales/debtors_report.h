#pragma once

#include "core/aging.h"

class DatabaseService;

// The aged and historic debtors reports (trade_ledgers/aged_reports.h reads them for both
// ledgers). An invoice's outstanding amount is that of invoice_outstanding.h, listed only above
// 0.01, so an overpaid invoice is left out; money received on account is taken as stored.
namespace sales {

// Every owed invoice (invoice_journal.h: not a draft no journal posts) with more than 0.01
// outstanding today, aged by its due date and grouped by customer. An invoice whose due date is
// no "YYYY-MM-DD" date is left out without a message. Unreadable credit notes count as none, told
// on the console.
QVector<aging::AgedParty> load_aging_debtors(DatabaseService& db, const QDate& today);

// The owed invoices dated on or before `as_of` ("YYYY-MM-DD") with more than 0.01 outstanding
// that day, newest invoice date first; days overdue are negative before the due date.
QVector<aging::HistoricDocument> load_historic_debtors(DatabaseService& db, const QString& as_of);

// What Trade Debtors holds at `as_of` ("YYYY-MM-DD") on books the sales ledger wrote: each owed
// invoice dated on or before it at its open balance that day times its posting rate, to pennies,
// less the money received on account by then (trade::control_account_figure).
double debtors_control_figure(DatabaseService& db, const QString& as_of);

}  // namespace sales
