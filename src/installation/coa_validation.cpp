/*
 * Decides whether a backup's chart of accounts may replace the live one, by comparing the two
 * files row by row. The live file sets the standard: its active system-default categories and
 * accounts are read, and each is looked up in the backup by name or by code.
 * validate_coa_for_restore opens both files and runs the comparison for each table that can be
 * checked. It then joins the noted differences into one refusal text, or reports success when
 * there are none. Both files are only queried here; no statement changes a row.
 */
#include "installation/coa_validation.h"

#include "core/error_text.h"
#include "installation/demo_database_protection.h"
#include "storage/sqlite_connection.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace {

constexpr int kListedMissingAccounts = 10;

// SQLite answers table_info for an unknown table with no rows, so a missing table gives false just
// as a missing column does. The name is compared with exact case.
bool has_column(SqliteConnection& connection, const QString& table, const QString& column)
{
    // Table names come from this file only.
    for (const Record& info : connection.query(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        if (info.value(QStringLiteral("name")).toString() == column)
            return true;
    }
    return false;
}

// The backup's rows by one column; the first row of a value wins.
QHash<QString, Record> rows_by(SqliteConnection& connection, const QString& sql, const QString& key)
{
    QHash<QString, Record> rows;
    for (const Record& row : connection.query(sql)) {
        const QString value = row.value(key).toString();
        if (!rows.contains(value))
            rows.insert(value, row);
    }
    return rows;
}

// A NULL and an empty text both turn into an empty string, so the null test is what keeps them
// apart. Comparing as text lets a number 1000 in one file equal the text "1000" in the other.
bool same_value(const QVariant& a, const QVariant& b)
{
    return a.isNull() == b.isNull() && a.toString() == b.toString();
}

// The live file's active system defaults of one table that the backup lacks, or holds with
// other values in `compared` (noted with `mismatch` after their label).
QStringList missing_defaults(SqliteConnection& live, SqliteConnection& backup, const QString& table,
                             const QStringList& columns, const QString& key, const QStringList& compared,
                             const std::function<QString(const Record&)>& label_of, const QString& mismatch)
{
    const QString select = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table;
    // The backup is read without the filter on flags used for the live file, so a row that is
    // inactive or no longer marked as a default there still counts as present.
    const QHash<QString, Record> in_backup = rows_by(backup, select, key);
    QStringList noted;
    for (const Record& row : live.query(select + QStringLiteral(" WHERE is_system_default = 1 AND is_active = 1"))) {
        const QString label = label_of(row);
        const auto found = in_backup.constFind(row.value(key).toString());
        if (found == in_backup.constEnd()) {
            noted.append(label);
            continue;
        }
        for (const QString& column : compared) {
            if (!same_value(found->value(column), row.value(column))) {
                // One note per row, however many columns differ. With code 4000 named "Sales" in
                // the live file and "Revenue" in the backup, the note is "4000 - Sales (details
                // mismatch)", using the live file's name.
                noted.append(label + mismatch);
                break;
            }
        }
    }
    return noted;
}

QStringList missing_categories(SqliteConnection& live, SqliteConnection& backup)
{
    const QString name = QStringLiteral("name");
    const QStringList ranges = {QStringLiteral("range_from"), QStringLiteral("range_to")};
    return missing_defaults(
        live, backup, QStringLiteral("coa_categories"), QStringList{name} + ranges, name, ranges,
        [&name](const Record& row) -> QString { return row.value(name).toString(); }, QStringLiteral(" (range mismatch)"));
}

QStringList missing_accounts(SqliteConnection& live, SqliteConnection& backup)
{
    const QStringList details = {QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("category")};
    return missing_defaults(
        live, backup, QStringLiteral("chart_of_accounts"), QStringList{QStringLiteral("code")} + details,
        QStringLiteral("code"), details,
        [](const Record& row) -> QString {
            return row.value(QStringLiteral("code")).toString() + QStringLiteral(" - ") +
                   row.value(QStringLiteral("name")).toString();
        },
        QStringLiteral(" (details mismatch)"));
}

}  // namespace

CoaValidationResult validate_coa_for_restore(const QString& source_db_path, const QString& target_db_path)
{
    if (!QFileInfo(source_db_path).isFile())
        return {false, QStringLiteral("Source database file not found")};
    // With no live file there is nothing the backup could lack, so it passes.
    if (!QFileInfo(target_db_path).isFile())
        return {true, QString()};
    try {
        // The guards are declared before the connections, so they are destroyed after them and
        // cover the whole time the files are open.
        DemoWritableGuard backup_writable(source_db_path);
        DemoWritableGuard live_writable(target_db_path);
        SqliteConnection backup(source_db_path, SqliteConnection::OpenMode::ReadWrite);
        SqliteConnection live(target_db_path, SqliteConnection::OpenMode::ReadWrite);
        const QString flag = QStringLiteral("is_system_default");
        // Only the live file is asked for the flag column: without it no row can be told to be a
        // default, and that table is skipped. A backup without the column is still compared, as
        // its query does not name it.
        const bool check_categories = has_column(live, QStringLiteral("coa_categories"), flag);
        const bool check_accounts = has_column(live, QStringLiteral("chart_of_accounts"), flag);
        if (!check_categories && !check_accounts)
            return {true, QString()};

        const QStringList categories = check_categories ? missing_categories(live, backup) : QStringList();
        const QStringList accounts = check_accounts ? missing_accounts(live, backup) : QStringList();
        if (categories.isEmpty() && accounts.isEmpty())
            return {true, QString()};

        QStringList lines;
        if (!categories.isEmpty())
            lines.append(QStringLiteral("Missing system default categories: ") + categories.join(QStringLiteral(", ")));
        if (!accounts.isEmpty()) {
            // Only accounts are cut short; categories are listed in full. With 13 accounts noted,
            // ten are named and the next line reads "... and 3 more".
            lines.append(QStringLiteral("Missing system default CoA codes: ") +
                         accounts.mid(0, kListedMissingAccounts).join(QStringLiteral(", ")));
            if (accounts.size() > kListedMissingAccounts)
                lines.append(QStringLiteral("... and %1 more").arg(accounts.size() - kListedMissingAccounts));
        }
        return {false, QStringLiteral("CoA don't match, restore failed.\n\n") + lines.join(QLatin1Char('\n'))};
    } catch (const DatabaseError& error) {
        // A comparison that could not be finished refuses the restore, just as a mismatch does.
        return {false, QStringLiteral("Database error during CoA validation: ") + error.message()};
    } catch (const std::exception& error) {
        return {false, QStringLiteral("Error validating CoA: ") + error_text(error)};
    }
}
