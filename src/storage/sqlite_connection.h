#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <atomic>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// Every database error of the program: carries the engine's message and, when the engine
// raised it, its primary result code (0 otherwise).
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, int code = 0);
    QString message() const { return message_; }
    int code() const { return code_; }
    // Another connection holds a lock the statement needed (after the busy timeout).
    bool is_busy() const;
    // A UNIQUE, NOT NULL, CHECK or foreign-key constraint refused the statement.
    bool is_constraint_violation() const;

private:
    QString message_;
    int code_;
};

// A query row as a mapping from column name to value; with two columns of one name the
// first wins.
using Record = QVariantMap;
using Records = QVector<Record>;

// One row of a streamed query; valid only inside the callback that receives it.
class RowView {
public:
    explicit RowView(sqlite3_stmt* stmt) : stmt_(stmt) {}
    int column_count() const;
    QString column_name(int column) const;
    bool is_null(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The stored text as UTF-8 bytes, without making a QString; valid until the next row.
    std::string_view utf8(int column) const;
    QVariant value(int column) const;

private:
    sqlite3_stmt* stmt_;
};

// Texts that repeat from row to row of a streamed query (dates, statuses, currencies), each made
// once and shared by every row that holds it: a list of many thousand rows then makes few strings.
class RepeatedTexts {
public:
    // The column's text of the row, as RowView::text gives it.
    QString text(const RowView& row, int column);

private:
    // Looked up by the row's own bytes, without a copy; the keys' bytes live in `keys_`, whose
    // elements never move.
    std::unordered_map<std::string_view, QString> texts_;
    std::deque<std::string> keys_;
};

// One open SQLite connection with the program's connection settings (foreign keys on,
// a 5-second busy timeout). Parameters are bound from QVariant: an invalid QVariant is
// NULL; a QString is always text (so an empty string never becomes NULL); a QDate is
// "YYYY-MM-DD" text; a QByteArray is a blob; bool is 0 or 1.
//
// A connection belongs to the thread that opened it: SQLite takes no lock of its own on it
// (its per-call locking cost a good share of a read of the whole book), so a statement from
// any other thread is refused with a DatabaseError. A worker thread opens a connection of its
// own.
class SqliteConnection {
public:
    // Immutable reads the file as it lies, without a lock and without its write-ahead log or
    // shared memory: nothing beside it is made, changed or removed, and what a log holds unmerged
    // is not seen. For a look at a file from outside that must stay byte for byte.
    enum class OpenMode { ReadWriteCreate, ReadWrite, ReadOnly, Immutable };

    explicit SqliteConnection(const QString& path, OpenMode mode = OpenMode::ReadWriteCreate);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    Records query(const QString& sql, const QVariantList& params = {});
    // Streams the rows to `row_fn` without building records: for large aggregations.
    void query_each(const QString& sql, const QVariantList& params,
                    const std::function<void(const RowView&)>& row_fn);
    // Runs one statement; returns the number of rows it changed.
    qint64 execute(const QString& sql, const QVariantList& params = {});
    // Runs several statements without parameters.
    void execute_script(const QString& sql);
    qint64 last_insert_rowid() const;
    bool in_transaction() const;
    QString path() const { return path_; }
    sqlite3* handle() const { return db_; }
    // Whether the calling thread is the one that opened the connection.
    bool is_owning_thread() const { return std::this_thread::get_id() == owner_; }
    // From now on a statement stops, failing as interrupted, once `stop` holds true: another thread
    // sets it to abandon a reading under way. `stop` outlives the connection's use.
    void stop_when(const std::atomic<bool>* stop);
    // Told, on this connection's thread, whenever a statement finds the file damaged (SQLite's
    // "database disk image is malformed" or "file is not a database"), with SQLite's words,
    // before the error reaches the caller.
    void on_damage(std::function<void(const QString& reason)> listener) { damage_listener_ = std::move(listener); }

private:
    class Statement;
    sqlite3_stmt* acquire(const QString& sql);
    void release(const QString& sql, sqlite3_stmt* stmt);
    [[noreturn]] void fail(int code) const;
    [[noreturn]] void raise(const QString& message, int code) const;
    void _check_thread() const;

    QString path_;
    std::thread::id owner_ = std::this_thread::get_id();
    sqlite3* db_ = nullptr;
    // Prepared statements are kept for reuse; a statement in use by an outer loop is taken out
    // of the cache, so a nested call with the same text prepares its own. A full cache lets go of
    // the statement used longest ago: statements of a loop stay, those of the start-up go.
    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        quint64 last_use = 0;
    };
    QHash<QString, CachedStatement> cache_;
    quint64 uses_ = 0;
    std::function<void(const QString& reason)> damage_listener_;
};
