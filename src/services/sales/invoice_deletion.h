#pragma once

#include "storage/sqlite_connection.h"
#include "documents/user_interaction.h"

#include <QDate>
#include <QVector>

#include <optional>

class DatabaseService;

// Deleting sales invoices with everything that hangs on them, and the record a copy starts from.
namespace sales {

// Why the invoices may not be deleted, checked for all of them before any is: an invoice dated
// in a closed period, or with a receipt or credit note dated there ("Period Locked", naming
// them), or an invoice an estimate was converted into ("Cannot Delete", naming the estimates,
// whose link the database keeps). None when all may go.
std::optional<UserMessage> invoice_deletion_refusal(DatabaseService& db, const QVector<qint64>& invoice_ids);

// The question asked before the invoices go, naming what goes with each: every receipt with its
// amount and the bank accounts whose lines go too, and every credit note with its total. One
// invoice: "Are you sure you want to delete this invoice?"; several: "Are you sure you want to
// delete {n} selected invoice(s)?" and "This action cannot be undone.".
QString invoice_deletion_question(DatabaseService& db, const QVector<qint64>& invoice_ids);

// Deletes one invoice in one transaction: the journals carrying its number; its credit notes
// (whatever their status) with their lines and journals; its receipts with their journals
// ("RCP-" and the number) and bank lines, recomputing the running balances of the bank accounts
// that lose lines; its lines; itself. Activity rows stay. On a failure nothing is deleted.
// Database errors reach the caller.
void delete_invoice_with_dependants(DatabaseService& db, qint64 invoice_id);

// The record the invoice dialog opens a copy on: every column of `invoice` but `id`, an empty
// number, `today` and 30 days on as dates, "Draft", and under `_copied_lines` the stored lines
// without their `id` and `invoice_id`.
Record invoice_copy_record(DatabaseService& db, const Record& invoice, const QDate& today);

}  // namespace sales
