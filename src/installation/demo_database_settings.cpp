/*
 * Reads and writes settings and branding images in the demo database, with a fresh connection for
 * each call. The four functions share one pattern: build a DemoDbConnection, give up if there is
 * no file, then pass the connection to the storage helpers. A DatabaseError does not reach the
 * caller: reads fall back to an empty image or the given default, and writes print the error and
 * return false.
 */
#include "installation/demo_database_settings.h"

#include "core/console.h"
#include "installation/data_folders.h"
#include "installation/demo_database_protection.h"
#include "storage/database.h"
#include "storage/database_schema.h"

#include <QFileInfo>

#include <memory>

namespace {

// A short-lived connection to the demo database inside its writable window; false when the
// file does not exist.
class DemoDbConnection {
public:
    DemoDbConnection() : path_(_get_demo_db_path()), writable_(path_)
    {
        // Runs after writable_ has opened the window, so the connection gets write access. Without
        // a file connection_ stays null, and callers must test the object before using * or ->.
        if (QFileInfo(path_).isFile())
            connection_ = std::make_unique<SqliteConnection>(path_, SqliteConnection::OpenMode::ReadWrite);
    }
    explicit operator bool() const { return connection_ != nullptr; }
    SqliteConnection& operator*() const { return *connection_; }
    SqliteConnection* operator->() const { return connection_.get(); }

private:
    // The order of these members matters. path_ must be set before writable_ uses it, and
    // destruction runs backwards, so the connection closes before the guard may make the file
    // read-only.
    QString path_;
    DemoWritableGuard writable_;
    std::unique_ptr<SqliteConnection> connection_;
};

}  // namespace

QByteArray get_branding_from_demo_db(const QString& asset_key)
{
    try {
        DemoDbConnection connection;
        if (!connection)
            return QByteArray();
        return read_branding_blob(*connection, asset_key);
    } catch (const DatabaseError&) {
        return QByteArray();
    }
}

QString get_app_setting_from_demo_db(const QString& key, const QString& default_value)
{
    try {
        DemoDbConnection connection;
        if (!connection)
            return default_value;
        return read_app_setting(*connection, key, default_value);
    } catch (const DatabaseError&) {
        return default_value;
    }
}

bool set_app_setting_to_demo_db(const QString& key, const QVariant& value)
{
    try {
        DemoDbConnection connection;
        if (!connection)
            return false;
        // Blank and false are stored as empty text, which reads back as the default.
        const bool blank = value.isNull() || value.toString().isEmpty() ||
                           (value.type() == QVariant::Bool && !value.toBool());
        // The number 0 is not blank: its text is "0" and its type is not Bool, so it is stored
        // through setting_storage_value().
        write_app_setting(*connection, key, blank ? QVariant(QString()) : setting_storage_value(value));
        return true;
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("set_app_setting_to_demo_db error: ") + error.message());
        return false;
    }
}

bool set_branding_to_demo_db(const QString& asset_key, const QByteArray& blob_data)
{
    try {
        DemoDbConnection connection;
        if (!connection)
            return false;
        // The write below needs this table. If the statement throws, no image is written and the
        // result is false.
        connection->execute(schema::create_table_sql(schema::table(QStringLiteral("branding_assets"))));
        write_branding_blob(*connection, asset_key, blob_data);
        return true;
    } catch (const DatabaseError& error) {
        console::print(QStringLiteral("set_branding_to_demo_db error: ") + error.message());
        return false;
    }
}
