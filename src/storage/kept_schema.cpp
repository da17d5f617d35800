#include "storage/kept_schema.h"

#include "core/console.h"
#include "storage/database.h"
#include "storage/sqlite_connection.h"

#include <QHash>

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
    QStringList names;
    for (const KeptSchemaObject& object : objects)
        names << QLatin1Char('\'') + object.name + QLatin1Char('\'');
    QHash<QString, QString> stored;
    db.query_each(QStringLiteral("SELECT type || ' ' || name, sql FROM sqlite_master WHERE name IN (%1)")
                      .arg(names.join(QStringLiteral(", "))),
                  {}, [&stored](const RowView& row) { stored.insert(row.text(0), row.text(1)); });
    bool current = stored.size() == static_cast<int>(objects.size());
    for (const KeptSchemaObject& object : objects)
        current = current && stored.value(object.type + QLatin1Char(' ') + object.name) == object.sql;
    return current;
}

void make_again(DatabaseService& db, const KeptSchema& objects)
{
    for (const QString& statement : drop_statements(objects))
        db.execute(statement);
    for (const KeptSchemaObject& object : objects)
        db.execute(object.sql);
}

void ensure(DatabaseService& db, const KeptSchema& objects, const QString& source_table, const QString& notice,
            const std::function<void()>& count)
{
    if (is_current(db, objects))
        return;
    TransactionScope scope(db);
    make_again(db, objects);
    if (!db.query(QStringLiteral("SELECT 1 FROM ") + source_table + QStringLiteral(" LIMIT 1")).isEmpty()) {
        console::print(notice);
        count();
    }
    scope.commit();
}

void drop(SqliteConnection& connection, const KeptSchema& objects)
{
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

}  // namespace kept_schema
