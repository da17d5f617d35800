#pragma once

#include "installation/database_files.h"

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QVector>

#include <memory>
#include <mutex>
#include <utility>

struct sqlite3;

struct BackupResult {
    bool success = false;
    QString backup_path;
    QString error;
    // When the source carries the damage mark, SQLite's words: the backup was refused for it, or
    // made anyway as asked.
    QString damage;
    // The check of the copy has just marked the books damaged (`damage`) and nobody was told: the
    // caller tells the user, with the rest of its answer or through tell_database_damage.
    bool damage_untold = false;
};

// A backup copied beside its place as "<backup>.XXXXXX.part" and not kept yet: SQLite's quick
// check of the copy decides whether it ever is. The copy is made from the books on the caller's
// thread; the check reads the copy alone, so it may run on any thread. Dropped before it was kept,
// the copy is removed.
class StagedBackup {
public:
    StagedBackup(QString source_db_path, QString backup_path, QString staged_path, QString damage, bool copy_damaged);
    ~StagedBackup();
    StagedBackup(const StagedBackup&) = delete;
    StagedBackup& operator=(const StagedBackup&) = delete;

    // Stops a check under way from any thread (the window closing): the copy is then not kept.
    void stop_check();

    const QString& source_db_path() const { return source_db_path_; }
    // Whether the file at the books' path is still the one copied: not replaced since (a restore
    // while the copy was checked), whatever the file now holds.
    bool books_still_in_place() const;

private:
    friend class BackupRestoreService;

    QString source_db_path_;
    // Which file the books were when copied.
    DatabaseFileIdentity source_identity_;
    QString backup_path_;
    // Empty once the copy was put in place or removed.
    QString staged_path_;
    // The books' damage mark when they were copied anyway, as asked.
    QString damage_;
    bool copy_damaged_ = false;
    // What the check found: SQLite's first finding (empty for none), or why it could not look.
    bool checked_ = false;
    QString finding_;
    QString check_error_;
    // The check's finding marked the books, which carried no mark before.
    bool marked_ = false;
    // The connection of a check under way, for stop_check.
    std::mutex checking_mutex_;
    sqlite3* checking_ = nullptr;
    bool stopped_ = false;
};

struct RestoreResult {
    RestoreResult(bool success = false, QString error = QString(), QString safety_path = QString())
        : success(success), error(std::move(error)), safety_path(std::move(safety_path))
    {
    }
    bool success = false;
    QString error;
    // The copy of the replaced books beside them; empty when none was made.
    QString safety_path;
};

// What a look into a book file from outside finds: a backup to restore, or the demo book the
// start-up fills an empty demo database from. A file worth taking is a database of this program:
// it holds every table the program makes with the columns the program reads and writes, and no
// trigger, view or table of another's making; it comes from this version or an older one, passes
// SQLite's full integrity and foreign key checks, can be written, and is its pages and nothing more.
struct BackupCheck {
    // Why the file is refused, in the restore's words; empty when it may be taken.
    QString refusal;
    // The same as a clause about the file ("it holds ..."), for the other places a file becomes
    // the books, which say it in words of their own.
    QString reason;
    qint64 accounts = 0;
};

// A checked file copied beside the books it is to become, not yet in place.
struct StagedCopy {
    // Empty when no copy is staged.
    QString path;
    // Why the file or its copy was refused, as BackupCheck says it; empty when neither was.
    QString refusal;
    QString reason;
    // The copy could not be made.
    QString error;
};

struct BackupFileInfo {
    QString path;
    QString filename;
    qint64 size = 0;
    QDateTime modified;  // local time
};

// When a backup was made: the local date and time its name carries ("..._YYYYMMDD_HHMMSS.db", as
// backup_database names it), else, for a name without a real date and time, the file's
// modification time. Never the books' own file time, which stands still while they are in a
// write-ahead log.
QDateTime backup_made_at(const QFileInfo& backup);
// Newest made first; backups made in the same second by file time, then by name.
void sort_backups_newest_first(QFileInfoList& backups);

// Copies a database file to a backup and a backup back over a database file. Knows nothing of
// pages or connections: the caller closes its own connection before a restore and opens the
// file again afterwards through open_mode_database. No operation throws; failures come back
// with their text.
class BackupRestoreService {
public:
    // "<name>_backup_YYYYMMDD_HHMMSS.db" in `backup_dir`, or `backup_name` + ".db"; its file
    // times are those of the moment it was written. A source that SQLite found damaged (its
    // damage mark) is refused, naming the damage, unless `copy_damaged` asks for the copy anyway:
    // such a backup would carry the damage with it. Every copy is checked with SQLite's quick
    // check before it is kept: one that fails is removed and the books get their damage mark, as
    // when a read meets damage; the error names what the check found. Runs the three steps below
    // one after the other on the caller's thread.
    static BackupResult backup_database(const QString& source_db_path, const QString& backup_dir,
                                        const QString& backup_name = QString(), bool copy_damaged = false);
    // The backup in three steps, so that the check can run away from the window. The copy, staged
    // beside its place; null with `failure` when no copy was made (a source carrying the damage
    // mark is refused unless `copy_damaged`).
    static std::shared_ptr<StagedBackup> stage_backup(const QString& source_db_path, const QString& backup_dir,
                                                      const QString& backup_name, bool copy_damaged,
                                                      BackupResult* failure);
    // SQLite's quick check of the staged copy, on a connection of the calling thread's own. Damage
    // found marks the books at once, whatever becomes of the answer; the listener of damage is
    // left to the answer (keep_checked_backup's `damage_untold`), so that the user is told once.
    static void check_staged_backup(StagedBackup& staged);
    // The checked copy put in place, or removed when the check found damage or could not end.
    static BackupResult keep_checked_backup(StagedBackup& staged);
    // The checks of a file from outside before it becomes the books.
    static BackupCheck check_backup(const QString& path);
    // Their first step alone, read from the file's size and the first 100 bytes: no database, or a
    // size its header does not account for.
    static BackupCheck check_backup_header(const QString& path);
    // A file copied beside `target_db_path` and made ready to be the books: opened for writing as
    // they will be, and without the totals and counts kept beside the journals and bank lines,
    // which were kept by another copy of the books: the next opening makes them again from the
    // file's own rows. Transfer links that name no transfer of their lines' banks are dropped.
    // The file has passed check_backup, or, with `check_copy`, its header is read first and then
    // its bytes are copied (stage_database_bytes) and the copy is checked before anything else:
    // what is checked is what becomes the books, and the source, never opened by SQLite, stays
    // byte for byte with its log files. The copy keeps the source's file times. The caller puts
    // the copy in place or discards it. The copy and its checks take seconds on a large file: with
    // `check_copy` they are a step of the opening under way on this thread (OpeningProgressScope),
    // when there is one, the checks run aside meanwhile.
    static StagedCopy stage_restore_copy(const QString& source_path, const QString& target_db_path,
                                         bool check_copy = false);
    // Keeps the replaced file as "<target>.old_YYYYMMDD_HHMMSS". The backup is checked whole before
    // anything is written; a failure once the books were replaced puts them back before it returns.
    static RestoreResult restore_database(const QString& backup_path, const QString& target_db_path);
    // Undoes a restore that replaced the books: the safety copy is copied back in place (and
    // kept), or, when there were no books before, the restored file is removed.
    static bool put_back_replaced_database(const QString& safety_path, const QString& target_db_path,
                                           QString* error = nullptr);
    // The same, as the sentence that ends a failed restore's message.
    static QString put_back_note(const QString& safety_path, const QString& target_db_path);

    // The ".db" files of the folder, newest made first (backup_made_at).
    static QVector<BackupFileInfo> list_backups(const QString& backup_dir);
    static qint64 get_backup_size(const QString& backup_dir);
    // "1.50 KB", "500.00 B".
    static QString format_file_size(qint64 size_bytes);
    // The file in `custom_path`, or else in the "Corvella" data folder; the folder is created.
    static QString get_database_path(const QString& db_name = QStringLiteral("bookkeeping.db"),
                                     const QString& custom_path = QString());
};
