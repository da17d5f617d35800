#pragma once

#include "core/statement.h"

#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// The customer statement's documents, with their amounts in the home currency (the typed dates,
// the running balance and the search are core/statement.h's). It writes nothing.
namespace sales {

// Every owed invoice (invoice_journal.h: not a draft no journal posts), receipt (on account too)
// and counted credit note (invoice_status.h) of the customer, a note also when it is attached to the
// customer's invoice but stored under another customer or none; limited to the dates when both
// are given. Sorted by date, invoices before receipts before notes on one day. Invoices and
// receipts convert at their posting rate (the stored rate, else when it is 1.0 the newest stored
// rate on or before their date, else unconverted); a linked credit note at its invoice's posting
// rate, an unlinked one at its currency's rate of its date (unconverted without one). Three
// queries and one rate cache; a kind that cannot be read is told on the console and left out.
QVector<statement::StatementEntry> _fetch_customer_statement_transactions(DatabaseService& db, qint64 customer_id,
                                                                         const std::optional<QString>& from_date,
                                                                         const std::optional<QString>& to_date);

}  // namespace sales
