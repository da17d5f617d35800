#pragma once

#include "documents/user_interaction.h"

#include <QString>

#include <optional>

class DatabaseService;

// Deleting a supplier bill outright, with everything that hangs on it.
namespace purchase {

// Why the bill may not be deleted: it, one of its payments or one of its debit notes is dated in
// a closed period ("Period Locked"). None when it may.
std::optional<UserMessage> bill_deletion_refusal(DatabaseService& db, qint64 bill_id);

// The question asked before the bill goes, naming what goes with it: every payment with its
// amount and the bank account whose line goes too, and every debit note with its total.
QString bill_deletion_question(DatabaseService& db, qint64 bill_id);

// Deletes the bill in one transaction, after `bill_deletion_refusal` (asked again here):
// the "Bill Deleted" activity row first; the bill's journal; purchase orders converted into it
// lose the link and keep their status; its debit notes, whatever their state, with their lines
// and journals; its payments with their "PAY-" journals and their bank lines (on the payment's
// bank account and date, described "Payment {number}..."), the running balances of the bank
// accounts that lost lines recomputed; its lines; the bill. On any failure nothing is deleted.
// The outcome carries the message to show: "Bill deleted!", the refusal, or "Failed to delete
// bill:" with the error.
ShownResult delete_bill(DatabaseService& db, qint64 bill_id, const QString& user_name);

}  // namespace purchase
