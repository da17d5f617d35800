/*
 * Brackets a scope with SQLite's recursive connection mutex, so the holding thread's calls still
 * pass.
 */
#include "storage/connection_lock.h"

#include "storage/sqlite_connection.h"

#include <sqlite3.h>

ConnectionLock::ConnectionLock(SqliteConnection& connection) : mutex_(sqlite3_db_mutex(connection.handle()))
{
    sqlite3_mutex_enter(mutex_);
}

ConnectionLock::~ConnectionLock() { sqlite3_mutex_leave(mutex_); }
