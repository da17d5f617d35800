#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

class DatabaseService;

// Who may see which page and who may change the books, when login is on. The signed-in user
// is the record {id, username, role, full_name}; none while nobody is signed in.
using UserRecord = std::optional<QVariantMap>;

namespace access_control {

inline const QString access_denied_title = QStringLiteral("Access Denied");
inline const QString page_refused_text = QStringLiteral("You do not have permission to access this page.");
inline const QString read_only_text = QStringLiteral("Your role is read-only.");

// The feature name of a page in `user_permissions`; empty for a page without one (developer).
QString feature_name_for_page(const QString& page_id);

// "Admin", and the lower-case "admin" of older rows.
bool is_admin_role(const QString& role);
bool is_read_only_role(const QString& role);

// The `login_enabled` setting of the database is exactly "1". Database errors throw.
bool is_login_enabled(DatabaseService& db);

// Whether the user may view the page. With login off every page is open; with login on
// nobody signed in sees nothing, an administrator every page, and only an administrator the
// admin and developer pages. Otherwise the user's row for the page's feature decides, and
// without one "Standard" and "Read Only" may view it. Any error refuses, with a console line.
bool check_page_permission(DatabaseService& db, const UserRecord& user, const QString& page_id);

// Whether the user may change the books or the settings: not while login is on and nobody is
// signed in or the user's role is "Read Only". Any error refuses, with a console line.
bool can_modify(DatabaseService& db, const UserRecord& user);

}  // namespace access_control
