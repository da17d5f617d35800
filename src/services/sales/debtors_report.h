#pragma once

#include "core/aging.h"

#include <QDate>
#include <QString>
#include <QVector>

class DatabaseService;

// The aged and historic debtors reports, on the outstanding amount of invoice_outstanding.h.
namespace sales {

// Every invoice with more than 0.01 outstanding today, whatever its status, aged by its due date
// and grouped by customer (in the order first met, invoices in id order). Receipts and counted
// credit notes of any date count. An invoice whose due date is no "YYYY-MM-DD" date or whose
// customer is gone is left out. A fixed number of queries; database errors reach the caller,
// except that unreadable credit notes count as none.
QVector<aging::AgedParty> load_aging_debtors(DatabaseService& db, const QDate& today);

// The invoices dated on or before `as_of` ("YYYY-MM-DD") with more than 0.01 outstanding that
// day, counting the receipts and counted credit notes dated on or before it; the last payment is
// the latest such receipt. Newest invoice date first. An invoice whose customer is gone is left
// out; one whose due date cannot be read is told on the console and left out. A fixed number of
// queries; database errors reach the caller.
QVector<aging::HistoricDocument> load_historic_debtors(DatabaseService& db, const QString& as_of);

}  // namespace sales
