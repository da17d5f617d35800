#pragma once

#include "installation/runtime_environment.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

namespace testing_support {

// The runtime environment of a packaged copy laid out in `root` as PackagedLayout lays it out
// (the folders are made when missing): for a process of a test's own that works on the layout
// its test made.
RuntimeEnvironment packaged_environment_at(const QString& root, bool separate_bundle = false);

// A packaged copy of the program in a temporary folder: "exe" (the executable's folder),
// "bundle" (the same folder unless a separate one is asked for) and "appdata" (the per-user
// application-data folder). The previous runtime environment comes back at the end.
class PackagedLayout {
public:
    explicit PackagedLayout(bool separate_bundle = false);
    ~PackagedLayout();
    PackagedLayout(const PackagedLayout&) = delete;
    PackagedLayout& operator=(const PackagedLayout&) = delete;

    QString root() const { return dir_.path(); }
    QString exe_dir() const;
    QString bundle_dir() const;
    QString app_data_dir() const;
    // "Corvella/EXE" in the application-data folder.
    QString data_dir() const;
    QString demo_db() const;
    QString live_db() const;

    // Folders under which the executable's folder counts as installed.
    void set_installed_prefixes(const QStringList& prefixes);
    void set_packaged(bool packaged);

private:
    QTemporaryDir dir_;
    RuntimeEnvironment saved_;
};

// A small database file with a chart_of_accounts table of `accounts` rows, a company_settings
// row whose business_name is `label` (so a test can tell which copy landed where) and, when
// `min_size` is given, padding that makes the file at least that large.
void make_chart_database(const QString& path, int accounts, const QString& label = QString(), qint64 min_size = 0,
                         bool with_company_settings = true);
// Adds books to such a file: a journal and a bank transaction, in tables of those names (with a
// bank account, in the program's own layout).
void add_sample_books(const QString& path);

// The same in the program's own layout, every other table empty, as a backup the program made
// holds them (a restore refuses a backup that lacks a table or a column); without
// company_settings when it is left out.
// With `min_size`, a branding image of zeros makes the file at least that large.
void make_backup_database(const QString& path, int accounts, const QString& label = QString(),
                          bool with_company_settings = true, qint64 min_size = 0);
// A sample company in the program's own layout that every check of a file from outside passes and
// that counts as a demo database with data: 60 accounts, a company called `label`, a journal and
// a bank line.
void make_sample_book(const QString& path, const QString& label, qint64 min_size = 0);
// A trigger of the file's own on the journals: deleting a journal takes other journals' lines.
void add_trigger(const QString& path, const QString& name);
// Appends `extra` bytes of zeros (without using the disk for them where the file system can).
void pad_file(const QString& path, qint64 extra);
// The business_name of the file's company_settings row; empty when unreadable.
QString database_label(const QString& path);
// The rows of a table; -1 when the file or the table cannot be read.
qint64 count_rows(const QString& path, const QString& table);
// No write permission for owner, group or others.
bool is_read_only(const QString& path);

// Leaves committed rows in the database's write-ahead log: WAL mode, `rows` rows inserted into
// a table "wal_rows", then closed without the usual checkpoint.
void add_uncheckpointed_rows(const QString& path, int rows);

// Leaves the file as a process killed in the middle of a write leaves it: a transaction that
// deleted every bank line and wrote part of that into the file, with its rollback journal (or,
// with `write_ahead_log`, its uncommitted log) beside it. SQLite's next opening for writing
// plays the journal back; until then a read-only connection refuses the file.
void leave_interrupted_write(const QString& path, bool write_ahead_log = false);

// Fixes the program's clock while alive.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& now);
    ~FixedClock();
};

// The copies a copy of the books writes before putting them in place ("*.part", with their
// journals and logs) anywhere below `folder`: a finished intake leaves none.
QStringList unfinished_copies(const QString& folder);

// Writes a plain file (for "not a database" cases).
void write_file(const QString& path, const QByteArray& content);
// The bytes of a file; empty when it cannot be read.
QByteArray read_file(const QString& path);

// Adds a journal of `lines` lines on the chart's first twenty accounts: a table of many pages,
// with an interior root, and its indexes likewise.
void add_long_journal(const QString& path, int lines);
// Adds `lines` statement lines on a new bank account of the program's own layout: a table of
// many pages, as add_long_journal's.
void add_bank_lines(const QString& path, int lines);

// Pages of the b-tree (table or index) `name` in a checkpointed file: its root, the leaf in the
// middle of its entries, and its last leaf.
enum class TreePage { Root, FirstLeaf, MiddleLeaf, LastLeaf };
int page_of(const QString& path, const QString& name, TreePage which);

// Overwrites the header of page `page`: SQLite calls the file malformed when a read reaches it.
void damage_page(const QString& path, int page);
// Points the middle cell of the b-tree page `page` past the page's end, its header and its other
// cells left sound: a read of that cell, or SQLite's cell check of the page, finds it malformed.
void damage_cells(const QString& path, int page);
// Grows the middle cell of the leaf page `page` (a table's or an index's) a few bytes into its
// neighbour, with its record grown to match (a text or blob column of it longer): every read of
// the page passes, and so does the cell check at opening, which looks only for cells that run
// off their page; SQLite's quick check finds the bytes used twice. False when the page has no
// cell that can be grown so.
bool overlap_cells(const QString& path, int page);

}  // namespace testing_support
