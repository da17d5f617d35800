/*
 * Keeps, for each live connection, a serial number and the set of repair tasks already done on it.
 * data_version combines the serial with SQLite's own change counters, and the repair functions
 * read and edit the task set. All of them share one map behind one mutex, which is held for the
 * map work but not while a repair runs.
 */
#include "storage/opening_state.h"

#include "storage/database.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <sqlite3.h>

namespace {

struct Opening {
    qint64 serial = 0;
    QSet<QString> done_tasks;
};

// By connection object, for as long as the connection lives; a new connection, even at the
// same address, starts afresh with a new serial.
QMutex openings_mutex;
QHash<const SqliteConnection*, Opening> openings;
qint64 last_serial = 0;

// The caller must hold openings_mutex, and must drop the reference before unlocking, since
// forget_opening may remove the entry.
Opening& opening_of(const SqliteConnection* connection)
{
    auto it = openings.find(connection);
    if (it == openings.end()) {
        it = openings.insert(connection, Opening());
        it->serial = ++last_serial;
    }
    return *it;
}

}  // namespace

DataVersion data_version(DatabaseService& db)
{
    SqliteConnection& connection = db.connection();
    DataVersion version;
    {
        QMutexLocker lock(&openings_mutex);
        version.connection = opening_of(&connection).serial;
    }
    version.own_changes = sqlite3_total_changes64(connection.handle());
    version.other_commits = connection.query(QStringLiteral("PRAGMA data_version")).first().first().toLongLong();
    version.in_transaction = connection.in_transaction();
    return version;
}

bool repair_once_this_opening(DatabaseService& db, const QString& task, const std::function<bool()>& repair)
{
    const SqliteConnection* connection = &db.connection();
    {
        QMutexLocker lock(&openings_mutex);
        QSet<QString>& done = opening_of(connection).done_tasks;
        if (done.contains(task))
            return false;
        // Marked before the repair runs, so a request for the same task from inside it returns
        // false instead of recursing. The lock ends here because the repair may call back into
        // these functions.
        done.insert(task);
    }
    bool more_left = true;
    try {
        more_left = repair();
    } catch (...) {
        ask_again_this_opening(db, task);
        throw;
    }
    if (more_left)
        ask_again_this_opening(db, task);
    return true;
}

bool due_this_opening(DatabaseService& db, const QString& task)
{
    const SqliteConnection* connection = &db.connection();
    QMutexLocker lock(&openings_mutex);
    return !opening_of(connection).done_tasks.contains(task);
}

void ask_again_this_opening(DatabaseService& db, const QString& task)
{
    if (!db.is_open())
        return;
    const SqliteConnection* connection = &db.connection();
    QMutexLocker lock(&openings_mutex);
    // Uses find rather than opening_of, so that asking again does not create an entry.
    const auto it = openings.find(connection);
    if (it != openings.end())
        it->done_tasks.remove(task);
}

void forget_opening(const SqliteConnection* connection)
{
    QMutexLocker lock(&openings_mutex);
    openings.remove(connection);
}
