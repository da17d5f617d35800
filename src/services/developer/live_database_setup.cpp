/*
 * Backs up and opens the live database, then puts the demo's chart of accounts in place of its
 * own. Control runs from initialize_live_database through copy_chart_from to parents_first, which
 * settles the insert order. Errors have two levels: a failed backup or opening ends the run and
 * lands in error, while a failed chart copy lands in copy_error and the live accounts are still
 * counted. The backup has to come before the opening, so that it holds the file as it was before
 * this run touched it.
 */
#include "services/developer/live_database_setup.h"

#include "core/console.h"
#include "core/error_text.h"
#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "storage/database.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace live_database_setup {

namespace {

// Stands in for a NULL in a demo row, so that a missing display_order reaches the live table as 0
// and a missing is_active as 1.
QVariant or_default(const Record& row, const char* key, const QVariant& fallback)
{
    const QVariant value = row.value(QLatin1String(key));
    return value.isNull() ? fallback : value;
}

// Parents before their children, so each insert finds the account it names; an account whose
// parent is not among the rows goes in as it comes (its reference is then refused).
Records parents_first(const Records& accounts)
{
    // Gathered first, so that a parent that merely comes later can be told from one that is not
    // among the rows; only the former is worth waiting for.
    QSet<QString> codes;
    for (const Record& account : accounts)
        codes.insert(account.value(QStringLiteral("code")).toString());
    Records ordered;
    QSet<QString> placed;
    Records pending = accounts;
    // Each pass places the accounts whose parent is already placed and defers the others. With
    // 1000 under 2000, 1100 under 1000 and 2000 without a parent, the first pass places 2000, and
    // the second places 1000 and then 1100, since placed grows within a pass.
    while (!pending.isEmpty()) {
        Records next;
        for (const Record& account : pending) {
            const QString parent = account.value(QStringLiteral("parent_code")).toString();
            if (parent.isEmpty() || !codes.contains(parent) || placed.contains(parent)) {
                ordered.append(account);
                placed.insert(account.value(QStringLiteral("code")).toString());
            } else {
                next.append(account);
            }
        }
        // A pass that placed nothing would repeat for ever. An account that names itself as its
        // parent ends up here too.
        if (next.size() == pending.size()) {
            // A cycle of parents: nothing more can be ordered.
            ordered += next;
            break;
        }
        pending = next;
    }
    return ordered;
}

}  // namespace

std::optional<int> copy_chart_from(DatabaseService& demo, DatabaseService& live)
{
    const Records accounts = demo.query(QStringLiteral("SELECT * FROM chart_of_accounts ORDER BY code"));
    if (accounts.isEmpty())
        return std::nullopt;
    const Records categories = demo.query(QStringLiteral("SELECT * FROM coa_categories ORDER BY id"));

    // Opened only after the demo has proved to have accounts, so an empty demo leaves the live
    // tables untouched.
    TransactionScope scope(live);
    live.execute(QStringLiteral("DELETE FROM chart_of_accounts"));
    // A demo without categories leaves the live categories in place, although the accounts are
    // still replaced.
    if (!categories.isEmpty()) {
        live.execute(QStringLiteral("DELETE FROM coa_categories"));
        for (const Record& category : categories) {
            live.execute(QStringLiteral("INSERT INTO coa_categories (name, range_from, range_to, display_order,"
                                        " is_active, created_at) VALUES (?, ?, ?, ?, ?, COALESCE(?, CURRENT_TIMESTAMP))"),
                         {category.value(QStringLiteral("name")), category.value(QStringLiteral("range_from")),
                          category.value(QStringLiteral("range_to")), or_default(category, "display_order", 0),
                          or_default(category, "is_active", 1), category.value(QStringLiteral("created_at"))});
        }
    }
    for (const Record& account : parents_first(accounts)) {
        // is_locked and is_system are written as 0 whatever the demo row says, and a NULL
        // created_at becomes the current time.
        live.execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, type, category, parent_code, is_active,"
                                    " is_locked, is_system, created_at)"
                                    " VALUES (?, ?, ?, ?, ?, ?, 0, 0, COALESCE(?, CURRENT_TIMESTAMP))"),
                     {account.value(QStringLiteral("code")), account.value(QStringLiteral("name")),
                      account.value(QStringLiteral("type")), account.value(QStringLiteral("category")),
                      account.value(QStringLiteral("parent_code")), or_default(account, "is_active", 1),
                      account.value(QStringLiteral("created_at"))});
    }
    scope.commit();
    return accounts.size();
}

InitializeResult initialize_live_database(const QString& demo_path, const QString& live_path,
                                          const QString& timestamp)
{
    InitializeResult result;
    try {
        const QFileInfo live_file(live_path);
        QDir().mkpath(live_file.absolutePath());
        if (live_file.exists()) {
            const QString backup_name = QStringLiteral("bookkeeping_backup_") + timestamp + QStringLiteral(".db");
            QString error;
            if (!copy_database_file(live_path, live_file.dir().filePath(backup_name), &error))
                throw DatabaseError(QStringLiteral("Could not back up ") + live_path + QStringLiteral(": ") + error);
            // Set only once the copy has succeeded, so a name in the result stands for a backup
            // that was made.
            result.backup_name = backup_name;
        }

        const auto live = open_mode_database(live_file.fileName(), live_file.absolutePath());
        try {
            const QFileInfo demo_file(demo_path);
            const auto demo = open_mode_database(demo_file.fileName(), demo_file.absolutePath());
            result.copied_accounts = copy_chart_from(*demo, *live);
            demo->close();
        } catch (const std::exception& error) {
            // The live chart stays as it was: the copy is one transaction.
            result.copied_accounts.reset();
            result.copy_error = error_text(error);
            console::print(QStringLiteral("Could not copy CoA from demo: ") + result.copy_error);
        }
        const Records count = live->query(QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts"));
        result.live_accounts = count.isEmpty() ? 0 : count.first().value(QStringLiteral("n")).toInt();
        live->close();
    } catch (const std::exception& error) {
        result.error = error_text(error);
    }
    return result;
}

}  // namespace live_database_setup
