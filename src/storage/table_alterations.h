#pragma once

#include <QString>
#include <QStringList>

class SqliteConnection;

namespace schema {

// What one of the layout's tables in a file declares that the program does not make: a table
// from outside (a backup, a template) read as the program makes it, so that a foreign key with
// an action of its own, a check, a default, a collation, a conflict clause, a unique index or a
// generated column cannot change the books unseen. Each item says what, in a message's words
// ("a foreign key from bank_line_id to bank_transactions(id) ON DELETE CASCADE"). The program's
// own declaration is made from the layout (database_schema.h) in a database in memory and read
// back the same way.
//
// Older books pass: a column, a NOT NULL, a foreign key or a check the program declares may be
// missing (older versions made fewer; the opening adds columns without their foreign keys), and
// so may a UNIQUE on a column the opening added; a column may be in another place; the first
// exchange_rates layout, which the opening rebuilds, is not read. A default, a type or a UNIQUE
// decides what a write stores or replaces, so each is the program's. A column the program does
// not make passes with a type alone. A table the layout does not hold, or that the file lacks,
// gives nothing. Reads the file's schema only, never its rows.
QStringList table_alterations(SqliteConnection& file, const QString& table_name);

}  // namespace schema
