#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>

#include <functional>
#include <vector>

class DatabaseService;
class OpeningStep;
class SqliteConnection;

// Tables and triggers the program keeps in a file beside the books' own (the journal and bank
// line totals), each exactly as the program writes it.
struct KeptSchemaObject {
    QString type;  // "table" or "trigger"
    QString name;
    QString sql;
};
using KeptSchema = std::vector<KeptSchemaObject>;

namespace kept_schema {

// Whether the file holds every object with exactly its SQL.
bool is_current(DatabaseService& db, const KeptSchema& objects);
// Drops whatever the file holds of them and makes them all again (in the caller's transaction).
void make_again(DatabaseService& db, const KeptSchema& objects);
// At opening: unless the file holds them exactly, makes them again in one transaction and, when
// `source_table` holds any row, prints `notice` and calls `count` to fill them from the books. A
// large count is a step the opening tells its listener of, in the words of `step_text`, counted
// in rows of `source_table`.
void ensure(DatabaseService& db, const KeptSchema& objects, const QString& source_table, const QString& notice,
            const QString& step_text, const std::function<void(OpeningStep&)>& count);
// Drops them in one transaction, for the file's next opening to make them again.
void drop(SqliteConnection& connection, const KeptSchema& objects);
// Whether a schema object (its type, name and stored SQL) is one of them, exactly as written.
bool is_own(const KeptSchema& objects, const QString& type, const QString& name, const QString& sql);
// Whether one of them has this type and name, whatever the object's SQL.
bool has_own_name(const KeptSchema& objects, const QString& type, const QString& name);

// About how many rows a table holds, without reading them: the span of its row ids (0 when
// empty). The count itself when the ids run without gaps.
qint64 row_span(DatabaseService& db, const QString& table);

// Writes `rows` rows of `columns` values each (`row_values` appends the values of a row) through
// `insert_head` ("INSERT INTO t (a, b) VALUES "), some hundreds of rows to a statement: a table
// counted afresh takes tens of thousands of rows.
void insert_rows(DatabaseService& db, const QString& insert_head, int columns, int rows,
                 const std::function<void(int row, QVariantList& values)>& row_values);

}  // namespace kept_schema
