#pragma once

#include <QString>
#include <QVector>

class DatabaseService;

// The admin page's bulk tools for the chart of accounts. Each write is one statement, so it
// changes every row it selects or none.
namespace admin_chart_tools {

// Locks every unlocked account; the number of accounts changed.
int lock_all_accounts(DatabaseService& db);

struct UnlockResult {
    int unlocked = 0;
    // Still locked afterwards: accounts of the default chart or locked by the developer tools,
    // and of those the developer-locked ones (an account both counts once, as developer-locked).
    int system_or_developer_locked = 0;
    int developer_locked = 0;
};
// Unlocks every locked account that is neither a system account nor developer-locked.
UnlockResult unlock_all_accounts(DatabaseService& db);
QString unlock_message(const UnlockResult& result);

struct GhostAccount {
    QString code;
    int bank_transactions = 0;
    int journal_lines = 0;
    int bank_accounts = 0;  // 1 when a bank account carries the code
    int total() const { return bank_transactions + journal_lines + bank_accounts; }
};
// Codes that bank lines, journal lines or bank accounts use but the chart lacks, in ascending
// text order, with how often each is used. Reads a fixed number of grouped queries.
QVector<GhostAccount> find_ghost_accounts(DatabaseService& db);

struct AccountCounts {
    int user_created = 0;  // is_system 0 or null
    int system = 0;
};
AccountCounts count_accounts(DatabaseService& db);
// Deletes every user-created account, locked or not, in one statement: when any of them is
// still referenced the database refuses it whole (DatabaseError) and nothing goes.
int delete_user_created_accounts(DatabaseService& db);

}  // namespace admin_chart_tools
