#pragma once

#include <QSet>
#include <QtGlobal>

namespace banking {

struct BankDeletionPlan;
struct BankDeletionOutcome;
struct BankTransactionPlan;
struct BankTransactionOutcome;
struct TransferInput;

// What a write of bank lines changed that other pages show, for the other windows to show it
// too: the bank accounts whose lines changed, and whether journals, customer receipts (with
// their invoices' statuses) or supplier payments (with their bills') changed with them.
struct BankWriteReach {
    QSet<qint64> accounts;
    bool journals = false;
    bool sales = false;
    bool purchases = false;
};

// A deletion carried out: its receipts and payments went with their journals and documents'
// statuses, and its transfers' journals with them.
BankWriteReach deletion_reach(const BankDeletionPlan& plan, const BankDeletionOutcome& outcome);
// A save carried out: an edit carries itself to the receipt or payment of the line, to a
// transfer's journal when the line moved or was renamed, and to an older line's own "BT-"
// journals when its amount, code or date changed.
BankWriteReach save_reach(const BankTransactionPlan& plan, const BankTransactionOutcome& outcome);
// A transfer made: its two accounts and its journal.
BankWriteReach transfer_reach(const TransferInput& input);

}  // namespace banking
