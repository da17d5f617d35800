#pragma once

#include "storage/sqlite_connection.h"

#include <QSet>
#include <QString>
#include <QStringList>

class DatabaseService;

// Marking sales invoices as sent: "Draft" becomes "Invoiced" and the invoice is posted.
namespace sales {

// Marks one invoice as sent: "Invoiced", and posted at its posting rate unless a journal already
// carries its number. Without a debtors account it still becomes "Invoiced", unposted. One
// transaction, so a refused posting (PostingError) changes nothing. Checks neither the status
// nor the period lock: the callers do.
void apply_mark_as_sent(DatabaseService& db, qint64 invoice_id);

// An invoice date as the list or the preview holds it, as "YYYY-MM-DD": text with "/" is read
// as dd/mm/yyyy (and kept as it is when it does not read).
QString normalised_invoice_date(const QString& date_text);

// The invoices among `invoice_ids` whose status is "Draft" (or empty), by number, each with
// `id`, `invoice_number`, `invoice_date` and `status`.
Records draft_invoices_among(DatabaseService& db, const QSet<qint64>& invoice_ids);

// Whether an invoice date as the list or the preview holds it falls in a closed period; an
// empty date does not.
bool is_invoice_date_locked(DatabaseService& db, const QString& date_text);

// The numbers of the invoices dated in a closed period.
QStringList invoices_in_locked_period(DatabaseService& db, const Records& invoices);

}  // namespace sales
