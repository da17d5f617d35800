#pragma once

#include <QString>
#include <QVector>

class DatabaseService;

// Every journal the program writes goes through this one rule: each line's debit and credit is
// rounded to pennies (round_money) and what the rounded debits and credits then differ by goes to
// the largest line, so a journal's debits equal its credits exactly and the trial balance never
// drifts by a penny.

struct JournalLine {
    QString account_code;
    double debit = 0.0;
    double credit = 0.0;
    QString description;
    // A line another record mirrors (the bank's own figure, what a document owes on its control
    // account) keeps its rounded amount; the difference then goes to the largest of the others.
    bool keep_amount = false;
};

// Rounds every line and puts the difference on the largest line that does not keep its amount
// (the largest of all when every line keeps it). Of equal lines the first takes it. The lines
// are meant to balance before rounding; what they differ by is moved whole all the same.
void balance_journal_lines(QVector<JournalLine>& lines);

struct JournalHeader {
    QString entry_date;  // "YYYY-MM-DD"
    QString reference;
    QString description;
    bool is_system = false;
    bool is_year_end = false;
};

// Writes a journal with its lines, balanced by `balance_journal_lines`; returns its id. Writes in
// the caller's transaction (lines and header together in a nested one).
qint64 write_journal(DatabaseService& db, const JournalHeader& header, QVector<JournalLine> lines);

// Replaces the lines of a stored journal with `lines`, balanced the same way.
void replace_journal_lines(DatabaseService& db, qint64 journal_id, QVector<JournalLine> lines);

// A stored journal's lines in the order written.
QVector<JournalLine> load_journal_lines(DatabaseService& db, qint64 journal_id);

// Whether a stored journal is dated in a closed period; false for one that is gone.
bool journal_in_locked_period(DatabaseService& db, qint64 journal_id);
