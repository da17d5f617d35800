#include "installation/database_opener.h"

#include "core/console.h"
#include "core/error_text.h"
#include "core/private_files.h"
#include "installation/assets.h"
#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "installation/demo_database_protection.h"
#include "installation/deployment.h"
#include "installation/intake_turn.h"
#include "installation/runtime_environment.h"
#include "ledger/bank_line_figures.h"
#include "ledger/transfer_linking.h"
#include "storage/database.h"
#include "storage/opening_progress.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

const char* const kCoaFileName = "Import_CoA_bookkeepig.csv";

// Where the default chart is looked for: the Assets finder, else Assets beside the folder the
// program runs from.
QString default_coa_csv_path()
{
    const QString found = get_coa_csv_path();
    if (!found.isEmpty())
        return found;
    const QDir program_dir(RuntimeEnvironment::current().executable_dir);
    const QString fallback = QDir(program_dir.absoluteFilePath(QStringLiteral("..")))
                                 .filePath(QStringLiteral("Assets/") + QLatin1String(kCoaFileName));
    return QFileInfo(fallback).isFile() ? QDir::cleanPath(fallback) : QString();
}

// A new live database of the packaged build starts with the demo database's chart.
bool copy_first_chart(DatabaseService& db)
{
    return RuntimeEnvironment::current().packaged && !db.is_demo() && copy_chart_from_demo_database(db);
}

std::shared_ptr<void> demo_writable_window(const QString& db_path)
{
    auto window = std::make_shared<DemoWritableGuard>(db_path);
    return window->active() ? std::shared_ptr<void>(window) : nullptr;
}

// The demo safeguard before the file is opened; the window keeps the protected file writable
// while the store builds and upgrades it.
std::unique_ptr<DemoWritableGuard> apply_demo_safeguard_before_open(const QString& db_path)
{
    try {
        const DemoProtectionResult protection = protect_demo_database();
        if (protection.success)
            return std::make_unique<DemoWritableGuard>(db_path);
        console::print(QStringLiteral("Warning: Demo database protection failed: ") + protection.message);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Warning: Could not apply demo database protection: ") +
                       error_text(error));
    }
    return nullptr;
}

}  // namespace

QString mode_database_folder(const QString& db_name)
{
    return QDir(get_product_data_dir())
        .filePath(is_demo_database_path(db_name) ? QStringLiteral("Demo Data") : QStringLiteral("Live Data"));
}

DatabaseOpenError::DatabaseOpenError(const QString& db_path, const QString& reason, bool folder_not_writable,
                                     int code)
    : DatabaseError(folder_not_writable
                        ? QStringLiteral("The folder %1 cannot be written, so the database %2 cannot be opened "
                                         "there (%3).")
                              .arg(QDir::toNativeSeparators(QFileInfo(db_path).absolutePath()),
                                   QFileInfo(db_path).fileName(), reason)
                        : QStringLiteral("The database file %1 cannot be opened: %2.")
                              .arg(QDir::toNativeSeparators(db_path), reason),
                    code),
      db_path_(db_path),
      reason_(reason),
      folder_not_writable_(folder_not_writable)
{
}

namespace {

// The demo safeguard around an opening: the protected file is writable while the store builds
// and upgrades it, and protected again when the opening ends, however it ends.
class DemoConstructionWindow {
public:
    explicit DemoConstructionWindow(const QString& db_path) : guard_(apply_demo_safeguard_before_open(db_path)) {}
    ~DemoConstructionWindow()
    {
        guard_.reset();
        restore_demo_protection();
    }
    DemoConstructionWindow(const DemoConstructionWindow&) = delete;
    DemoConstructionWindow& operator=(const DemoConstructionWindow&) = delete;

private:
    std::unique_ptr<DemoWritableGuard> guard_;
};

// Errors that mean the folder or the file refuses writes. "No database connection." is the
// store's own word for a connection that could not be made at all.
bool is_write_refusal(const DatabaseError& error)
{
    const int code = error.code();
    return code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM ||
           (code == 0 && error.message() == QLatin1String("No database connection."));
}

// A damaged demo database holds nothing the program cannot make again: it goes aside, never
// deleted, and the opening goes on with a new file.
void replace_damaged_demo(const QString& db_path, const QString& reason, std::optional<ReplacedDatabase>* replaced)
{
    console::print(QStringLiteral("Warning: The demo database ") + db_path +
                   QStringLiteral(" cannot be read (") + damage_finding_on_one_line(reason) +
                   QStringLiteral("); making a new one."));
    const QString moved = move_database_aside(db_path);
    if (moved.isEmpty())
        throw DatabaseOpenError(db_path, reason + QStringLiteral("; it could not be moved aside"), false);
    if (replaced)
        *replaced = ReplacedDatabase{db_path, moved, reason};
}

}  // namespace

std::shared_ptr<DatabaseService> open_mode_database(const QString& db_name, const QString& folder,
                                                    std::optional<ReplacedDatabase>* replaced,
                                                    OpeningProgress* progress)
{
    // A template or the shipped sample put in place before the file is opened is told as well.
    const OpeningProgressScope intake(progress);
    const QString dir = folder.isEmpty() ? mode_database_folder(db_name) : folder;
    const QString db_path = QDir(dir).filePath(db_name);
    // Another start may be putting this very file in place, or removing what a killed copy left
    // beside it: the opening waits its turn. A file elsewhere (a copy the developer tools make)
    // is no start's books.
    const IntakeTurn turn(db_path);
    if (!private_files::make_folder(dir))
        throw DatabaseOpenError(db_path, QStringLiteral("the folder could not be created"), true);
    // An interrupted restore or copy leaves whole copies of the books beside the file.
    remove_unfinished_copies(db_path);
    // The build from the source tree opens whatever is there.
    prepare_packaged_database_file(db_path, db_name);

    const bool demo = is_demo_database_path(db_path);
    std::optional<DemoConstructionWindow> construction_window;
    if (demo)
        construction_window.emplace(db_path);

    if (QFileInfo(db_path).isDir())
        throw DatabaseOpenError(db_path, QStringLiteral("a folder of that name stands in its place"), false);
    const DatabaseFileHealth health = check_database_health(db_path, progress);
    if (health.state == DatabaseFileHealth::State::Damaged) {
        // A damaged live database stays byte for byte as it is: only its owner may decide.
        if (!demo)
            throw DatabaseOpenError(db_path, health.reason, false);
        replace_damaged_demo(db_path, health.reason, replaced);
    }
    // A folder or file that refuses writes would open and then fail at the first save.
    QString refusal;
    if (!private_files::is_writable(dir, &refusal) || !private_files::create_file(db_path, &refusal))
        throw DatabaseOpenError(db_path, refusal, true);
    if (!private_files::is_writable(db_path, &refusal))
        throw DatabaseOpenError(db_path, QStringLiteral("the file cannot be written (") + refusal + QLatin1Char(')'),
                                false);

    DatabaseFileHooks hooks;
    hooks.default_chart_csv = default_coa_csv_path();
    hooks.fill_first_chart = copy_first_chart;
    hooks.open_window = demo_writable_window;
    // What the program itself writes is no reason to read the file again.
    hooks.closed = note_database_left_usable;
    hooks.damaged = mark_database_damaged;
    hooks.progress = progress;
    std::shared_ptr<DatabaseService> opened;
    try {
        opened = std::make_shared<DatabaseService>(db_name, dir, std::move(hooks));
    } catch (const DatabaseError& error) {
        throw DatabaseOpenError(db_path, error.message(), is_write_refusal(error), error.code());
    }
    // The bank lines' figures a change left out, worked out once here rather than by each reader.
    try {
        bank_line_figures::refresh(*opened, progress);
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("Warning: the bank line totals of ") + db_path +
                       QStringLiteral(" are left to be worked out when read: ") + error.message());
    }
    // Deleting or moving a transfer goes by the link alone: an older version's transfers get it here.
    try {
        transfer_linking::link_older_transfers(*opened, progress);
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("Warning: the transfers of ") + db_path +
                       QStringLiteral(" are left without links to their journals: ") + error.message());
    }
    construction_window.reset();
    note_database_left_usable(db_path);
    return opened;
}
