#pragma once

#include <QString>

#include <optional>

class DatabaseService;

// Setting up the live database from the developer tools, whatever the current mode: a backup of
// an existing live file, the file opened (made with the full schema when missing), and its
// chart of accounts and categories replaced by the demo database's.
namespace live_database_setup {

struct InitializeResult {
    // The backup's file name; empty when there was no live file to back up.
    QString backup_name;
    // The number of demo accounts copied; none when the copy did not happen (no demo accounts,
    // or a failure that rolled it back).
    std::optional<int> copied_accounts;
    // Why the copy was rolled back; empty when it was not.
    QString copy_error;
    // Set when opening the live file (or its backup) failed: nothing after it ran.
    QString error;
    // The live accounts counted at the end.
    int live_accounts = 0;
};

// `demo_path` and `live_path` are the two database files; `timestamp` names the backup
// ("bookkeeping_backup_{timestamp}.db" beside the live file). The operation's own connections
// are closed when it returns.
InitializeResult initialize_live_database(const QString& demo_path, const QString& live_path,
                                          const QString& timestamp);

// The demo's categories and accounts in place of the live ones, in one transaction on `live`:
// all or nothing. Throws on failure. Returns the number of accounts copied, or none when the
// demo has no accounts (the live chart is then left alone).
std::optional<int> copy_chart_from(DatabaseService& demo, DatabaseService& live);

}  // namespace live_database_setup
