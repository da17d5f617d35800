/*
 * Keeps one SQLite file open for the program and runs its statements, its settings, branding and
 * company rows, and its nested transactions. Opening makes the folder, connects, then creates and
 * migrates the schema. Most reads and plain statements go through connection(), which reopens a
 * closed file, while setting, branding and company writes demand a connection that is already
 * open. TransactionScope and the service share a depth counter and a generation number: the depth
 * picks a real transaction or a savepoint, and the generation, raised at each close, tells a scope
 * that its transaction has gone.
 */
#include "storage/database.h"

#include "core/console.h"
#include "core/file_paths.h"
#include "core/private_files.h"
#include "storage/database_schema.h"
#include "storage/page_cache.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A book up to this size (with its log) is also read through a read-only memory map: pages come
// straight from the system's file cache, with no copy and no read call, which makes the first
// reports on a new connection faster. Mapped pages count in the program's memory as it reads
// them, so a larger book is read through the page cache alone: memory stays near the cache's
// size, however large the file (a book of a million journals, 450 MB, runs its cumulative trial
// balance at the same speed either way). The map leaves room for the book to grow during the
// session; writes still go through the file calls.
constexpr qint64 kMaxMappedFileBytes = qint64(64) << 20;
constexpr qint64 kMappedBytes = qint64(128) << 20;

// The size is judged when the connection opens, so a book that grows past the limit keeps its map
// until the next connect. A file of exactly 64 MiB is still mapped; one byte more gives 0, which
// turns mapping off.
qint64 mapped_bytes(const QString& db_path)
{
    return database_bytes(db_path) <= kMaxMappedFileBytes ? kMappedBytes : 0;
}

// REPLACE deletes the conflicting row and inserts a new one, so a column not named here would fall
// back to its default instead of keeping its old value.
const char* const kUpsertSettingSql =
    "INSERT OR REPLACE INTO app_settings (setting_key, setting_value, updated_at) "
    "VALUES (?, ?, CURRENT_TIMESTAMP)";

const char* const kUpsertBrandingSql =
    "INSERT OR REPLACE INTO branding_assets (asset_key, blob_data, updated_at) "
    "VALUES (?, ?, CURRENT_TIMESTAMP)";

// The text "0" is not empty, so a stored false is read back as "0" and does not give way to the
// caller's default.
bool is_empty_setting(const QVariant& value)
{
    return !value.isValid() || value.isNull() || value.toString().isEmpty();
}

}  // namespace

// Null stays null, so a cleared setting differs from an empty text. The truth value is tested
// before the general conversion because Qt would turn it into "true" or "false"; here true becomes
// "1", and the number 42 becomes "42".
QVariant setting_storage_value(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    if (value.type() == QVariant::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

DatabaseService::DatabaseService(const QString& db_name, const QString& db_path, DatabaseFileHooks hooks)
    : hooks_(std::move(hooks))
{
    // SQLite creates a missing file but not a missing folder, so this comes before connect().
    private_files::make_folder(db_path);
    db_path_ = QDir(db_path).filePath(db_name);
    connect();
    init_database();
    migrate_database();
    // The listener belongs to this opening: later connections to the file tell nobody.
    hooks_.progress = nullptr;
}

// Skips the folder and schema steps, and reader_ stays set, so a later reconnect is read-only too.
// A failed connect() does not throw here; open_reader() checks for it.
DatabaseService::DatabaseService(ReaderTag, const QString& db_file, DatabaseFileHooks hooks)
    : db_path_(db_file), hooks_(std::move(hooks)), reader_(true)
{
    connect();
}

std::unique_ptr<DatabaseService> DatabaseService::open_reader() const
{
    // Copies the damage hook alone: the closed hook must not fire when a reader ends, and the
    // write window is not needed for a read-only connection.
    DatabaseFileHooks hooks;
    hooks.damaged = hooks_.damaged;
    std::unique_ptr<DatabaseService> reader(new DatabaseService(ReaderTag{}, db_path_, std::move(hooks)));
    if (!reader->is_open())
        throw DatabaseError(QStringLiteral("Could not open a reader on ") + db_path_);
    return reader;
}

DatabaseService::~DatabaseService() { close(); }

bool DatabaseService::is_demo() const { return is_demo_database_path(db_path_); }

// Reports failure by returning false and printing the error, never by letting a DatabaseError out.
// Callers that need a connection check is_open() or go through _open_connection_or_throw().
bool DatabaseService::connect()
{
    try {
        if (reader_) {
            // A reader streams through the book once: the system's file cache serves it.
            connection_ = std::make_unique<SqliteConnection>(db_path_, SqliteConnection::OpenMode::ReadOnly);
            _report_damage(*connection_);
            ever_connected_ = true;
            return true;
        }
        // Held in a local until the function leaves, so the file stays writable through all the
        // set-up statements below, and is released on failure as well.
        const std::shared_ptr<void> window = hooks_.open_window ? hooks_.open_window(db_path_) : nullptr;
        auto connection = std::make_unique<SqliteConnection>(db_path_);
        _report_damage(*connection);
        // A negative cache_size is a size in KiB; a positive one would be a number of pages.
        connection->execute(QStringLiteral("PRAGMA cache_size = -%1").arg(book_page_cache_kib(db_path_)));
        connection->query(QStringLiteral("PRAGMA mmap_size = %1").arg(mapped_bytes(db_path_)));
        // SQLite gives its log files the database's permissions when it creates them: create
        // them while a protected file is writable.
        if (window)
            connection->query(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        // Handed over after the set-up has succeeded, so a statement that throws above leaves
        // connection_ as it was.
        connection_ = std::move(connection);
        transaction_depth_ = 0;
        ever_connected_ = true;
        return true;
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("Database connection error: ") + error.message());
        return false;
    }
}

// Does nothing when already closed, so the hook runs once for each connection. The hook comes last
// because it must find the file released and the depth back at 0. Raising the generation makes
// scopes still alive skip their ROLLBACK or RELEASE.
void DatabaseService::close()
{
    if (!connection_)
        return;
    connection_.reset();
    transaction_depth_ = 0;
    ++connection_generation_;
    if (hooks_.closed)
        hooks_.closed(db_path_);
}

void DatabaseService::_ensure_connection()
{
    if (!connection_)
        connect();
}

// Never reopens. ever_connected_ stays true after a close, so the text tells a file that was
// closed from one that never opened.
SqliteConnection& DatabaseService::_open_connection_or_throw()
{
    if (!connection_) {
        throw DatabaseError(ever_connected_ ? QStringLiteral("Cannot operate on a closed database.")
                                            : QStringLiteral("No database connection."));
    }
    return *connection_;
}

// Tries to reopen a closed connection first and throws when that attempt fails too; connect() has
// then already printed the cause.
SqliteConnection& DatabaseService::connection()
{
    _ensure_connection();
    return _open_connection_or_throw();
}

// The callback holds its own copies of the hook and the path, not a pointer to this object, so it
// does not depend on the service's lifetime.
void DatabaseService::_report_damage(SqliteConnection& connection) const
{
    if (hooks_.damaged)
        connection.on_damage([damaged = hooks_.damaged, path = db_path_](const QString& reason) { damaged(path, reason); });
}

Records DatabaseService::query(const QString& sql, const QVariantList& params)
{
    return connection().query(sql, params);
}

void DatabaseService::query_each(const QString& sql, const QVariantList& params,
                                 const std::function<void(const RowView&)>& row_fn)
{
    connection().query_each(sql, params, row_fn);
}

qint64 DatabaseService::execute(const QString& sql, const QVariantList& params)
{
    return connection().execute(sql, params);
}

// SQLite keeps the last row id per connection, so both calls must use the same one with no other
// insert between them. A statement that inserts nothing leaves the earlier id in place.
qint64 DatabaseService::execute_return_id(const QString& sql, const QVariantList& params)
{
    SqliteConnection& connection = _open_connection_or_throw();
    connection.execute(sql, params);
    return connection.last_insert_rowid();
}

QString read_app_setting(SqliteConnection& connection, const QString& key, const QString& default_value)
{
    const Records rows =
        connection.query(QStringLiteral("SELECT setting_value FROM app_settings WHERE setting_key = ?"), {key});
    if (rows.isEmpty())
        return default_value;
    const QVariant value = rows.first().value(QStringLiteral("setting_value"));
    return is_empty_setting(value) ? default_value : value.toString();
}

void write_app_setting(SqliteConnection& connection, const QString& key, const QVariant& stored_value)
{
    connection.execute(QString::fromLatin1(kUpsertSettingSql), {key, stored_value});
}

// A missing row and a null blob both come back as an empty array, so the caller cannot tell them
// apart.
QByteArray read_branding_blob(SqliteConnection& connection, const QString& asset_key)
{
    const Records rows = connection.query(
        QStringLiteral("SELECT blob_data FROM branding_assets WHERE asset_key = ?"), {asset_key});
    return rows.isEmpty() ? QByteArray() : rows.first().value(QStringLiteral("blob_data")).toByteArray();
}

void write_branding_blob(SqliteConnection& connection, const QString& asset_key, const QByteArray& blob_data)
{
    connection.execute(QString::fromLatin1(kUpsertBrandingSql), {asset_key, blob_data});
}

QString DatabaseService::get_app_setting(const QString& key, const QString& default_value)
{
    return read_app_setting(connection(), key, default_value);
}

// For a null the row must exist and hold null; a missing row counts as not stored. Other values
// are compared as text, so a column that hands back the number 1 for a stored "1" still matches.
bool DatabaseService::_setting_reads_back(const QString& key, const QVariant& stored)
{
    const Records rows = query(QStringLiteral("SELECT setting_value FROM app_settings WHERE setting_key = ?"), {key});
    const QVariant read_back = rows.isEmpty() ? QVariant() : rows.first().value(QStringLiteral("setting_value"));
    return stored.isNull() ? (!rows.isEmpty() && read_back.isNull())
                           : (!read_back.isNull() && read_back.toString() == stored.toString());
}

bool DatabaseService::set_app_setting(const QString& key, const QVariant& value)
{
    return store_app_setting(key, value).success;
}

// Turns database errors into a result instead of throwing, a closed connection included. The key
// is entered as failed at the start and cleared on success, so every failing path carries it.
// Inside an outer scope, success means the value reads back on this connection; it becomes
// permanent when the outermost scope commits.
SettingsWriteResult DatabaseService::store_app_setting(const QString& key, const QVariant& value)
{
    SettingsWriteResult result;
    result.failed_key = key;
    try {
        SqliteConnection& connection = _open_connection_or_throw();
        const QVariant stored = setting_storage_value(value);
        write_app_setting(connection, key, stored);
        if (!in_transaction()) {
            // SQLite refuses to change the journal mode inside a transaction.
            try {
                connection.execute(QStringLiteral("PRAGMA synchronous = FULL"));
                connection.query(QStringLiteral("PRAGMA journal_mode = WAL"));
            } catch (const DatabaseError&) {
            }
        }
        if (!_setting_reads_back(key, stored)) {
            console::print(QStringLiteral("WARNING: Setting ") + key +
                           QStringLiteral(" may not have been saved correctly"));
            result.error = QStringLiteral("The setting ") + key + QStringLiteral(" was not stored.");
            return result;
        }
        result.success = true;
        result.failed_key.clear();
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("ERROR: Failed to save setting ") + key + QStringLiteral(": ") +
                       error.message());
        result.error = key + QStringLiteral(": ") + error.message();
    }
    return result;
}

// With three settings whose second does not read back, the early return destroys the uncommitted
// scope: the first is undone, the third is never tried, and the second is named. Called inside
// another scope, this works on a savepoint, so the outer work survives.
SettingsWriteResult DatabaseService::set_app_settings(const SettingsList& settings)
{
    SettingsWriteResult result;
    // Declared outside the try so the handler can name the setting in hand. It is still empty when
    // the transaction could not begin, and holds the last key when the commit fails.
    QString key;
    try {
        SqliteConnection& connection = _open_connection_or_throw();
        {
            TransactionScope scope(*this);
            for (const auto& setting : settings) {
                key = setting.first;
                const QVariant stored = setting_storage_value(setting.second);
                write_app_setting(connection, key, stored);
                if (!_setting_reads_back(key, stored)) {
                    result.failed_key = key;
                    result.error = QStringLiteral("The setting ") + key + QStringLiteral(" was not stored.");
                    return result;
                }
            }
            scope.commit();
        }
        // SQLite does not allow the synchronous level to change inside a transaction, so a nested
        // call leaves it alone.
        if (!in_transaction()) {
            try {
                connection.execute(QStringLiteral("PRAGMA synchronous = FULL"));
            } catch (const DatabaseError&) {
            }
        }
        result.success = true;
    } catch (const DatabaseError& error) {
        result.failed_key = key;
        result.error = key + QStringLiteral(": ") + error.message();
        console::print(QStringLiteral("ERROR: Failed to save setting ") + key + QStringLiteral(": ") + error.message());
    }
    return result;
}

// Returns the raw values: a null or empty setting appears as such, with no default put in its
// place as get_app_setting() does.
QVariantMap DatabaseService::get_all_app_settings()
{
    QVariantMap settings;
    for (const Record& row : query(QStringLiteral("SELECT setting_key, setting_value FROM app_settings")))
        settings.insert(row.value(QStringLiteral("setting_key")).toString(),
                        row.value(QStringLiteral("setting_value")));
    return settings;
}

// A failed read or a closed connection looks the same as a missing asset: an empty array, with
// nothing printed.
QByteArray DatabaseService::get_branding_blob(const QString& asset_key)
{
    try {
        return read_branding_blob(_open_connection_or_throw(), asset_key);
    } catch (const DatabaseError&) {
        return QByteArray();
    }
}

bool DatabaseService::set_branding_blob(const QString& asset_key, const QByteArray& blob_data)
{
    try {
        write_branding_blob(_open_connection_or_throw(), asset_key, blob_data);
        return true;
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("set_branding_blob error: ") + error.message());
        return false;
    }
}

std::optional<Record> DatabaseService::get_company_settings() { return read_company_settings(connection()); }

std::optional<Record> read_company_settings(SqliteConnection& connection)
{
    const Records rows = connection.query(QStringLiteral("SELECT * FROM company_settings ORDER BY id DESC LIMIT 1"));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// Writes every listed column, not just those in the map: a map holding only business_name sets
// year_end to null and header_logo_size to 32. Callers must therefore pass the full set of values.
// A missing company row is returned as success = false, while a database error in the update
// throws.
QVariantMap DatabaseService::update_company_settings(const QVariantMap& settings)
{
    // Older files lack the later columns; add them before writing. Failures here are harmless:
    // the update below reports any real problem, also that of a closed connection.
    if (is_open()) {
        try {
            for (const char* column : {"company_address", "company_email", "company_website", "show_logo_in_header",
                                       "header_logo_size", "invoice_logo_height", "invoice_logo_width"})
                schema::add_column_if_missing(*this, QStringLiteral("company_settings"), QLatin1String(column));
        } catch (const DatabaseError&) {
        }
    }

    SqliteConnection& connection = _open_connection_or_throw();
    // MAX over an empty table still yields one row, holding null, so the null test is what detects
    // a missing company row.
    const Records existing = connection.query(QStringLiteral("SELECT MAX(id) AS id FROM company_settings"));
    if (existing.isEmpty() || existing.first().value(QStringLiteral("id")).isNull())
        return {{QStringLiteral("success"), false},
                {QStringLiteral("error"), QStringLiteral("No company settings row to update.")}};

    // The fallback applies when the key is absent. A key present with a null value writes null,
    // even for the columns that have a default.
    auto value_or = [&settings](const char* key, const QVariant& fallback) {
        const QString name = QString::fromLatin1(key);
        return settings.contains(name) ? settings.value(name) : fallback;
    };
    QString sql = QStringLiteral(
        "UPDATE company_settings SET business_name = ?, year_end = ?, default_currency = ?, "
        "logo_path = ?, company_address = ?, company_email = ?, company_website = ?, "
        "show_logo_in_header = ?, header_logo_size = ?, invoice_logo_height = ?, "
        "invoice_logo_width = ?, updated_at = CURRENT_TIMESTAMP");
    // The order must match the question marks in the statement above, since values are bound by
    // position.
    QVariantList params = {
        value_or("business_name", QVariant()),     value_or("year_end", QVariant()),
        value_or("default_currency", QVariant()),  value_or("logo_path", QVariant()),
        value_or("company_address", QVariant()),   value_or("company_email", QVariant()),
        value_or("company_website", QVariant()),   value_or("show_logo_in_header", true),
        value_or("header_logo_size", 32),          value_or("invoice_logo_height", 50),
        value_or("invoice_logo_width", 150),
    };
    // The logo is the exception to the full overwrite: when absent or null it is left out of the
    // statement and the stored image stays. This call cannot clear it.
    const QVariant logo = settings.value(QStringLiteral("logo_data"));
    if (logo.isValid() && !logo.isNull()) {
        sql += QStringLiteral(", logo_data = ?");
        params.append(logo);
    }
    // The id is appended after the optional logo because its question mark comes last in either
    // form of the statement.
    sql += QStringLiteral(" WHERE id = ?");
    params.append(existing.first().value(QStringLiteral("id")));
    connection.execute(sql, params);
    return {{QStringLiteral("success"), true}};
}

// The outermost scope gets depth 1 and BEGIN IMMEDIATE; a scope inside it gets depth 2 and the
// savepoint corvella_sp_2. Scopes must end innermost first, as locals in nested blocks do.
TransactionScope::TransactionScope(DatabaseService& db)
    : db_(db), depth_(0), generation_(db.connection_generation_)
{
    SqliteConnection& connection = db_.connection();
    generation_ = db_.connection_generation_;
    depth_ = db_.transaction_depth_ + 1;
    // IMMEDIATE takes the write lock at once, so a writer never deadlocks upgrading a read lock.
    // Run as single statements, which stay prepared: an import opens several savepoints per row.
    connection.execute(depth_ == 1 ? QStringLiteral("BEGIN IMMEDIATE")
                                   : QStringLiteral("SAVEPOINT corvella_sp_%1").arg(depth_));
    // Raised after the statement has succeeded: a throwing constructor runs no destructor, so
    // nothing would lower the count again.
    db_.transaction_depth_ = depth_;
}

// An exception leaving a destructor would end the program, so a failed rollback is printed. After
// commit(), successful or not, this does nothing.
TransactionScope::~TransactionScope()
{
    try {
        _end(false);
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("Warning: rollback failed: ") + error.message());
    }
}

void TransactionScope::commit() { _end(true); }

void TransactionScope::_end(bool commit)
{
    if (done_)
        return;
    // Set before any statement runs, so when COMMIT throws, the destructor does not try to end the
    // same transaction again.
    done_ = true;
    // Closing the connection already discarded the open transaction. A rollback has nothing left
    // to do, but a commit must throw because its work is lost. Comparing generations also covers a
    // file closed and reopened meanwhile, where the new connection's transaction is not this
    // scope's to end.
    if (generation_ != db_.connection_generation_ || !db_.connection_) {
        if (commit)
            throw DatabaseError(QStringLiteral("Cannot operate on a closed database."));
        return;
    }
    SqliteConnection& connection = *db_.connection_;
    // Lowered before the statement, so the service leaves this level even if the statement throws.
    db_.transaction_depth_ = depth_ - 1;
    if (depth_ == 1) {
        if (!commit) {
            // SQLite rolls back by itself after some errors, such as a full disk, and a second
            // ROLLBACK would then fail for want of a transaction.
            if (connection.in_transaction())
                connection.execute(QStringLiteral("ROLLBACK"));
            return;
        }
        try {
            connection.execute(QStringLiteral("COMMIT"));
        } catch (const DatabaseError&) {
            // A COMMIT refused because the file is busy leaves the transaction open. Ending it
            // here keeps SQLite in step with the depth, now 0, so the next BEGIN can work.
            if (connection.in_transaction())
                connection.execute(QStringLiteral("ROLLBACK"));
            throw;
        }
        return;
    }
    const QString name = QStringLiteral("corvella_sp_%1").arg(depth_);
    if (commit) {
        // Merges the savepoint into the level around it; the outermost scope can still undo it.
        connection.execute(QStringLiteral("RELEASE ") + name);
    } else if (connection.in_transaction()) {
        // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack, so the
        // RELEASE is needed to remove it.
        connection.execute(QStringLiteral("ROLLBACK TO ") + name);
        connection.execute(QStringLiteral("RELEASE ") + name);
    }
}
