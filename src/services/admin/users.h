#pragma once

#include "documents/user_interaction.h"
#include "services/shell/access_control.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DatabaseService;

// The users, their roles and page rights, kept by the admin page's "User Management" tab.
// Passwords are stored only as passwords::hash_password's form.
namespace user_admin {

constexpr int kMaxUsers = 3;
// In the order the role lists offer them.
QStringList roles();

struct UserRow {
    qint64 id = 0;
    QString username;
    QString full_name;
    QString role;    // "Standard" when none is stored
    bool active = true;
};

QVector<UserRow> load_users(DatabaseService& db);
std::optional<UserRow> find_user(DatabaseService& db, qint64 user_id);
// The number of users; 0 when it cannot be counted.
int get_user_count(DatabaseService& db);

struct WriteResult {
    bool success = false;
    QString error;
};

// The refusal of a new user (names compared exactly, so "Admin" beside "admin" is another
// user), or none. The user name is trimmed; the password is taken as typed.
std::optional<UserMessage> check_new_user(DatabaseService& db, const QString& username, const QString& password);
WriteResult add_user(DatabaseService& db, const QString& username, const QString& password, const QString& full_name,
                     const QString& role);
// A blank new password keeps the stored hash.
WriteResult update_user(DatabaseService& db, qint64 user_id, const QString& full_name, const QString& role, bool active,
                        const QString& new_password);
WriteResult delete_user(DatabaseService& db, qint64 user_id);

// While login is on, the signed-in user may not delete their own account, disable it or give
// it another role: nobody could then sign in as an administrator again.
std::optional<UserMessage> check_change_of_signed_in_user(DatabaseService& db, const UserRecord& signed_in,
                                                          qint64 user_id, bool deleting, const QString& new_role,
                                                          bool new_active);

// The features offered for a role: eight pages, and "Admin" for an administrator.
QStringList features_for_role(const QString& role);

struct FeatureRight {
    QString feature;
    bool can_view = true;
};
// The user's right to view each offered feature; a feature without a stored row is allowed.
QVector<FeatureRight> load_permissions(DatabaseService& db, qint64 user_id, const QString& role);
// Whether the signed-in user may change the rights shown for a user of this role by hand: an
// administrator may change any; otherwise only a "Standard" user's.
bool can_change_rights(const UserRecord& signed_in, const QString& shown_role);
// Replaces the user's rows with one per feature (can_view as given, the other rights 0), in one
// transaction: on failure the old rows stay.
WriteResult save_permissions(DatabaseService& db, qint64 user_id, const QVector<FeatureRight>& rights);

// The refusal of a new administrator password ("Please enter a new password.", "Passwords do
// not match."), or none. No length or content rule applies.
std::optional<UserMessage> check_admin_password(const QString& password, const QString& confirmation);
// Writes the built-in administrator's new password; fails when there is no "admin" user. The
// error is the whole text of the box "Error".
WriteResult change_admin_password(DatabaseService& db, const QString& password);

}  // namespace user_admin
