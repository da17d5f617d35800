#pragma once

#include "storage/sqlite_connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class OpeningProgress;

// Moving, copying and checking whole database files. SQLite keeps a write-ahead log, its
// shared-memory index or a rollback journal beside an open file; a database put in place
// beside a stale one gets the old log replayed into it, so every file operation here takes
// the companions along or removes them first. The program's own mark of a damaged file
// (below) goes with them.

// "<path>-wal", "<path>-shm", "<path>-journal" and "<path>-damaged".
QStringList database_companion_paths(const QString& db_path);

// Renames a database with its companions to "<path>.replaced_YYYYMMDD_HHMMSS" so it is never
// lost, and says so on the console. Returns the new path, or an empty string when nothing
// could be moved (the file then stays where it was).
QString move_database_aside(const QString& db_path);

// Undoes a move aside: renames `moved` and whichever companions it has back to `original`.
void put_database_back(const QString& moved, const QString& original);

// Puts a copy of the database `source` at `target` with the source's file times: written to a
// temporary file beside the target, the target's companions removed, then put in place through
// durable_files::put_file_in_place (synced to disk before the rename, the folder after).
// A source with a write-ahead log beside it is read through SQLite's online backup, so
// committed changes still in the log are part of the copy. The copy is readable and writable by
// its owner alone (0600). An existing target is replaced: callers move a user's database aside first.
// Inside an opening (OpeningProgressScope) the copy is one of its steps.
bool copy_database_file(const QString& source, const QString& target, QString* error = nullptr);

// The first half of copy_database_file: the copy written beside `target` as
// "<target>.XXXXXX.part", not yet in place, so that it can be looked at first. Returns its path,
// or an empty string with `error`. Callers put it in place or discard it. `copied`, when given, is
// told how many bytes are written so far as a copy of the file's bytes goes (not through a log).
QString stage_database_copy(const QString& source, const QString& target, QString* error = nullptr,
                            const std::function<void(qint64 bytes)>& copied = {});
// Removes a staged copy and its companions.
void discard_staged_copy(const QString& staged);

// The number of `width` bytes (at most 8) at `at`, most significant first, as SQLite's database
// and log headers store theirs.
quint64 big_endian_number(const QByteArray& bytes, int at, int width);

// The same staged copy made of the source's bytes alone: the file is never opened by SQLite, so
// neither it nor its write-ahead log or shared memory changes in any way. The frames its
// write-ahead log holds (what SQLite's recovery would read) go beside the copy as
// "<copy>-wal", for the copy's first opening to take in; bytes after them do not. `copied`, when
// given, is told how many bytes are written so far as the copy goes.
QString stage_database_bytes(const QString& source, const QString& target, QString* error = nullptr,
                             const std::function<void(qint64 bytes)>& copied = {});

// "bookkeeping_demo.db (405.70 MB)": a file as the window over its copy names it, the size kept
// on one line.
QString file_name_and_size(const QString& name, qint64 bytes);

// How many bytes stage_database_bytes has written in this process, log frames included: a file
// refused before any copy leaves it as it was.
qint64 database_bytes_staged();

// The same byte for byte, without opening the source as a database (a file SQLite cannot read).
bool copy_database_bytes(const QString& source, const QString& target, QString* error = nullptr);

// Whose file times a copy read from a connection carries: the source's, or the moment it was
// written (a backup, which is ordered by when it was made).
enum class CopyTimes { Source, Written };

// The same, reading from a connection that is already open on the source database.
bool backup_database_file(SqliteConnection& source, const QString& target, QString* error = nullptr,
                          CopyTimes times = CopyTimes::Source);
// Its first half, as stage_database_copy: the copy staged beside `target`, not yet in place.
QString stage_database_backup(SqliteConnection& source, const QString& target, QString* error = nullptr,
                              CopyTimes times = CopyTimes::Source);

// Puts the database file `staged` in place of `target` (synced, renamed, folder synced),
// removing any companions left beside `target` first. Callers move a user's database aside
// before. `renamed` tells whether `target` is now the staged file, also on a failure.
bool put_database_in_place(const QString& staged, const QString& target, QString* error = nullptr,
                           bool* renamed = nullptr);

// Removes the temporary copies an interrupted copy left beside the database: whole copies of
// the books that nothing else would ever remove. Every copy is written as "<target>.XXXXXX.part"
// before it is put in place; the targets beside a book are the book itself, its restore safety
// copies ("<name>.old_YYYYMMDD_HHMMSS") and the backups made beside it
// ("<stem>_backup_YYYYMMDD_HHMMSS.db"); an older demo start copied its sample in through
// "<name>.incoming". Their log files go too. Returns the removed paths. Every copy also removes
// what an earlier copy to its own target left.
QStringList remove_unfinished_copies(const QString& db_path);

// The same for a backup folder: the unfinished copies of the backups this program makes of
// either mode's books, "bookkeeping_backup_YYYYMMDD_HHMMSS.db.XXXXXX.part" and
// "bookkeeping_demo_backup_...", and, when given, of `source_db_path`
// ("<stem>_backup_YYYYMMDD_HHMMSS.db.XXXXXX.part"), with their companions. Another program's
// files in the folder are left alone, whatever their names.
QStringList remove_unfinished_backups(const QString& backup_dir, const QString& source_db_path = QString());

// Which file stands at a database's path. A restore, or the books put back after one, renames
// another file into place: the same path, another file, whatever it holds. Only compared.
struct DatabaseFileIdentity {
    // Of the file system (-1 for no file).
    qint64 device = -1;
    qint64 inode = -1;
    // How many times this process has put a file in place at the path or moved one aside from it,
    // since an inode freed may be given to the next file.
    quint64 placed = 0;
    bool operator==(const DatabaseFileIdentity& other) const
    {
        return device == other.device && inode == other.inode && placed == other.placed;
    }
    bool operator!=(const DatabaseFileIdentity& other) const { return !(*this == other); }
};
DatabaseFileIdentity database_file_identity(const QString& db_path);

// Whether a file begins with SQLite's own bytes: a database, a write-ahead log or a rollback
// journal, whatever its name.
bool holds_sqlite_bytes(const QString& path);

// Sets the modification and access times of `target` to those of `source`.
bool copy_file_times(const QString& source, const QString& target);

// What a quick look at a database file finds: whether it opens as a database, holds
// `key_table`, and how many rows that table has. A file another connection keeps locked is
// reported as busy.
struct DatabaseFileCheck {
    enum class State { Missing, Unreadable, MissingTable, Busy, Ready };
    State state = State::Missing;
    qint64 row_count = 0;
};
DatabaseFileCheck check_database_file(const QString& path, const QString& key_table);

// Whether a database file holds anything entered into it: a row in a table other than those
// a new database is seeded with when it is made (settings, currencies, the chart's categories
// and accounts, e-mail templates). A missing or zero-byte file holds nothing; a file that cannot
// be read counts as holding entries, so that whatever is in it is kept.
bool database_holds_entries(const QString& path);

// Whether a database file can be used as it is. A missing or empty (zero-byte) file is a new
// database and is usable. A file SQLite calls "not a database" or malformed is damaged; a file
// that cannot be read at all (no permission, locked) is unreachable, which says nothing about
// its bytes. The file is only read: nothing in it changes, but for a rollback journal a write
// killed midway left beside it, which is played back first (as SQLite does at any opening for
// writing; until then it reads nothing), so the file is judged as last committed.
// Reading the whole file takes a second on a large book, so unless it carries the damage mark
// (below) the check reads what SQLite reads to open it (header, page count against the file's
// size, schema) and each table's and index's first and last entries, down from their roots,
// with every cell of each page it reads checked to lie within its page.
// Damage it does not reach (a page in the middle of a table) fails the statement that reaches
// it with SQLite's "database disk image is malformed", which marks the file. A file found usable
// is not read again while neither it nor its write-ahead log has changed since (size,
// modification and status-change times), so one opening reads it once however many steps ask.
struct DatabaseFileHealth {
    enum class State { Usable, Damaged, Unreachable };
    State state = State::Usable;
    // The engine's words ("file is not a database", "database disk image is malformed").
    QString reason;
};
// The whole-file read of a large marked file is a step `progress` is told of.
DatabaseFileHealth check_database_health(const QString& path, OpeningProgress* progress = nullptr);

// SQLite's quick check of the whole file on `connection`: its first finding, or an empty string
// when it finds nothing. Damage is a finding, not an error; an error the check meets (the file
// cannot be read, the check was interrupted) throws DatabaseError.
QString quick_check_finding(SqliteConnection& connection);

// "<path>-damaged": left beside a file in which SQLite found damage while the program used it
// (a page the structure check does not read), holding SQLite's words. Its next check reads the
// whole file (SQLite's quick check), and removes the mark when that finds nothing.
QString database_damage_marker(const QString& db_path);

// SQLite's words kept in the file's damage mark, or nothing when the file carries none.
std::optional<QString> database_damage_found(const QString& db_path);

// SQLite's finding as one line, for the console and the status bar: a check heads its finding
// with the database's name ("*** in database main ***") on a line of its own, which goes; what
// is left is joined with "; ".
QString damage_finding_on_one_line(const QString& finding);

// A statement found the file damaged: the mark is written, the console says so, and the listener
// is told, once per mark. The file's remembered check is forgotten.
void mark_database_damaged(const QString& db_path, const QString& reason);
// The same without telling the listener, for a caller that tells the user itself: true when the
// mark is new, so that the listener would have been told (tell_database_damage, if ever).
bool mark_database_damaged_quietly(const QString& db_path, const QString& reason);
void tell_database_damage(const QString& db_path, const QString& reason);

// Told on the thread of the statement that found the damage; none by default.
using DatabaseDamageListener = std::function<void(const QString& db_path, const QString& reason)>;
void set_database_damage_listener(DatabaseDamageListener listener);

// The program's own connection has finished writing to a file found usable (the store's opening
// builds and upgrades it; closing checkpoints its log): the file counts as checked as it now is,
// so the next step of the same start does not read it again. A file not found usable before is
// left to its next check.
void note_database_left_usable(const QString& path);

// How many times this process has read a file's structure: the checks the remembered answers
// did not spare.
qint64 database_structure_reads();
