#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>

class AccountCodeTable;
class CurrencyConverter;
class DatabaseService;
class DayKeys;
class OpeningProgress;

// The ledger's figures of the bank lines by bank account, day and nominal code, as the file
// keeps them (storage/bank_line_totals.h): a reader of years of bank lines adds up a few rows per
// day instead of every line, and works out from their lines only the groups whose figures a
// change has made null.
namespace bank_line_figures {

// One group: the lines of a bank account on a day with one nominal code (never 5001), by the
// engine's rules for bank lines. `debit` and `credit` are the bank account's side in the home
// currency (money in a debit), each line converted at its day's rate and rounded; the nominal
// code's side is the reverse. `postings` counts the lines that post: those the
// receipt-and-payment exclusion does not cover.
struct Group {
    qint64 bank_account_id = 0;
    int day = 0;      // a key of the reader's DayKeys
    int nominal = 0;  // a number of the reader's AccountCodeTable, the code as stored
    double debit = 0.0;
    double credit = 0.0;
    qint64 postings = 0;
};

// Every group of the lines dated `from_date` to `to_date` ("YYYY-MM-DD", both included) of the
// bank accounts that exist (of `only_accounts` when it is not empty), each once, in no set order.
// The stored figures where the file has them; the others worked out from their lines (all lines
// of the period in one pass when many are missing, as in a file whose figures were never worked
// out). Database errors reach the caller.
void for_each_group(DatabaseService& db, CurrencyConverter& converter, AccountCodeTable& codes, DayKeys& days,
                    const QString& from_date, const QString& to_date, const std::function<void(const Group&)>& take,
                    const QSet<qint64>& only_accounts = {});

// Works out and stores, in one transaction, the figures the file lacks. The opening of a book
// runs it (after its migrations), so that a reader finds them; a reader does not write. Many
// missing figures make a step the opening tells `progress` of.
void refresh(DatabaseService& db, OpeningProgress* progress = nullptr);

}  // namespace bank_line_figures
