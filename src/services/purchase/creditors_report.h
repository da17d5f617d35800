#pragma once

#include "core/aging.h"

class DatabaseService;

// The aged and historic creditors reports (trade_ledgers/aged_reports.h reads them for both
// ledgers). A bill's outstanding amount is (total − payments − counted debit notes) at its
// posting rate, with all its decimals, listed when more than 0.01 either way: an overpaid bill
// lowers the sums. Money paid on account counts at the rate it was paid at.
namespace purchase {

// Every bill, whatever its status, with something outstanding today, aged by its due date and
// grouped by supplier. A bill whose due date is no "YYYY-MM-DD" date is told on the console and
// left out, here as in the historic report; database errors reach the caller.
QVector<aging::AgedParty> load_aging_creditors(DatabaseService& db, const QDate& today);

// The bills dated on or before `as_of` ("YYYY-MM-DD") with something outstanding that day,
// newest bill date first; days overdue never below 0.
QVector<aging::HistoricDocument> load_historic_creditors(DatabaseService& db, const QString& as_of);

}  // namespace purchase
