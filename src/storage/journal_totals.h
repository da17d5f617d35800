#pragma once

#include <QString>
#include <QStringList>

class DatabaseService;
class SqliteConnection;

// What the file keeps of its journal lines for the reports that need years of them at once,
// kept up to date by triggers on journal_entries and journal_entry_lines. The triggers keep it
// right for every writer of the file (this program, another connection, another tool) that
// changes those rows with INSERT, UPDATE and DELETE. A row that SQLite's REPLACE takes out to
// make room (INSERT OR REPLACE, REPLACE, UPDATE OR REPLACE on an id in use) fires no delete
// trigger unless that writer's connection has recursive_triggers on: without it the removed row
// stays counted, and nothing corrects that. The program never writes these tables so.
// - journal_day_totals: per day (entry_date as stored, '' for none) and account code (as
//   stored, '' for none), the debits, credits and number of the lines of the journals the
//   ledger counts (is_year_end null or 0); amounts as SQLite reads them as numbers, null as 0.
// - receipt_payment_journal_days: per account code, day and reference, the number of lines of
//   the journals whose reference begins "RCP" or "PAY" (ASCII letter case ignored), flagged
//   or not: what the receipt-and-payment exclusion asks of the journals.
// A reader gets an account's figures over years from a few rows per day instead of every line.
namespace journal_totals {

// Makes the tables and their triggers when missing or not exactly as written here, and then
// fills the tables from the journals. Every opening runs it (the migrations).
void ensure(DatabaseService& db);
// Empties the tables and fills them again from the journals.
void rebuild(DatabaseService& db);
// Takes the tables and triggers out of a file, for its next opening to make them again.
void drop(SqliteConnection& connection);

// Whether a schema object (its type, name and stored SQL) is one of these, exactly as made
// here: a backup may carry them, and nothing else of the kind.
bool is_own_object(const QString& type, const QString& name, const QString& sql);
// Whether one of these has that type and name, whatever SQL the object holds.
bool has_own_name(const QString& type, const QString& name);
// The two tables, which a file may lack (made at its next opening).
QStringList table_names();

}  // namespace journal_totals
