#include "services/developer/package_files.h"

#include "core/console.h"
#include "installation/database_files.h"
#include "storage/sqlite_connection.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace package_files {

namespace {

bool has_table(SqliteConnection& connection, const QString& table)
{
    return !connection.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
                .isEmpty();
}

}  // namespace

bool strip_package_database(const QString& path, QString* error)
{
    try {
        SqliteConnection connection(path, SqliteConnection::OpenMode::ReadWrite);
        // A file with nothing to strip is left byte for byte as it is.
        bool clean = true;
        for (const char* table : {"user_permissions", "users", "email_settings"}) {
            const QString name = QString::fromLatin1(table);
            if (has_table(connection, name)
                && !connection.query(QStringLiteral("SELECT 1 FROM ") + name + QStringLiteral(" LIMIT 1")).isEmpty())
                clean = false;
        }
        if (clean && has_table(connection, QStringLiteral("app_settings"))) {
            const Records login = connection.query(
                QStringLiteral("SELECT setting_value FROM app_settings WHERE setting_key = 'login_enabled'"));
            clean = login.size() == 1 && login.first().value(QStringLiteral("setting_value")).toString() == QLatin1String("0");
        }
        if (clean)
            return true;
        connection.execute_script(QStringLiteral("PRAGMA secure_delete = ON;"));
        connection.execute_script(QStringLiteral("BEGIN IMMEDIATE;"));
        try {
            for (const char* table : {"user_permissions", "users", "email_settings"}) {
                if (has_table(connection, QString::fromLatin1(table)))
                    connection.execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
            }
            if (has_table(connection, QStringLiteral("app_settings"))) {
                connection.execute(QStringLiteral("DELETE FROM app_settings WHERE setting_key = 'login_enabled'"));
                connection.execute(QStringLiteral("INSERT INTO app_settings (setting_key, setting_value, updated_at)"
                                                  " VALUES ('login_enabled', '0', CURRENT_TIMESTAMP)"));
            }
            connection.execute_script(QStringLiteral("COMMIT;"));
        } catch (...) {
            connection.execute_script(QStringLiteral("ROLLBACK;"));
            throw;
        }
        connection.execute_script(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

bool copy_package_database(const QString& source, const QString& target, QString* error)
{
    if (!copy_database_file(source, target, error))
        return false;
    if (!strip_package_database(target, error)) {
        // A copy that still holds the makers' accounts never stays in a package.
        QFile::remove(target);
        return false;
    }
    copy_file_times(source, target);
    return true;
}

const QStringList& branding_setting_keys()
{
    static const QStringList keys = {
        "software_icon_path",          "developer_logo_path",       "developer_name",
        "developer_website",           "software_name",             "software_icon_size",
        "software_logo_alignment",     "software_name_alignment",   "software_name_color",
        "software_top_bar_color",      "software_top_bar_text_color", "software_top_bar_show_border",
        "software_top_padding",        "software_logo_name_spacing", "developer_branding_color",
        "developer_logo_bg_color",     "app_title",                 "app_icon_path"};
    return keys;
}

int copy_branding_settings(const QString& demo_template, const QString& live_template)
{
    int copied = 0;
    try {
        SqliteConnection demo(demo_template, SqliteConnection::OpenMode::ReadOnly);
        SqliteConnection live(live_template, SqliteConnection::OpenMode::ReadWrite);
        for (const QString& key : branding_setting_keys()) {
            const Records rows =
                demo.query(QStringLiteral("SELECT setting_value FROM app_settings WHERE setting_key = ?"), {key});
            if (rows.isEmpty())
                continue;
            const QString value = rows.first().value(QStringLiteral("setting_value")).toString();
            if (value.trimmed().isEmpty())
                continue;
            live.execute(QStringLiteral("INSERT OR REPLACE INTO app_settings (setting_key, setting_value, updated_at)"
                                        " VALUES (?, ?, CURRENT_TIMESTAMP)"),
                         {key, value});
            ++copied;
        }
    } catch (const std::exception& e) {
        console::print(QStringLiteral("⚠ Could not copy branding settings: ") + QString::fromUtf8(e.what()));
    }
    return copied;
}

void fill_branding_blobs(const QString& db_path, const QByteArray& software_icon, const QByteArray& developer_logo)
{
    SqliteConnection connection(db_path, SqliteConnection::OpenMode::ReadWrite);
    connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS branding_assets (asset_key TEXT PRIMARY KEY,"
                                      " blob_data BLOB, updated_at TEXT DEFAULT CURRENT_TIMESTAMP)"));
    const QList<QPair<QString, QByteArray>> assets = {{QStringLiteral("software_icon"), software_icon},
                                                      {QStringLiteral("developer_logo"), developer_logo}};
    for (const auto& asset : assets) {
        if (asset.second.isEmpty())
            continue;
        const Records rows = connection.query(
            QStringLiteral("SELECT length(blob_data) AS size FROM branding_assets WHERE asset_key = ?"), {asset.first});
        if (!rows.isEmpty() && rows.first().value(QStringLiteral("size")).toLongLong() > 0)
            continue;
        connection.execute(QStringLiteral("INSERT OR REPLACE INTO branding_assets (asset_key, blob_data, updated_at)"
                                          " VALUES (?, ?, datetime('now'))"),
                           {asset.first, asset.second});
    }
}

QByteArray read_file_bytes(const QString& path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool is_picture_file(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    static const QStringList extensions = {"png", "jpg", "jpeg", "gif", "bmp", "ico", "svg", "webp"};
    if (!extensions.contains(info.suffix().toLower()))
        return false;
    QImageReader reader(path);
    return reader.canRead();
}

bool is_file_of_size(const QString& path, qint64 min_size)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() >= min_size;
}

}  // namespace package_files
