#include "services/shell/demo_database_setup.h"

#include "shared/console.h"
#include "shared/data_folders.h"
#include "shared/database.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString demo_folder() { return QDir(get_product_data_dir()).filePath(QStringLiteral("Demo Data")); }

}  // namespace

bool demo_database_has_data(const QString& folder, const QString& db_name)
{
    if (!QFileInfo(QDir(folder).filePath(db_name)).isFile())
        return false;
    try {
        DatabaseService demo(db_name, folder);
        const Records rows = demo.query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions"));
        const bool has_data = !rows.isEmpty() && rows.first().value(QStringLiteral("n")).toLongLong() > 0;
        demo.close();
        return has_data;
    } catch (const std::exception&) {
        return false;
    }
}

QStringList demo_database_sources(const RuntimeEnvironment& environment)
{
    QStringList sources;
    if (environment.packaged) {
        const QDir bundle(environment.bundle_dir);
        sources << bundle.filePath(QStringLiteral("bookkeeping_demo_default.db"))
                << bundle.filePath(QStringLiteral("bookkeeping_demo_packaged.db"));
    }
    sources << QDir(get_product_data_dir()).filePath(QStringLiteral("bookkeeping_demo_default.db"));
    return sources;
}

std::shared_ptr<DatabaseService> initialize_demo_database(const QString& db_name)
{
    const QString folder = demo_folder();
    QDir().mkpath(folder);
    return std::make_shared<DatabaseService>(db_name, folder);
}
