#include "installation/backup_restore.h"

#include "core/amount_text.h"
#include "core/app_clock.h"
#include "core/console.h"
#include "core/durable_files.h"
#include "core/error_text.h"
#include "core/message_lists.h"
#include "core/private_files.h"
#include "installation/coa_validation.h"
#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "installation/demo_database_protection.h"
#include "installation/intake_turn.h"
#include "installation/deployment.h"
#include "installation/runtime_environment.h"
#include "ledger/transfer_linking.h"
#include "storage/bank_line_totals.h"
#include "storage/database_schema.h"
#include "storage/journal_totals.h"
#include "storage/opening_progress.h"
#include "storage/page_cache.h"
#include "storage/sqlite_connection.h"
#include "storage/table_alterations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPair>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QVector>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace {

const char* const kInvalidBackup = "Backup file is not a valid SQLite database";
const char* const kProtectedDemo =
    "Cannot restore: The demo database is protected and cannot be deleted, edited, or replaced. "
    "Switch to Live Mode to use your own data.";
const char* const kTargetInUse =
    "Cannot restore: the database is still open in another window or program. Close it and try again.";
const char* const kForeignSchema = "database objects this program does not make, which could change the books unseen: ";
const char* const kAlteredSchema = "database objects under this program's own names but altered from what it makes, "
                                   "which could change the books unseen: ";
// Tables the developer tools copy into a packaged demo template with its demo profiles.
const char* const kDeveloperProfileTables[] = {"publication_profiles", "profile_menu_items", "profile_sub_tabs",
                                               "profile_dashboard_config"};
const char* const kTooFewAccounts =
    "Cannot restore: the backup holds fewer than 10 chart of accounts entries, so the program would "
    "replace it with its template database at the next start.";

// A caller-given name never leaves the backup folder.
QString plain_file_name(const QString& name)
{
    const QString plain = last_path_component(name).trimmed();
    if (plain == QLatin1String(".") || plain == QLatin1String(".."))
        return QString();
    return plain;
}

const char* const kNotTheseBooks = "Cannot restore: the file is not a backup of these books. It is a database, but "
                                  "of another program, and holds none of the books' own tables. Choose a backup "
                                  "that this program made.";
const char* const kNewerVersion = "Cannot restore: the backup was made by a newer version of the program; update the "
                                  "program first, then restore it.";
const char* const kMissingTables = "Cannot restore: the backup lacks tables these books keep, so what they hold would "
                                   "be lost: ";

// Why a file is refused: in the restore's words, and as a clause about the file ("it holds ...")
// for the other places a file becomes the books.
struct Refusal {
    QString restore;
    QString reason;
    bool empty() const { return restore.isEmpty(); }
};

Refusal invalid_database() { return {QString::fromLatin1(kInvalidBackup), QStringLiteral("it is not an SQLite database")}; }

QString bytes_text(quint64 bytes)
{
    return format_amount(static_cast<double>(bytes), 0) + (bytes == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
}

// What the file's header says against the file itself, read from the header alone so that a file
// with gigabytes appended is answered at once. Bytes added after the last page (or a file cut
// short) mean it is not the copy a backup writes; a write version above 2 makes SQLite open the
// file read-only, so the books could be looked at but never saved. Empty when all agrees; a file
// that does not begin with SQLite's header is no database.
Refusal header_refusal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return invalid_database();
    const auto number = [&header](int at, int bytes) { return big_endian_number(header, at, bytes); };
    // 1 for a rollback journal, 2 for a write-ahead log; SQLite reads no file above its read
    // version and writes none above its write version.
    const quint64 write_version = number(18, 1);
    if (write_version > 2)
        return {QStringLiteral("Cannot restore: the backup's header marks it as a file SQLite may read but not write "
                               "(file format write version %1, where these books use 1 or 2), so nothing could be "
                               "saved in the books once restored. Choose another backup.")
                    .arg(write_version),
                QStringLiteral("its header marks it as a file SQLite may read but not write (file format write "
                               "version %1, where the books use 1 or 2), so nothing could be saved in it")
                    .arg(write_version)};
    const quint64 page_size = number(16, 2) == 1 ? 65536 : number(16, 2);
    if (page_size < 512)
        return {};
    // The page count in the header holds only while its change counter agrees (SQLite 3.7.0 on).
    const quint64 pages = number(28, 4);
    const bool counted = pages > 0 && number(24, 4) == number(92, 4);
    const quint64 size = static_cast<quint64>(file.size());
    const quint64 expected = counted ? pages * page_size : size - size % page_size;
    if (size == expected)
        return {};
    const QString difference = size > expected ? bytes_text(size - expected) + QStringLiteral(" more")
                                               : bytes_text(expected - size) + QStringLiteral(" fewer");
    return {QStringLiteral("Cannot restore: the backup file is %1, but the database in it takes %2 (%3). A backup "
                           "holds its database and nothing more, so this file is damaged or has had something added "
                           "to it. Choose another backup.")
                .arg(bytes_text(size), bytes_text(expected), difference),
            QStringLiteral("the file is %1, but the database in it takes %2 (%3): it is damaged or has had something "
                           "added to it")
                .arg(bytes_text(size), bytes_text(expected), difference)};
}

// Triggers and views run on every write or read of the books, and a table of another program
// has no business in them; plain indexes change nothing (a unique one is read with its table)
// and SQLite's own "sqlite_" tables are its own.
// The journal and bank line totals and their triggers are the program's own only as it writes
// them: one of their names holding other SQL is the program's object altered. So is one of the
// books' own tables declaring what the program does not (a foreign key that cascades a delete),
// named with what is altered.
Refusal schema_refusal(SqliteConnection& connection, const Records& objects, const QSet<QString>& own_tables)
{
    QStringList foreign;
    QStringList altered;
    for (const Record& object : objects) {
        const QString type = object.value(QStringLiteral("type")).toString();
        const QString name = object.value(QStringLiteral("name")).toString();
        if (type == QLatin1String("table") && own_tables.contains(name)) {
            const QStringList alterations = schema::table_alterations(connection, name);
            if (!alterations.isEmpty())
                altered.append(QStringLiteral("table \"") + name + QStringLiteral("\" (") +
                               listed_items(alterations, 5, QStringLiteral("; ")) + QLatin1Char(')'));
            continue;
        }
        if (type == QLatin1String("table") && name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        const QString sql = object.value(QStringLiteral("sql")).toString();
        if (journal_totals::is_own_object(type, name, sql) || bank_line_totals::is_own_object(type, name, sql))
            continue;
        const QString named = type + QStringLiteral(" \"") + name + QLatin1Char('"');
        if (journal_totals::has_own_name(type, name) || bank_line_totals::has_own_name(type, name))
            altered.append(named);
        else
            foreign.append(named);
    }
    QStringList held;
    if (!foreign.isEmpty())
        held.append(QString::fromLatin1(kForeignSchema) + foreign.join(QStringLiteral(", ")));
    if (!altered.isEmpty())
        held.append(QString::fromLatin1(kAlteredSchema) + altered.join(QStringLiteral(", ")));
    if (held.isEmpty())
        return {};
    return {QStringLiteral("Cannot restore: the backup holds ") + held.join(QStringLiteral("; and ")) +
                QLatin1Char('.'),
            QStringLiteral("it holds ") + held.join(QStringLiteral("; and "))};
}

// SQLite's full check: unlike the quick check it compares every index with its table, so a
// changed row that an index still lists (two accounts of one code) is found.
Refusal integrity_refusal(SqliteConnection& connection)
{
    const Records findings = connection.query(QStringLiteral("PRAGMA integrity_check(4)"));
    if (findings.size() == 1 && findings.first().first().toString() == QLatin1String("ok"))
        return {};
    QStringList lines;
    for (const Record& finding : findings)
        lines.append(finding.first().toString());
    const QString reported = QStringLiteral(" SQLite's integrity check reports:\n") + bulleted_list(lines, 3);
    return {QStringLiteral("Cannot restore: the backup is damaged.") + reported + QStringLiteral("\nChoose another backup."),
            QStringLiteral("it is damaged;") + reported};
}

// Rows that name a parent row the backup lacks (a journal line of no journal) would show on
// no report, or on the wrong one.
Refusal foreign_key_refusal(SqliteConnection& connection)
{
    QMap<QString, qint64> broken;
    connection.query_each(QStringLiteral("PRAGMA foreign_key_check"), {}, [&broken](const RowView& row) {
        broken[row.text(0) + QStringLiteral(" to ") + row.text(2)] += 1;
    });
    if (broken.isEmpty())
        return {};
    QStringList lines;
    for (auto it = broken.cbegin(); it != broken.cend(); ++it) {
        const QString table = it.key().section(QStringLiteral(" to "), 0, 0);
        const QString parent = it.key().section(QStringLiteral(" to "), 1);
        lines.append(QStringLiteral("%1: %2 %3 naming a row of %4 that is not there")
                         .arg(table)
                         .arg(it.value())
                         .arg(it.value() == 1 ? QStringLiteral("row") : QStringLiteral("rows"), parent));
    }
    const QString listed = bulleted_list(lines, 10);
    return {QStringLiteral("Cannot restore: rows of the backup refer to rows it does not hold:\n") + listed +
                QStringLiteral("\nChoose another backup."),
            QStringLiteral("rows in it refer to rows it does not hold:\n") + listed};
}

// Each table's columns against the program's own. A column the program reads that the backup
// lacks breaks the pages that read it, unless the opening adds it as it does to older files; a
// column the program does not know is harmless only when an insert may leave it out.
Refusal column_refusal(SqliteConnection& connection)
{
    QStringList missing;
    QStringList unfillable;
    for (const schema::Table& table : schema::tables()) {
        const QString name = QString::fromLatin1(table.name);
        // Table names come from the layout, never from the file. Generated columns too: one
        // standing in for a column of the program's is named as altered, not as missing.
        const Records info = connection.query(QStringLiteral("PRAGMA table_xinfo(\"%1\")").arg(name));
        if (info.isEmpty())
            continue;
        QStringList present;
        for (const Record& column : info)
            present.append(column.value(QStringLiteral("name")).toString());
        if (name == QLatin1String("exchange_rates") && schema::is_old_exchange_rates_layout(present))
            continue;
        QSet<QString> known;
        for (const schema::Column& column : table.columns) {
            const QString column_name = QString::fromLatin1(column.name);
            known.insert(column_name);
            if (!present.contains(column_name) && !schema::added_when_missing(name, column_name))
                missing.append(name + QLatin1Char('.') + column_name);
        }
        for (const Record& column : info) {
            const QString column_name = column.value(QStringLiteral("name")).toString();
            if (known.contains(column_name))
                continue;
            // An insert never fills a generated column.
            const bool not_null = column.value(QStringLiteral("notnull")).toInt() != 0 &&
                                  column.value(QStringLiteral("hidden")).toInt() == 0;
            const bool has_default = !column.value(QStringLiteral("dflt_value")).isNull();
            if (not_null && !has_default)
                unfillable.append(name + QLatin1Char('.') + column_name);
        }
    }
    QStringList refusals;
    QStringList reasons;
    if (!missing.isEmpty()) {
        const QString what = QStringLiteral(" keep, so the pages that read them would fail:\n") + bulleted_list(missing, 10);
        refusals.append(QStringLiteral("Cannot restore: the backup's tables lack columns these books") + what);
        reasons.append(QStringLiteral("its tables lack columns the books") + what);
    }
    if (!unfillable.isEmpty()) {
        const QString what = QStringLiteral("have columns this program does not know and may not leave empty, so "
                                            "nothing could be added to those tables:\n") +
                             bulleted_list(unfillable, 10);
        refusals.append(QStringLiteral("Cannot restore: the backup's tables ") + what);
        reasons.append(QStringLiteral("its tables ") + what);
    }
    if (refusals.isEmpty())
        return {};
    return {refusals.join(QStringLiteral("\n\n")) + QStringLiteral("\nChoose a backup this program made."),
            reasons.join(QStringLiteral("\n\nand "))};
}

BackupCheck refused(const Refusal& refusal) { return {refusal.restore, refusal.reason}; }

}  // namespace

BackupCheck BackupRestoreService::check_backup_header(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return refused(invalid_database());
    return refused(header_refusal(path));
}

BackupCheck BackupRestoreService::check_backup(const QString& path)
{
    if (BackupCheck header = check_backup_header(path); !header.refusal.isEmpty())
        return header;
    BackupCheck check;
    try {
        DemoWritableGuard writable(path);
        SqliteConnection connection(path, SqliteConnection::OpenMode::ReadWrite);
        // The full integrity check reads every page, then looks each row up in every index of its
        // table: through SQLite's default cache of 2 MiB, most of those lookups are reads from the
        // system.
        connection.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(book_page_cache_kib(path)));
        const Records objects = connection.query(QStringLiteral(
            "SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', 'view', 'table') ORDER BY type, name"));
        QSet<QString> present;
        for (const Record& object : objects) {
            if (object.value(QStringLiteral("type")).toString() == QLatin1String("table"))
                present.insert(object.value(QStringLiteral("name")).toString());
        }
        QStringList missing;
        QSet<QString> own_tables;
        for (const schema::Table& table : schema::tables()) {
            const QString name = QString::fromLatin1(table.name);
            own_tables.insert(name);
            if (!present.contains(name))
                missing.append(name);
        }
        // Most of the books' tables gone is no damaged backup of them but someone else's file.
        if (missing.size() * 2 > static_cast<int>(schema::tables().size()))
            return refused({QString::fromLatin1(kNotTheseBooks),
                            QStringLiteral("it is a database of another program, holding none of the books' own "
                                           "tables")});
        const Records version = connection.query(QStringLiteral("PRAGMA user_version"));
        if (!version.isEmpty() &&
            version.first().value(QStringLiteral("user_version")).toLongLong() > schema::kLayoutVersion)
            return refused({QString::fromLatin1(kNewerVersion),
                            QStringLiteral("it was made by a newer version of the program")});
        // Opening the file would make a missing table anew, empty: its rows would be gone unseen.
        if (!missing.isEmpty())
            return refused({QString::fromLatin1(kMissingTables) + missing.join(QStringLiteral(", ")) +
                                QStringLiteral(". Choose a complete backup."),
                            QStringLiteral("it lacks tables the books keep: ") + missing.join(QStringLiteral(", "))});
        for (const auto& refusal_of : {integrity_refusal, foreign_key_refusal, column_refusal}) {
            if (const Refusal refusal = refusal_of(connection); !refusal.empty())
                return refused(refusal);
        }
        for (const char* table : kDeveloperProfileTables)
            own_tables.insert(QString::fromLatin1(table));
        if (const Refusal refusal = schema_refusal(connection, objects, own_tables); !refusal.empty())
            return refused(refusal);
        check.accounts = connection.query(QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts"))
                             .first()
                             .value(QStringLiteral("n"))
                             .toLongLong();
    } catch (const DatabaseError& error) {
        // A file SQLite reads as a database but finds broken inside is damaged, not foreign.
        if (error.code() != SQLITE_CORRUPT)
            return refused(invalid_database());
        return refused({QStringLiteral("Cannot restore: the backup is damaged (%1). Choose another backup.")
                            .arg(error.message()),
                        QStringLiteral("it is damaged (%1)").arg(error.message())});
    }
    return check;
}

namespace {

// A connection to a copy of books kept in a write-ahead log leaves the log files beside it.
void remove_companions_of(const QString& path)
{
    for (const QString& companion : database_companion_paths(path))
        QFile::remove(companion);
}

// The staged copy opened as the program will use it, for writing: a file SQLite takes as
// read-only would be put in place and then refuse every save. Nothing is written.
Refusal write_refusal(const QString& staged)
{
    QString refusal;
    try {
        SqliteConnection connection(staged, SqliteConnection::OpenMode::ReadWrite);
        connection.execute_script(QStringLiteral("BEGIN IMMEDIATE; ROLLBACK"));
        if (sqlite3_db_readonly(connection.handle(), "main") == 1)
            refusal = QStringLiteral("SQLite opens it read-only");
    } catch (const DatabaseError& error) {
        refusal = error.message();
    }
    remove_companions_of(staged);
    if (refusal.isEmpty())
        return {};
    return {QStringLiteral("Cannot restore: a copy of the backup could not be written as the books are (%1), so "
                           "nothing could be saved in them once restored. Choose another backup.")
                .arg(refusal),
            QStringLiteral("a copy of it could not be written as the books are (%1), so nothing could be saved in it")
                .arg(refusal)};
}

// What a file from outside is taken in for, as the window over the intake says it.
const char* const kCopyingText = "Copying %1 for the %2...";
const char* const kCheckingText = "Checking the copy of %1, every page of it, before it becomes the %2...";

QString intake_text(const char* text, const QString& source, const QString& target)
{
    const QFileInfo file(source);
    return QString::fromLatin1(text).arg(file_name_and_size(file.fileName(), file.size()),
                                         is_demo_database_path(target) ? QStringLiteral("demo database")
                                                                       : QStringLiteral("live database"));
}

// Takes the target for itself and writes the safety copy from that connection. In exclusive
// locking mode the lock outlives the empty transaction, and while another connection has the
// file open in write-ahead-log mode the lock cannot be had at all. (An idle connection in
// rollback-journal mode holds no lock and cannot be seen.)
RestoreResult lock_and_keep_safety_copy(const QString& target, const QString& safety_path)
{
    std::unique_ptr<SqliteConnection> connection;
    try {
        connection = std::make_unique<SqliteConnection>(target, SqliteConnection::OpenMode::ReadWrite);
        sqlite3_busy_timeout(connection->handle(), 0);
        connection->execute_script(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT"));
    } catch (const DatabaseError& error) {
        if (error.is_busy())
            return {false, QString::fromLatin1(kTargetInUse)};
        // Not a database SQLite can lock: keep its bytes as they are.
        connection.reset();
        QString copy_error;
        if (!copy_database_bytes(target, safety_path, &copy_error))
            return {false, QStringLiteral("Restore failed: could not copy ") + target + QStringLiteral(" to ") +
                               safety_path + QStringLiteral(": ") + copy_error};
        return {true, QString()};
    }
    QString error;
    if (!backup_database_file(*connection, safety_path, &error))
        return {false, QStringLiteral("Restore failed: ") + error};
    return {true, QString()};
}

// The totals a restored file carries were kept by another copy of the books: its next opening
// makes them again from its own journals.
void forget_journal_totals(const QString& path)
{
    try {
        SqliteConnection connection(path, SqliteConnection::OpenMode::ReadWrite);
        journal_totals::drop(connection);
        bank_line_totals::drop(connection);
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("Warning: the journal totals of ") + path +
                       QStringLiteral(" are kept as restored: ") + error.message());
    }
}

}  // namespace

QDateTime backup_made_at(const QFileInfo& backup)
{
    static const QRegularExpression stamp(QStringLiteral("_(\\d{8}_\\d{6})\\.db$"));
    const QRegularExpressionMatch match = stamp.match(backup.fileName());
    if (match.hasMatch()) {
        const QDateTime named = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd_HHmmss"));
        if (named.isValid())
            return named;
    }
    return backup.lastModified();
}

void sort_backups_newest_first(QFileInfoList& backups)
{
    QVector<QPair<QDateTime, QFileInfo>> dated;
    dated.reserve(backups.size());
    for (const QFileInfo& backup : backups)
        dated.append({backup_made_at(backup), backup});
    std::sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        if (a.second.lastModified() != b.second.lastModified())
            return a.second.lastModified() > b.second.lastModified();
        return a.second.fileName() > b.second.fileName();
    });
    for (int i = 0; i < dated.size(); ++i)
        backups[i] = dated.at(i).second;
}

StagedBackup::StagedBackup(QString source_db_path, QString backup_path, QString staged_path, QString damage,
                           bool copy_damaged)
    : source_db_path_(std::move(source_db_path)), backup_path_(std::move(backup_path)),
      staged_path_(std::move(staged_path)), damage_(std::move(damage)), copy_damaged_(copy_damaged)
{
}

StagedBackup::~StagedBackup() { discard_staged_copy(staged_path_); }

bool StagedBackup::books_still_in_place() const { return database_file_identity(source_db_path_) == source_identity_; }

void StagedBackup::stop_check()
{
    std::lock_guard<std::mutex> lock(checking_mutex_);
    stopped_ = true;
    if (checking_)
        sqlite3_interrupt(checking_);
}

BackupResult BackupRestoreService::backup_database(const QString& source_db_path, const QString& backup_dir,
                                                    const QString& backup_name, bool copy_damaged)
{
    BackupResult failure;
    const std::shared_ptr<StagedBackup> staged =
        stage_backup(source_db_path, backup_dir, backup_name, copy_damaged, &failure);
    if (!staged)
        return failure;
    check_staged_backup(*staged);
    BackupResult backup = keep_checked_backup(*staged);
    if (backup.damage_untold) {
        tell_database_damage(source_db_path, backup.damage);
        backup.damage_untold = false;
    }
    return backup;
}

std::shared_ptr<StagedBackup> BackupRestoreService::stage_backup(const QString& source_db_path,
                                                                 const QString& backup_dir, const QString& backup_name,
                                                                 bool copy_damaged, BackupResult* failure)
{
    const auto fail = [failure](const QString& error, const QString& damage) {
        if (failure)
            *failure = {false, QString(), error, damage};
        return std::shared_ptr<StagedBackup>();
    };
    if (!QFileInfo(source_db_path).isFile())
        return fail(QStringLiteral("Source database not found: ") + source_db_path, QString());
    // A copy of damaged books restores the damage: the backups made before it are the ones to keep.
    const QString damage = database_damage_found(source_db_path).value_or(QString());
    if (!damage.isEmpty() && !copy_damaged)
        return fail(QStringLiteral("The database file %1 is damaged (%2), so no backup was made: it would copy the "
                                   "damage. Your earlier backups are kept as they are.")
                        .arg(QDir::toNativeSeparators(source_db_path), damage),
                    damage);
    try {
        if (!private_files::make_folder(backup_dir))
            return fail(QStringLiteral("Backup failed: could not create the folder ") + backup_dir, damage);
        const QString plain = plain_file_name(backup_name);
        const QString name = plain.isEmpty() ? QFileInfo(source_db_path).completeBaseName() +
                                                   QStringLiteral("_backup_") + app_clock::file_stamp()
                                             : plain;
        const QString backup_path = QDir(backup_dir).filePath(name + QStringLiteral(".db"));
        // A backup cut short leaves a whole copy of the books behind under a temporary name.
        remove_unfinished_backups(backup_dir, source_db_path);

        const DatabaseFileIdentity identity = database_file_identity(source_db_path);
        // The online backup reads committed changes still in the write-ahead log as well.
        DemoWritableGuard writable(source_db_path);
        SqliteConnection source(source_db_path, SqliteConnection::OpenMode::ReadWrite);
        QString error;
        const QString staged = stage_database_backup(source, backup_path, &error, CopyTimes::Written);
        if (staged.isEmpty())
            return fail(QStringLiteral("Backup failed: ") + error, damage);
        auto staged_backup = std::make_shared<StagedBackup>(source_db_path, backup_path, staged, damage, copy_damaged);
        staged_backup->source_identity_ = identity;
        return staged_backup;
    } catch (const std::exception& error) {
        return fail(QStringLiteral("Backup failed: ") + error_text(error), damage);
    }
}

void BackupRestoreService::check_staged_backup(StagedBackup& staged)
{
    staged.checked_ = true;
    staged.marked_ = false;
    staged.finding_.clear();
    staged.check_error_.clear();
    if (staged.staged_path_.isEmpty()) {
        staged.check_error_ = QStringLiteral("the copy is gone");
        return;
    }
    try {
        SqliteConnection connection(staged.staged_path_, SqliteConnection::OpenMode::ReadOnly);
        {
            std::lock_guard<std::mutex> lock(staged.checking_mutex_);
            if (!staged.stopped_)
                staged.checking_ = connection.handle();
        }
        // The connection is not interrupted once it is let go.
        const auto let_go = qScopeGuard([&staged] {
            std::lock_guard<std::mutex> lock(staged.checking_mutex_);
            staged.checking_ = nullptr;
        });
        if (staged.checking_)
            staged.finding_ = quick_check_finding(connection);
        else
            staged.check_error_ = QStringLiteral("the check was stopped");
    } catch (const DatabaseError& error) {
        // Damage that stops the check itself is what it looks for.
        if (error.code() == SQLITE_CORRUPT || error.code() == SQLITE_NOTADB)
            staged.finding_ = error.message();
        else
            staged.check_error_ = error.message();
    }
    remove_companions_of(staged.staged_path_);
    // The books are marked now: an answer that never comes (the window closed) loses nothing.
    if (!staged.finding_.isEmpty())
        staged.marked_ = mark_database_damaged_quietly(staged.source_db_path_, staged.finding_);
}

BackupResult BackupRestoreService::keep_checked_backup(StagedBackup& staged)
{
    const QString staged_path = std::exchange(staged.staged_path_, QString());
    if (!staged.finding_.isEmpty()) {
        discard_staged_copy(staged_path);
        QString error = QStringLiteral("No backup was made: SQLite's check of the copy of %1 found it damaged (%2), so "
                                       "the copy was removed. Your earlier backups are kept as they are.")
                            .arg(QDir::toNativeSeparators(staged.source_db_path_), staged.finding_);
        if (staged.copy_damaged_)
            error += QStringLiteral(" A copy that fails the check is never kept, even when you ask to back up the "
                                    "damaged file.");
        return {false, QString(), error, staged.finding_, std::exchange(staged.marked_, false)};
    }
    if (!staged.checked_ || !staged.check_error_.isEmpty()) {
        discard_staged_copy(staged_path);
        return {false, QString(),
                QStringLiteral("Backup failed: the copy could not be checked (%1), so it was removed.")
                    .arg(staged.checked_ ? staged.check_error_ : QStringLiteral("no check was made")),
                staged.damage_};
    }
    QString error;
    bool renamed = false;
    if (!put_database_in_place(staged_path, staged.backup_path_, &error, &renamed)) {
        if (!renamed)
            discard_staged_copy(staged_path);
        return {false, QString(), QStringLiteral("Backup failed: ") + error, staged.damage_};
    }
    const QFileInfo written(staged.backup_path_);
    if (!written.isFile() || written.size() == 0)
        return {false, QString(), QStringLiteral("Backup file was not created properly"), staged.damage_};
    return {true, staged.backup_path_, QString(), staged.damage_};
}

StagedCopy BackupRestoreService::stage_restore_copy(const QString& source_path, const QString& target_db_path,
                                                    bool check_copy)
{
    StagedCopy copy;
    const auto refuse = [&copy](const BackupCheck& check) {
        copy.refusal = check.refusal;
        copy.reason = check.reason;
        return !check.refusal.isEmpty();
    };
    try {
        // Read before anything is copied: a file with gigabytes appended costs no copy.
        if (check_copy && refuse(check_backup_header(source_path)))
            return copy;
        // A file from outside is copied and checked inside an opening, which tells of both.
        OpeningStep intake(check_copy ? OpeningProgressScope::current() : nullptr,
                           intake_text(kCopyingText, source_path, target_db_path), database_bytes(source_path));
        if (check_copy)
            copy.path = stage_database_bytes(source_path, target_db_path, &copy.error,
                                             [&intake](qint64 bytes) { intake.advance(bytes); });
        else
            copy.path = stage_database_copy(source_path, target_db_path, &copy.error);
        if (copy.path.isEmpty())
            return copy;
        intake.go_on(intake_text(kCheckingText, source_path, target_db_path), 0);
        // Each check opens the copy on a connection of its own, away from the window.
        bool turned_away = false;
        intake.run_aside([&] {
            turned_away = check_copy && refuse(check_backup(copy.path));
            if (!turned_away)
                turned_away = refuse(refused(write_refusal(copy.path)));
            if (turned_away)
                return;
            forget_journal_totals(copy.path);
            transfer_linking::drop_untrusted_links(copy.path);
            // What the checks and the log's changes wrote is not the copy's own time.
            copy_file_times(source_path, copy.path);
            // Its bytes reach the disk while the intake is told rather than when it is put in place
            // (which syncs it again, then at no cost); a failure here is met there.
            if (check_copy)
                durable_files::file_layer().sync_file(copy.path, nullptr);
        });
        if (!turned_away)
            return copy;
    } catch (const std::exception& error) {
        copy.error = error_text(error);
    }
    discard_staged_copy(copy.path);
    copy.path.clear();
    return copy;
}

RestoreResult BackupRestoreService::restore_database(const QString& backup_path, const QString& target_db_path)
{
    if (!QFileInfo::exists(backup_path))
        return {false, QStringLiteral("Backup file not found: ") + backup_path};
    QString staged;
    try {
        const BackupCheck backup = check_backup(backup_path);
        if (!backup.refusal.isEmpty())
            return {false, backup.refusal};
        if (is_demo_database_protected(target_db_path))
            return {false, QString::fromLatin1(kProtectedDemo)};
        const bool target_exists = QFileInfo(target_db_path).isFile();
        if (!is_demo_database_path(target_db_path) && target_exists) {
            const CoaValidationResult validation = validate_coa_for_restore(backup_path, target_db_path);
            if (!validation.success)
                return {false, validation.error};
        }
        if (RuntimeEnvironment::current().packaged && backup.accounts < kMinimumChartAccounts)
            return {false, QString::fromLatin1(kTooFewAccounts)};

        // A start opening these books removes the copies an interrupted restore left beside
        // them: it waits until this one's copy is in place.
        const IntakeTurn turn(target_db_path);
        private_files::make_folder(QFileInfo(target_db_path).absolutePath());
        const StagedCopy copy = stage_restore_copy(backup_path, target_db_path);
        if (!copy.refusal.isEmpty())
            return {false, copy.refusal};
        if (copy.path.isEmpty())
            return {false, QStringLiteral("Restore failed: ") + copy.error};
        staged = copy.path;
        QString error;
        QString safety_path;
        if (target_exists) {
            safety_path = target_db_path + QStringLiteral(".old_") + app_clock::file_stamp();
            const RestoreResult kept = lock_and_keep_safety_copy(target_db_path, safety_path);
            if (!kept.success) {
                discard_staged_copy(staged);
                return kept;
            }
        }
        bool renamed = false;
        const bool placed = put_database_in_place(staged, target_db_path, &error, &renamed);
        if (!renamed)
            discard_staged_copy(staged);
        staged.clear();
        if (placed && QFileInfo(target_db_path).isFile() && QFileInfo(target_db_path).size() > 0)
            return {true, QString(), safety_path};
        error = placed ? QStringLiteral("Restore file was not created properly") : QStringLiteral("Restore failed: ") + error;
        // Whatever failed once the books were replaced, they go back before the answer.
        if (renamed)
            error += put_back_note(safety_path, target_db_path);
        return {false, error, safety_path};
    } catch (const std::exception& error) {
        discard_staged_copy(staged);
        return {false, QStringLiteral("Restore failed: ") + error_text(error)};
    }
}

bool BackupRestoreService::put_back_replaced_database(const QString& safety_path, const QString& target_db_path,
                                                      QString* error)
{
    if (safety_path.isEmpty()) {
        // There were no books before the restore: the file goes, as it came.
        bool removed = !QFileInfo::exists(target_db_path) || QFile::remove(target_db_path);
        for (const QString& companion : database_companion_paths(target_db_path))
            removed = (!QFileInfo::exists(companion) || QFile::remove(companion)) && removed;
        if (!removed && error)
            *error = QStringLiteral("could not remove ") + target_db_path;
        return removed;
    }
    // The safety copy stays: safety copies are never removed.
    return copy_database_bytes(safety_path, target_db_path, error);
}

QString BackupRestoreService::put_back_note(const QString& safety_path, const QString& target_db_path)
{
    QString error;
    if (put_back_replaced_database(safety_path, target_db_path, &error))
        return safety_path.isEmpty() ? QStringLiteral("\n\nThe restored file was removed.")
                                     : QStringLiteral("\n\nYour books were put back as they were before the restore.");
    return QStringLiteral("\n\nYour books could not be put back (%1); they are kept in %2.")
        .arg(error, QDir::toNativeSeparators(safety_path));
}

QVector<BackupFileInfo> BackupRestoreService::list_backups(const QString& backup_dir)
{
    QVector<BackupFileInfo> backups;
    const QDir dir(backup_dir);
    if (backup_dir.isEmpty() || !dir.exists())
        return backups;
    QFileInfoList files = dir.entryInfoList({QStringLiteral("*.db")}, QDir::Files);
    sort_backups_newest_first(files);
    for (const QFileInfo& info : files)
        backups.append({info.absoluteFilePath(), info.fileName(), info.size(), info.lastModified()});
    return backups;
}

qint64 BackupRestoreService::get_backup_size(const QString& backup_dir)
{
    qint64 total = 0;
    for (const BackupFileInfo& backup : list_backups(backup_dir))
        total += backup.size;
    return total;
}

QString BackupRestoreService::format_file_size(qint64 size_bytes)
{
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    double size = static_cast<double>(size_bytes);
    int unit = 0;
    while (size >= 1024.0 && unit < 4) {
        size /= 1024.0;
        ++unit;
    }
    return QString::number(size, 'f', 2) + QLatin1Char(' ') + QString::fromLatin1(units[unit]);
}

QString BackupRestoreService::get_database_path(const QString& db_name, const QString& custom_path)
{
    const QString folder = custom_path.isEmpty() ? get_product_root_dir() : custom_path;
    private_files::make_folder(folder);
    return QDir(folder).filePath(db_name);
}
