/*
 * Turns a database into text that a test can compare: the schema with its rows, the rows alone, or
 * the column layout of one table. dump_database and book_rows both ask holds_book_rows which
 * tables to read and spell a row the same way, but book_rows also drops two columns. Its lists are
 * the input changed_rows expects, one taken before a write and one after it.
 */
#include "support/database_dump.h"

#include <QHash>

namespace testing_support {

namespace {

// The count of writes to each account's bank lines tells how a book came to be as it is, not
// what it holds: two books of the same rows are the same book whatever their write histories.
bool holds_book_rows(const QString& table) { return table != QLatin1String("bank_line_changes"); }

}  // namespace

QString dump_database(DatabaseService& db)
{
    QStringList lines;
    QStringList tables;
    // Sorted by type and name, so the order in which tables and indexes were created does not show
    // in the dump.
    for (const Record& row : db.query(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"))) {
        lines << row.value("type").toString() + QLatin1Char(' ') + row.value("name").toString() + QStringLiteral(": ") +
                     row.value("sql").toString();
        // The table that holds_book_rows turns down still has its schema line above, so a change
        // to its columns does show.
        if (row.value("type").toString() == QLatin1String("table") && holds_book_rows(row.value("name").toString()))
            tables << row.value("name").toString();
    }
    for (const QString& table : tables) {
        for (const Record& row : db.query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY rowid"))) {
            QStringList cells;
            // NULL is spelled out, so a cell that lost its value reads differently from one that
            // holds empty text.
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                cells << it.key() + QLatin1Char('=') + (it.value().isNull() ? QStringLiteral("NULL") : it.value().toString());
            lines << table + QStringLiteral(": ") + cells.join(QStringLiteral(", "));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList book_rows(DatabaseService& db)
{
    QStringList lines;
    for (const Record& table :
         db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        const QString name = table.value("name").toString();
        if (!holds_book_rows(name))
            continue;
        for (const Record& row : db.query(QStringLiteral("SELECT * FROM \"") + name + QStringLiteral("\" ORDER BY rowid"))) {
            QStringList cells;
            for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
                if (it.key() == QLatin1String("created_at") || it.key() == QLatin1String("updated_at"))
                    continue;
                cells << it.key() + QLatin1Char('=') + (it.value().isNull() ? QStringLiteral("NULL") : it.value().toString());
            }
            lines << name + QStringLiteral(": ") + cells.join(QStringLiteral(", "));
        }
    }
    return lines;
}

QString changed_rows(const QStringList& before, const QStringList& after)
{
    // Each row once for each time it stands in the other list.
    const auto missing_from = [](const QStringList& rows, const QStringList& other) {
        // Counts copies instead of testing for presence. With a row twice before and once after,
        // the first copy uses up the count and the second is reported as removed.
        QHash<QString, int> left;
        for (const QString& row : other)
            ++left[row];
        QStringList missing;
        for (const QString& row : rows) {
            // A row the other list lacks is created here with a count of zero, so it goes straight
            // to the missing ones.
            int& count = left[row];
            if (count > 0)
                --count;
            else
                missing << row;
        }
        return missing;
    };
    QStringList lines;
    for (const QString& row : missing_from(after, before))
        lines << QStringLiteral("+ ") + row;
    for (const QString& row : missing_from(before, after))
        lines << QStringLiteral("- ") + row;
    // Lists with the same rows in another order give empty text.
    return lines.join(QLatin1Char('\n'));
}

QStringList column_layout(DatabaseService& db, const QString& table)
{
    QStringList layout;
    // SQLite returns no rows for a table it does not know, so the layout is then empty.
    for (const Record& column : db.query(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'))) {
        QString line = column.value("name").toString() + QLatin1Char(' ') + column.value("type").toString();
        if (column.value("notnull").toInt())
            line += QStringLiteral(" NN");
        if (!column.value("dflt_value").isNull())
            line += QStringLiteral(" =") + column.value("dflt_value").toString();
        // pk holds the column's place in the primary key, counted from one, so the later columns
        // of a joint key are marked too.
        if (column.value("pk").toInt())
            line += QStringLiteral(" PK");
        layout << line;
    }
    return layout;
}

}  // namespace testing_support
