#include "installation/database_opener.h"

#include "core/console.h"
#include "core/error_text.h"
#include "installation/assets.h"
#include "installation/data_folders.h"
#include "installation/demo_database_protection.h"
#include "installation/deployment.h"
#include "installation/runtime_environment.h"
#include "storage/database.h"

#include <QDir>
#include <QFileInfo>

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

std::shared_ptr<DatabaseService> open_mode_database(const QString& db_name, const QString& folder)
{
    const QString dir = folder.isEmpty() ? mode_database_folder(db_name) : folder;
    QDir().mkpath(dir);
    const QString db_path = QDir(dir).filePath(db_name);
    // The build from the source tree opens whatever is there.
    prepare_packaged_database_file(db_path, db_name);

    const bool demo = is_demo_database_path(db_path);
    std::unique_ptr<DemoWritableGuard> construction_window;
    if (demo)
        construction_window = apply_demo_safeguard_before_open(db_path);

    DatabaseFileHooks hooks;
    hooks.default_chart_csv = default_coa_csv_path();
    hooks.fill_first_chart = copy_first_chart;
    hooks.open_window = demo_writable_window;
    auto db = std::make_shared<DatabaseService>(db_name, dir, std::move(hooks));

    if (demo) {
        construction_window.reset();
        restore_demo_protection();
    }
    return db;
}
