/*
 * Wraps one SQLite connection: opening it, running statements with bound values, reading rows and
 * turning engine errors into DatabaseError. A query passes through Statement, which acquires a
 * prepared statement from the cache or prepares one, binds the parameters, steps through the rows
 * and releases it on any exit. Statement work and scripts must stay on the owning thread, since
 * SQLite's per-connection mutex is off. Engine failures that reach raise also tell the damage
 * listener when the file looks corrupt.
 */
#include "storage/sqlite_connection.h"

#include "core/dates.h"
#include "core/private_files.h"
#include "storage/opening_state.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

namespace {
// How long SQLite keeps retrying a locked database before it reports SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;
// Counts idle statements; one in use has been taken out of the cache.
constexpr int kStatementCacheLimit = 64;

// `index` counts from 1, as SQLite's parameters do. A null QString is still of type String, so it
// is bound as empty text; an invalid QVariant is what gives NULL.
void bind_value(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    switch (static_cast<int>(value.type())) {
    case QVariant::Invalid:
        rc = sqlite3_bind_null(stmt, index);
        break;
    case QVariant::String: {
        const QByteArray utf8 = value.toString().toUtf8();
        // TRANSIENT makes SQLite copy the bytes, which it needs because the local array is gone
        // before the statement is stepped.
        rc = sqlite3_bind_text(stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
        break;
    }
    case QVariant::Bool:
        rc = sqlite3_bind_int64(stmt, index, value.toBool() ? 1 : 0);
        break;
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
    case QVariant::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        rc = sqlite3_bind_int64(stmt, index, value.toLongLong());
        break;
    case QVariant::Double:
    case QMetaType::Float:
        rc = sqlite3_bind_double(stmt, index, value.toDouble());
        break;
    case QVariant::ByteArray: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob(stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        break;
    }
    case QVariant::Date: {
        const QByteArray text = date_to_text(value.toDate()).toUtf8();
        rc = sqlite3_bind_text(stmt, index, text.constData(), text.size(), SQLITE_TRANSIENT);
        break;
    }
    case QVariant::DateTime: {
        // Written from the largest unit to the smallest, so text order is time order; milliseconds
        // are dropped.
        const QByteArray text =
            value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        rc = sqlite3_bind_text(stmt, index, text.constData(), text.size(), SQLITE_TRANSIENT);
        break;
    }
    default:
        // Types without a case of their own go in as their text form, or as NULL when they hold
        // nothing.
        if (value.isNull()) {
            rc = sqlite3_bind_null(stmt, index);
        } else {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
        }
    }
    if (rc != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errstr(rc)));
}
}  // namespace

DatabaseError::DatabaseError(const QString& message, int code)
    : std::runtime_error(message.toStdString()), message_(message), code_(code)
{
}

bool DatabaseError::is_busy() const { return code_ == SQLITE_BUSY || code_ == SQLITE_LOCKED; }

// Compares with the primary code, which works because raise strips the extended part: a unique
// violation, 2067, is stored as 19.
bool DatabaseError::is_constraint_violation() const { return code_ == SQLITE_CONSTRAINT; }

int RowView::column_count() const { return sqlite3_column_count(stmt_); }

QString RowView::column_name(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

// Hands out one shared QString for equal texts, so a value repeated over many rows is decoded from
// UTF-8 once. NULL returns early and is not kept.
QString RepeatedTexts::text(const RowView& row, int column)
{
    if (row.is_null(column))
        return QString();
    const std::string_view utf8 = row.utf8(column);
    auto found = texts_.find(utf8);
    if (found == texts_.end()) {
        // The map's key must view a string owned here, not the row's buffer, which SQLite reuses
        // at the next step. Entries of keys_ must therefore keep their address while texts_ is in
        // use.
        keys_.emplace_back(utf8);
        found = texts_.emplace(std::string_view(keys_.back()), row.text(column)).first;
    }
    return found->second;
}

bool RowView::is_null(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// NULL reads as 0 here and in real(), so ask is_null where the difference matters.
qint64 RowView::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

double RowView::real(int column) const { return sqlite3_column_double(stmt_, column); }

QString RowView::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The length is asked for after the text, as the conversion to UTF-8 can change it. Passing it
    // on keeps any zero bytes inside the text.
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column)) : QString();
}

// The view points into SQLite's memory and ends with the next step or reset, or when the column is
// converted to another type.
std::string_view RowView::utf8(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return data ? std::string_view(data, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string_view();
}

QVariant RowView::value(int column) const
{
    // The storage class is read before the value, because SQLite leaves it undefined once a
    // conversion has taken place.
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_TEXT:
        return QVariant(text(column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt_, column)));
    }
    default:
        // An invalid QVariant stands for NULL, and bind_value turns it back into NULL.
        return QVariant();
    }
}

// Resets a statement and hands it back to the cache when the work with it ends, by any path.
class SqliteConnection::Statement {
public:
    Statement(SqliteConnection& connection, const QString& sql, const QVariantList& params)
        : connection_(connection), sql_(sql), stmt_(connection.acquire(sql))
    {
        // A constructor that throws gets no destructor call, so the statement has to be handed
        // back by the catch below.
        try {
            const int expected = sqlite3_bind_parameter_count(stmt_);
            // SQLite would silently treat a parameter left unbound as NULL, so a wrong count is
            // refused before anything runs.
            if (expected != params.size()) {
                throw DatabaseError(QStringLiteral("Incorrect number of bindings supplied. The current "
                                                   "statement uses %1, and there are %2 supplied.")
                                        .arg(expected)
                                        .arg(params.size()));
            }
            for (int i = 0; i < params.size(); ++i)
                bind_value(stmt_, i + 1, params.at(i));
        } catch (...) {
            connection_.release(sql_, stmt_);
            throw;
        }
    }
    ~Statement() { connection_.release(sql_, stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while a row is ready; throws on an engine error.
    bool step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // Always throws, so no return value is needed after it.
        connection_.fail(rc);
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    SqliteConnection& connection_;
    QString sql_;
    sqlite3_stmt* stmt_;
};

SqliteConnection::SqliteConnection(const QString& path, OpenMode mode) : path_(path)
{
    // Used by one thread only (see _check_thread): no mutex around every call.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case OpenMode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case OpenMode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::ReadOnly:
    case OpenMode::Immutable:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    // SQLite would create a new file readable by everyone (0644 less the umask); the log files
    // take the database file's mode, so one private file keeps them all private.
    if (mode == OpenMode::ReadWriteCreate && !path.isEmpty() && path != QLatin1String(":memory:") &&
        !path.startsWith(QLatin1String("file:")) && !QFileInfo::exists(path))
        private_files::create_file(path);
    QByteArray name = path.toUtf8();
    if (mode == OpenMode::Immutable) {
        // The URI form is needed to pass immutable=1, which makes SQLite skip locking and change
        // checks; the file must not change while open. Encoding the path keeps a "?" or "#" in a
        // file name from being read as URI syntax.
        flags |= SQLITE_OPEN_URI;
        name = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
    }
    const int rc = sqlite3_open_v2(name.constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still leaves a handle. It holds the message, so that is copied
        // before the handle is closed.
        const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_))
                                    : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseError(message, rc & 0xff);
    }
    sqlite3_extended_result_codes(db_, 0);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // The destructor does not run when the constructor throws, so a failure here must close the
    // handle itself.
    try {
        // A file from outside (a restored backup) must not run its schema's functions.
        execute_script(QStringLiteral("PRAGMA foreign_keys = ON; PRAGMA trusted_schema = OFF"));
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteConnection::~SqliteConnection()
{
    // Drops the repairs and serial kept under this address, so a later connection created at the
    // same address does not inherit them.
    forget_opening(this);
    // Statements go before the connection: sqlite3_close_v2 would otherwise keep it half open
    // until the last one was finalized.
    for (const CachedStatement& cached : qAsConst(cache_))
        sqlite3_finalize(cached.stmt);
    cache_.clear();
    if (db_)
        sqlite3_close_v2(db_);
}

// Call it straight after the failing call, since another call on the connection can replace the
// message.
void SqliteConnection::fail(int code) const
{
    const char* message = sqlite3_errmsg(db_);
    raise(message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(code)), code);
}

void SqliteConnection::raise(const QString& message, int code) const
{
    // The low byte is the primary code: 267, a form of corruption, becomes 11, SQLITE_CORRUPT. The
    // listener hears of damage before the throw, so it is told even if a caller swallows the
    // error.
    const int primary = code & 0xff;
    if ((primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) && damage_listener_)
        damage_listener_(message);
    throw DatabaseError(message, primary);
}

void SqliteConnection::_check_thread() const
{
    if (!is_owning_thread()) {
        throw DatabaseError(QStringLiteral("The database connection to %1 belongs to another thread.")
                                .arg(QFileInfo(path_).fileName()),
                            SQLITE_MISUSE);
    }
}

sqlite3_stmt* SqliteConnection::acquire(const QString& sql)
{
    _check_thread();
    const auto cached = cache_.find(sql);
    if (cached != cache_.end()) {
        sqlite3_stmt* stmt = cached->stmt;
        // Taken out while in use, so a nested query with the same SQL prepares a statement of its
        // own instead of resetting the one being stepped.
        cache_.erase(cached);
        return stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), utf8.size(), &stmt, &tail);
    if (rc != SQLITE_OK)
        fail(rc);
    // SQL of blanks or comments alone prepares without error but yields no statement.
    if (!stmt)
        throw DatabaseError(QStringLiteral("Empty SQL statement"));
    // "SELECT 1; " passes, as only blanks are left over; "SELECT 1; SELECT 2" is refused, because
    // the second part would never run.
    if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(stmt);
        throw DatabaseError(QStringLiteral("You can only execute one statement at a time."));
    }
    return stmt;
}

void SqliteConnection::release(const QString& sql, sqlite3_stmt* stmt)
{
    // The reset ends the statement's hold on the database, even when not all rows were read. Its
    // result is ignored, since a failed step has already been reported. Clearing the bindings
    // frees the copied values.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Happens when nested calls used the same SQL: the first one released stays cached and this
    // one is surplus.
    if (cache_.contains(sql)) {
        sqlite3_finalize(stmt);
        return;
    }
    // A full cache makes room by letting go of the statement used longest ago. Refusing newcomers
    // instead would leave every statement of the program's later work (after the start-up's many)
    // to be prepared anew at each call; letting any one go could drop, on every row of a loop, a
    // statement the loop uses next.
    if (cache_.size() >= kStatementCacheLimit) {
        auto evicted = cache_.begin();
        for (auto it = cache_.begin(); it != cache_.end(); ++it) {
            if (it->last_use < evicted->last_use)
                evicted = it;
        }
        sqlite3_finalize(evicted->stmt);
        cache_.erase(evicted);
    }
    // The growing counter stamps the time of release, which is what the eviction above compares.
    cache_.insert(sql, {stmt, ++uses_});
}

Records SqliteConnection::query(const QString& sql, const QVariantList& params)
{
    Records rows;
    query_each(sql, params, [&rows](const RowView& row) {
        Record record;
        const int columns = row.column_count();
        for (int c = 0; c < columns; ++c) {
            const QString name = row.column_name(c);
            // When two columns share a name the first wins: in "SELECT a.id, b.id" the record's id
            // is that of a.
            if (!record.contains(name))
                record.insert(name, row.value(c));
        }
        rows.append(std::move(record));
    });
    return rows;
}

void SqliteConnection::query_each(const QString& sql, const QVariantList& params,
                                  const std::function<void(const RowView&)>& row_fn)
{
    Statement statement(*this, sql, params);
    // The view reads whichever row the statement stands on, so row_fn must copy what it wants to
    // keep. If row_fn throws, the statement is still released.
    const RowView row(statement.get());
    while (statement.step())
        row_fn(row);
}

qint64 SqliteConnection::execute(const QString& sql, const QVariantList& params)
{
    Statement statement(*this, sql, params);
    // Steps to the end, so a statement that returns rows also finishes its work; the rows are
    // discarded.
    while (statement.step()) {
    }
    // SQLite updates this count on INSERT, UPDATE and DELETE only; after another kind of statement
    // it still holds the earlier figure.
    return sqlite3_changes64(db_);
}

void SqliteConnection::execute_script(const QString& sql)
{
    _check_thread();
    char* error = nullptr;
    // Runs the statements in order and stops at the first failure. Those before it stay in effect
    // unless a transaction around them is rolled back.
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The message is copied before sqlite3_free releases SQLite's buffer.
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        raise(message, rc);
    }
}

// Once the flag turns true, the running statement is interrupted and its step fails. The flag is
// read through its pointer, so it must outlive its use by the connection. SQLite holds one
// progress handler per connection: this replaces one set by an OpeningStep, and the reverse.
void SqliteConnection::stop_when(const std::atomic<bool>* stop)
{
    _check_thread();
    // Looked at every thousand steps of the engine: no measurable cost.
    sqlite3_progress_handler(
        db_, 1000, [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
        const_cast<std::atomic<bool>*>(stop));
}

qint64 SqliteConnection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

// Autocommit is off from BEGIN until COMMIT or ROLLBACK, including a rollback SQLite makes itself
// after some errors.
bool SqliteConnection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }
