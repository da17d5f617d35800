#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DatabaseService;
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
// `source_table` holds any row, prints `notice` and calls `count` to fill them from the books.
void ensure(DatabaseService& db, const KeptSchema& objects, const QString& source_table, const QString& notice,
            const std::function<void()>& count);
// Drops them in one transaction, for the file's next opening to make them again.
void drop(SqliteConnection& connection, const KeptSchema& objects);
// Whether a schema object (its type, name and stored SQL) is one of them, exactly as written.
bool is_own(const KeptSchema& objects, const QString& type, const QString& name, const QString& sql);

}  // namespace kept_schema
