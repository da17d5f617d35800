#pragma once

#include "services/trade_ledgers/trade_ledger.h"

class DatabaseService;

namespace trade {

// Deletes the notes raised against an invoice or bill, whatever their status, with their lines and
// the journals carrying their numbers; in the caller's transaction.
void delete_document_notes(DatabaseService& db, const TradeLedger& ledger, qint64 document_id);

}  // namespace trade
