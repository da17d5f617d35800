#pragma once

#include "installation/backup_restore.h"
#include "storage/database.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Backups of the open database file from the settings page: where they go, how often the
// automatic ones run and how many of them are kept.
namespace backup_settings {

// How many automatic backups the retention keeps.
constexpr int kBackupsKept = 30;

// The frequency list, in its order.
QStringList frequency_choices();
// Milliseconds between automatic backups; hourly for a text that is none of the choices.
int interval_ms(const QString& frequency);

// The app setting that holds the backup folder: one for the packaged program, one for a build
// from the sources.
QString location_key(bool packaged);
// "Backups" in the program's data folder ("Corvella", and "EXE" when packaged).
QString default_backup_folder();

struct Settings {
    // The stored folder, or the default one when none is stored.
    QString location;
    bool auto_backup_enabled = false;
    // The stored frequency text ("Every hour" when none is stored).
    QString frequency;
    // Empty while no backup was made from the page.
    QString last_backup_time;
};
Settings read_settings(DatabaseService& db, bool packaged);
// The folder, the switch and the frequency, together.
SettingsWriteResult save_settings(DatabaseService& db, bool packaged, const QString& location, bool auto_backup_enabled,
                                  const QString& frequency);
// Whether the stored settings ask for a timer: the switch on and a folder stored.
bool wants_timer(DatabaseService& db, bool packaged);

// Whether a backup's time went into the books it is a copy of, and why not.
struct BackupTime {
    bool recorded = false;
    // "YYYY-MM-DD HH:MM:SS" (local time), once recorded.
    QString time;
    // The file at the books' path is no longer the one copied (a restore while the copy was
    // checked): the books there now are not those the backup holds.
    bool books_replaced = false;
    // Why the time could not be stored in the books (the engine's words).
    QString error;
};
// Stores now as the last backup time of `db`, the books `staged` copied, while they are still the
// file at their path. Books a mode switch closed while their backup was being checked are opened
// for this write alone.
BackupTime record_backup_time(DatabaseService& db, const StagedBackup& staged);
// "Its time was not recorded: …", the sentence that ends an answer whose time was not recorded
// (empty once recorded). `db_path`: the books the backup was made of.
QString backup_time_note(const BackupTime& time, const QString& db_path);

// The name of a backup the program makes of one of its databases:
// "bookkeeping…_backup_YYYYMMDD_HHMMSS.db".
bool is_backup_file_name(const QString& file_name);

// Keeps the newest `keep` backups of the folder by when they were made (backup_made_at) and
// deletes the older ones; no other file is touched. The backup `just_made`, when given, is always
// one of those kept, whatever the names of the others say. Gives the number deleted. Console
// lines report each step.
int cleanup_old_backups(const QString& folder, int keep = kBackupsKept, const QString& just_made = QString());

struct AutoBackupResult {
    // False when no folder is stored: nothing was tried.
    bool ran = false;
    bool success = false;
    QString backup_path;
    QString error;
    // The books backed up, and SQLite's words when they are damaged (the failure's reason).
    QString db_path;
    QString damage;
    // Once kept: whether its time went into the books.
    BackupTime time;
};
// The status bar's line for an automatic backup, short enough to be read whole on a window 1280
// wide: the file names without their folders; the console has the whole reason.
QString auto_backup_status(const AutoBackupResult& result);

// One automatic backup of the open database into the stored folder, then the retention. Books
// SQLite found damaged are not backed up (the error names the damage), nor is a copy that fails
// SQLite's quick check, so the retention never lets the backups made before the damage go. The
// steps below, one after the other on the caller's thread.
AutoBackupResult perform_auto_backup(DatabaseService& db, bool packaged);

// The automatic backup in steps, so that the copy's check can run away from the window: first
// the copy of the books, staged; then BackupRestoreService::check_staged_backup on any thread;
// then finish_auto_backup.
struct AutoBackupStart {
    // Not run, or failed when no copy was staged.
    AutoBackupResult result;
    std::shared_ptr<StagedBackup> staged;
    QString folder;
};
AutoBackupStart start_auto_backup(DatabaseService& db, bool packaged);
// The checked copy kept or removed; when kept, its time is stored in `db` (record_backup_time)
// and the retention runs. Damage the check found is told to the listener of damage.
AutoBackupResult finish_auto_backup(DatabaseService& db, StagedBackup& staged, const QString& folder);

// The question before "Backup Now" copies books SQLite found damaged (`damage`, its words).
QString damaged_backup_question(const QString& db_path, const QString& damage);

// Removes what backups cut short left in the backup folder of the open database (the stored
// one, else the default): whole copies of the books under temporary names, which neither the
// backups list nor the retention counts. Run once at start; each backup does the same first.
QStringList remove_unfinished_backups(DatabaseService& db, bool packaged);

struct RestoreOutcome {
    bool success = false;
    QString error;
    // The store on the database file afterwards: the restored books, or those put back after a
    // failure; null when the file could not be opened at all.
    std::shared_ptr<DatabaseService> db;
};
// Opens a database file as every opening of the program does (name, folder).
using DatabaseOpener = std::function<std::shared_ptr<DatabaseService>(const QString&, const QString&)>;

// Restores a backup over the database file `db_path`, whose store the caller has closed, and
// opens the file as the program will use it. When that opening fails, the replaced books are
// put back and opened instead, before anything is shown. `opener` defaults to the program's.
RestoreOutcome restore_and_open(const QString& backup_path, const QString& db_path,
                                const DatabaseOpener& opener = DatabaseOpener());

}  // namespace backup_settings
