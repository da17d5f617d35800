#include "installation/database_files.h"

#include "core/app_clock.h"
#include "core/console.h"
#include "core/durable_files.h"
#include "core/private_files.h"
#include "installation/backup_restore.h"
#include "installation/data_folders.h"
#include "installation/demo_database_protection.h"
#include "storage/opening_progress.h"
#include "storage/sql_marks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <optional>

#if !defined(Q_OS_WIN)
#include <sys/stat.h>
#endif

namespace {

const char* const kCompanionSuffixes[] = {"-wal", "-shm", "-journal", "-damaged"};

void set_error(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// How many times this process has put another file at a database's path, by absolute path: a
// file's device and inode alone may come back for another file once the first is gone.
QHash<QString, quint64>& files_placed()
{
    static QHash<QString, quint64> placed;
    return placed;
}

QMutex files_placed_lock;

void note_file_placed(const QString& path)
{
    QMutexLocker lock(&files_placed_lock);
    ++files_placed()[QFileInfo(path).absoluteFilePath()];
}

bool remove_companions(const QString& db_path, QString* error)
{
    for (const QString& companion : database_companion_paths(db_path)) {
        if (QFileInfo::exists(companion) && !QFile::remove(companion)) {
            set_error(error, QStringLiteral("could not remove ") + companion);
            return false;
        }
    }
    return true;
}

bool write_backup(SqliteConnection& source, const QString& destination_path, QString* error)
{
    try {
        SqliteConnection destination(destination_path);
        sqlite3_backup* backup = sqlite3_backup_init(destination.handle(), "main", source.handle(), "main");
        if (!backup) {
            set_error(error, QString::fromUtf8(sqlite3_errmsg(destination.handle())));
            return false;
        }
        const int step = sqlite3_backup_step(backup, -1);
        const int finish = sqlite3_backup_finish(backup);
        if (step != SQLITE_DONE || finish != SQLITE_OK) {
            set_error(error, QString::fromUtf8(sqlite3_errstr(step != SQLITE_DONE ? step : finish)));
            return false;
        }
    } catch (const DatabaseError& failure) {
        set_error(error, failure.message());
        return false;
    }
    return remove_companions(destination_path, error);
}

// Tells how many bytes a copy has written so far; empty for a copy nobody follows.
using CopyListener = std::function<void(qint64 bytes)>;

bool write_bytes(const QString& source_path, QFile& destination, QString* error, const CopyListener& copied = {})
{
    QFile source(source_path);
    if (!source.open(QIODevice::ReadOnly)) {
        set_error(error, source.errorString());
        return false;
    }
    constexpr qint64 kBlock = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray block = source.read(kBlock);
        if (block.isEmpty() && source.error() != QFileDevice::NoError) {
            set_error(error, source.errorString());
            return false;
        }
        if (destination.write(block) != block.size()) {
            set_error(error, destination.errorString());
            return false;
        }
        if (copied)
            copied(destination.pos());
    }
    if (!destination.flush()) {
        set_error(error, destination.errorString());
        return false;
    }
    return true;
}

std::atomic<qint64> bytes_staged{0};

void discard_staged(const QString& staged)
{
    QFile::remove(staged);
    remove_companions(staged, nullptr);
}

// Makes a temporary file beside `target`, lets `fill` write the database into it and gives it
// the times of `times_from` (when given) and the private mode. Returns its path, or an empty
// string when it could not be made (nothing is left behind then).
QString stage_database(const QString& times_from, const QString& target,
                       const std::function<bool(QTemporaryFile&, QString*)>& fill, QString* error)
{
    const QFileInfo target_info(target);
    if (!private_files::make_folder(target_info.absolutePath())) {
        set_error(error, QStringLiteral("could not create the folder ") + target_info.absolutePath());
        return QString();
    }
    // A copy to the same target cut short earlier left a whole copy behind.
    remove_unfinished_copies(target);
    QTemporaryFile temporary(target_info.absoluteFilePath() + QStringLiteral(".XXXXXX.part"));
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        set_error(error, temporary.errorString());
        return QString();
    }
    const QString temporary_path = temporary.fileName();
    if (!fill(temporary, error)) {
        temporary.close();
        discard_staged(temporary_path);
        return QString();
    }
    temporary.close();
    if (!times_from.isEmpty())
        copy_file_times(times_from, temporary_path);
    // A copy of the books is as private as the books, whatever the source's mode.
    private_files::make_file_private(temporary_path);
    return temporary_path;
}

QString stage_bytes(const QString& source, const QString& target, QString* error, const CopyListener& copied = {})
{
    return stage_database(
        source, target,
        [&source, &copied](QTemporaryFile& temporary, QString* fill_error) {
            return write_bytes(source, temporary, fill_error, copied);
        },
        error);
}

// The length of a write-ahead log's header and the frames after it that carry its salts, as
// SQLite's recovery reads them (it also checks their sums); 0 for a log SQLite would not read.
// Only the headers are read, so a log with anything appended costs no more than its frames.
qint64 write_ahead_log_length(QFile& log)
{
    constexpr int kHeader = 32;
    constexpr int kFrameHeader = 24;
    const QByteArray header = log.read(kHeader);
    if (header.size() < kHeader || (big_endian_number(header, 0, 4) & 0xfffffffe) != 0x377f0682)
        return 0;
    const quint32 page_size = big_endian_number(header, 8, 4);
    if (page_size < 512 || page_size > 65536 || (page_size & (page_size - 1)) != 0)
        return 0;
    const QByteArray salts = header.mid(16, 8);
    const qint64 frame = kFrameHeader + qint64(page_size);
    qint64 length = kHeader;
    while (length + frame <= log.size() && log.seek(length)) {
        const QByteArray frame_header = log.read(kFrameHeader);
        if (frame_header.size() < kFrameHeader || frame_header.mid(8, 8) != salts)
            break;
        length += frame;
    }
    return length > kHeader ? length : 0;
}

bool stage_write_ahead_log(const QString& source, const QString& staged, QString* error, const CopyListener& copied)
{
    QFile log(source + QStringLiteral("-wal"));
    if (!log.exists())
        return true;
    if (!log.open(QIODevice::ReadOnly)) {
        set_error(error, log.errorString());
        return false;
    }
    qint64 remaining = write_ahead_log_length(log);
    if (remaining == 0)
        return true;
    QFile copy(staged + QStringLiteral("-wal"));
    if (!private_files::create_file(copy.fileName(), error))
        return false;
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) || !log.seek(0)) {
        set_error(error, copy.errorString());
        return false;
    }
    const qint64 database_bytes = QFileInfo(staged).size();
    while (remaining > 0) {
        const QByteArray block = log.read(std::min<qint64>(remaining, 1 << 20));
        if (block.isEmpty() || copy.write(block) != block.size()) {
            set_error(error, block.isEmpty() ? log.errorString() : copy.errorString());
            return false;
        }
        remaining -= block.size();
        bytes_staged += block.size();
        if (copied)
            copied(database_bytes + copy.pos());
    }
    return copy.flush();
}

}  // namespace

quint64 big_endian_number(const QByteArray& bytes, int at, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

QString stage_database_backup(SqliteConnection& source, const QString& target, QString* error, CopyTimes times)
{
    return stage_database(
        times == CopyTimes::Source ? source.path() : QString(), target,
        [&source](QTemporaryFile& temporary, QString* fill_error) {
            temporary.close();
            return write_backup(source, temporary.fileName(), fill_error);
        },
        error);
}

namespace {

// Puts a staged copy in place; a copy that could not be renamed never outlives the failure.
bool place_staged(const QString& staged, const QString& target, QString* error)
{
    if (staged.isEmpty())
        return false;
    if (!put_database_in_place(staged, target, error)) {
        discard_staged(staged);
        return false;
    }
    return true;
}

bool has_write_ahead_log(const QString& db_path)
{
    const QFileInfo log(db_path + QStringLiteral("-wal"));
    return log.isFile() && log.size() > 0;
}

}  // namespace

QStringList database_companion_paths(const QString& db_path)
{
    QStringList paths;
    for (const char* suffix : kCompanionSuffixes)
        paths.append(db_path + QString::fromLatin1(suffix));
    return paths;
}

QString move_database_aside(const QString& db_path)
{
    if (!QFileInfo::exists(db_path))
        return QString();
    const QString base = db_path + QStringLiteral(".replaced_") + app_clock::file_stamp();
    QString moved = base;
    for (int n = 2; QFileInfo::exists(moved); ++n)
        moved = base + QStringLiteral("_%1").arg(n);

    if (!QFile::rename(db_path, moved)) {
        console::print(QStringLiteral("ERROR: Could not move ") + db_path + QStringLiteral(" aside"));
        return QString();
    }
    for (const char* suffix : kCompanionSuffixes) {
        const QString from = db_path + QString::fromLatin1(suffix);
        if (QFileInfo::exists(from) && !QFile::rename(from, moved + QString::fromLatin1(suffix))) {
            // Half a move would separate the database from its log: put everything back.
            put_database_back(moved, db_path);
            console::print(QStringLiteral("ERROR: Could not move ") + db_path + QStringLiteral(" aside"));
            return QString();
        }
    }
    note_file_placed(db_path);
    // The renames last only once the folder's entries are on the disk.
    durable_files::file_layer().sync_folder(QFileInfo(db_path).absolutePath(), nullptr);
    console::print(QStringLiteral("Existing database ") + db_path + QStringLiteral(" moved aside to ") + moved);
    return moved;
}

void put_database_back(const QString& moved, const QString& original)
{
    QFile::rename(moved, original);
    const QStringList from = database_companion_paths(moved);
    const QStringList to = database_companion_paths(original);
    for (int i = 0; i < from.size(); ++i) {
        if (QFileInfo::exists(from.at(i)))
            QFile::rename(from.at(i), to.at(i));
    }
    durable_files::file_layer().sync_folder(QFileInfo(original).absolutePath(), nullptr);
}

bool put_database_in_place(const QString& staged, const QString& target, QString* error, bool* renamed)
{
    bool placed = false;
    const bool done = remove_companions(target, error) && durable_files::put_file_in_place(staged, target, error, &placed);
    if (placed)
        note_file_placed(target);
    if (renamed)
        *renamed = placed;
    return done;
}

QString stage_database_copy(const QString& source, const QString& target, QString* error,
                            const std::function<void(qint64 bytes)>& copied)
{
    if (!QFileInfo(source).isFile()) {
        set_error(error, QStringLiteral("source file not found: ") + source);
        return QString();
    }
    if (!has_write_ahead_log(source))
        return stage_bytes(source, target, error, copied);
    try {
        DemoWritableGuard writable(source);
        SqliteConnection connection(source, SqliteConnection::OpenMode::ReadWrite);
        return stage_database_backup(connection, target, error);
    } catch (const DatabaseError& failure) {
        set_error(error, failure.message());
        return QString();
    }
}

void discard_staged_copy(const QString& staged)
{
    if (!staged.isEmpty())
        discard_staged(staged);
}

QString stage_database_bytes(const QString& source, const QString& target, QString* error,
                             const std::function<void(qint64 bytes)>& copied)
{
    if (!QFileInfo(source).isFile()) {
        set_error(error, QStringLiteral("source file not found: ") + source);
        return QString();
    }
    const QString staged = stage_bytes(source, target, error, copied);
    if (staged.isEmpty())
        return staged;
    bytes_staged += QFileInfo(staged).size();
    if (stage_write_ahead_log(source, staged, error, copied))
        return staged;
    discard_staged(staged);
    return QString();
}

qint64 database_bytes_staged() { return bytes_staged; }

QString file_name_and_size(const QString& name, qint64 bytes)
{
    return name + QStringLiteral(" (") +
           BackupRestoreService::format_file_size(bytes).replace(QLatin1Char(' '), QChar::Nbsp) + QLatin1Char(')');
}

bool copy_database_file(const QString& source, const QString& target, QString* error)
{
    // A first run keeps a copy of each template it takes in, as long again as its intake's copy;
    // named as the copy is (its source may be a staged copy of a temporary name).
    const QFileInfo copy(target);
    OpeningStep copying(OpeningProgressScope::current(),
                        QStringLiteral("Copying %1 to %2...")
                            .arg(file_name_and_size(copy.fileName(), QFileInfo(source).size()),
                                 copy.absoluteDir().dirName()),
                        QFileInfo(source).size());
    return place_staged(stage_database_copy(source, target, error, [&copying](qint64 bytes) { copying.advance(bytes); }),
                        target, error);
}

bool copy_database_bytes(const QString& source, const QString& target, QString* error)
{
    return place_staged(stage_bytes(source, target, error), target, error);
}

bool backup_database_file(SqliteConnection& source, const QString& target, QString* error, CopyTimes times)
{
    return place_staged(stage_database_backup(source, target, error, times), target, error);
}

namespace {

QStringList remove_unfinished(const QDir& folder, const QRegularExpression& unfinished)
{
    QStringList removed;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!unfinished.match(name).hasMatch())
            continue;
        const QString path = folder.filePath(name);
        if (QFile::remove(path)) {
            removed.append(path);
            console::print(QStringLiteral("Removed an unfinished copy of the database: ") + path);
        } else {
            console::print(QStringLiteral("Warning: Could not remove the unfinished copy ") + path);
        }
    }
    return removed;
}

// The names stage_database gives a copy on its way to a target whose file name matches
// `targets` (a pattern): "<target>.XXXXXX.part", with the log files SQLite leaves beside it.
QRegularExpression unfinished_copy_names(const QString& targets)
{
    return QRegularExpression(QStringLiteral("^(?:") + targets +
                              QStringLiteral(")\\.[A-Za-z0-9]{6}\\.part(?:-wal|-shm|-journal)?$"));
}

const QString kStampPattern = QStringLiteral("_\\d{8}_\\d{6}");

}  // namespace

QStringList remove_unfinished_copies(const QString& db_path)
{
    const QFileInfo info(db_path);
    const QString name = QRegularExpression::escape(info.fileName());
    // The book itself (a restore, a template or sample put in place), its restore safety copies,
    // the backups made beside it, and the sample an older demo start copied in as "<name>.incoming".
    const QRegularExpression staged = unfinished_copy_names(
        name + QStringLiteral("(?:\\.old") + kStampPattern + QStringLiteral("|\\.incoming)?|") +
        QRegularExpression::escape(info.completeBaseName()) + QStringLiteral("_backup") + kStampPattern +
        QStringLiteral("\\.db"));
    QStringList removed = remove_unfinished(info.absoluteDir(), staged);
    const QRegularExpression incoming(QStringLiteral("^") + name + QStringLiteral("\\.incoming(?:-wal|-shm|-journal)?$"));
    removed += remove_unfinished(info.absoluteDir(), incoming);
    return removed;
}

QStringList remove_unfinished_backups(const QString& backup_dir, const QString& source_db_path)
{
    const QDir folder(backup_dir);
    if (backup_dir.isEmpty() || !folder.exists())
        return {};
    // The backups of a book are named after it (BackupRestoreService::backup_database).
    QStringList stems;
    for (const QString& book : {_get_live_db_path(), _get_demo_db_path(), source_db_path}) {
        const QString stem = QRegularExpression::escape(QFileInfo(book).completeBaseName());
        if (!book.isEmpty() && !stems.contains(stem))
            stems.append(stem);
    }
    return remove_unfinished(folder, unfinished_copy_names(QStringLiteral("(?:") + stems.join(QLatin1Char('|')) +
                                                           QStringLiteral(")_backup") + kStampPattern +
                                                           QStringLiteral("\\.db")));
}

bool holds_sqlite_bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(16);
    // The database header, the log's magic number (either byte order of its checksums) and the
    // journal's.
    static const QByteArray database("SQLite format 3\0", 16);
    static const QByteArray log_big("\x37\x7f\x06\x83", 4);
    static const QByteArray log_little("\x37\x7f\x06\x82", 4);
    static const QByteArray journal("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    return head.startsWith(database) || head.startsWith(log_big) || head.startsWith(log_little)
           || head.startsWith(journal);
}

bool copy_file_times(const QString& source, const QString& target)
{
    const QFileInfo info(source);
    if (!info.exists())
        return false;
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const bool modified = file.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
    const bool accessed = file.setFileTime(info.lastRead(), QFileDevice::FileAccessTime);
    return modified && accessed;
}

DatabaseFileCheck check_database_file(const QString& path, const QString& key_table)
{
    DatabaseFileCheck check;
    if (!QFileInfo(path).isFile())
        return check;
    try {
        DemoWritableGuard writable(path);
        SqliteConnection connection(path, SqliteConnection::OpenMode::ReadWrite);
        const Records tables = connection.query(
            QStringLiteral("SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'table' AND name = ?"),
            {key_table});
        if (tables.first().value(QStringLiteral("n")).toLongLong() == 0) {
            check.state = DatabaseFileCheck::State::MissingTable;
            return check;
        }
        // The table name comes from the program, never from outside.
        const Records rows = connection.query(QStringLiteral("SELECT COUNT(*) AS n FROM \"%1\"").arg(key_table));
        check.state = DatabaseFileCheck::State::Ready;
        check.row_count = rows.first().value(QStringLiteral("n")).toLongLong();
    } catch (const DatabaseError& failure) {
        check.state = failure.is_busy() ? DatabaseFileCheck::State::Busy : DatabaseFileCheck::State::Unreadable;
    }
    return check;
}

namespace {

// What tells that a file's bytes may have changed, for the file and its write-ahead log: its
// identity, size, and modification and status-change times to the nanosecond.
struct FileSignature {
    std::array<qint64, 7> file{};
    std::array<qint64, 7> log{};
    bool operator==(const FileSignature& other) const { return file == other.file && log == other.log; }
};

std::array<qint64, 7> stat_of(const QString& path)
{
    std::array<qint64, 7> values{};
    values.fill(-1);
#if defined(Q_OS_WIN)
    const QFileInfo info(path);
    if (info.exists())
        values = {0, 0, info.size(), info.lastModified().toMSecsSinceEpoch(), 0,
                  info.metadataChangeTime().toMSecsSinceEpoch(), 0};
#else
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return values;
    values = {qint64(status.st_dev),          qint64(status.st_ino),          qint64(status.st_size),
              qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec), qint64(status.st_ctim.tv_sec),
              qint64(status.st_ctim.tv_nsec)};
#endif
    return values;
}

FileSignature file_signature(const QString& path)
{
    return FileSignature{stat_of(path), stat_of(path + QStringLiteral("-wal"))};
}

// Files found usable, by absolute path, as they were when checked. A connection on another
// thread may find damage, so every use holds the lock.
QHash<QString, FileSignature>& usable_files()
{
    static QHash<QString, FileSignature> files;
    return files;
}

QMutex usable_files_lock;

}  // namespace

DatabaseFileIdentity database_file_identity(const QString& path)
{
    DatabaseFileIdentity identity;
    const std::array<qint64, 7> status = stat_of(path);
    identity.device = status[0];
    identity.inode = status[1];
    QMutexLocker lock(&files_placed_lock);
    identity.placed = files_placed().value(QFileInfo(path).absoluteFilePath());
    return identity;
}

bool database_holds_entries(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || (info.isFile() && info.size() == 0))
        return false;
    // What the store writes into every new file; anything else was entered.
    static const QStringList seeded = {QStringLiteral("app_settings"),   QStringLiteral("company_settings"),
                                       QStringLiteral("currencies"),     QStringLiteral("coa_categories"),
                                       QStringLiteral("chart_of_accounts"), QStringLiteral("email_templates")};
    try {
        DemoWritableGuard writable(path);
        SqliteConnection connection(path, SqliteConnection::OpenMode::ReadWrite);
        const Records tables = connection.query(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        for (const Record& table : tables) {
            const QString name = table.value(QStringLiteral("name")).toString();
            if (seeded.contains(name))
                continue;
            if (!connection.query(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(sql_identifier(name))).isEmpty())
                return true;
        }
        return false;
    } catch (const DatabaseError&) {
        return true;
    }
}

namespace {

// Guarded by usable_files_lock.
qint64 structure_reads = 0;

// Reads what SQLite reads to open the file (its header, the page count against the file's size,
// the whole schema) and the first and last entry of every table and index, which walks each
// b-tree from its root down its outermost pages: a wrong header, a file cut short, a damaged
// schema, root or edge page (with the connection's cell check, any of its cells) throw SQLite's
// own error. Pages in the middle of a table are left to the reads that reach them.
void check_structure(SqliteConnection& connection)
{
    const Records objects = connection.query(QStringLiteral(
        "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type IN ('table', 'index') AND rootpage > 0"));
    for (const Record& object : objects) {
        const QString name = object.value(QStringLiteral("name")).toString();
        if (object.value(QStringLiteral("type")).toString() == QLatin1String("table")) {
            if (object.value(QStringLiteral("sql")).toString().contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive))
                continue;
            for (const char* direction : {"ASC", "DESC"})
                connection.query(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid %2 LIMIT 1")
                                     .arg(sql_identifier(name), QLatin1String(direction)));
            continue;
        }
        // An index is walked in its own order: its first column, with the index's collation.
        // An index on an expression, or a partial one, cannot be named for that; its table was.
        const Records partial = connection.query(
            QStringLiteral("SELECT partial FROM pragma_index_list(?) WHERE name = ?"),
            {object.value(QStringLiteral("tbl_name")), name});
        if (!partial.isEmpty() && partial.first().value(QStringLiteral("partial")).toInt() != 0)
            continue;
        const Records columns =
            connection.query(QStringLiteral("SELECT name, coll FROM pragma_index_xinfo(?) WHERE seqno = 0"), {name});
        if (columns.isEmpty() || columns.first().value(QStringLiteral("name")).isNull())
            continue;
        const QString column = sql_identifier(columns.first().value(QStringLiteral("name")).toString());
        const QString collation = sql_identifier(columns.first().value(QStringLiteral("coll")).toString());
        for (const char* direction : {"ASC", "DESC"})
            connection.query(QStringLiteral("SELECT %1 FROM %2 INDEXED BY %3 ORDER BY %1 COLLATE %4 %5 LIMIT 1")
                                 .arg(column, sql_identifier(object.value(QStringLiteral("tbl_name")).toString()),
                                      sql_identifier(name), collation, QLatin1String(direction)));
    }
}

DatabaseFileHealth health_of(const DatabaseError& failure)
{
    const int code = failure.code();
    const bool damaged = code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_FORMAT;
    return {damaged ? DatabaseFileHealth::State::Damaged : DatabaseFileHealth::State::Unreachable, failure.message()};
}

// A write killed midway leaves its rollback journal beside the file, and the file half written.
// SQLite plays the journal back at the next connection that may write, and until then refuses
// to read the file read-only; the file is judged as last committed, so the journal is played
// back first, as the opening would. An empty journal is left from a finished transaction.
std::optional<DatabaseFileHealth> play_back_leftover_journal(const QString& path)
{
    const QFileInfo journal(path + QStringLiteral("-journal"));
    if (!journal.isFile() || journal.size() == 0)
        return std::nullopt;
    try {
        DemoWritableGuard writable(path);
        SqliteConnection connection(path, SqliteConnection::OpenMode::ReadWrite);
        connection.query(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    } catch (const DatabaseError& failure) {
        return health_of(failure);
    }
    return std::nullopt;
}

}  // namespace

QString quick_check_finding(SqliteConnection& connection)
{
    const Records check = connection.query(QStringLiteral("PRAGMA quick_check(1)"));
    const QString finding = check.isEmpty() ? QString() : check.first().first().toString();
    if (finding == QLatin1String("ok"))
        return QString();
    return finding.isEmpty() ? QStringLiteral("the quick check found a fault") : finding;
}

DatabaseFileHealth check_database_health(const QString& path, OpeningProgress* progress)
{
    DatabaseFileHealth health;
    const QFileInfo info(path);
    if (!info.exists() || (info.isFile() && info.size() == 0))
        return health;
    if (const std::optional<DatabaseFileHealth> failed = play_back_leftover_journal(path))
        return *failed;
    const QString key = info.absoluteFilePath();
    const FileSignature before = file_signature(path);
    // SQLite found the file damaged while the program used it: it is read whole this time.
    const QString marker = database_damage_marker(path);
    const bool suspected = QFileInfo::exists(marker);
    {
        QMutexLocker lock(&usable_files_lock);
        const auto known = usable_files().constFind(key);
        if (!suspected && known != usable_files().constEnd() && known.value() == before)
            return health;
        usable_files().remove(key);
        ++structure_reads;
    }
    const auto read = [&path](const std::function<void(SqliteConnection&)>& check) {
        SqliteConnection connection(path, SqliteConnection::OpenMode::ReadOnly);
        // Each page read has all its cells checked to lie within it, not only those the read
        // reaches: damaged cells of a tree's first or last page are found here.
        connection.execute(QStringLiteral("PRAGMA cell_size_check = ON"));
        check(connection);
    };
    try {
        if (suspected) {
            // SQLite's quick check reads the whole file, most of it in one call that never looks
            // at the progress handler: it runs aside while the step is told. How far it has come
            // cannot be told.
            OpeningStep reading(progress,
                                QStringLiteral("Reading the whole book to check it, as it was found damaged "
                                               "when last used..."),
                                0);
            QString finding;
            reading.run_aside([&read, &finding] {
                read([&finding](SqliteConnection& connection) { finding = quick_check_finding(connection); });
            });
            if (!finding.isEmpty()) {
                health.state = DatabaseFileHealth::State::Damaged;
                health.reason = finding;
            }
        } else {
            read(check_structure);
        }
    } catch (const DatabaseError& failure) {
        health = health_of(failure);
    }
    if (suspected && health.state == DatabaseFileHealth::State::Usable) {
        console::print(QStringLiteral("The database ") + path +
                       QStringLiteral(" was read whole after SQLite had found it damaged, and found sound."));
        QFile::remove(marker);
    }
    // Only a file that stayed as it was while it was read counts as known.
    if (health.state == DatabaseFileHealth::State::Usable && file_signature(path) == before) {
        QMutexLocker lock(&usable_files_lock);
        usable_files().insert(key, before);
    }
    return health;
}

QString database_damage_marker(const QString& db_path) { return db_path + QStringLiteral("-damaged"); }

std::optional<QString> database_damage_found(const QString& db_path)
{
    QFile marker(database_damage_marker(db_path));
    if (!marker.exists())
        return std::nullopt;
    const QString reason = marker.open(QIODevice::ReadOnly) ? QString::fromUtf8(marker.readAll()).trimmed() : QString();
    return reason.isEmpty() ? QStringLiteral("SQLite found it damaged") : reason;
}

QString damage_finding_on_one_line(const QString& finding)
{
    QStringList lines;
    for (const QString& line : finding.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString text = line.simplified();
        if (!text.isEmpty() && !text.startsWith(QLatin1String("***")))
            lines << text;
    }
    return lines.isEmpty() ? finding.simplified() : lines.join(QStringLiteral("; "));
}

namespace {

DatabaseDamageListener& damage_listener()
{
    static DatabaseDamageListener listener;
    return listener;
}

}  // namespace

void set_database_damage_listener(DatabaseDamageListener listener) { damage_listener() = std::move(listener); }

void mark_database_damaged(const QString& db_path, const QString& reason)
{
    if (mark_database_damaged_quietly(db_path, reason))
        tell_database_damage(db_path, reason);
}

bool mark_database_damaged_quietly(const QString& db_path, const QString& reason)
{
    const QString marker = database_damage_marker(db_path);
    if (QFileInfo::exists(marker))
        return false;
    console::print(QStringLiteral("ERROR: The database ") + db_path + QStringLiteral(" is damaged (") +
                   damage_finding_on_one_line(reason) + QStringLiteral("); it will be read whole at its next opening."));
    {
        QMutexLocker lock(&usable_files_lock);
        usable_files().remove(QFileInfo(db_path).absoluteFilePath());
    }
    QString error;
    QFile file(marker);
    if (!private_files::create_file(marker, &error) || !file.open(QIODevice::WriteOnly) ||
        file.write(reason.toUtf8() + '\n') < 0)
        console::print(QStringLiteral("Warning: Could not write ") + marker + QStringLiteral(": ") +
                       (error.isEmpty() ? file.errorString() : error));
    return true;
}

void tell_database_damage(const QString& db_path, const QString& reason)
{
    if (damage_listener())
        damage_listener()(db_path, reason);
}

void note_database_left_usable(const QString& path)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    QMutexLocker lock(&usable_files_lock);
    auto known = usable_files().find(key);
    if (known != usable_files().end())
        known.value() = file_signature(path);
}

qint64 database_structure_reads()
{
    QMutexLocker lock(&usable_files_lock);
    return structure_reads;
}
