#pragma once

#include "documents/user_interaction.h"

#include <QString>

class DatabaseService;

// Turning an estimate into an invoice that is "Invoiced" and posted from the start.
namespace sales {

struct EstimateConversion {
    bool ok = false;
    // Why nothing was written when `ok` is false.
    UserMessage message;
    qint64 invoice_id = 0;
    QString invoice_number;
};

// Converts the estimate into an invoice dated `invoice_date_text` (dd/mm/yyyy). Refused, in
// this order, for a date that does not read ("Invalid Date"), a date in a closed period
// ("Period Locked"), an estimate without lines, and one already converted. Then, in one
// transaction: the next invoice number; the invoice "Invoiced" with the estimate's customer,
// reference, amounts and currency, due on the estimate's expiry (else today + 30 days), its rate
// the newest stored one on or before the date (1 for the home currency or when none is stored);
// the estimate's lines copied; the invoice journal (none without a debtors account); the
// estimate "Converted" and linked to the invoice. Any failure, a line that cannot be copied or
// a refused posting included, leaves the book as it was. Today comes from the program's clock.
EstimateConversion convert_estimate_to_invoice(DatabaseService& db, qint64 estimate_id,
                                               const QString& invoice_date_text);

}  // namespace sales
