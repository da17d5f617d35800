#pragma once

struct sqlite3_mutex;
class SqliteConnection;

// Holds the connection's own lock while it lives. The connection takes that lock on every call
// (it may be used from more than one thread), which costs a good share of a read of hundreds of
// thousands of rows; while the lock is held, each call takes it again at a fraction of the cost.
// Other threads using the connection wait until it is released.
class ConnectionLock {
public:
    explicit ConnectionLock(SqliteConnection& connection);
    ~ConnectionLock();
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    sqlite3_mutex* mutex_;
};
