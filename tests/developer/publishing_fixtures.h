/*
 * Puts files, SQLite databases and a whole project tree on disk for a test, then reads results
 * back through fresh read-only connections. The writing helpers create missing parent folders
 * themselves. ProjectFolder and ScopedVariable change state that the whole process shares, the
 * source root and the environment, and their destructors reset it, so each object has to stay in
 * scope for as long as the code under test depends on it.
 */
#pragma once

// Small builders shared by the publishing tests: a project folder, database files of a given
// size, scripts standing in for outside tools.
#include "installation/assets.h"
#include "storage/sqlite_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace publishing_testing {

// A failed assertion records the failure and leaves only this function, so the caller carries on
// without the file.
inline void write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

inline void write_script(const QString& path, const QByteArray& text)
{
    write_file(path, text);
    // The execute bits are added to the permissions the file already has, so read and write access
    // stay as they were.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

// A database that needs no stripping (no users or mail rows, login off), padded with bytes
// past its last page to exactly `size` bytes, as the size rules see a file.
inline void make_sized_database(const QString& path, qint64 size, const QString& company = QStringLiteral("Sized"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // An old file has to go first, because the plain CREATE TABLE statements below fail on tables
    // that already exist.
    QFile::remove(path);
    {
        // The inner block closes the connection before the file is measured and resized.
        SqliteConnection connection(path);
        connection.execute_script(QStringLiteral(
            "CREATE TABLE chart_of_accounts (code TEXT PRIMARY KEY, name TEXT);"
            "INSERT INTO chart_of_accounts VALUES ('1000', 'Sales');"
            "CREATE TABLE app_settings (id INTEGER PRIMARY KEY, setting_key TEXT UNIQUE, setting_value TEXT,"
            " created_at TEXT, updated_at TEXT);"
            "INSERT INTO app_settings (setting_key, setting_value) VALUES ('login_enabled', '0');"
            "CREATE TABLE company_settings (id INTEGER PRIMARY KEY, business_name TEXT, logo_path TEXT);"));
        connection.execute(QStringLiteral("INSERT INTO company_settings (business_name) VALUES (?)"), {company});
    }
    QFile file(path);
    // Resizing downwards would cut off database pages, so a `size` smaller than what SQLite wrote
    // stops here.
    ASSERT_LE(file.size(), size);
    ASSERT_TRUE(file.resize(size));
}

inline QString company_of(const QString& path)
{
    SqliteConnection connection(path, SqliteConnection::OpenMode::ReadOnly);
    // The highest id wins when there are several rows; no row gives an empty string.
    const Records rows = connection.query(QStringLiteral("SELECT business_name FROM company_settings ORDER BY id DESC LIMIT 1"));
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("business_name")).toString();
}

inline qint64 count_rows(const QString& path, const QString& table)
{
    SqliteConnection connection(path, SqliteConnection::OpenMode::ReadOnly);
    // A table name cannot be a bound parameter, so it is joined into the SQL and must be a plain
    // identifier. COUNT(*) yields one row even for an empty table, so first() has something to
    // take.
    return connection.query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).first().value(QStringLiteral("n")).toLongLong();
}

inline QString setting_of(const QString& path, const QString& key)
{
    SqliteConnection connection(path, SqliteConnection::OpenMode::ReadOnly);
    const Records rows =
        connection.query(QStringLiteral("SELECT setting_value FROM app_settings WHERE setting_key = ?"), {key});
    // An absent key and a stored empty value both come back as an empty string.
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("setting_value")).toString();
}

// A project folder: the entry point, a copy of the program's Assets, the user guide, and a
// file in Assets/DB that the package never carries.
class ProjectFolder {
public:
    ProjectFolder()
    {
        // The root is read here, before set_source_root below replaces it. Only files directly
        // inside Assets are copied, not its subfolders.
        const QDir real_assets(QDir(get_source_root()).filePath(QStringLiteral("Assets")));
        for (const QString& name : real_assets.entryList(QDir::Files))
            QFile::copy(real_assets.filePath(name), QDir(path()).filePath(QStringLiteral("Assets/") + name));
        write_file(file(QStringLiteral("src/main.cpp")), "int main() { return 0; }\n");
        write_file(file(QStringLiteral("USER_GUIDE_UPDATED.html")), "<html><body>Guide</body></html>");
        write_file(file(QStringLiteral("Assets/DB/readme.txt")), "not packed");
        set_source_root(path());
    }
    // The body runs before dir_ is destroyed, so the root stops naming the folder before the
    // folder is deleted.
    ~ProjectFolder() { set_source_root(QString()); }
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return QDir(dir_.path()).filePath(relative); }

private:
    QTemporaryDir dir_;
    // Must stay declared after dir_: members are initialised in order and before the constructor
    // body, so Assets exists by the time QFile::copy, which creates no folders, needs it.
    bool made_ = QDir().mkpath(QDir(dir_.path()).filePath(QStringLiteral("Assets")));
};

// Sets an environment variable while alive.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name), previous_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedVariable()
    {
        if (had_)
            qputenv(name_.constData(), previous_);
        else
            qunsetenv(name_.constData());
    }

private:
    QByteArray name_;
    QByteArray previous_;
    // Tells a variable that was unset from one set to nothing, since previous_ is empty in both
    // cases.
    bool had_;
};

inline QString run_tool(const QString& program, const QStringList& args, const QString& folder = QString())
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, args);
    // Waits at most 60 seconds. The outcome is not reported: a program that cannot start gives an
    // empty string, and error output is not part of the result.
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace publishing_testing
