#pragma once

#include "core/aging.h"

#include <QDate>
#include <QString>
#include <QVector>

class DatabaseService;

// The aged and historic creditors reports: what each bill owed, in the home currency.
namespace purchase {

// Every bill, whatever its status, whose outstanding amount is more than 0.01 either way
// (an overpaid bill lowers the sums), aged today by its due date and grouped by supplier (in the
// order first met, bills in id order). Outstanding = (total − payments − counted debit notes) ×
// the rate of the bill's currency on its date (1.0 at home or without a rate). A bill whose
// supplier is gone is left out; one whose due date is no "YYYY-MM-DD" date is told on the console
// and left out. A fixed number of queries; database errors reach the caller.
QVector<aging::AgedParty> load_aging_creditors(DatabaseService& db, const QDate& today);

// The bills dated on or before `as_of` ("YYYY-MM-DD") with more than 0.01 outstanding either way
// that day, counting payments and counted debit notes dated on or before it; the paid date is the
// latest such payment; days overdue never below 0. Newest bill date first. Left out as above.
QVector<aging::HistoricDocument> load_historic_creditors(DatabaseService& db, const QString& as_of);

}  // namespace purchase
