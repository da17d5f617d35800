/*
 * Keeps a set of tables and triggers in a database file identical to the SQL the program holds for
 * them. At opening, ensure compares the stored SQL with the list; on any difference it drops the
 * whole set, creates it afresh and has the caller's callback fill it, all before one commit. The
 * same list drives the drops and the ownership checks, so its text and order matter throughout.
 */
#include "storage/kept_schema.h"

#include "core/console.h"
#include "storage/database.h"
#include "storage/opening_progress.h"
#include "storage/sql_marks.h"
#include "storage/sqlite_connection.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace kept_schema {

namespace {

// Triggers first: a table's go with it, and another table's would name a table that is gone.
QStringList drop_statements(const KeptSchema& objects)
{
    QStringList statements;
    for (const KeptSchemaObject& object : objects) {
        if (object.type == QLatin1String("trigger"))
            statements << QStringLiteral("DROP TRIGGER IF EXISTS ") + object.name;
    }
    for (const KeptSchemaObject& object : objects) {
        if (object.type == QLatin1String("table"))
            statements << QStringLiteral("DROP TABLE IF EXISTS ") + object.name;
    }
    return statements;
}

}  // namespace

bool is_current(DatabaseService& db, const KeptSchema& objects)
{
    // Names go into the SQL as plain literals, so a name must not contain an apostrophe.
    QStringList names;
    for (const KeptSchemaObject& object : objects)
        names << QLatin1Char('\'') + object.name + QLatin1Char('\'');
    QHash<QString, QString> stored;
    db.query_each(QStringLiteral("SELECT type || ' ' || name, sql FROM sqlite_master WHERE name IN (%1)")
                      .arg(names.join(QStringLiteral(", "))),
                  {}, [&stored](const RowView& row) { stored.insert(row.text(0), row.text(1)); });
    // The size test catches an extra object of another type under a listed name, which the loop
    // below would not see. SQLite stores CREATE text without IF NOT EXISTS, so a listed statement
    // using it would never match and the set would be remade at every opening.
    bool current = stored.size() == static_cast<int>(objects.size());
    for (const KeptSchemaObject& object : objects)
        current = current && stored.value(object.type + QLatin1Char(' ') + object.name) == object.sql;
    return current;
}

void make_again(DatabaseService& db, const KeptSchema& objects)
{
    for (const QString& statement : drop_statements(objects))
        db.execute(statement);
    // Objects are created in list order, so a trigger must come after the table it is on.
    for (const KeptSchemaObject& object : objects)
        db.execute(object.sql);
}

void ensure(DatabaseService& db, const KeptSchema& objects, const QString& source_table, const QString& notice,
            const QString& step_text, const std::function<void(OpeningStep&)>& count)
{
    if (is_current(db, objects))
        return;
    // The fill shares the transaction with the new schema: is_current compares SQL only, and would
    // accept tables committed without their rows.
    TransactionScope scope(db);
    make_again(db, objects);
    const qint64 rows = row_span(db, source_table);
    if (rows > 0) {
        console::print(notice);
        OpeningStep step(db.opening_progress(), db.connection(), step_text, rows);
        count(step);
    }
    scope.commit();
}

void drop(SqliteConnection& connection, const KeptSchema& objects)
{
    // The script opens its own transaction, and SQLite refuses a BEGIN inside another, so the
    // connection must have none open.
    connection.execute_script(QStringLiteral("BEGIN; ") + drop_statements(objects).join(QStringLiteral("; ")) +
                              QStringLiteral("; COMMIT"));
}

bool is_own(const KeptSchema& objects, const QString& type, const QString& name, const QString& sql)
{
    for (const KeptSchemaObject& object : objects) {
        if (object.type == type && object.name == name)
            return object.sql == sql;
    }
    return false;
}

bool has_own_name(const KeptSchema& objects, const QString& type, const QString& name)
{
    for (const KeptSchemaObject& object : objects) {
        if (object.type == type && object.name == name)
            return true;
    }
    return false;
}

qint64 row_span(DatabaseService& db, const QString& table)
{
    // Gaps count too: ids 5, 6 and 9 give 9 - 5 + 1 = 5 for three rows.
    qint64 span = 0;
    // Table names come from the program's own layout, never from input. Each end on its own:
    // SQLite reads one end of the table only for a lone MIN or MAX, and scans it for both.
    db.query_each(QStringLiteral("SELECT (SELECT MAX(rowid) FROM %1) - (SELECT MIN(rowid) FROM %1) + 1").arg(table), {},
                  [&span](const RowView& row) { span = row.integer(0); });
    return span;
}

void insert_rows(DatabaseService& db, const QString& insert_head, int columns, int rows,
                 const std::function<void(int row, QVariantList& values)>& row_values)
{
    constexpr int kRowsPerStatement = 200;
    const QString row_marks = QLatin1Char('(') + sql_marks(columns) + QLatin1Char(')');
    const auto statement = [&](int count) -> QString {
        QStringList marks;
        for (int i = 0; i < count; ++i)
            marks << row_marks;
        return insert_head + marks.join(QStringLiteral(", "));
    };
    const QString full = statement(kRowsPerStatement);
    QVariantList values;
    values.reserve(kRowsPerStatement * columns);
    // With 450 rows, two statements take 200 each and a shorter one the last 50; with none,
    // nothing is executed.
    for (int first = 0; first < rows; first += kRowsPerStatement) {
        const int count = std::min(kRowsPerStatement, rows - first);
        values.clear();
        // Each call must append exactly `columns` values, or the later ones shift against their
        // marks.
        for (int row = first; row < first + count; ++row)
            row_values(row, values);
        db.execute(count == kRowsPerStatement ? full : statement(count), values);
    }
}

}  // namespace kept_schema
