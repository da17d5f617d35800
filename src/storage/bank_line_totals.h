#pragma once

#include <QString>
#include <QStringList>

class DatabaseService;
class SqliteConnection;

// What the file keeps of its bank lines for the readers of years of them at once (the banking
// page's cards): the table bank_line_day_totals, one row per bank account, day (transaction_date
// as stored) and nominal code (as stored; '' also for none) of its lines, with
// - `lines` and `amount`: how many lines the group holds and the sum of their amounts, as
//   SQLite's sum reads them, kept by triggers on bank_transactions for the same writers as the
//   journal totals (journal_totals.h: not a REPLACE without recursive triggers);
// - `debit`, `credit`, `postings`: the figures of the group's lines that post (a nominal code,
//   not 5001) for the bank account's side in the home currency, by the ledger's rules for bank
//   lines (each line converted at its day's rate and rounded, the lines the receipt-and-payment
//   exclusion covers left out, money in a debit); the nominal code's side is the reverse.
// - `converted`: every line of the group that has a nominal code, each converted at its day's
//   rate and rounded, summed with its sign (money in positive): transfers and the lines the
//   exclusion covers too, as the chart of accounts counts them.
//   Those rules are the ledger's, so the program works the figures out
//   (ledger/bank_line_figures.h); every change they depend on makes `postings` null again through
//   triggers (a reader takes none of a group's figures then): the group's lines, the bank
//   account's code or currency, its day's receipt and payment journals on that code (through
//   receipt_payment_journal_days, journal_totals.h), the exchange rates from their effective date
//   on, and the home currency.
// A reader takes the rows with figures as they are and works out the few without from their
// lines; a register's balance is its opening balance and its rows' amounts.
//
// Beside it the table bank_line_changes counts, per bank account, the writes to its lines that
// change what a register lists (a line added, deleted, or its account, day, words, amount or
// nominal code changed; not its stored running balance), kept by triggers for the same writers:
// a reading of the register that began at one count is still the account's at the same count.
namespace bank_line_totals {

// Makes the table and its triggers when missing or not exactly as written here, and counts the
// lines of each group (their figures null). Every opening runs it (the migrations), after the
// journal totals, on whose table some of its triggers are.
void ensure(DatabaseService& db);
// Takes the table and triggers out of a file, for its next opening to make them again.
void drop(SqliteConnection& connection);

// How many such writes the account's lines have had since the file got the count (0 for none).
qint64 line_changes(DatabaseService& db, qint64 bank_account_id);

// Whether a schema object (its type, name and stored SQL) is one of these, exactly as made
// here: a backup may carry them, and nothing else of the kind.
bool is_own_object(const QString& type, const QString& name, const QString& sql);
// Whether one of these has that type and name, whatever SQL the object holds.
bool has_own_name(const QString& type, const QString& name);
// The tables, which a file may lack (made at its next opening).
QStringList table_names();

}  // namespace bank_line_totals
