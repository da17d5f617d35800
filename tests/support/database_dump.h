#pragma once

#include "storage/database.h"

#include <QString>
#include <QStringList>

namespace testing_support {

// The schema text and every row of every table, in a stable order: two dumps are equal
// exactly when nothing in the file changed. Neither this nor book_rows reads the count of
// writes to each bank account's lines (bank_line_changes), which says how the rows came to be.
QString dump_database(DatabaseService& db);

// Every row of every table as "table: column=value, ..." (columns by name, tables by name, rows
// by rowid), without the columns the clock fills (created_at, updated_at).
QStringList book_rows(DatabaseService& db);
// What a write changed: the rows of `after` that `before` lacks, each "+ row", then the rows of
// `before` that `after` lacks, each "- row", in their order.
QString changed_rows(const QStringList& before, const QStringList& after);

// One line per column as PRAGMA table_info reports it: "name TYPE", then " NN" for not null,
// " =default" and " PK".
QStringList column_layout(DatabaseService& db, const QString& table);

}  // namespace testing_support
