#include "services/shell/demo_database_setup.h"

#include "core/console.h"
#include "core/private_files.h"
#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "installation/demo_database_protection.h"
#include "ledger/transfer_linking.h"
#include "storage/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void set_error(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

}  // namespace

bool demo_database_has_data(DatabaseService& demo)
{
    try {
        const Records rows = demo.query(QStringLiteral("SELECT EXISTS (SELECT 1 FROM bank_transactions) AS found"));
        return !rows.isEmpty() && rows.first().value(QStringLiteral("found")).toBool();
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("Warning: The bank lines of the demo database ") + demo.db_path() +
                       QStringLiteral(" cannot be read (") + error.message() + QStringLiteral("); it is kept as it is."));
        return true;
    }
}

QStringList demo_database_sources(const RuntimeEnvironment& environment)
{
    QStringList sources;
    if (environment.packaged) {
        const QString shipped = get_original_demo_db_path();
        if (!shipped.isEmpty())
            sources << shipped;
        const QDir bundle(environment.bundle_dir);
        sources << bundle.filePath(QStringLiteral("bookkeeping_demo_default.db"))
                << bundle.filePath(QStringLiteral("bookkeeping_demo_packaged.db"));
    }
    sources << QDir(get_product_data_dir()).filePath(QStringLiteral("bookkeeping_demo_default.db"));
    return sources;
}

bool fill_demo_database(const QString& target, const QString& source, const RuntimeEnvironment& environment,
                        QString* error)
{
    const QString staged = stage_database_copy(source, target, error);
    if (staged.isEmpty())
        return false;
    transfer_linking::drop_untrusted_links(staged);
    QString moved;
    // A file that holds only what a new database is made with (the start-up made it a moment
    // ago) has nothing to keep: the copy simply takes its place.
    if (QFileInfo::exists(target) && database_holds_entries(target)) {
        moved = move_database_aside(target);
        if (moved.isEmpty()) {
            discard_staged_copy(staged);
            set_error(error, QStringLiteral("could not move ") + target + QStringLiteral(" aside"));
            return false;
        }
    }
    bool renamed = false;
    if (!put_database_in_place(staged, target, error, &renamed)) {
        if (!renamed)
            discard_staged_copy(staged);
        if (!moved.isEmpty())
            put_database_back(moved, target);
        return false;
    }

    const QString executable_dir = environment.executable_dir;
    if (!executable_dir.isEmpty() &&
        normalised_path(QFileInfo(source).absolutePath()) == normalised_path(executable_dir) &&
        !environment.is_installed_location(executable_dir))
        QFile::remove(source);
    return true;
}

std::shared_ptr<DatabaseService> initialize_demo_database(const QString& db_name,
                                                          std::optional<ReplacedDatabase>* replaced,
                                                          OpeningProgress* progress)
{
    const RuntimeEnvironment& environment = RuntimeEnvironment::current();
    const QString folder = mode_database_folder(db_name);
    // The file is judged as the opening leaves it: a journal a killed write left is played back,
    // a damaged file is moved aside with a notice, and one that cannot be read at all is refused
    // (the start-up names it and asks), never replaced.
    std::shared_ptr<DatabaseService> demo = open_mode_database(db_name, folder, replaced, progress);
    if (demo_database_has_data(*demo))
        return demo;
    QString source;
    for (const QString& candidate : demo_database_sources(environment)) {
        if (QFileInfo(candidate).isFile()) {
            source = candidate;
            break;
        }
    }
    if (source.isEmpty()) {
        if (environment.packaged)
            console::print(QStringLiteral(
                "WARNING: No demo database found in EXE bundle. Demo mode will be empty. Rebuild the EXE with "
                "'Demo data to include in EXE' set to a demo profile or Default."));
        return demo;
    }
    demo->close();
    demo.reset();
    QString error;
    if (!fill_demo_database(QDir(folder).filePath(db_name), source, environment, &error))
        console::print(QStringLiteral("ERROR: Could not load demo database: ") + error);
    return open_mode_database(db_name, folder, replaced, progress);
}
