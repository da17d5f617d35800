#include "services/shell/access_control.h"
#include "support/fixtures.h"
#include "support/user_fixtures.h"

#include <gtest/gtest.h>

using testing_support::add_user_with_hash;
using testing_support::set_permission;
using testing_support::TempDatabase;

namespace {

const QStringList kPageIds = {"dashboard", "settings", "banking", "coa",   "journals",
                              "sales",     "purchase", "inventory", "reports", "admin"};

class AccessControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db().set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
    }

    DatabaseService& db() { return database.db(); }

    // The record a login yields, for a stored user.
    QVariantMap user(const QString& username, const QString& role)
    {
        const qint64 id = add_user_with_hash(db(), username, QStringLiteral("unused"), role);
        return {{"id", id}, {"username", username}, {"role", role}, {"full_name", QString()}};
    }

    QStringList allowed_pages(const UserRecord& who)
    {
        QStringList allowed;
        for (const QString& page_id : kPageIds + QStringList{QStringLiteral("developer")}) {
            if (access_control::check_page_permission(db(), who, page_id))
                allowed.append(page_id);
        }
        return allowed;
    }

    TempDatabase database;
};

}  // namespace

TEST_F(AccessControlTest, FeatureNamesOfThePages)
{
    const QStringList features = {"Dashboard",       "Settings",          "Banking", "Chart of Accounts",
                                  "Journal Entries", "Sales Ledger",      "Purchase Ledger",
                                  "Inventory Listing", "Reports",         "Admin"};
    for (int i = 0; i < kPageIds.size(); ++i)
        EXPECT_EQ(access_control::feature_name_for_page(kPageIds[i]), features[i]);
    EXPECT_EQ(access_control::feature_name_for_page(QStringLiteral("developer")), QString());
}

TEST_F(AccessControlTest, PagePermissionsByLoginStateRoleAndStoredRights)
{
    const QStringList everything_but_admin = {"dashboard", "settings", "banking",   "coa",
                                              "journals",  "sales",    "purchase", "inventory", "reports"};

    // Login off: every page, whoever is (not) signed in.
    db().set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("0"));
    EXPECT_EQ(allowed_pages(std::nullopt), kPageIds + QStringList{"developer"});
    db().set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("yes"));
    EXPECT_EQ(allowed_pages(user("reader0", "Read Only")), kPageIds + QStringList{"developer"});
    db().set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));

    // Nobody signed in: nothing.
    EXPECT_EQ(allowed_pages(std::nullopt), QStringList());

    // An administrator: every page, the developer page too, whatever is stored.
    for (const char* role : {"Admin", "admin"}) {
        SCOPED_TRACE(role);
        const QVariantMap admin = user(QStringLiteral("boss_") + QLatin1String(role), QString::fromLatin1(role));
        set_permission(db(), admin.value("id").toLongLong(), QStringLiteral("Banking"), false);
        set_permission(db(), admin.value("id").toLongLong(), QStringLiteral("Admin"), false);
        EXPECT_EQ(allowed_pages(admin), kPageIds + QStringList{"developer"});
    }

    const struct {
        const char* role;
        QStringList allowed_without_rows;
    } roles[] = {
        {"Standard", everything_but_admin},
        {"Read Only", everything_but_admin},
        // Another role (an "ADMIN" too: only "Admin" and "admin" are administrators) sees
        // nothing: the developer page, which has no feature name, is an administrator's.
        {"Guest", {}},
        {"ADMIN", {}},
    };
    for (const auto& r : roles) {
        SCOPED_TRACE(r.role);
        QVariantMap someone = user(QStringLiteral("user_") + QLatin1String(r.role), QString::fromLatin1(r.role));
        EXPECT_EQ(allowed_pages(someone), r.allowed_without_rows);

        // Stored rows decide by can_view; a row for "Admin" never opens the admin page.
        const qint64 id = someone.value("id").toLongLong();
        set_permission(db(), id, QStringLiteral("Dashboard"), false);
        set_permission(db(), id, QStringLiteral("Reports"), true);
        set_permission(db(), id, QStringLiteral("Admin"), true);
        QStringList expected = r.allowed_without_rows;
        expected.removeAll(QStringLiteral("dashboard"));
        if (!expected.contains(QStringLiteral("reports")))
            expected.append(QStringLiteral("reports"));
        EXPECT_EQ(allowed_pages(someone), expected);

        // A record without an id has no rows to look up.
        someone.remove(QStringLiteral("id"));
        EXPECT_FALSE(access_control::check_page_permission(db(), someone, QStringLiteral("reports")));
        EXPECT_FALSE(access_control::check_page_permission(db(), someone, QStringLiteral("developer")));
    }
}

TEST_F(AccessControlTest, AnErrorRefusesThePageWithAConsoleLine)
{
    const QVariantMap clerk = user(QStringLiteral("clerk"), QStringLiteral("Standard"));
    db().execute(QStringLiteral("DROP TABLE user_permissions"));
    testing_support::ConsoleCapture console;
    EXPECT_FALSE(access_control::check_page_permission(db(), clerk, QStringLiteral("sales")));
    EXPECT_TRUE(console.text().startsWith(QStringLiteral("Error checking page permission: "))) << console.text().toStdString();
}

TEST_F(AccessControlTest, OnlyASignedInUserWhoIsNotReadOnlyMayModifyWhileLoginIsOn)
{
    const struct {
        const char* login_enabled;
        const char* role;  // null: nobody signed in
        bool may_modify;
    } cases[] = {
        {"0", nullptr, true},        {"", nullptr, true},
        {"0", "Read Only", true},    {"1", nullptr, false},
        {"1", "Read Only", false},   {"1", "Standard", true},
        {"1", "Admin", true},        {"1", "admin", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.login_enabled) + " / " + (c.role ? c.role : "nobody"));
        db().set_app_setting(QStringLiteral("login_enabled"), QString::fromLatin1(c.login_enabled));
        UserRecord who;
        if (c.role)
            who = user(QStringLiteral("u%1").arg(++n), QString::fromLatin1(c.role));
        EXPECT_EQ(access_control::can_modify(db(), who), c.may_modify);
    }
}
