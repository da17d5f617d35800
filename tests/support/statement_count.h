#pragma once

#include "storage/database.h"
#include "storage/sqlite_connection.h"

#include <sqlite3.h>

#include <functional>

namespace testing_support {

// How many SQL statements `work` runs on the book's connection: a list that costs as many for
// two rows as for forty runs none per row.
inline int statements_run(DatabaseService& db, const std::function<void()>& work)
{
    int count = 0;
    sqlite3* handle = db.connection().handle();
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* counter, void*, void*) {
            ++*static_cast<int*>(counter);
            return 0;
        },
        &count);
    work();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    return count;
}

// How many steps SQLite's engine takes for the statements `work` runs on the book's connection:
// a query that reads every row of a table takes at least one per row, one answered from a few
// entries of an index a handful.
inline int engine_steps_run(DatabaseService& db, const std::function<void()>& work)
{
    int steps = 0;
    sqlite3* handle = db.connection().handle();
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_PROFILE,
        [](unsigned, void* counter, void* statement, void*) {
            *static_cast<int*>(counter) +=
                sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 0);
            return 0;
        },
        &steps);
    work();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    return steps;
}

}  // namespace testing_support
