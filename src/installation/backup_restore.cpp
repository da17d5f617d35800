#include "installation/backup_restore.h"

#include "core/app_clock.h"
#include "core/console.h"
#include "core/error_text.h"
#include "core/private_files.h"
#include "installation/coa_validation.h"
#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "installation/demo_database_protection.h"
#include "installation/deployment.h"
#include "installation/runtime_environment.h"
#include "storage/database_schema.h"
#include "storage/journal_totals.h"
#include "storage/sqlite_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

namespace {

const char* const kInvalidBackup = "Backup file is not a valid SQLite database";
const char* const kProtectedDemo =
    "Cannot restore: The demo database is protected and cannot be deleted, edited, or replaced. "
    "Switch to Live Mode to use your own data.";
const char* const kTargetInUse =
    "Cannot restore: the database is still open in another window or program. Close it and try again.";
const char* const kForeignSchema =
    "Cannot restore: the backup holds database objects this program does not make, which could change "
    "the books unseen: ";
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

// What a look into a backup finds. A backup worth restoring is a database of this program: it
// holds every table the program makes, comes from this version or an older one, passes SQLite's
// quick check and is its pages and nothing more.
struct BackupCheck {
    // Why the file is refused; empty when it may be restored.
    QString refusal;
    qint64 accounts = 0;
};

// The file's size against what its header says the database takes: bytes added after the last
// page (or a file cut short) mean it is not the copy a backup writes. Read from the header, so a
// file with gigabytes appended is answered at once. Empty when the sizes agree or the header is
// not SQLite's (the engine then says what it is).
QString size_refusal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QString();
    const auto number = [&header](int at, int bytes) {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | static_cast<unsigned char>(header.at(at + i));
        return value;
    };
    const quint64 page_size = number(16, 2) == 1 ? 65536 : number(16, 2);
    if (page_size < 512)
        return QString();
    // The page count in the header holds only while its change counter agrees (SQLite 3.7.0 on).
    const quint64 pages = number(28, 4);
    const bool counted = pages > 0 && number(24, 4) == number(92, 4);
    const quint64 size = static_cast<quint64>(file.size());
    const quint64 expected = counted ? pages * page_size : size - size % page_size;
    if (size == expected)
        return QString();
    return QStringLiteral("Cannot restore: the backup file is %1, but the database in it takes %2. A backup holds "
                          "its database and nothing more, so this file is damaged or has had something added to "
                          "it. Choose another backup.")
        .arg(BackupRestoreService::format_file_size(static_cast<qint64>(size)),
             BackupRestoreService::format_file_size(static_cast<qint64>(expected)));
}

// Triggers and views run on every write or read of the books, and a table of another program
// has no business in them; indexes change nothing and SQLite's own "sqlite_" tables are its own.
// The journal totals and their triggers are the program's own only as it writes them.
QStringList foreign_schema_objects(const Records& objects, const QSet<QString>& own_tables)
{
    QStringList foreign;
    for (const Record& object : objects) {
        const QString type = object.value(QStringLiteral("type")).toString();
        const QString name = object.value(QStringLiteral("name")).toString();
        if (type == QLatin1String("table") &&
            (own_tables.contains(name) || name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)))
            continue;
        if (journal_totals::is_own_object(type, name, object.value(QStringLiteral("sql")).toString()))
            continue;
        foreign.append(type + QStringLiteral(" \"") + name + QLatin1Char('"'));
    }
    return foreign;
}

BackupCheck check_backup(const QString& path)
{
    BackupCheck check;
    check.refusal = QString::fromLatin1(kInvalidBackup);
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0)
        return check;
    if (const QString refusal = size_refusal(path); !refusal.isEmpty()) {
        check.refusal = refusal;
        return check;
    }
    try {
        DemoWritableGuard writable(path);
        SqliteConnection connection(path, SqliteConnection::OpenMode::ReadWrite);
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
        if (missing.size() * 2 > static_cast<int>(schema::tables().size())) {
            check.refusal = QString::fromLatin1(kNotTheseBooks);
            return check;
        }
        const Records version = connection.query(QStringLiteral("PRAGMA user_version"));
        if (!version.isEmpty() &&
            version.first().value(QStringLiteral("user_version")).toLongLong() > schema::kLayoutVersion) {
            check.refusal = QString::fromLatin1(kNewerVersion);
            return check;
        }
        const Records quick = connection.query(QStringLiteral("PRAGMA quick_check"));
        if (quick.size() != 1 || quick.first().first().toString() != QLatin1String("ok"))
            return check;
        // Opening the file would make a missing table anew, empty: its rows would be gone unseen.
        if (!missing.isEmpty()) {
            check.refusal = QString::fromLatin1(kMissingTables) + missing.join(QStringLiteral(", ")) +
                            QStringLiteral(". Choose a complete backup.");
            return check;
        }
        for (const char* table : kDeveloperProfileTables)
            own_tables.insert(QString::fromLatin1(table));
        const QStringList foreign = foreign_schema_objects(objects, own_tables);
        if (!foreign.isEmpty()) {
            check.refusal = QString::fromLatin1(kForeignSchema) + foreign.join(QStringLiteral(", ")) + QLatin1Char('.');
            return check;
        }
        check.accounts = connection.query(QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts"))
                             .first()
                             .value(QStringLiteral("n"))
                             .toLongLong();
        check.refusal.clear();
    } catch (const DatabaseError&) {
        check.refusal = QString::fromLatin1(kInvalidBackup);
    }
    return check;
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
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("Warning: the journal totals of ") + path +
                       QStringLiteral(" are kept as restored: ") + error.message());
    }
}

}  // namespace

BackupResult BackupRestoreService::backup_database(const QString& source_db_path, const QString& backup_dir,
                                                    const QString& backup_name)
{
    if (!QFileInfo(source_db_path).isFile())
        return {false, QString(), QStringLiteral("Source database not found: ") + source_db_path};
    try {
        if (!private_files::make_folder(backup_dir))
            return {false, QString(), QStringLiteral("Backup failed: could not create the folder ") + backup_dir};
        const QString plain = plain_file_name(backup_name);
        const QString name = plain.isEmpty() ? QFileInfo(source_db_path).completeBaseName() +
                                                   QStringLiteral("_backup_") + app_clock::file_stamp()
                                             : plain;
        const QString backup_path = QDir(backup_dir).filePath(name + QStringLiteral(".db"));

        // The online backup reads committed changes still in the write-ahead log as well.
        DemoWritableGuard writable(source_db_path);
        SqliteConnection source(source_db_path, SqliteConnection::OpenMode::ReadWrite);
        QString error;
        if (!backup_database_file(source, backup_path, &error))
            return {false, QString(), QStringLiteral("Backup failed: ") + error};
        const QFileInfo written(backup_path);
        if (!written.isFile() || written.size() == 0)
            return {false, QString(), QStringLiteral("Backup file was not created properly")};
        return {true, backup_path, QString()};
    } catch (const std::exception& error) {
        return {false, QString(), QStringLiteral("Backup failed: ") + error_text(error)};
    }
}

RestoreResult BackupRestoreService::restore_database(const QString& backup_path, const QString& target_db_path)
{
    if (!QFileInfo::exists(backup_path))
        return {false, QStringLiteral("Backup file not found: ") + backup_path};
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

        private_files::make_folder(QFileInfo(target_db_path).absolutePath());
        if (target_exists) {
            const QString safety_path = target_db_path + QStringLiteral(".old_") + app_clock::file_stamp();
            const RestoreResult kept = lock_and_keep_safety_copy(target_db_path, safety_path);
            if (!kept.success)
                return kept;
        }
        QString error;
        if (!copy_database_file(backup_path, target_db_path, &error))
            return {false, QStringLiteral("Restore failed: ") + error};
        const QFileInfo restored(target_db_path);
        if (!restored.isFile() || restored.size() == 0)
            return {false, QStringLiteral("Restore file was not created properly")};
        forget_journal_totals(target_db_path);
        return {true, QString()};
    } catch (const std::exception& error) {
        return {false, QStringLiteral("Restore failed: ") + error_text(error)};
    }
}

QVector<BackupFileInfo> BackupRestoreService::list_backups(const QString& backup_dir)
{
    QVector<BackupFileInfo> backups;
    const QDir dir(backup_dir);
    if (backup_dir.isEmpty() || !dir.exists())
        return backups;
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Time))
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
