/*
 * Answers two questions about a user who may or may not be signed in: may this page be seen, and
 * may anything be changed. Both checks read the login setting first, since with login off nothing
 * else counts, and then look at the role; the page check alone goes on to the stored rights. A
 * database error on the way is caught in the two public checks and counts as a refusal.
 */
#include "services/shell/access_control.h"

#include "core/console.h"
#include "core/error_text.h"
#include "storage/database.h"

namespace access_control {
namespace {

struct PageFeature {
    const char* page_id;
    const char* feature_name;
};

const PageFeature kPageFeatures[] = {
    {"dashboard", "Dashboard"},
    {"banking", "Banking"},
    {"coa", "Chart of Accounts"},
    {"journals", "Journal Entries"},
    {"sales", "Sales Ledger"},
    {"purchase", "Purchase Ledger"},
    {"inventory", "Inventory Listing"},
    {"reports", "Reports"},
    {"settings", "Settings"},
    {"admin", "Admin"},
};

QString role_of(const QVariantMap& user) { return user.value(QStringLiteral("role")).toString(); }

// The order of the tests matters: administrators must pass before the admin and developer pages
// are refused to the rest. Errors are left to check_page_permission.
bool _check_page_permission(DatabaseService& db, const UserRecord& user, const QString& page_id)
{
    if (!is_login_enabled(db))
        return true;
    if (!user)
        return false;
    if (is_admin_role(role_of(*user)))
        return true;
    // The admin page manages users and rights, the developer page what ships: no stored right
    // opens them to anyone else.
    if (page_id == QLatin1String("admin") || page_id == QLatin1String("developer"))
        return false;
    const QString feature = feature_name_for_page(page_id);
    // A page id outside kPageFeatures has no right to look up and opens to each signed-in user, so
    // a new page that needs rights must be entered there.
    if (feature.isEmpty())
        return true;
    const QVariant user_id = user->value(QStringLiteral("id"));
    if (user_id.isNull() || !user_id.isValid())
        return false;
    const Records rows = db.query(
        QStringLiteral("SELECT can_view FROM user_permissions WHERE user_id = ? AND feature_name = ? LIMIT 1"),
        {user_id, feature});
    // A stored row outranks the role: can_view 0 closes the page even to "Standard", and 1 opens
    // it to a role the fallback below would refuse.
    if (!rows.isEmpty())
        return rows.first().value(QStringLiteral("can_view")).toBool();
    const QString role = role_of(*user);
    return role == QLatin1String("Standard") || is_read_only_role(role);
}

}  // namespace

QString feature_name_for_page(const QString& page_id)
{
    for (const PageFeature& entry : kPageFeatures) {
        if (page_id == QLatin1String(entry.page_id))
            return QString::fromLatin1(entry.feature_name);
    }
    return QString();
}

bool is_admin_role(const QString& role) { return role == QLatin1String("Admin") || role == QLatin1String("admin"); }

bool is_read_only_role(const QString& role) { return role == QLatin1String("Read Only"); }

bool is_login_enabled(DatabaseService& db)
{
    return db.get_app_setting(QStringLiteral("login_enabled"), QStringLiteral("0")) == QLatin1String("1");
}

bool check_page_permission(DatabaseService& db, const UserRecord& user, const QString& page_id)
{
    try {
        return _check_page_permission(db, user, page_id);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error checking page permission: ") + error_text(error));
        return false;
    }
}

bool can_modify(DatabaseService& db, const UserRecord& user)
{
    try {
        if (!is_login_enabled(db))
            return true;
        return user.has_value() && !is_read_only_role(role_of(*user));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error checking the right to make changes: ") +
                       error_text(error));
        return false;
    }
}

}  // namespace access_control
