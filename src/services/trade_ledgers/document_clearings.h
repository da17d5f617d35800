#pragma once

#include "services/trade_ledgers/trade_ledger.h"
#include "storage/sqlite_connection.h"

#include <functional>

class DatabaseService;

namespace trade {

// Sets the control lines of the journals that clear a posted invoice or bill (its receipts' or
// payments' and its counted notes' journals) by the rule of ledger/document_clearing.h. The
// ledger gives its control account and its document's posting rate (from the document's row).
// Nothing happens when there is no such document.
void align_document_clearings(DatabaseService& db, const TradeLedger& ledger, qint64 document_id,
                              const std::function<QString()>& control_account,
                              const std::function<double(const Record& document)>& posted_rate);

}  // namespace trade
