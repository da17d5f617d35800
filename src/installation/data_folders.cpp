/*
 * Works out the folders and database paths of the program from the runtime environment,
 * environment variables and the home folder, and reads email settings out of a given database
 * file. The data paths build on each other: application data, then the product root, then the
 * build's own folder, then the demo or live file. The path functions only compose strings: they
 * create no folder and do not check that one exists.
 */
#include "installation/data_folders.h"

#include "installation/demo_database_protection.h"
#include "installation/runtime_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString get_app_data_dir()
{
    // A configured folder wins over every platform rule below, and so moves the demo and live
    // databases with it.
    const QString configured = RuntimeEnvironment::current().app_data_dir;
    if (!configured.isEmpty())
        return configured;
    const QString home = QDir::homePath();
#if defined(Q_OS_MACOS)
    return QDir(home).filePath(QStringLiteral("Library/Application Support"));
#elif defined(Q_OS_WIN)
    const QString appdata = qEnvironmentVariable("APPDATA");
    // An empty variable counts the same as an unset one.
    return appdata.isEmpty() ? home : appdata;
#else
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    return xdg.isEmpty() ? QDir(home).filePath(QStringLiteral(".local/share")) : xdg;
#endif
}

QString get_product_root_dir() { return QDir(get_app_data_dir()).filePath(QStringLiteral("Corvella")); }

QString get_product_data_dir()
{
    const QString root = get_product_root_dir();
    return RuntimeEnvironment::current().packaged ? QDir(root).filePath(QStringLiteral("EXE")) : root;
}

QString _get_demo_db_path()
{
    return QDir(get_product_data_dir()).filePath(QStringLiteral("Demo Data/bookkeeping_demo.db"));
}

QString _get_live_db_path()
{
    return QDir(get_product_data_dir()).filePath(QStringLiteral("Live Data/bookkeeping.db"));
}

// Follows the same rule on every platform and ignores the configured application-data folder, so
// moving the data does not move the configuration.
QString get_user_config_dir()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir(QDir::homePath()).filePath(QStringLiteral(".config"));
    return QDir(config).filePath(QStringLiteral("Corvella"));
}

std::optional<Record> get_email_settings_from_db_path(const QString& db_path, const QString& mode)
{
    if (db_path.isEmpty() || !QFileInfo(db_path).isFile())
        return std::nullopt;
    try {
        DemoWritableGuard writable(db_path);
        SqliteConnection connection(db_path, SqliteConnection::OpenMode::ReadWrite);
        // The highest id is taken as the newest row.
        const Records rows = connection.query(
            QStringLiteral("SELECT * FROM email_settings WHERE mode = ? ORDER BY id DESC LIMIT 1"),
            {mode});
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    } catch (const DatabaseError&) {
        // A database error, such as a missing table, looks to the caller just like a mode without
        // a row.
        return std::nullopt;
    }
}
