/*
 * Exercises sign-in and the creation of the first administrator against a temporary database.
 * Sign-in turns a stored user row into an outcome: either the user's record, or a title, message
 * and message kind to show, with a flag saying whether the typed password is to be cleared. The
 * tests then read the users table and the captured console for side effects, such as a legacy hash
 * rewritten after a success or a warning line. Console capture begins after the rows and settings
 * are prepared, so the line counts cover only the calls under test.
 */
#include "core/passwords.h"
#include "installation/installation_settings.h"
#include "services/shell/user_accounts.h"
#include "support/fixtures.h"
#include "support/user_fixtures.h"

#include <gtest/gtest.h>

using testing_support::add_user;
using testing_support::add_user_with_hash;
using testing_support::legacy_hash;
using testing_support::stored_hash_of;
using testing_support::TempDatabase;
using Kind = UserInteraction::MessageKind;

namespace {

// GoogleTest builds a new fixture object for each TEST_F, so each test works on its own
// TempDatabase and may drop tables or add triggers without upsetting the others.
class UserAccountsTest : public ::testing::Test {
protected:
    DatabaseService& db() { return database.db(); }
    TempDatabase database;
};

}  // namespace

TEST_F(UserAccountsTest, AuthenticateRefusesOrSignsInAsTheStoredRowSays)
{
    // The id is kept because the last check compares the whole record of the signed-in user, id
    // included.
    const qint64 alice = add_user(db(), QStringLiteral("Alice"), QStringLiteral("wonder land"), QStringLiteral("Admin"));
    // The final false stores bob as inactive, which both disabled cases below rely on.
    add_user(db(), QStringLiteral("bob"), QStringLiteral("builder"), QStringLiteral("Read Only"), false);
    add_user(db(), QStringLiteral("carol"), QStringLiteral(" spaced "), QStringLiteral("Standard"));

    const QString invalid = QStringLiteral("Invalid username or password.");
    const QString disabled = QStringLiteral("Your account has been disabled. Please contact administrator.");
    // Each row holds what is typed and the whole outcome expected. Blank fields are refused as
    // validation errors and leave the password in place, while the later refusals ask for it to be
    // cleared. An unknown name and a wrong password share one message, so the reply does not tell
    // whether the name exists. A disabled user gets the disabled message whether or not the
    // password is right.
    const struct {
        const char* name;
        QString username;
        QString password;
        const char* signed_in;  // null: refused
        const char* title;
        QString message;
        bool clear_password;
    } cases[] = {
        {"blank user name", QStringLiteral("   "), QStringLiteral("x"), nullptr, "Validation Error",
         QStringLiteral("Please enter username."), false},
        {"blank password", QStringLiteral("Alice"), QString(), nullptr, "Validation Error",
         QStringLiteral("Please enter password."), false},
        {"unknown user", QStringLiteral("mallory"), QStringLiteral("x"), nullptr, "Authentication Failed", invalid,
         true},
        {"other letter case", QStringLiteral("alice"), QStringLiteral("wonder land"), nullptr,
         "Authentication Failed", invalid, true},
        {"wrong password", QStringLiteral("Alice"), QStringLiteral("wonderland"), nullptr, "Authentication Failed",
         invalid, true},
        {"disabled, right password", QStringLiteral("bob"), QStringLiteral("builder"), nullptr, "Account Disabled",
         disabled, true},
        {"disabled, wrong password", QStringLiteral("bob"), QStringLiteral("nope"), nullptr, "Account Disabled",
         disabled, true},
        {"right password", QStringLiteral("Alice"), QStringLiteral("wonder land"), "Alice", "", QString(), false},
        {"user name with surrounding blanks", QStringLiteral("  Alice \t"), QStringLiteral("wonder land"), "Alice",
         "", QString(), false},
        // The password is compared as typed.
        {"password without its blanks", QStringLiteral("carol"), QStringLiteral("spaced"), nullptr,
         "Authentication Failed", invalid, true},
        {"password with its blanks", QStringLiteral("carol"), QStringLiteral(" spaced "), "carol", "", QString(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const user_accounts::LoginOutcome outcome = user_accounts::authenticate(db(), c.username, c.password);
        EXPECT_EQ(outcome.succeeded(), c.signed_in != nullptr);
        EXPECT_EQ(outcome.title, QString::fromLatin1(c.title));
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.clear_password, c.clear_password);
        // The user is read only after a success, because a refused outcome need not hold one; the
        // message kind matters only for a refusal.
        if (!outcome.succeeded())
            EXPECT_EQ(outcome.message_kind, Kind::Warning);
        else
            EXPECT_EQ(outcome.user->value("username").toString(), QString::fromLatin1(c.signed_in));
    }

    const user_accounts::LoginOutcome alice_in =
        user_accounts::authenticate(db(), QStringLiteral("Alice"), QStringLiteral("wonder land"));
    // Comparing the whole map also shows that no further key, such as the stored hash, is handed
    // out with the user.
    EXPECT_EQ(*alice_in.user, (QVariantMap{{"id", alice},
                                           {"username", "Alice"},
                                           {"role", "Admin"},
                                           {"full_name", "Alice Example"}}));
}

TEST_F(UserAccountsTest, AUserWithoutARoleSignsInAsStandard)
{
    // Inserted with plain SQL so that the role can be NULL. The active flag is left to the table's
    // default, which has to let the user in for the test to get past its ASSERT.
    db().execute(QStringLiteral("INSERT INTO users (username, password_hash, role) VALUES ('dan', ?, NULL)"),
                 {passwords::hash_password(QStringLiteral("pw"))});
    const user_accounts::LoginOutcome outcome = user_accounts::authenticate(db(), QStringLiteral("dan"), QStringLiteral("pw"));
    // ASSERT and not EXPECT, because the next line dereferences the user.
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.user->value("role").toString(), QStringLiteral("Standard"));
}

TEST_F(UserAccountsTest, ALegacyHashSignsInAndIsStoredAnewOnlyAfterASuccess)
{
    add_user_with_hash(db(), QStringLiteral("old"), legacy_hash(QStringLiteral("letmein")));

    // A wrong password leaves the old form alone.
    EXPECT_FALSE(user_accounts::authenticate(db(), QStringLiteral("old"), QStringLiteral("letmeout")).succeeded());
    // legacy_hash gives the same text for the same password, so equality shows that the row was
    // left untouched.
    EXPECT_EQ(stored_hash_of(db(), QStringLiteral("old")), legacy_hash(QStringLiteral("letmein")));

    EXPECT_TRUE(user_accounts::authenticate(db(), QStringLiteral("old"), QStringLiteral("letmein")).succeeded());
    const QString rewritten = stored_hash_of(db(), QStringLiteral("old"));
    // The prefix shows the new form, but it would fit the hash of any password; the verification
    // that follows ties it to the one that was typed.
    EXPECT_TRUE(rewritten.startsWith(QStringLiteral("$argon2id$"))) << rewritten.toStdString();
    EXPECT_TRUE(passwords::verify_password(QStringLiteral("letmein"), rewritten).matches);

    // The new form keeps signing in and is not written again.
    EXPECT_TRUE(user_accounts::authenticate(db(), QStringLiteral("old"), QStringLiteral("letmein")).succeeded());
    // Argon2 hashes normally carry a fresh random salt, so a second rewrite of the same password
    // would give another text. Equality with the first rewrite therefore shows that nothing was
    // written.
    EXPECT_EQ(stored_hash_of(db(), QStringLiteral("old")), rewritten);
}

TEST_F(UserAccountsTest, AFailedRewriteStillSignsInWithAConsoleLine)
{
    add_user_with_hash(db(), QStringLiteral("old"), legacy_hash(QStringLiteral("letmein")));
    // As a locked or read-only file would, the update fails.
    db().execute(QStringLiteral("CREATE TRIGGER no_user_updates BEFORE UPDATE ON users "
                                "BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END"));
    testing_support::ConsoleCapture console;

    // The password has already matched when the rewrite is tried, so the failing UPDATE costs no
    // more than a console line. ABORT undoes the statement, and the legacy hash stays usable for
    // the next sign-in.
    const user_accounts::LoginOutcome outcome =
        user_accounts::authenticate(db(), QStringLiteral("old"), QStringLiteral("letmein"));

    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(stored_hash_of(db(), QStringLiteral("old")), legacy_hash(QStringLiteral("letmein")));
    // ASSERT on the count stops the test here when nothing was printed, since first() must not be
    // called on an empty list.
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_EQ(console.lines().first(), QStringLiteral("Warning: Could not update the stored password of user 'old': "
                                                      "attempt to write a readonly database"));
    // The warning may name the user, but not the password that was typed.
    EXPECT_FALSE(console.text().contains(QStringLiteral("letmein")));
}

TEST_F(UserAccountsTest, AStoredHashCostlierThanTheProgramsOwnIsAFailedLoginWithAConsoleLine)
{
    const QString own = passwords::hash_password(QStringLiteral("pw"));
    // Raises the memory cost in the encoded hash from 65536 to 1048576 KiB, from 64 MiB to 1 GiB.
    // The replacement relies on the program hashing with m=65536: with another cost it would find
    // nothing, the hash would stay valid and the sign-in would succeed, failing the test.
    add_user_with_hash(db(), QStringLiteral("edited"),
                       QString(own).replace(QStringLiteral("m=65536"), QStringLiteral("m=1048576")));
    testing_support::ConsoleCapture console;

    const user_accounts::LoginOutcome outcome =
        user_accounts::authenticate(db(), QStringLiteral("edited"), QStringLiteral("pw"));

    // To the user this looks like any wrong password; only the console line points at the stored
    // hash.
    EXPECT_FALSE(outcome.succeeded());
    EXPECT_EQ(outcome.title, QStringLiteral("Authentication Failed"));
    EXPECT_EQ(outcome.message, QStringLiteral("Invalid username or password."));
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines().first().startsWith(QStringLiteral("Warning: The stored password of user 'edited'")));
}

TEST_F(UserAccountsTest, ADatabaseErrorIsAnAuthenticationErrorBox)
{
    // With the users table gone the look-up itself fails. The SQLite error must come back as an
    // ordinary outcome of the Critical kind that carries its text, so that the caller has
    // something to show and needs no handler of its own.
    db().execute(QStringLiteral("DROP TABLE user_permissions"));
    db().execute(QStringLiteral("DROP TABLE users"));
    const user_accounts::LoginOutcome outcome = user_accounts::authenticate(db(), QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_FALSE(outcome.succeeded());
    EXPECT_EQ(outcome.message_kind, Kind::Critical);
    EXPECT_EQ(outcome.title, QStringLiteral("Error"));
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("Authentication error:\nno such table: users")))
        << outcome.message.toStdString();
    EXPECT_TRUE(outcome.clear_password);
}

TEST_F(UserAccountsTest, TheBuiltInAdministratorTakesTheInstallationsInitialPassword)
{
    testing_support::ScopedConfigHome config;
    // The setting must be in place before the call that creates the administrator. Its value holds
    // a blank, and the sign-in below needs all of it, so the value has to be read to the end of
    // the line and not to the first space.
    config.write_installation_settings("initial_admin_password = Ch@nge me\n");
    testing_support::ConsoleCapture console;

    user_accounts::ensure_default_admin_user(db());

    const Records rows = db().query(QStringLiteral("SELECT username, full_name, role, is_active FROM users"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("username").toString(), QStringLiteral("admin"));
    EXPECT_EQ(rows.first().value("full_name").toString(), QStringLiteral("Administrator"));
    EXPECT_EQ(rows.first().value("role").toString(), QStringLiteral("Admin"));
    EXPECT_EQ(rows.first().value("is_active").toInt(), 1);
    EXPECT_TRUE(user_accounts::authenticate(db(), QStringLiteral("admin"), QStringLiteral("Ch@nge me")).succeeded());
    // Once, so the user knows the line can go; the password itself is never printed.
    ASSERT_EQ(console.lines().size(), 1) << console.text().toStdString();
    EXPECT_TRUE(console.lines().first().contains(installation_settings::settings_file_path()));
    EXPECT_TRUE(console.lines().first().contains(QStringLiteral("\"initial_admin_password\"")));
    EXPECT_TRUE(console.lines().first().contains(QStringLiteral("can be removed")));
    EXPECT_FALSE(console.text().contains(QStringLiteral("Ch@nge")));
    // Emptied so that the last check of this test sees only what the second call prints.
    console.clear();
    // The password is never stored as it was written.
    EXPECT_FALSE(stored_hash_of(db(), QStringLiteral("admin")).contains(QStringLiteral("Ch@nge")));

    // An existing "admin" is left as it is, whatever the setting says now.
    config.write_installation_settings("initial_admin_password = other\n");
    user_accounts::ensure_default_admin_user(db());
    EXPECT_EQ(db().query(QStringLiteral("SELECT COUNT(*) AS n FROM users")).first().value("n").toInt(), 1);
    // The first password still opens the account, so the changed setting was not applied to the
    // existing row.
    EXPECT_TRUE(user_accounts::authenticate(db(), QStringLiteral("admin"), QStringLiteral("Ch@nge me")).succeeded());
    EXPECT_TRUE(console.lines().isEmpty()) << console.text().toStdString();
}

TEST_F(UserAccountsTest, WithoutAnInitialPasswordNoLoginOpensTheAdministrator)
{
    // No settings file is written into this config home, so there is no initial password to find.
    testing_support::ScopedConfigHome config;
    // An "Admin" in other letters is another user: "admin" is still created.
    add_user(db(), QStringLiteral("Admin"), QStringLiteral("x"), QStringLiteral("Admin"));
    testing_support::ConsoleCapture console;

    user_accounts::ensure_default_admin_user(db());

    const QString stored = stored_hash_of(db(), QStringLiteral("admin"));
    // No hashing work for a password nobody is to type: the stored form is neither hash form.
    EXPECT_FALSE(stored.startsWith(QStringLiteral("$argon2")));
    EXPECT_FALSE(passwords::is_legacy_hash(stored));
    // The guesses include the stored text itself, so the content of the hash column cannot serve
    // as a password, and "x", which belongs to the other user "Admin". The empty guess is already
    // refused as a blank password.
    for (const QString& guess : {QStringLiteral("admin"), QStringLiteral("password"), QStringLiteral("x"),
                                 QString(), stored, QStringLiteral("!")})
        EXPECT_FALSE(user_accounts::authenticate(db(), QStringLiteral("admin"), guess).succeeded());
    ASSERT_EQ(console.lines().size(), 1);
    EXPECT_TRUE(console.lines().first().startsWith(QStringLiteral("Warning: The administrator \"admin\"")));
    EXPECT_TRUE(console.lines().first().contains(installation_settings::settings_file_path()));
    EXPECT_TRUE(console.lines().first().contains(QStringLiteral("\"initial_admin_password = <password>\"")));
}

TEST_F(UserAccountsTest, AFailureToCreateTheAdministratorIsIgnored)
{
    // The trigger makes the INSERT fail with the message of a locked file. The call has to swallow
    // that error, and the check after it shows that no hash was stored.
    db().execute(QStringLiteral("CREATE TRIGGER no_users BEFORE INSERT ON users "
                                "BEGIN SELECT RAISE(ABORT, 'database is locked'); END"));
    EXPECT_NO_THROW(user_accounts::ensure_default_admin_user(db()));
    // A QString() compares equal to both a null and an empty text, so this holds when there is no
    // "admin" row to read a hash from.
    EXPECT_EQ(stored_hash_of(db(), QStringLiteral("admin")), QString());
}
