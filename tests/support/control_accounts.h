#pragma once

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

class DatabaseService;

namespace testing_support {

// What a bookkeeper reconciles each month, read independently of the services that wrote the
// book: the control accounts against the documents, the home-currency banks against their
// registers, and every journal against itself.
struct ControlCheck {
    // Trade Debtors (Trade Creditors) in the ledger, debit positive, and what the documents say it
    // must hold: each posted invoice's (bill's) open balance at its posting rate, rounded to
    // pennies, less money on account.
    double debtors_ledger = 0.0;
    double debtors_documents = 0.0;
    double creditors_ledger = 0.0;
    double creditors_documents = 0.0;
    // Invoices whose own journals (theirs, their receipts' and notes') hold other than they owe;
    // gathered only when Trade Debtors disagrees, to say where.
    QStringList invoices_out;
    // "code: ledger L, register R" for each home-currency bank account that disagrees.
    QStringList banks_out;
    // "reference: why" for each journal with a line that is not whole pennies or whose debits and
    // credits differ.
    QStringList journals_out;

    // Empty when everything agrees; otherwise one line per disagreement.
    QStringList failures() const;
};

ControlCheck check_control_accounts(DatabaseService& db);

// The same, as an assertion whose message lists the disagreements.
::testing::AssertionResult control_accounts_agree(DatabaseService& db);

}  // namespace testing_support
