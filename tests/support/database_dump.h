#pragma once

#include "storage/database.h"

#include <QString>
#include <QStringList>

namespace testing_support {

// The schema text and every row of every table, in a stable order: two dumps are equal
// exactly when nothing in the file changed.
QString dump_database(DatabaseService& db);

// One line per column as PRAGMA table_info reports it: "name TYPE", then " NN" for not null,
// " =default" and " PK".
QStringList column_layout(DatabaseService& db, const QString& table);

}  // namespace testing_support
