#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// Checks that every CSV import makes of its rows as a whole.

// A row whose cells are all empty or blank: a spacer line, passed over without a message.
bool is_blank_row(const QStringList& cells);

// A row's key (a code) and the line of the file it stands on (the header being line 1).
struct KeyedRow {
    QString key;
    int line = 0;
};

// The rows whose key stands on another row of the same file too, each with its error: "Code
// 2100 is on rows 3 and 5; none of them is imported". A file that says two things about one
// code is not guessed at. Empty keys are left to the row's own checks.
QHash<int, QString> repeated_key_errors(const QVector<KeyedRow>& rows, const QString& what);
// The same with the trimmed cell of `column` as the key, `rows` being the lines after the
// header (the first on line 2).
QHash<int, QString> repeated_cell_errors(const QVector<QStringList>& rows, int column, const QString& what);

// "{count} error(s) occurred." and, when any, the first `listed` errors one per line and
// "... and {n} more." under "First:", as the imports' summaries end. Empty for no errors.
QString listed_errors_text(const QStringList& errors, int listed = 5);
