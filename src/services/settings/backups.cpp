/*
 * Keeps the backup settings in the app settings of the books, runs the automatic backup, and
 * restores a backup over the database file. An automatic backup goes through start_auto_backup,
 * which stages a copy, then the check of that copy, then finish_auto_backup, which keeps it,
 * records its time and runs the retention; perform_auto_backup chains the three on one thread. The
 * steps share the StagedBackup, which carries the copy from one to the next. Failures come back in
 * result structs, and the failures of automatic backups also go to the console through reported.
 */
#include "services/settings/backups.h"

#include "core/app_clock.h"
#include "core/console.h"
#include "core/error_text.h"
#include "installation/backup_restore.h"
#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "installation/database_opener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace backup_settings {
namespace {

struct Frequency {
    const char* text;
    int interval_ms;
};

// The first entry doubles as the default: interval_ms falls back to it and read_settings shows its
// text when none is stored, so reordering changes both. Intervals are int milliseconds, which end
// near 24.8 days (2147483647); weekly, 7 * 86400000 = 604800000, still fits.
const Frequency kFrequencies[] = {
    {"Every hour", 3600000}, {"Every 6 hours", 21600000}, {"Every 12 hours", 43200000},
    {"Daily", 86400000},     {"Weekly", 604800000},
};

const QString kEnabledKey = QStringLiteral("auto_backup_enabled");
const QString kFrequencyKey = QStringLiteral("backup_frequency");
const QString kLastBackupKey = QStringLiteral("last_backup_time");

// Case is ignored, so "True" counts as on; any other text, "1" or an empty one included, counts as
// off.
bool is_true(const QString& value) { return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

}  // namespace

QStringList frequency_choices()
{
    QStringList choices;
    for (const Frequency& frequency : kFrequencies)
        choices.append(QString::fromLatin1(frequency.text));
    return choices;
}

int interval_ms(const QString& frequency)
{
    // The comparison is exact, case included, because the stored text is one of the choices as
    // frequency_choices gave it. "Daily" gives 86400000, while "daily" falls through to the hourly
    // interval.
    for (const Frequency& choice : kFrequencies) {
        if (frequency == QLatin1String(choice.text))
            return choice.interval_ms;
    }
    return kFrequencies[0].interval_ms;
}

QString location_key(bool packaged)
{
    return packaged ? QStringLiteral("backup_location_exe") : QStringLiteral("backup_location");
}

QString default_backup_folder() { return QDir(get_product_data_dir()).filePath(QStringLiteral("Backups")); }

Settings read_settings(DatabaseService& db, bool packaged)
{
    Settings settings;
    // The default folder is only filled in for display here. wants_timer and start_auto_backup
    // read the same key without it, so a folder shown but never saved starts no automatic backup.
    settings.location = db.get_app_setting(location_key(packaged), default_backup_folder());
    settings.auto_backup_enabled = is_true(db.get_app_setting(kEnabledKey, QStringLiteral("false")));
    settings.frequency = db.get_app_setting(kFrequencyKey, frequency_choices().first());
    settings.last_backup_time = db.get_app_setting(kLastBackupKey);
    return settings;
}

SettingsWriteResult save_settings(DatabaseService& db, bool packaged, const QString& location, bool auto_backup_enabled,
                                  const QString& frequency)
{
    // All three go in one call, under the same folder key that read_settings uses for this
    // `packaged` value; the other kind of build keeps its own folder.
    return db.set_app_settings({{location_key(packaged), location},
                                {kEnabledKey, auto_backup_enabled ? QStringLiteral("true") : QStringLiteral("false")},
                                {kFrequencyKey, frequency}});
}

bool wants_timer(DatabaseService& db, bool packaged)
{
    return is_true(db.get_app_setting(kEnabledKey, QStringLiteral("false"))) &&
           !db.get_app_setting(location_key(packaged)).isEmpty();
}

BackupTime record_backup_time(DatabaseService& db, const StagedBackup& staged)
{
    BackupTime time;
    // A connection closed by a restore would open whatever file now stands at the path.
    if (!staged.books_still_in_place()) {
        time.books_replaced = true;
        return time;
    }
    const QString now = app_clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Remembers the state found, so that a connection opened for this one write is closed again
    // and one already open is left open for its other users.
    const bool was_open = db.is_open();
    if (!was_open && !db.connect()) {
        time.error = QStringLiteral("the books could not be opened");
        return time;
    }
    const SettingsWriteResult stored = db.store_app_setting(kLastBackupKey, now);
    if (!was_open)
        db.close();
    if (!stored.success) {
        time.error = stored.error;
        return time;
    }
    time.recorded = true;
    time.time = now;
    return time;
}

QString backup_time_note(const BackupTime& time, const QString& db_path)
{
    // The order matters: replaced books leave `error` empty, so they need their own sentence
    // before the one that quotes the error.
    if (time.recorded)
        return QString();
    if (time.books_replaced)
        return QStringLiteral("Its time was not recorded: the books in %1 were replaced while the copy was being "
                              "checked, so this backup is not a copy of the books there now.")
            .arg(QDir::toNativeSeparators(db_path));
    return QStringLiteral("Its time was not recorded: it could not be stored in the books (%1).").arg(time.error);
}

bool is_backup_file_name(const QString& file_name)
{
    // Only the shape of the name is tested: "bookkeeping_backup_20240131_235959.db" matches, and
    // so would digits that form no real date. The anchors at both ends keep files with anything
    // before or after the pattern out of the retention's reach.
    static const QRegularExpression form(QStringLiteral("^bookkeeping.*_backup_[0-9]{8}_[0-9]{6}\\.db$"));
    return form.match(file_name).hasMatch();
}

int cleanup_old_backups(const QString& folder, int keep, const QString& just_made)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return 0;
    int deleted = 0;
    try {
        QFileInfoList backups;
        // Hidden files are listed too, so a hidden backup counts towards `keep`. Symbolic links
        // are left out, neither counted nor removed.
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
            if (!info.isSymLink() && is_backup_file_name(info.fileName()))
                backups.append(info);
        }
        sort_backups_newest_first(backups);
        // A clock once set ahead may have named older backups later than today's.
        if (!just_made.isEmpty()) {
            const QString made = QFileInfo(just_made).absoluteFilePath();
            const auto found = std::find_if(backups.begin(), backups.end(),
                                            [&made](const QFileInfo& info) { return info.absoluteFilePath() == made; });
            // Moves the new backup to the front and keeps the order of the rest: with the new one
            // N, the list A, B, N, C becomes N, A, B, C. If its path is not in the list, the order
            // stays as sorted.
            if (found != backups.end())
                std::rotate(backups.begin(), found, found + 1);
        }
        // Everything from this index on is deleted: with `keep` 30 and 32 backups, indexes 30 and
        // 31 go. The lower bound of 1 spares the backup just made even when `keep` is 0. A file
        // that cannot be removed is reported and the loop goes on, so one locked file does not
        // stop the rest.
        for (int i = std::max(keep, just_made.isEmpty() ? 0 : 1); i < backups.size(); ++i) {
            QFile file(backups.at(i).absoluteFilePath());
            if (file.remove()) {
                ++deleted;
                console::print(QStringLiteral("Cleaned up old backup: ") + backups.at(i).fileName());
            } else {
                console::print(QStringLiteral("Warning: Could not delete old backup ") + backups.at(i).fileName() +
                               QStringLiteral(": ") + file.errorString());
            }
        }
        if (deleted > 0)
            console::print(QStringLiteral("Backup cleanup: Kept %1 most recent backups, deleted %2 old backups")
                               .arg(keep)
                               .arg(deleted));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error during backup cleanup: ") + error_text(error));
    }
    return deleted;
}

namespace {

// Writes the console line a finished or failed attempt deserves and hands the result back
// unchanged, so callers can return through it. An attempt that did not run, or one kept with its
// time recorded, prints nothing.
AutoBackupResult reported(AutoBackupResult result)
{
    if (result.ran && !result.success) {
        // SQLite heads a damage finding with the database's name on a line of its own.
        QString error = result.error;
        // The error text may quote the finding word for word, so that part is swapped for its
        // one-line form; only the printed copy changes, and `result.error` keeps the original.
        if (!result.damage.isEmpty())
            error.replace(result.damage, damage_finding_on_one_line(result.damage));
        console::print(QStringLiteral("Warning: Auto-backup failed: ") + error);
    }
    else if (result.success && !result.time.recorded)
        console::print(QStringLiteral("Warning: Auto-backup ") + QFileInfo(result.backup_path).fileName() +
                       QStringLiteral(" was kept. ") + backup_time_note(result.time, result.db_path));
    return result;
}

}  // namespace

QString auto_backup_status(const AutoBackupResult& result)
{
    // A result that never ran has `success` false as well, so `ran` has to be looked at before
    // this line is asked for.
    if (!result.success) {
        if (!result.damage.isEmpty())
            return QStringLiteral("✗ Auto-backup failed: %1 is damaged (%2); no backup was made, the earlier ones "
                                  "are kept")
                .arg(QFileInfo(result.db_path).fileName(), damage_finding_on_one_line(result.damage));
        // The simplified text folds line breaks and runs of spaces into single spaces, which keeps
        // the status on one line.
        return QStringLiteral("✗ Auto-backup failed: ") + result.error.simplified();
    }
    QString status = QStringLiteral("✓ Auto-backup completed: ") + QFileInfo(result.backup_path).fileName();
    if (result.time.books_replaced)
        status += QStringLiteral(" (time not recorded: the books were replaced meanwhile)");
    else if (!result.time.recorded)
        status += QStringLiteral(" (time not recorded: ") + result.time.error.simplified() + QLatin1Char(')');
    return status;
}

AutoBackupResult perform_auto_backup(DatabaseService& db, bool packaged)
{
    AutoBackupStart start = start_auto_backup(db, packaged);
    // No staged copy means either no stored folder or a failed copy; `start.result` already tells
    // the two apart through `ran`.
    if (!start.staged)
        return start.result;
    BackupRestoreService::check_staged_backup(*start.staged);
    return finish_auto_backup(db, *start.staged, start.folder);
}

AutoBackupStart start_auto_backup(DatabaseService& db, bool packaged)
{
    AutoBackupStart start;
    try {
        start.folder = db.get_app_setting(location_key(packaged));
        if (start.folder.isEmpty())
            return start;
        // Set before the copy is tried, so that any failure from here on counts as an attempt and
        // is reported.
        start.result.ran = true;
        start.result.db_path = db.db_path();
        BackupResult failure;
        start.staged = BackupRestoreService::stage_backup(db.db_path(), start.folder, QString(), false, &failure);
        if (!start.staged) {
            start.result.error = failure.error;
            start.result.damage = failure.damage;
        }
    } catch (const std::exception& error) {
        // Reading the folder setting can throw before `ran` was set above; without this line
        // reported would stay silent about that failure.
        start.result.ran = true;
        start.result.error = error_text(error);
    }
    // A copy staged has not failed: its answer comes once it is checked.
    if (!start.staged)
        start.result = reported(start.result);
    return start;
}

// Expects `staged` to have been through check_staged_backup. The books' path is taken from the
// staged copy, not from `db`, so the result names the file that was copied.
AutoBackupResult finish_auto_backup(DatabaseService& db, StagedBackup& staged, const QString& folder)
{
    AutoBackupResult result;
    result.ran = true;
    result.db_path = staged.source_db_path();
    const BackupResult backup = BackupRestoreService::keep_checked_backup(staged);
    if (!backup.success) {
        result.error = backup.error;
        result.damage = backup.damage;
        // The listener is told only when the finding has not been passed on yet, which keeps one
        // damage from being announced twice.
        if (backup.damage_untold)
            tell_database_damage(result.db_path, backup.damage);
        return reported(result);
    }
    result.success = true;
    result.backup_path = backup.backup_path;
    // The backup is already kept at this point, so a failure to store its time is noted in
    // `result.time` and leaves `success` true.
    try {
        result.time = record_backup_time(db, staged);
    } catch (const std::exception& error) {
        result.time.error = error_text(error);
    }
    // Runs only once the new copy is kept, so a failed attempt never costs an older backup. The
    // path is passed along to keep the new one out of the deletion.
    cleanup_old_backups(folder, kBackupsKept, backup.backup_path);
    return reported(result);
}

QString damaged_backup_question(const QString& db_path, const QString& damage)
{
    // Both texts go in through a single arg call, so a "%2" inside the path is left as it is.
    return QStringLiteral("The database file %1 is damaged (%2).\n\nA backup made now copies the damage with it. "
                          "Your earlier backups are kept as they are: the latest one made before the damage holds "
                          "your books as they were. A copy that SQLite's check finds damaged is not kept, whatever "
                          "you answer.\n\nBack up the damaged file anyway?")
        .arg(QDir::toNativeSeparators(db_path), damage);
}

QStringList remove_unfinished_backups(DatabaseService& db, bool packaged)
{
    try {
        // The leading :: picks the global function of the same name rather than this one.
        return ::remove_unfinished_backups(db.get_app_setting(location_key(packaged), default_backup_folder()),
                                           db.db_path());
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Warning: Could not look for unfinished backups: ") + error_text(error));
        return {};
    }
}

RestoreOutcome restore_and_open(const QString& backup_path, const QString& db_path, const DatabaseOpener& opener)
{
    const QFileInfo file(db_path);
    const auto open = [&]() -> std::shared_ptr<DatabaseService> {
        return opener ? opener(file.fileName(), file.absolutePath())
                      : open_mode_database(file.fileName(), file.absolutePath());
    };
    RestoreOutcome outcome;
    const RestoreResult restored = BackupRestoreService::restore_database(backup_path, db_path);
    outcome.success = restored.success;
    outcome.error = restored.error;
    QString open_error;
    try {
        // Opening is tried whether or not the restore succeeded, since the caller closed its store
        // and needs one again. An opener may throw or return null; both leave `outcome.db` null.
        outcome.db = open();
    } catch (const std::exception& error) {
        open_error = error_text(error);
    }
    // Three cases end here: restored and opened, restore failed but the file opens, and restore
    // failed with nothing opened. Only a restore that succeeded and then did not open goes on
    // below.
    if (outcome.db || !restored.success) {
        if (!outcome.db)
            console::print(QStringLiteral("Warning: Could not open the database after a failed restore: ") + open_error);
        return outcome;
    }
    // The restored books passed every check but do not open: the old ones go back first.
    outcome.success = false;
    // Building this message also puts the old books back from `safety_path`, so it must run before
    // the second open. `success` stays false even when that open works, because the backup asked
    // for is not in use.
    outcome.error = QStringLiteral("The restored books could not be opened: ") + open_error +
                    BackupRestoreService::put_back_note(restored.safety_path, db_path);
    try {
        outcome.db = open();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Warning: Could not open the database put back after a restore: ") +
                       error_text(error));
    }
    return outcome;
}

}  // namespace backup_settings
