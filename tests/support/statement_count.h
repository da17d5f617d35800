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

}  // namespace testing_support
