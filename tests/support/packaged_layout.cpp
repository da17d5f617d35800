/*
 * Sets up what tests of a packaged program work on: program and data folders, SQLite databases of
 * a chosen content and size, and databases damaged in a chosen way. PackagedLayout replaces the
 * process-wide RuntimeEnvironment with one inside a temporary folder and puts the earlier one back
 * at its end; FixedClock likewise replaces the clock's now function while it lives. The database
 * helpers open a connection of their own for the length of the call, so they can be used one after
 * another on the same path. The damage helpers take a page number, which page_of() can supply, and
 * write into the file directly, past SQLite.
 */
#include "support/packaged_layout.h"

#include "core/app_clock.h"
#include "storage/database_schema.h"
#include "storage/sqlite_connection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QVector>

#include <sqlite3.h>

namespace testing_support {

// Makes the folders and describes them in the returned environment, but does not put it into
// effect; the PackagedLayout constructor does that.
RuntimeEnvironment packaged_environment_at(const QString& root_path, bool separate_bundle)
{
    QDir root(root_path);
    root.mkpath(QStringLiteral("exe"));
    root.mkpath(QStringLiteral("appdata"));
    if (separate_bundle)
        root.mkpath(QStringLiteral("bundle"));
    RuntimeEnvironment environment;
    environment.packaged = true;
    environment.executable_dir = root.filePath(QStringLiteral("exe"));
    // Without a separate bundle both names lead to the executable's folder.
    environment.bundle_dir = separate_bundle ? root.filePath(QStringLiteral("bundle")) : environment.executable_dir;
    environment.app_data_dir = root.filePath(QStringLiteral("appdata"));
    return environment;
}

// saved_ is filled before the body replaces the environment, so layouts that overlap have to end
// in the reverse order of their creation.
PackagedLayout::PackagedLayout(bool separate_bundle) : saved_(RuntimeEnvironment::current())
{
    RuntimeEnvironment::set_current(packaged_environment_at(dir_.path(), separate_bundle));
}

PackagedLayout::~PackagedLayout()
{
    // Read-only files would survive the temporary folder's removal.
    QDirIterator it(dir_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    RuntimeEnvironment::set_current(saved_);
}

// The paths come from the current environment, not from dir_, so they follow any later change of
// it.
QString PackagedLayout::exe_dir() const { return RuntimeEnvironment::current().executable_dir; }
QString PackagedLayout::bundle_dir() const { return RuntimeEnvironment::current().bundle_dir; }
QString PackagedLayout::app_data_dir() const { return RuntimeEnvironment::current().app_data_dir; }
QString PackagedLayout::data_dir() const { return app_data_dir() + QStringLiteral("/Corvella/EXE"); }
QString PackagedLayout::demo_db() const { return data_dir() + QStringLiteral("/Demo Data/bookkeeping_demo.db"); }
QString PackagedLayout::live_db() const { return data_dir() + QStringLiteral("/Live Data/bookkeeping.db"); }

void PackagedLayout::set_installed_prefixes(const QStringList& prefixes)
{
    // The environment is copied, changed in one field and set again whole, so its other fields
    // keep their values.
    RuntimeEnvironment environment = RuntimeEnvironment::current();
    environment.installed_prefixes = prefixes;
    RuntimeEnvironment::set_current(environment);
}

void PackagedLayout::set_packaged(bool packaged)
{
    RuntimeEnvironment environment = RuntimeEnvironment::current();
    environment.packaged = packaged;
    RuntimeEnvironment::set_current(environment);
}

// Adds to whatever the file holds: tables are made only where missing, but rows are inserted at
// every call. Codes count up from 2100, so 60 accounts take 2100 to 2159, and a second call on the
// same chart would break the unique rule on code.
void make_chart_database(const QString& path, int accounts, const QString& label, qint64 min_size,
                         bool with_company_settings)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    SqliteConnection connection(path);
    connection.execute_script(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS chart_of_accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "code TEXT UNIQUE NOT NULL, name TEXT NOT NULL, type TEXT, category TEXT, parent_code TEXT, "
        "is_active BOOLEAN DEFAULT 1, is_locked BOOLEAN DEFAULT 0, is_system BOOLEAN DEFAULT 0, "
        "is_system_default BOOLEAN DEFAULT 0, created_at TEXT DEFAULT CURRENT_TIMESTAMP)"));
    // One transaction around all the inserts; otherwise each row would be a commit of its own,
    // with its own wait for the disk.
    connection.execute_script(QStringLiteral("BEGIN"));
    for (int i = 0; i < accounts; ++i) {
        connection.execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, type, category) VALUES (?, ?, ?, ?)"),
                           {QString::number(2100 + i), QStringLiteral("Account %1").arg(i), QStringLiteral("Expense"),
                            QStringLiteral("Admin Expenses")});
    }
    connection.execute_script(QStringLiteral("COMMIT"));
    if (with_company_settings) {
        connection.execute_script(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS company_settings (id INTEGER PRIMARY KEY AUTOINCREMENT, business_name TEXT)"));
        connection.execute(QStringLiteral("INSERT INTO company_settings (business_name) VALUES (?)"), {label});
    }
    // A blob of min_size zero bytes makes the database at least that large; 0 or less adds no
    // padding table.
    if (min_size > 0) {
        connection.execute_script(QStringLiteral("CREATE TABLE IF NOT EXISTS padding (b BLOB)"));
        connection.execute(QStringLiteral("INSERT INTO padding VALUES (zeroblob(?))"), {min_size});
    }
}

// Adds one journal entry and one bank line, in whichever of two layouts the file has.
void add_sample_books(const QString& path)
{
    SqliteConnection connection(path);
    // The presence of bank_accounts tells the layouts apart. In the first script the bank line
    // takes its account from last_insert_rowid(), so it has to follow the bank account's insert
    // directly.
    if (!connection.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'bank_accounts'")).isEmpty()) {
        // The program's own layout: a bank line belongs to a bank account in a known currency.
        connection.execute_script(QStringLiteral(
            "INSERT OR IGNORE INTO currencies (code, name, country) VALUES ('GBP', 'Pound Sterling', 'United Kingdom');"
            "INSERT INTO journal_entries (entry_date, reference) VALUES ('2026-01-31', 'J001');"
            "INSERT INTO bank_accounts (name, currency) VALUES ('Current', 'GBP');"
            "INSERT INTO bank_transactions (bank_account_id, transaction_date, amount) "
            "VALUES (last_insert_rowid(), '2026-01-31', 12.5);"));
        return;
    }
    connection.execute_script(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS journal_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, entry_date TEXT, reference TEXT);"
        "INSERT INTO journal_entries (entry_date, reference) VALUES ('2026-01-31', 'J001');"
        "CREATE TABLE IF NOT EXISTS bank_transactions (id INTEGER PRIMARY KEY AUTOINCREMENT, transaction_date TEXT,"
        " amount REAL);"
        "INSERT INTO bank_transactions (transaction_date, amount) VALUES ('2026-01-31', 12.5);"));
}

// Creates the schema first and then lets make_chart_database() add the rows, whose CREATE TABLE IF
// NOT EXISTS leaves an existing chart as it is. The category spans 2000 to 2499 and codes start at
// 2100, so up to 400 accounts stay within its range.
void make_backup_database(const QString& path, int accounts, const QString& label, bool with_company_settings,
                          qint64 min_size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        // The program's own layout first, so the accounts land in its chart with their category.
        SqliteConnection connection(path);
        for (const schema::Table& table : schema::tables()) {
            if (with_company_settings || QLatin1String(table.name) != QLatin1String("company_settings"))
                connection.execute_script(schema::create_table_sql(table, true));
        }
        connection.execute_script(QStringLiteral(
            "INSERT INTO coa_categories (name, range_from, range_to) VALUES ('Admin Expenses', 2000, 2499)"));
    }
    // The size is passed as 0 because the padding goes into branding_assets below; a separate
    // padding table would not belong to the program's layout.
    make_chart_database(path, accounts, label, 0, with_company_settings);
    if (min_size > 0)
        SqliteConnection(path).execute(
            QStringLiteral("INSERT INTO branding_assets (asset_key, blob_data) VALUES ('padding', zeroblob(?))"),
            {min_size});
}

// The order matters: add_sample_books() chooses its statements by the tables it finds, so the
// schema has to be there first.
void make_sample_book(const QString& path, const QString& label, qint64 min_size)
{
    make_backup_database(path, 60, label, true, min_size);
    add_sample_books(path);
}

// The table journal_entries must exist already. The name is placed between double quotes in the
// SQL, so it must not contain one itself.
void add_trigger(const QString& path, const QString& name)
{
    SqliteConnection(path).execute_script(
        QStringLiteral("CREATE TRIGGER \"%1\" AFTER DELETE ON journal_entries BEGIN "
                       "DELETE FROM journal_entry_lines WHERE journal_entry_id < OLD.id; END;")
            .arg(name));
}

// Lengthens the file behind SQLite's back: the extra bytes lie after the last page and the
// database header does not account for them.
void pad_file(const QString& path, qint64 extra)
{
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.resize(file.size() + extra);
}

QString database_label(const QString& path)
{
    try {
        SqliteConnection connection(path, SqliteConnection::OpenMode::ReadWrite);
        const Records rows =
            connection.query(QStringLiteral("SELECT business_name FROM company_settings ORDER BY id DESC LIMIT 1"));
        // The newest row, by id, gives the label. An empty table and a database error both give an
        // empty string.
        return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("business_name")).toString();
    } catch (const DatabaseError&) {
        return QString();
    }
}

qint64 count_rows(const QString& path, const QString& table)
{
    try {
        SqliteConnection connection(path, SqliteConnection::OpenMode::ReadWrite);
        // COUNT(*) returns one row even for an empty table, so first() has something to read; 0
        // means no rows and -1 means the count failed.
        return connection.query(QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"").arg(table))
            .first()
            .value(QStringLiteral("n"))
            .toLongLong();
    } catch (const DatabaseError&) {
        return -1;
    }
}

bool is_read_only(const QString& path)
{
    const auto write_bits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // A single write bit, whether for owner, group or others, is enough to make this false.
    return (QFile::permissions(path) & write_bits) == 0;
}

void add_uncheckpointed_rows(const QString& path, int rows)
{
    SqliteConnection connection(path);
    // The last connection to close normally copies the log into the database and deletes it; this
    // setting keeps the -wal file with its rows.
    sqlite3_db_config(connection.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    connection.query(QStringLiteral("PRAGMA journal_mode = WAL"));
    // Without this, SQLite would move the log into the main file by itself once it had grown to a
    // set number of pages. If wal_rows is new, the table itself is in the log too, so the main
    // file alone does not show it.
    connection.execute(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    connection.execute_script(QStringLiteral("CREATE TABLE IF NOT EXISTS wal_rows (n INTEGER)"));
    for (int i = 0; i < rows; ++i)
        connection.execute(QStringLiteral("INSERT INTO wal_rows (n) VALUES (?)"), {i});
}

// Works on copies, because closing the connection in an orderly way would undo the open
// transaction. The database needs the tables bank_transactions and document_activity_log.
void leave_interrupted_write(const QString& path, bool write_ahead_log)
{
    // The files are copied while the transaction is open: what a kill at that moment leaves.
    const QStringList companions = write_ahead_log ? QStringList{QStringLiteral("-wal"), QStringLiteral("-shm")}
                                                   : QStringList{QStringLiteral("-journal")};
    const QString copy = path + QStringLiteral(".interrupted");
    {
        SqliteConnection connection(path, SqliteConnection::OpenMode::ReadWrite);
        sqlite3_db_config(connection.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        connection.query(write_ahead_log ? QStringLiteral("PRAGMA journal_mode = WAL")
                                         : QStringLiteral("PRAGMA journal_mode = DELETE"));
        // A small cache spills the changed pages into the file (or log) before any commit.
        connection.execute(QStringLiteral("PRAGMA cache_size = 2"));
        connection.execute_script(QStringLiteral("BEGIN; DELETE FROM bank_transactions;"));
        // 400 rows with 400 hex digits each come to about 160,000 bytes, more than two cached
        // pages can hold, so changed pages have to be written out while the transaction is still
        // open.
        connection.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                          "INSERT INTO document_activity_log (document_type, document_id, activity_type, "
                                          "activity_description) SELECT 'bill', i, 'Killed', hex(randomblob(200)) FROM n"));
        // QFile::copy() does not overwrite, so a copy left from before has to go first.
        QFile::remove(copy);
        QFile::copy(path, copy);
        for (const QString& companion : companions) {
            QFile::remove(copy + companion);
            QFile::copy(path + companion, copy + companion);
        }
        // Ends the transaction in the original only; the copies keep the state from the middle of
        // it.
        connection.execute_script(QStringLiteral("ROLLBACK"));
    }
    // The original goes together with every possible companion, also those of the other journal
    // mode, so no stale log is left beside the moved copy. SQLite finds a journal by the
    // database's name plus the suffix, so each copied file must get its matching name back.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        QFile::remove(path + suffix);
        if (QFileInfo::exists(copy + suffix))
            QFile::rename(copy + suffix, path + suffix);
    }
}

FixedClock::FixedClock(const QDateTime& now)
{
    // The function holds its own copy of the moment, so the time stands still however long the
    // test runs.
    app_clock::set_now_function([now]() { return now; });
}

// Sets an empty function and not the previous one, so FixedClock objects should not overlap: the
// end of the inner one also ends the outer one's time.
FixedClock::~FixedClock() { app_clock::set_now_function({}); }

QStringList unfinished_copies(const QString& folder)
{
    QStringList found;
    // The pattern finds ".part" anywhere in a file name, so "book.db.part" and "book.db.part1"
    // both count, in hidden files and subfolders as well.
    QDirIterator it(folder, {QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

void write_file(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void add_long_journal(const QString& path, int lines)
{
    SqliteConnection connection(path);
    connection.execute(QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description) "
                                      "VALUES ('2026-01-05', 'LONG', 'A long journal')"));
    const qint64 journal = connection.last_insert_rowid();
    connection.execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, description) "
                       "SELECT ?, c.code, i, 0, printf('line %06d of a long journal', i) FROM n JOIN "
                       "(SELECT code, row_number() OVER (ORDER BY code) - 1 AS k FROM chart_of_accounts) c "
                       "ON c.k = i % 20 ORDER BY i"),
        {lines, journal});
}

void add_bank_lines(const QString& path, int lines)
{
    SqliteConnection connection(path);
    connection.execute(QStringLiteral("INSERT INTO bank_accounts (name, currency) VALUES ('Many lines', 'GBP')"));
    // Read at once, since the next insert changes the connection's last row id.
    const qint64 account = connection.last_insert_rowid();
    connection.execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount) "
                       "SELECT ?, printf('2026-01-%02d', 1 + i % 28), printf('Statement line %06d', i), i % 97 - 48 "
                       "FROM n"),
        {lines, account});
}

int page_of(const QString& path, const QString& name, TreePage which)
{
    SqliteConnection connection(path, SqliteConnection::OpenMode::ReadOnly);
    // The root page is listed in sqlite_master, so this needs no look at the tree; the name must
    // exist there. The leaves below come from dbstat, which SQLite offers only when built with it.
    if (which == TreePage::Root)
        return connection.query(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {name})
            .first()
            .value(QStringLiteral("rootpage"))
            .toInt();
    // In key order: a leaf's path in the tree sorts as its place among the entries.
    const Records leaves = connection.query(
        QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path"), {name});
    // With 5 leaves the indexes are 0, 2 and 4; with a single leaf all three choices give that
    // one. With no leaves value() falls back to an empty record, so the result is 0, a page the
    // damage helpers refuse.
    const int index = which == TreePage::FirstLeaf    ? 0
                      : which == TreePage::MiddleLeaf ? leaves.size() / 2
                                                      : leaves.size() - 1;
    return leaves.value(index).value(QStringLiteral("pageno")).toInt();
}

namespace {

int page_size_of(const QString& path)
{
    SqliteConnection connection(path, SqliteConnection::OpenMode::ReadOnly);
    return connection.query(QStringLiteral("PRAGMA page_size")).first().first().toInt();
}

}  // namespace

// Overwrites the first 8 bytes of the page, where a b-tree page has its header. The type byte
// becomes 255, which is no b-tree page type.
void damage_page(const QString& path, int page)
{
    const int page_size = page_size_of(path);
    QFile file(path);
    // Pages count from 1, so with 4096-byte pages page 3 starts at byte 8192. Page 1 is left alone
    // because the database header stands at its start.
    if (page <= 1 || page_size <= 0 || !file.open(QIODevice::ReadWrite) || !file.seek(qint64(page - 1) * page_size))
        return;
    file.write(QByteArray(8, char(0xff)));
}

// Expects a leaf page. The header stays whole and only the middle cell's pointer is changed, so
// the page still passes for a leaf until that cell is looked up.
void damage_cells(const QString& path, int page)
{
    const int page_size = page_size_of(path);
    QFile file(path);
    const qint64 start = qint64(page - 1) * page_size;
    if (page <= 1 || page_size <= 0 || !file.open(QIODevice::ReadWrite) || !file.seek(start))
        return;
    // A leaf's header is 8 bytes, the cell count at 3 and the cell pointers (two bytes each) after it.
    const QByteArray header = file.read(8);
    // The count is stored high byte first: the bytes 1 and 44 give 300.
    const int cells = (quint8(header.at(3)) << 8) | quint8(header.at(4));
    // For 4096-byte pages this is 4094, which leaves two bytes before the page's end, too few for
    // a cell.
    const int past_end = page_size - 2;
    // With 10 cells this is the pointer of cell 5, 18 bytes into the page. The seek is also needed
    // because the read moved the file position.
    file.seek(start + 8 + 2 * (cells / 2));
    file.write(QByteArray{char(past_end >> 8), char(past_end & 0xff)});
}

namespace {

// SQLite's variable-length integer at `at`: its value and its length in bytes.
QPair<quint64, int> read_varint(const QByteArray& bytes, int at)
{
    // The first eight bytes carry seven bits each, highest group first, and a set top bit says
    // that another byte follows; a ninth byte carries all its eight bits. The bytes 0x81 0x00 give
    // 128 and a length of 2.
    quint64 value = 0;
    for (int i = 0; i < 8; ++i) {
        const quint8 byte = quint8(bytes.at(at + i));
        value = (value << 7) | (byte & 0x7f);
        if (byte < 0x80)
            return {value, i + 1};
    }
    return {(value << 8) | quint8(bytes.at(at + 8)), 9};
}

// Writes `value` over a varint of `length` bytes; false when it does not fit in that length.
bool write_varint(QByteArray& bytes, int at, int length, quint64 value)
{
    // One byte holds up to 127 and two hold up to 16383. The length must stay as it was, since a
    // longer number would run over the bytes after it.
    if (length > 8 || value >= (quint64(1) << (7 * length)))
        return false;
    for (int i = length - 1; i >= 0; --i) {
        // Filled from the last byte backwards; only the last has its top bit clear. A small value
        // is padded in front, so 5 in two bytes becomes 0x80 0x05.
        bytes[at + i] = char((value & 0x7f) | (i == length - 1 ? 0 : 0x80));
        value >>= 7;
    }
    return true;
}

}  // namespace

// Makes one cell reach four bytes into its neighbour by raising the length of a text or blob
// column and the cell's payload size by the same amount, so the record still agrees with itself.
// Returns true only when a suitable cell was found and the whole page was written.
bool overlap_cells(const QString& path, int page)
{
    const int page_size = page_size_of(path);
    QFile file(path);
    const qint64 start = qint64(page - 1) * page_size;
    if (page <= 1 || page_size <= 0 || !file.open(QIODevice::ReadWrite) || !file.seek(start))
        return false;
    QByteArray bytes = file.read(page_size);
    const quint8 type = quint8(bytes.at(0));
    // 13 is a table's leaf (payload size, row id, record), 10 an index's (payload size, record).
    if (type != 13 && type != 10)
        return false;
    const int cells = (quint8(bytes.at(3)) << 8) | quint8(bytes.at(4));
    // The pointers stand in key order, which need not be the order of the cells within the page,
    // so the neighbour is searched for among all the starts.
    QVector<int> starts;
    for (int i = 0; i < cells; ++i)
        starts.append((quint8(bytes.at(8 + 2 * i)) << 8) | quint8(bytes.at(9 + 2 * i)));
    for (int offset = 0; offset < cells; ++offset) {
        // Begins in the middle and wraps round: 5 cells are tried in the order 2, 3, 4, 0, 1.
        const int cell = starts.at((cells / 2 + offset) % cells);
        const auto payload = read_varint(bytes, cell);
        int record = cell + payload.second;
        if (type == 13)
            record += read_varint(bytes, record).second;
        const int end = record + int(payload.first);
        // The cell that begins next above this one: the neighbour it is to run into.
        int next = page_size;
        for (int other : starts) {
            if (other > cell && other < next)
                next = other;
        }
        // The last cell in the page has no neighbour to run into. An end beyond the neighbour
        // means that part of the payload lies on overflow pages, so the sum does not give the
        // cell's real end.
        if (next == page_size || end > next)
            continue;
        // The gap up to the neighbour plus four bytes of it: an end of 3990 and a neighbour at
        // 4000 give 14.
        const int grow = next - end + 4;
        const auto header = read_varint(bytes, record);
        // The record's header starts with its own length, counted from the record's start,
        // followed by one serial type per column.
        for (int at = record + header.second; at < record + int(header.first);) {
            const auto serial = read_varint(bytes, at);
            // Text and blob columns (serial types 12 and up) take their length from the type.
            QByteArray grown = bytes;
            // Serial types hold a length n as 2n + 12 for blobs and 2n + 13 for text, so adding
            // twice the growth keeps the kind: 33, ten bytes of text, becomes 61, twenty-four
            // bytes, for a growth of 14. If either number does not fit its old length, the next
            // column is tried on a fresh copy of the page.
            if (serial.first >= 12 && write_varint(grown, at, serial.second, serial.first + 2 * grow) &&
                write_varint(grown, cell, payload.second, payload.first + grow)) {
                file.seek(start);
                return file.write(grown) == grown.size();
            }
            at += serial.second;
        }
    }
    return false;
}

}  // namespace testing_support
