#pragma once

#include <QString>
#include <QVector>

class DatabaseService;

// The account cards of the banking page: each bank account with its balance, and the total of
// cash and bank in the home currency.

struct BankAccountCard {
    qint64 id = 0;
    QString name;
    QString account_number;
    QString bank_name;
    QString coa_code;  // as stored, also when the chart lacks it; empty for none
    QString coa_name;  // the chart account's name; empty when the chart lacks the code
    QString currency;
    double opening_balance = 0.0;
    double balance = 0.0;  // in the account's own currency
};

struct BankCardsSummary {
    QVector<BankAccountCard> cards;  // by account name
    double total = 0.0;              // in the home currency
    QString home_currency;
};

// Reads every bank account with its balance on `today` ("YYYY-MM-DD") from the cumulative trial
// balance of the Bank & Cash accounts (ledger/cumulative_balances.h: the day totals the file
// keeps) and, for the accounts that show their register, the sum of their lines from their day
// totals (storage/bank_line_totals.h):
// - an account in the home currency whose code is an active Bank & Cash chart account other than
//   5001 shows that account's ledger balance;
// - any other account (foreign, no code, a code the chart lacks, inactive, outside the category,
//   5001) shows its register balance in its own currency: opening balance plus all its lines,
//   whatever their dates (the register's last running balance).
// The total is the ledger balance of every active Bank & Cash chart account but 5001, each
// counted once whether or not a bank account uses it, plus the register balances of the accounts
// without such a code converted at today's rate. Database errors reach the caller.
BankCardsSummary load_bank_account_cards(DatabaseService& db, const QString& today);

// The texts of a card.
// "Current (12345678)" and, on a new line, the bank name when there is one.
QString card_title_text(const BankAccountCard& card);
// "$ USD | Balance: $1,000.00".
QString card_balance_text(const BankAccountCard& card);
// "CoA: 5010 - Current Account", "CoA: 5010" when the chart lacks it, "CoA: Not assigned".
QString card_coa_text(const BankAccountCard& card);
