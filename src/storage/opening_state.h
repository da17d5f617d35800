#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class DatabaseService;
class SqliteConnection;

// What the program keeps about one opening of a database file: one connection, from when it
// is made until it closes.

// How far a database's data has come: it moves on with every row its connection writes, every
// commit another connection makes to the file and every new connection. Equal versions mean
// nothing was written in between; readers compare them to skip a reload. A version taken inside
// the connection's transaction never equals one taken outside it: its rows count as they are
// written, so the commit that lets other connections see them, or the rollback that takes them
// back, moves no count.
struct DataVersion {
    qint64 connection = -1;
    qint64 own_changes = 0;
    qint64 other_commits = 0;
    bool in_transaction = false;
    bool operator==(const DataVersion& other) const
    {
        return connection == other.connection && own_changes == other.own_changes &&
               other_commits == other.other_commits && in_transaction == other.in_transaction;
    }
    bool operator!=(const DataVersion& other) const { return !(*this == other); }
};

// The database's version now; makes the connection when it is closed (a DatabaseError when it
// cannot be made).
DataVersion data_version(DatabaseService& db);

// The program's repairs on load run once per opening of the file, not at every load of a list:
// `repair` runs the first time `task` is asked for on this connection, and not again until a
// new connection or ask_again_this_opening. A repair that returns true (it stopped at its limit
// with more left) runs again at the next call, and so does one that throws. True when it ran.
bool repair_once_this_opening(DatabaseService& db, const QString& task, const std::function<bool()>& repair);
void ask_again_this_opening(DatabaseService& db, const QString& task);
// Whether repair_once_this_opening would run `task` now.
bool due_this_opening(DatabaseService& db, const QString& task);

// Called by a connection as it closes: what was kept about it goes.
void forget_opening(const SqliteConnection* connection);
