/*
 * Keeps the packaged build's demo database present and read-only between uses.
 * protect_demo_database() checks the file and, when it is missing or broken, hands an ordered list
 * of shipped samples to the intake code, which puts one in its place. DemoWritableGuard then lifts
 * the read-only permission for as long as a guard lives, with one shared depth counter so that
 * nested guards change permissions just at the outermost start and end. The protected path ties
 * these together: outside the packaged build it is empty, and the guards and permission switches
 * then do nothing.
 */
#include "installation/demo_database_protection.h"

#include "core/console.h"
#include "core/private_files.h"
#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "installation/incoming_books.h"
#include "installation/runtime_environment.h"
#include "storage/sqlite_connection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QVector>

#include <algorithm>

namespace {

constexpr qint64 kDemoWithDataMinimumAccounts = 50;
// 5 MiB (5 * 1024 * 1024). The comparison is strict, so a file of exactly this size does not count
// as large.
constexpr qint64 kLargeDatabaseBytes = 5242880;

// The owner's alone, like every data file of the program.
const QFileDevice::Permissions kReadOnly = QFileDevice::ReadOwner | QFileDevice::ReadUser;
// setPermissions() replaces the whole set, so both sets name the read rights too, and neither
// grants the group or others anything.
const QFileDevice::Permissions kWritable = kReadOnly | QFileDevice::WriteOwner | QFileDevice::WriteUser;

// Adds to `found` each of `names` in `folder` that is a demo database with data and not found yet.
void add_with_data(QStringList& found, const QString& folder, const QStringList& names)
{
    const QDir dir(folder);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        if (!found.contains(path) && _is_demo_db_with_data(path))
            found.append(path);
    }
}

// Gives bare file names, not paths, in whatever order the file system lists them; callers join
// them to the folder again.
QStringList listed_databases(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::NoSort);
}

// A weaker test than _is_demo_db_with_data(): the query makes SQLite read the file's header and
// schema, so a file that is no database fails here, while one with empty tables passes.
bool schema_can_be_queried(const QString& path)
{
    try {
        SqliteConnection connection(path, SqliteConnection::OpenMode::Immutable);
        connection.query(QStringLiteral("SELECT name FROM sqlite_master"));
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

void add_originals_in_bundle(QStringList& found, const QString& bundle_dir)
{
    // Position in `found` is priority. The two known names go in first; the full listing after
    // them adds the other samples with data, and the path check in add_with_data() keeps the known
    // ones from appearing twice.
    add_with_data(found, bundle_dir,
                  {QStringLiteral("bookkeeping_demo_default.db"), QStringLiteral("bookkeeping_demo_packaged.db")});
    const QStringList listed = listed_databases(bundle_dir);
    add_with_data(found, bundle_dir, listed);
    // A large sample that has lost its data still beats none at all: the largest first.
    QVector<QPair<qint64, QString>> large;
    for (const QString& name : listed) {
        const QString path = QDir(bundle_dir).filePath(name);
        const qint64 size = QFileInfo(path).size();
        // A file of 6,000,000 bytes without journal entries was left out above but qualifies here,
        // as long as its schema can be read.
        if (size > kLargeDatabaseBytes && !found.contains(path) && schema_can_be_queried(path))
            large.append({size, path});
    }
    // Stable, so files of equal size keep the order in which they were listed.
    std::stable_sort(large.begin(), large.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& candidate : large)
        found.append(candidate.second);
}

void add_originals_beside_executable(QStringList& found, const QString& executable_dir)
{
    add_with_data(found, executable_dir,
                  {QStringLiteral("bookkeeping_demo_default.db"), QStringLiteral("bookkeeping_demo_packaged.db"),
                   QStringLiteral("bookkeeping_demo.db")});
    QStringList candidates;
    for (const QString& name : listed_databases(executable_dir)) {
        // Names are compared in lower case, so "My_DEMO.db" qualifies. Other databases beside the
        // program are not offered as samples, and there is no fallback for large files without
        // data here.
        const QString lower = name.toLower();
        if (lower.contains(QLatin1String("demo")) || lower.contains(QLatin1String("packaged")) ||
            lower.contains(QLatin1String("default")))
            candidates.append(name);
    }
    add_with_data(found, executable_dir, candidates);
}

// Nesting depth of the open writable windows.
int& writable_depth()
{
    // One counter for the whole program is enough, because guards count only when their path is
    // the one protected file.
    static int depth = 0;
    return depth;
}

}  // namespace

QString get_demo_db_protected_path()
{
    if (!RuntimeEnvironment::current().packaged)
        return QString();
    return _get_demo_db_path();
}

bool _is_demo_db_with_data(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    try {
        SqliteConnection connection(path, SqliteConnection::OpenMode::Immutable);
        // COUNT(*) gives one row even when nothing matches, so first() has a row to read. All four
        // tables must exist before the next query names them.
        const Records tables = connection.query(QStringLiteral(
            "SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'table' "
            "AND name IN ('chart_of_accounts', 'company_settings', 'journal_entries', 'bank_transactions')"));
        if (tables.first().value(QStringLiteral("n")).toLongLong() < 4)
            return false;
        // What the demo book holds, however small its file: a company, a chart, and books.
        const Record counts = connection
                                  .query(QStringLiteral(
                                      "SELECT (SELECT COUNT(*) FROM chart_of_accounts) AS accounts,"
                                      " EXISTS (SELECT 1 FROM company_settings) AS company,"
                                      " EXISTS (SELECT 1 FROM journal_entries) AS journals,"
                                      " EXISTS (SELECT 1 FROM bank_transactions) AS bank_lines"))
                                  .first();
        // 49 accounts fail and 50 pass, provided the company, journal and bank line tables each
        // hold at least one row.
        return counts.value(QStringLiteral("accounts")).toLongLong() >= kDemoWithDataMinimumAccounts
               && counts.value(QStringLiteral("company")).toBool() && counts.value(QStringLiteral("journals")).toBool()
               && counts.value(QStringLiteral("bank_lines")).toBool();
    } catch (const DatabaseError&) {
        return false;
    }
}

QStringList original_demo_db_candidates()
{
    const RuntimeEnvironment& environment = RuntimeEnvironment::current();
    if (!environment.packaged)
        return {};
    // Without a bundle folder the search ends here, and the executable's folder and the product
    // root are not looked at either.
    if (environment.bundle_dir.isEmpty() || !QFileInfo(environment.bundle_dir).isDir())
        return {};

    QStringList found;
    add_originals_in_bundle(found, environment.bundle_dir);
    if (!environment.executable_dir.isEmpty())
        add_originals_beside_executable(found, environment.executable_dir);
    add_with_data(found, get_product_root_dir(),
                  {QStringLiteral("EXE/EXE published DB/bookkeeping_demo_default.db"),
                   QStringLiteral("EXE/EXE published DB/bookkeeping_demo.db"),
                   QStringLiteral("EXE/bookkeeping_demo_default.db"), QStringLiteral("bookkeeping_demo_default.db")});
    return found;
}

QString get_original_demo_db_path() { return original_demo_db_candidates().value(0); }

// `success` is false only when the search for a sample ended with an error; having nothing to
// restore from counts as success. The opener takes its writable guard only on success.
DemoProtectionResult protect_demo_database()
{
    if (!RuntimeEnvironment::current().packaged)
        return {true, QStringLiteral("Protection only active in EXE mode")};
    const QString protected_path = get_demo_db_protected_path();
    if (protected_path.isEmpty())
        return {true, QStringLiteral("No protected path defined")};
    const QStringList originals = original_demo_db_candidates();
    if (originals.isEmpty())
        return {true, QStringLiteral("No original demo database found in bundle")};

    private_files::make_folder(QFileInfo(protected_path).absolutePath());
    using State = DatabaseFileCheck::State;
    // Only the state decides, not the row count: a readable file whose company_settings table is
    // empty is not replaced.
    const State state = check_database_file(protected_path, QStringLiteral("company_settings")).state;
    // A file in use elsewhere is left alone: it opened before and will again.
    const bool needs_restoring = state == State::Missing || state == State::Unreadable || state == State::MissingTable;
    if (!needs_restoring)
        return {true, QStringLiteral("Demo database protected")};
    // Writable before it may make way: the file moved aside is the user's to keep, and the opening
    // protects whatever stands here afterwards.
    if (QFileInfo::exists(protected_path))
        make_writable(protected_path);
    // A sample the checks refuse is passed over for the next; with none left the file stays as it
    // is, and the opening makes a new demo database.
    const BookSearch search = take_in_first_book_file(originals, protected_path, ReplacedBook::MovedAside);
    // `taken` is tested before `error`, so an error counts only when no sample was put in place.
    if (!search.taken.isEmpty()) {
        console::print(QStringLiteral("✓ Protected demo database restored from bundle"));
        return {true, QStringLiteral("Demo database protected")};
    }
    if (!search.error.isEmpty()) {
        console::print(QStringLiteral("Error protecting demo database: ") + search.error);
        return {false, QStringLiteral("Error: ") + search.error};
    }
    return {true, QStringLiteral("Every original demo database found was refused")};
}

bool is_demo_database_protected(const QString& db_path)
{
    if (db_path.isEmpty())
        return false;
    const QString protected_path = get_demo_db_protected_path();
    if (protected_path.isEmpty())
        return false;
    if (normalised_path(db_path) == normalised_path(protected_path))
        return true;
    // The same file reached through a link.
    const QString canonical = QFileInfo(db_path).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist. Without the first test, a
    // missing file would match a protected file that is missing as well.
    return !canonical.isEmpty() && canonical == QFileInfo(protected_path).canonicalFilePath();
}

bool can_modify_demo_database(const QString& db_path) { return !is_demo_database_protected(db_path); }

bool ensure_demo_writable_for_operation()
{
    const QString protected_path = get_demo_db_protected_path();
    if (protected_path.isEmpty() || !QFileInfo::exists(protected_path))
        return true;
    return make_writable(protected_path);
}

// A missing file is success here, unlike in make_read_only(), since an opening may end before any
// file was made.
bool restore_demo_protection()
{
    const QString protected_path = get_demo_db_protected_path();
    if (protected_path.isEmpty() || !QFileInfo::exists(protected_path))
        return true;
    return make_read_only(protected_path);
}

bool make_read_only(const QString& file_path)
{
    QFile file(file_path);
    if (!file.exists())
        return false;
    if (!file.setPermissions(kReadOnly)) {
        console::print(QStringLiteral("Warning: Could not make file read-only: ") + file.errorString());
        return false;
    }
    return true;
}

bool make_writable(const QString& file_path)
{
    QFile file(file_path);
    if (!file.exists())
        return false;
    if (!file.setPermissions(kWritable)) {
        console::print(QStringLiteral("Warning: Could not make file writable: ") + file.errorString());
        return false;
    }
    return true;
}

QString calculate_file_hash(const QString& file_path)
{
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads in blocks, so a large database is never held in memory whole: 10,000 bytes arrive as
    // 4096, 4096 and 1808.
    while (!file.atEnd()) {
        const QByteArray block = file.read(4096);
        // A failed read returns an empty block while atEnd() can still be false; leaving the loop
        // keeps it from running forever.
        if (block.isEmpty())
            break;
        hash.addData(block);
    }
    return QString::fromLatin1(hash.result().toHex());
}

DemoWritableGuard::DemoWritableGuard(const QString& db_path)
{
    if (!is_demo_database_protected(db_path))
        return;
    // Records that this guard was counted, so that the destructor lowers the depth only for guards
    // that raised it. It does not tell whether the permission change succeeded.
    active_ = true;
    // The first guard takes the depth from 0 to 1 and makes the file writable; one nested inside
    // takes it to 2 and touches nothing.
    if (writable_depth()++ == 0)
        ensure_demo_writable_for_operation();
}

DemoWritableGuard::~DemoWritableGuard()
{
    if (!active_)
        return;
    // From 2 to 1 the file stays writable for the outer guard; from 1 to 0 it becomes read-only
    // again.
    if (--writable_depth() == 0)
        restore_demo_protection();
}
