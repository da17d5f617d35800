/*
 * Puts users, their permissions and password hashes straight into a test's database with SQL, and
 * writes the installation's settings file. Both ways of adding a user end in the same INSERT and
 * differ only in who makes the hash, so a test can store an old or broken one and later read back
 * what the database holds.
 */
#include "support/user_fixtures.h"

#include "core/passwords.h"
#include "installation/installation_settings.h"
#include "storage/database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testing_support {

qint64 add_user(DatabaseService& db, const QString& username, const QString& password, const QString& role,
                bool active)
{
    return add_user_with_hash(db, username, passwords::hash_password(password), role, active);
}

qint64 add_user_with_hash(DatabaseService& db, const QString& username, const QString& stored_hash,
                          const QString& role, bool active)
{
    // The full name is derived from the username: "ann" becomes "ann Example".
    return db.execute_return_id(QStringLiteral("INSERT INTO users (username, password_hash, full_name, role, "
                                               "is_active) VALUES (?, ?, ?, ?, ?)"),
                                {username, stored_hash, QString(username + QStringLiteral(" Example")), role, active});
}

void set_permission(DatabaseService& db, qint64 user_id, const QString& feature, bool can_view)
{
    // OR REPLACE lets a new row take the place of one it clashes with on a unique key, instead of
    // failing.
    db.execute(QStringLiteral("INSERT OR REPLACE INTO user_permissions (user_id, feature_name, can_view) "
                              "VALUES (?, ?, ?)"),
               {user_id, feature, can_view});
}

QString legacy_hash(const QString& password)
{
    // The UTF-8 bytes are hashed and written as 64 lowercase hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString stored_hash_of(DatabaseService& db, const QString& username)
{
    const Records rows =
        db.query(QStringLiteral("SELECT password_hash FROM users WHERE username = ?"), {username});
    // An unknown user gives an empty text, the same as a user whose stored hash is empty.
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("password_hash")).toString();
}

void ScopedConfigHome::write_installation_settings(const QByteArray& content)
{
    // The path is asked for while this object holds XDG_CONFIG_HOME, so it has to be alive when
    // the settings are read as well.
    const QString path = installation_settings::settings_file_path();
    // QFile does not create missing folders, and the temporary folder starts out fresh.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

}  // namespace testing_support
