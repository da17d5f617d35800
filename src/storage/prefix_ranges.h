#pragma once

#include <QString>

// SQLite's LIKE ignores ASCII letter case, so "reference LIKE 'RCP%'" cannot use an index kept in
// the column's own order and reads the whole table. The same rows are a few ranges of that index,
// one for each way of writing the prefix's letters ("RCP", "RCp", ... "rcp").
//
// A query of the ids of `table` whose `column` begins with `prefix` in any ASCII letter case, for
// "id IN (...)". The names and the prefix are the program's own texts, never the user's.
QString ids_beginning_with(const QString& table, const QString& column, const QString& prefix);
