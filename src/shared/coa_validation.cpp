/*
 * Decides whether a backup may replace the live database by comparing their charts of accounts.
 * The live file supplies the active system defaults; each is looked up in the backup by category
 * name or account code, and those absent or different are gathered as text for the message. The
 * comparison runs one way, so extra rows in the backup do not matter. A pass carries an empty
 * message, and caught exceptions become a failed result.
 */
#include "shared/coa_validation.h"

#include "shared/demo_database_protection.h"
#include "shared/sqlite_connection.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace {

// Caps only the accounts named in the message; categories are listed in full.
constexpr int kListedMissingAccounts = 10;

bool has_column(SqliteConnection& connection, const QString& table, const QString& column)
{
    // Table names come from this file only.
    for (const Record& info : connection.query(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        if (info.value(QStringLiteral("name")).toString() == column)
            return true;
    }
    return false;
}

// Compares as text, so 1000 stored as a number in one file matches "1000" stored as text in the
// other. The null test is separate because NULL also converts to an empty string and would
// otherwise equal one.
bool same_value(const QVariant& a, const QVariant& b)
{
    return a.isNull() == b.isNull() && a.toString() == b.toString();
}

QStringList missing_categories(SqliteConnection& live, SqliteConnection& backup)
{
    QHash<QString, Record> in_backup;
    // Reads every row without naming is_system_default, since only the live file is tested for
    // that column. A category that is no longer a default in the backup therefore still counts as
    // present.
    for (const Record& row : backup.query(QStringLiteral("SELECT name, range_from, range_to FROM coa_categories"))) {
        const QString name = row.value(QStringLiteral("name")).toString();
        // The first row read wins when a name occurs twice.
        if (!in_backup.contains(name))
            in_backup.insert(name, row);
    }
    QStringList noted;
    const Records defaults = live.query(QStringLiteral(
        "SELECT name, range_from, range_to FROM coa_categories WHERE is_system_default = 1 AND is_active = 1"));
    for (const Record& category : defaults) {
        const QString name = category.value(QStringLiteral("name")).toString();
        const auto found = in_backup.constFind(name);
        if (found == in_backup.constEnd()) {
            noted.append(name);
        } else if (!same_value(found->value(QStringLiteral("range_from")), category.value(QStringLiteral("range_from"))) ||
                   !same_value(found->value(QStringLiteral("range_to")), category.value(QStringLiteral("range_to")))) {
            noted.append(name + QStringLiteral(" (range mismatch)"));
        }
    }
    return noted;
}

QStringList missing_accounts(SqliteConnection& live, SqliteConnection& backup)
{
    QHash<QString, Record> in_backup;
    for (const Record& row : backup.query(QStringLiteral("SELECT code, name, type, category FROM chart_of_accounts"))) {
        const QString code = row.value(QStringLiteral("code")).toString();
        if (!in_backup.contains(code))
            in_backup.insert(code, row);
    }
    QStringList noted;
    const Records defaults = live.query(QStringLiteral(
        "SELECT code, name, type, category FROM chart_of_accounts WHERE is_system_default = 1 AND is_active = 1"));
    for (const Record& account : defaults) {
        const QString code = account.value(QStringLiteral("code")).toString();
        const QString label = code + QStringLiteral(" - ") + account.value(QStringLiteral("name")).toString();
        const auto found = in_backup.constFind(code);
        if (found == in_backup.constEnd()) {
            noted.append(label);
            continue;
        }
        // The code already matched as the lookup key, so only the remaining columns are compared.
        for (const char* field : {"name", "type", "category"}) {
            const QString key = QString::fromLatin1(field);
            if (!same_value(found->value(key), account.value(key))) {
                noted.append(label + QStringLiteral(" (details mismatch)"));
                // One difference is enough; going on would list the same account again for each
                // further field.
                break;
            }
        }
    }
    return noted;
}

}  // namespace

// The source is the backup and the target is the live file it would replace.
CoaValidationResult validate_coa_for_restore(const QString& source_db_path, const QString& target_db_path)
{
    if (!QFileInfo(source_db_path).isFile())
        return {false, QStringLiteral("Source database file not found")};
    // Without a live file there are no defaults to compare, so the backup passes without being
    // opened.
    if (!QFileInfo(target_db_path).isFile())
        return {true, QString()};
    try {
        // The guards are declared before the connections and so are destroyed after them: each
        // connection closes while its guard still stands. Keep this order.
        DemoWritableGuard backup_writable(source_db_path);
        DemoWritableGuard live_writable(target_db_path);
        SqliteConnection backup(source_db_path, SqliteConnection::OpenMode::ReadWrite);
        SqliteConnection live(target_db_path, SqliteConnection::OpenMode::ReadWrite);
        const QString flag = QStringLiteral("is_system_default");
        const bool check_categories = has_column(live, QStringLiteral("coa_categories"), flag);
        const bool check_accounts = has_column(live, QStringLiteral("chart_of_accounts"), flag);
        // Each table is compared only if the live file marks defaults in it; when neither does,
        // there is nothing to require of the backup.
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
            lines.append(QStringLiteral("Missing system default CoA codes: ") +
                         accounts.mid(0, kListedMissingAccounts).join(QStringLiteral(", ")));
            // With 13 accounts noted, ten are named and this line reads "... and 3 more".
            if (accounts.size() > kListedMissingAccounts)
                lines.append(QStringLiteral("... and %1 more").arg(accounts.size() - kListedMissingAccounts));
        }
        return {false, QStringLiteral("CoA don't match, restore failed.\n\n") + lines.join(QLatin1Char('\n'))};
    } catch (const DatabaseError& error) {
        // A comparison that breaks off with an error counts as a failure, never as a match.
        return {false, QStringLiteral("Database error during CoA validation: ") + error.message()};
    } catch (const std::exception& error) {
        return {false, QStringLiteral("Error validating CoA: ") + QString::fromUtf8(error.what())};
    }
}
