#include "services/shell/demo_database_setup.h"

#include "core/console.h"
#include "core/private_files.h"
#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "installation/demo_database_protection.h"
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

void remove_with_companions(const QString& path)
{
    QFile::remove(path);
    for (const QString& companion : database_companion_paths(path))
        QFile::remove(companion);
}

}  // namespace

bool demo_database_has_data(const QString& folder, const QString& db_name, OpeningProgress* progress)
{
    const QString path = QDir(folder).filePath(db_name);
    if (!QFileInfo(path).isFile() || check_database_health(path, progress).state != DatabaseFileHealth::State::Usable)
        return false;
    try {
        const auto demo = open_mode_database(db_name, folder, nullptr, progress);
        const Records rows = demo->query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions"));
        const bool has_data = !rows.isEmpty() && rows.first().value(QStringLiteral("n")).toLongLong() > 0;
        demo->close();
        return has_data;
    } catch (const std::exception&) {
        return false;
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
    const QString staged = target + QStringLiteral(".incoming");
    remove_with_companions(staged);
    if (!copy_database_file(source, staged, error)) {
        remove_with_companions(staged);
        return false;
    }
    QString moved;
    // A file that holds only what a new database is made with (the start-up made it a moment
    // ago) has nothing to keep: the copy simply takes its place.
    if (QFileInfo::exists(target) && database_holds_entries(target)) {
        moved = move_database_aside(target);
        if (moved.isEmpty()) {
            remove_with_companions(staged);
            set_error(error, QStringLiteral("could not move ") + target + QStringLiteral(" aside"));
            return false;
        }
    }
    if (!put_database_in_place(staged, target, error)) {
        remove_with_companions(staged);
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
    private_files::make_folder(folder);
    // The opener moves a damaged file aside and says so; the file it makes is filled below.
    const QString path = QDir(folder).filePath(db_name);
    if (QFileInfo(path).isFile() && check_database_health(path, progress).state == DatabaseFileHealth::State::Damaged)
        open_mode_database(db_name, folder, replaced, progress)->close();

    if (!demo_database_has_data(folder, db_name, progress)) {
        QString source;
        for (const QString& candidate : demo_database_sources(environment)) {
            if (QFileInfo(candidate).isFile()) {
                source = candidate;
                break;
            }
        }
        if (!source.isEmpty()) {
            QString error;
            if (!fill_demo_database(QDir(folder).filePath(db_name), source, environment, &error))
                console::print(QStringLiteral("ERROR: Could not load demo database: ") + error);
        } else if (environment.packaged) {
            console::print(QStringLiteral(
                "WARNING: No demo database found in EXE bundle. Demo mode will be empty. Rebuild the EXE with "
                "'Demo data to include in EXE' set to a demo profile or Default."));
        }
    }
    return open_mode_database(db_name, folder, replaced, progress);
}
