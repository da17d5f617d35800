/*
 * Checks logins against the users table and creates the first administrator in it. A login passes
 * from the field checks to the database check, where the user lookup, the active flag and the
 * password are tested in that order, and the first failure ends it without a user record.
 * Exceptions raised by the database check are turned into an outcome for the message box.
 */
#include "services/shell/user_accounts.h"

#include "core/console.h"
#include "core/error_text.h"
#include "core/passwords.h"
#include "installation/installation_settings.h"
#include "storage/database.h"

namespace user_accounts {
namespace {

const QString kAdminUsername = QStringLiteral("admin");

// Leaves the user record empty, which is what succeeded() tests. The message kind stays at its
// default, Warning, unless the caller changes it afterwards.
LoginOutcome refusal(const QString& title, const QString& message, bool clear_password)
{
    LoginOutcome outcome;
    outcome.title = title;
    outcome.message = message;
    outcome.clear_password = clear_password;
    return outcome;
}

// Shared by the unknown name and the wrong password, so the message does not tell which of the two
// it was.
LoginOutcome invalid_login()
{
    return refusal(QStringLiteral("Authentication Failed"), QStringLiteral("Invalid username or password."), true);
}

// Stores the password in today's form; the login goes on whatever happens here.
void _rewrite_legacy_hash(DatabaseService& db, const Record& row, const QString& password)
{
    const QString username = row.value(QStringLiteral("username")).toString();
    try {
        // The old hash in the condition guards against a change made since the row was read: if
        // another password was stored meanwhile, no row matches and the newer one stays.
        db.execute(QStringLiteral("UPDATE users SET password_hash = ?, updated_at = CURRENT_TIMESTAMP "
                                  "WHERE id = ? AND password_hash = ?"),
                   {passwords::hash_password(password), row.value(QStringLiteral("id")),
                    row.value(QStringLiteral("password_hash"))});
    } catch (const std::exception& error) {
        // After a failed write the old hash is still in the row, so it goes on working and the
        // rewrite is tried again at the next login.
        console::print(QStringLiteral("Warning: Could not update the stored password of user '") + username +
                       QStringLiteral("': ") + error_text(error));
    }
}

LoginOutcome _check_login(DatabaseService& db, const QString& username, const QString& password)
{
    const Records rows = db.query(QStringLiteral("SELECT id, username, password_hash, role, is_active, full_name "
                                                 "FROM users WHERE username = ?"),
                                  {username});
    if (rows.isEmpty())
        return invalid_login();
    const Record& row = rows.first();
    // A value that converts to false, such as 0, counts as disabled.
    if (!row.value(QStringLiteral("is_active")).toBool())
        return refusal(QStringLiteral("Account Disabled"),
                       QStringLiteral("Your account has been disabled. Please contact administrator."), true);
    const passwords::Verification check =
        passwords::verify_password(password, row.value(QStringLiteral("password_hash")).toString());
    // This branch only prints. The refusal comes from the test of `matches` below, so
    // verify_password has to leave that false whenever it sets `refused_cost`.
    if (check.refused_cost)
        console::print(QStringLiteral("Warning: The stored password of user '") + username +
                       QStringLiteral("' asks for more work than Corvella ever uses; the login is refused."));
    if (!check.matches)
        return invalid_login();
    // Hashing anew needs the plain password, which is at hand here and has just been proven right.
    // Moving this above the test of `matches` would store a wrong password as the user's own.
    if (check.needs_rehash)
        _rewrite_legacy_hash(db, row, password);

    // Only an empty role is replaced; any other text is passed on unchanged, known or not.
    QString role = row.value(QStringLiteral("role")).toString();
    if (role.isEmpty())
        role = QStringLiteral("Standard");
    LoginOutcome outcome;
    // The password hash is left out, so it does not travel on with the user record.
    outcome.user = QVariantMap{{QStringLiteral("id"), row.value(QStringLiteral("id"))},
                               {QStringLiteral("username"), row.value(QStringLiteral("username"))},
                               {QStringLiteral("role"), role},
                               {QStringLiteral("full_name"), row.value(QStringLiteral("full_name"))}};
    return outcome;
}

}  // namespace

LoginOutcome authenticate(DatabaseService& db, const QString& username_text, const QString& password)
{
    // Only the name is trimmed. A name of nothing but blanks is refused here, while a password of
    // blanks goes on to be checked.
    const QString username = username_text.trimmed();
    if (username.isEmpty())
        return refusal(QStringLiteral("Validation Error"), QStringLiteral("Please enter username."), false);
    if (password.isEmpty())
        return refusal(QStringLiteral("Validation Error"), QStringLiteral("Please enter password."), false);
    try {
        return _check_login(db, username, password);
    } catch (const std::exception& error) {
        // Reached when the lookup or the password check throws; a failed rewrite of the hash is
        // caught earlier and does not end here.
        LoginOutcome outcome =
            refusal(QStringLiteral("Error"), QStringLiteral("Authentication error:\n") + error_text(error),
                    true);
        outcome.message_kind = UserInteraction::MessageKind::Critical;
        return outcome;
    }
}

void ensure_default_admin_user(DatabaseService& db)
{
    try {
        // The account's state is not looked at: a disabled "admin" also ends the call, and a
        // configured password does not change an account that exists.
        if (!db.query(QStringLiteral("SELECT id FROM users WHERE username = ?"), {kAdminUsername}).isEmpty())
            return;
        const QString password =
            installation_settings::read_setting(installation_settings::initial_admin_password_key);
        const bool configured = !password.isEmpty();
        // Hashing is the slow part of a first start, and a password nobody knows needs none:
        // without a configured one the account gets a stored form that no password matches.
        db.execute(QStringLiteral("INSERT INTO users (username, password_hash, full_name, role, is_active) "
                                  "VALUES (?, ?, 'Administrator', 'Admin', 1)"),
                   {kAdminUsername, configured ? passwords::hash_password(password) : passwords::no_password_hash()});
        // Stands after the insert, so neither message claims an account when the insert threw. The
        // messages name the setting and its file but do not print the password.
        if (configured)
            console::print(QStringLiteral("The administrator \"admin\" of ") + db.db_path() +
                           QStringLiteral(" got its password from the line \"") +
                           installation_settings::initial_admin_password_key + QStringLiteral("\" in ") +
                           installation_settings::settings_file_path() +
                           QStringLiteral("; the line is not needed any more and can be removed."));
        else
            console::print(QStringLiteral("Warning: The administrator \"admin\" of ") + db.db_path() +
                           QStringLiteral(" has no password, so nobody can log in as it. To choose one, put the line "
                                          "\"initial_admin_password = <password>\" in ") +
                           installation_settings::settings_file_path() +
                           QStringLiteral(" and delete the account (README, \"Login and the administrator's first "
                                          "password\"); it is made anew with that password."));
    } catch (const std::exception&) {
        // The admin page opens all the same; the account is tried again at its next construction.
    }
}

}  // namespace user_accounts
