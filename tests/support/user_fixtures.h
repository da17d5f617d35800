#pragma once

#include "support/fixtures.h"

#include <QByteArray>
#include <QString>

class DatabaseService;

namespace testing_support {

// A user row; the password stored in today's form. Returns the user's id.
qint64 add_user(DatabaseService& db, const QString& username, const QString& password,
                const QString& role = QStringLiteral("Standard"), bool active = true);
// A user row with the stored hash as given (an older form, or anything else).
qint64 add_user_with_hash(DatabaseService& db, const QString& username, const QString& stored_hash,
                          const QString& role = QStringLiteral("Standard"), bool active = true);
// The user's right to view a feature ("Dashboard", "Sales Ledger", ...).
void set_permission(DatabaseService& db, qint64 user_id, const QString& feature, bool can_view);
// The unsalted SHA-256 form older databases hold.
QString legacy_hash(const QString& password);
QString stored_hash_of(DatabaseService& db, const QString& username);

// Points the per-user configuration folder (XDG_CONFIG_HOME) at a fresh temporary folder
// while alive; `write_installation_settings` fills the installation's settings file there.
class ScopedConfigHome {
public:
    ScopedConfigHome() : folder_("XDG_CONFIG_HOME") {}
    void write_installation_settings(const QByteArray& content);

private:
    ScopedFolderVariable folder_;
};

}  // namespace testing_support
