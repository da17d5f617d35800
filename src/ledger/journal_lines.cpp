/*
 * Stores and loads journals as one header row with its line rows. Both writers pass their own copy
 * of the lines through the balancing step and write inside a transaction scope that is committed
 * last, so the rounded, adjusted amounts are stored and the caller's list stays as it was. The
 * flag that protects a line's amount is not stored, so a caller that loads lines and writes them
 * back has to set it again.
 */
#include "ledger/journal_lines.h"

#include "core/rounding.h"
#include "storage/database.h"

#include <cmath>

namespace {

double size_of(const JournalLine& line) { return std::fabs(line.debit) + std::fabs(line.credit); }

void insert_lines(DatabaseService& db, qint64 journal_id, const QVector<JournalLine>& lines)
{
    const QString insert = QStringLiteral(
        "INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, description) "
        "VALUES (?, ?, ?, ?, ?)");
    for (const JournalLine& line : lines)
        db.execute(insert, {journal_id, line.account_code, line.debit, line.credit, line.description});
}

}  // namespace

void balance_journal_lines(QVector<JournalLine>& lines)
{
    double debits = 0.0;
    double credits = 0.0;
    for (JournalLine& line : lines) {
        line.debit = round_money(line.debit);
        line.credit = round_money(line.credit);
        debits += line.debit;
        credits += line.credit;
    }
    // Sums of pennies held as doubles can be off by a tiny fraction, so the difference is rounded
    // again before it is compared with zero.
    const double difference = round_money(debits - credits);
    if (difference == 0.0 || lines.isEmpty())
        return;
    // The second pass runs only when the first found no line, that is, when every line keeps its
    // amount; then all of them are considered.
    int largest = -1;
    for (int pass = 0; pass < 2 && largest < 0; ++pass) {
        for (int i = 0; i < lines.size(); ++i) {
            if (pass == 0 && lines.at(i).keep_amount)
                continue;
            if (largest < 0 || size_of(lines.at(i)) > size_of(lines.at(largest)))
                largest = i;
        }
    }
    // With debits of 100.01 against credits of 100.00 the difference is 0.01: a debit line of
    // 100.01 drops to 100.00, a credit line of 100.00 rises to 100.01. A line with neither side
    // set counts as a debit line.
    JournalLine& line = lines[largest];
    // Debits above credits: a debit line gives up the difference, a credit line takes it on.
    if (line.debit != 0.0 || line.credit == 0.0)
        line.debit = round_money(line.debit - difference);
    else
        line.credit = round_money(line.credit + difference);
}

qint64 write_journal(DatabaseService& db, const JournalHeader& header, QVector<JournalLine> lines)
{
    balance_journal_lines(lines);
    TransactionScope scope(db);
    const qint64 journal_id = db.execute_return_id(
        QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description, is_system, is_year_end) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {header.entry_date, header.reference, header.description, header.is_system ? 1 : 0,
         header.is_year_end ? 1 : 0});
    insert_lines(db, journal_id, lines);
    scope.commit();
    return journal_id;
}

void replace_journal_lines(DatabaseService& db, qint64 journal_id, QVector<JournalLine> lines)
{
    balance_journal_lines(lines);
    TransactionScope scope(db);
    db.execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?"), {journal_id});
    insert_lines(db, journal_id, lines);
    scope.commit();
}

QVector<JournalLine> load_journal_lines(DatabaseService& db, qint64 journal_id)
{
    QVector<JournalLine> lines;
    db.query_each(QStringLiteral("SELECT account_code, IFNULL(debit, 0), IFNULL(credit, 0), description "
                                 "FROM journal_entry_lines WHERE journal_entry_id = ? ORDER BY id"),
                  {journal_id}, [&lines](const RowView& row) {
                      JournalLine line;
                      line.account_code = row.text(0);
                      line.debit = row.real(1);
                      line.credit = row.real(2);
                      line.description = row.is_null(3) ? QString() : row.text(3);
                      lines.append(line);
                  });
    return lines;
}

bool journal_in_locked_period(DatabaseService& db, qint64 journal_id)
{
    const Records dates = db.query(QStringLiteral("SELECT entry_date FROM journal_entries WHERE id = ?"), {journal_id});
    return !dates.isEmpty() && db.is_period_locked(dates.first().value(QStringLiteral("entry_date")).toString());
}
