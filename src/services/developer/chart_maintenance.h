#pragma once

#include "storage/sqlite_connection.h"

#include <QString>

class DatabaseService;

// The developer page's chart tools: the categories that classify account codes, and bulk
// changes to the whole chart. Each write is one statement or one transaction, so a refusal
// (a name taken, a row still in use) changes nothing.
namespace developer_chart_tools {

struct Category {
    QString name;
    int range_from = 0;
    int range_to = 0;
    int display_order = 0;
};

// Every category, active or not, by display order.
Records load_categories(DatabaseService& db);
// Throws DatabaseError (a name already taken).
void add_category(DatabaseService& db, const Category& category);
// Changes the range and order; the name stays.
void update_category(DatabaseService& db, qint64 id, const Category& category);
void delete_category(DatabaseService& db, qint64 id);

// Locks every unlocked account with both flags; the number changed.
int lock_all_accounts(DatabaseService& db);
// Lifts both flags from every account that has either; the number changed.
int unlock_all_accounts(DatabaseService& db);
// Deletes every account in one statement; a row still naming one refuses it whole.
int delete_all_accounts(DatabaseService& db);

struct SystemDefaultCounts {
    int categories = 0;
    int accounts = 0;
};
// Marks the active categories and accounts as the system default (earlier marks stay) in one
// transaction; the active rows that carry the mark afterwards.
SystemDefaultCounts mark_current_coa_as_system_default(DatabaseService& db);

}  // namespace developer_chart_tools
