/*
 * Maintains the account categories and makes bulk changes to the chart of accounts through plain
 * SQL on the given database. The functions share no state and can be called in any order. Single
 * statements need no explicit transaction, while marking the system default spans two tables and
 * so holds one open until its counts are read.
 */
#include "services/developer/chart_maintenance.h"

#include "storage/database.h"

namespace developer_chart_tools {

// The id settles ties, so categories with equal display_order come back in the same order each
// time.
Records load_categories(DatabaseService& db)
{
    return db.query(QStringLiteral("SELECT id, name, range_from, range_to, display_order FROM coa_categories "
                                   "ORDER BY display_order, id"));
}

void add_category(DatabaseService& db, const Category& category)
{
    db.execute(QStringLiteral("INSERT INTO coa_categories (name, range_from, range_to, display_order) VALUES (?, ?, ?, ?)"),
               {category.name, category.range_from, category.range_to, category.display_order});
}

// category.name is ignored here. An id that matches no row changes nothing and raises no error.
void update_category(DatabaseService& db, qint64 id, const Category& category)
{
    db.execute(QStringLiteral("UPDATE coa_categories SET range_from = ?, range_to = ?, display_order = ? WHERE id = ?"),
               {category.range_from, category.range_to, category.display_order, id});
}

void delete_category(DatabaseService& db, qint64 id)
{
    db.execute(QStringLiteral("DELETE FROM coa_categories WHERE id = ?"), {id});
}

// Accounts already locked are left out, so their locked_by_dev keeps its value and they do not
// count in the result. COALESCE makes a NULL flag count as unlocked.
int lock_all_accounts(DatabaseService& db)
{
    return static_cast<int>(db.execute(QStringLiteral(
        "UPDATE chart_of_accounts SET is_locked = 1, locked_by_dev = 1 WHERE COALESCE(is_locked, 0) = 0")));
}

// Tests both flags, so an account with is_locked 0 but locked_by_dev 1 is also cleared and
// counted.
int unlock_all_accounts(DatabaseService& db)
{
    return static_cast<int>(db.execute(QStringLiteral(
        "UPDATE chart_of_accounts SET is_locked = 0, locked_by_dev = 0 "
        "WHERE COALESCE(is_locked, 0) <> 0 OR COALESCE(locked_by_dev, 0) <> 0")));
}

int delete_all_accounts(DatabaseService& db)
{
    return static_cast<int>(db.execute(QStringLiteral("DELETE FROM chart_of_accounts")));
}

SystemDefaultCounts mark_current_coa_as_system_default(DatabaseService& db)
{
    TransactionScope scope(db);
    db.execute(QStringLiteral("UPDATE coa_categories SET is_system_default = 1 WHERE is_active = 1"));
    db.execute(QStringLiteral("UPDATE chart_of_accounts SET is_system_default = 1 WHERE is_active = 1"));
    // A table name cannot be a bound parameter, so it is put into the text; the two literals below
    // are its sole sources. COUNT without GROUP BY gives one row even for an empty table, so
    // value(0) has a row to read.
    const auto count = [&db](const char* table) {
        return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE is_active = 1 AND is_system_default = 1")
                            .arg(QLatin1String(table)))
            .value(0)
            .value(QStringLiteral("n"))
            .toInt();
    };
    // Counted before the commit on the same connection, so the figures include the two updates
    // above.
    SystemDefaultCounts counts{count("coa_categories"), count("chart_of_accounts")};
    scope.commit();
    return counts;
}

}  // namespace developer_chart_tools
