/*
 * Locks, unlocks, counts and deletes accounts of the chart in bulk, and finds codes in use that
 * the chart does not contain. Each function works directly on the database and keeps no state.
 * Unlocking also counts what stayed locked, and the message builder turns that result into text
 * for the user. The account count and the deletion share one test for a user-created account.
 */
#include "services/admin/chart_tools.h"

#include "storage/database.h"

namespace admin_chart_tools {

namespace {

// The query must name its count column "n"; under another name the lookup finds nothing and gives
// 0.
int count_of(DatabaseService& db, const QString& sql)
{
    const Records rows = db.query(sql);
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("n")).toInt();
}

}  // namespace

int lock_all_accounts(DatabaseService& db)
{
    // The condition leaves locked rows alone, so the number returned covers only accounts that
    // this call locked.
    return static_cast<int>(db.execute(QStringLiteral("UPDATE chart_of_accounts SET is_locked = 1 WHERE is_locked = 0")));
}

UnlockResult unlock_all_accounts(DatabaseService& db)
{
    UnlockResult result;
    // The update has to come before the two counts, which report what is locked afterwards.
    // COALESCE lets an account with null flags be unlocked like one with zeros.
    result.unlocked = static_cast<int>(
        db.execute(QStringLiteral("UPDATE chart_of_accounts SET is_locked = 0 WHERE is_locked = 1 "
                                  "AND COALESCE(is_system, 0) = 0 AND COALESCE(locked_by_dev, 0) = 0")));
    result.system_or_developer_locked = count_of(
        db, QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts WHERE is_locked = 1 "
                           "AND (is_system = 1 OR locked_by_dev = 1)"));
    result.developer_locked = count_of(
        db, QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts WHERE is_locked = 1 AND locked_by_dev = 1"));
    return result;
}

QString unlock_message(const UnlockResult& result)
{
    QString text = QStringLiteral("All non-system and non-developer-locked accounts have been unlocked.\n%1 account(s) updated.")
                       .arg(result.unlocked);
    if (result.developer_locked > 0)
        text += QStringLiteral("\n\nDeveloper-locked accounts remain locked (%1 account(s)).").arg(result.developer_locked);
    // The first count includes the developer-locked accounts, so they are subtracted: with 5
    // locked in total and 2 of them by the developer, this line reports 3.
    if (result.system_or_developer_locked > result.developer_locked)
        text += QStringLiteral("\n\nSystem default accounts remain locked (%1 account(s)).")
                    .arg(result.system_or_developer_locked - result.developer_locked);
    return text;
}

// Each branch of the union fills its own count column and puts 0 in the others, so the outer sums
// merge the rows of one code. A code on 3 bank lines and 2 journal lines but no bank account comes
// out as 3, 2, 0. MAX keeps the bank account figure at 1 at most. Null and empty codes are left
// out, as they refer to no account.
QVector<GhostAccount> find_ghost_accounts(DatabaseService& db)
{
    // One grouped pass per referencing table; codes compared as exact text.
    const Records rows = db.query(QStringLiteral(
        "SELECT code, SUM(bank_lines) AS bank_lines, SUM(journal_lines) AS journal_lines, "
        "MAX(bank_accounts) AS bank_accounts FROM ("
        " SELECT CAST(nominal_code AS TEXT) AS code, COUNT(*) AS bank_lines, 0 AS journal_lines, 0 AS bank_accounts"
        " FROM bank_transactions WHERE nominal_code IS NOT NULL AND nominal_code <> '' GROUP BY nominal_code"
        " UNION ALL"
        " SELECT CAST(account_code AS TEXT), 0, COUNT(*), 0"
        " FROM journal_entry_lines WHERE account_code IS NOT NULL AND account_code <> '' GROUP BY account_code"
        " UNION ALL"
        " SELECT CAST(coa_code AS TEXT), 0, 0, 1"
        " FROM bank_accounts WHERE coa_code IS NOT NULL AND coa_code <> '' GROUP BY coa_code"
        ") AS used "
        "WHERE NOT EXISTS (SELECT 1 FROM chart_of_accounts c WHERE c.code = used.code) "
        "GROUP BY code ORDER BY code"));
    QVector<GhostAccount> ghosts;
    ghosts.reserve(rows.size());
    for (const Record& row : rows) {
        ghosts.append({row.value(QStringLiteral("code")).toString(), row.value(QStringLiteral("bank_lines")).toInt(),
                       row.value(QStringLiteral("journal_lines")).toInt(),
                       row.value(QStringLiteral("bank_accounts")).toInt()});
    }
    return ghosts;
}

AccountCounts count_accounts(DatabaseService& db)
{
    // On an empty chart both sums are null, which toInt() turns into 0.
    const Records rows = db.query(
        QStringLiteral("SELECT SUM(CASE WHEN COALESCE(is_system, 0) = 0 THEN 1 ELSE 0 END) AS user_created, "
                       "SUM(CASE WHEN is_system = 1 THEN 1 ELSE 0 END) AS system FROM chart_of_accounts"));
    if (rows.isEmpty())
        return {};
    return {rows.first().value(QStringLiteral("user_created")).toInt(),
            rows.first().value(QStringLiteral("system")).toInt()};
}

int delete_user_created_accounts(DatabaseService& db)
{
    // Same condition as the user_created figure of count_accounts, so that figure tells beforehand
    // how many rows this would remove.
    return static_cast<int>(db.execute(QStringLiteral("DELETE FROM chart_of_accounts WHERE COALESCE(is_system, 0) = 0")));
}

}  // namespace admin_chart_tools
