/*
 * Keeps user accounts and their page rights in the users and user_permissions tables. Reads turn
 * database rows into UserRow and FeatureRight values with defaults filled in, while writes catch a
 * std::exception and return its text in a WriteResult. The check_ functions return a warning to
 * show, or nothing when the change may go ahead. The writes do not call those checks, so a caller
 * has to run the matching check first. Nothing is cached between calls, so each read shows what
 * the database holds at that moment.
 */
#include "services/admin/users.h"

#include "core/error_text.h"
#include "core/passwords.h"
#include "storage/database.h"

namespace user_admin {
namespace {

using Kind = UserInteraction::MessageKind;

// Compared exactly with users.username, so the administrator password change finds this one
// account by its name and not by its role.
const QString kAdminUsername = QStringLiteral("admin");

UserMessage validation(const QString& text) { return {Kind::Warning, QStringLiteral("Validation Error"), text}; }

// Expects a row selected with kUserColumns. A field added here needs its column added to that
// query too, or it would be read as an empty value.
UserRow row_of(const Record& record)
{
    UserRow row;
    row.id = record.value(QStringLiteral("id")).toLongLong();
    row.username = record.value(QStringLiteral("username")).toString();
    row.full_name = record.value(QStringLiteral("full_name")).toString();
    row.role = record.value(QStringLiteral("role")).toString();
    if (row.role.isEmpty())
        row.role = QStringLiteral("Standard");
    // A NULL flag counts as active, so only a stored false value such as 0 disables a user.
    // Without the null test, toBool() would turn NULL into false.
    const QVariant active = record.value(QStringLiteral("is_active"));
    row.active = active.isNull() || active.toBool();
    return row;
}

// Shared by the list and the single lookup so both give row_of the same columns. Callers append
// their own clause, which therefore starts with a space.
const QString kUserColumns = QStringLiteral("SELECT id, username, full_name, role, is_active FROM users");

}  // namespace

QStringList roles() { return {QStringLiteral("Admin"), QStringLiteral("Standard"), QStringLiteral("Read Only")}; }

QVector<UserRow> load_users(DatabaseService& db)
{
    QVector<UserRow> users;
    for (const Record& record : db.query(kUserColumns + QStringLiteral(" ORDER BY id")))
        users.append(row_of(record));
    return users;
}

std::optional<UserRow> find_user(DatabaseService& db, qint64 user_id)
{
    const Records rows = db.query(kUserColumns + QStringLiteral(" WHERE id = ?"), {user_id});
    if (rows.isEmpty())
        return std::nullopt;
    return row_of(rows.first());
}

int get_user_count(DatabaseService& db)
{
    try {
        // COUNT without GROUP BY gives one row even for an empty table, so first() has a row to
        // read. A failed query also ends as 0, which a caller cannot tell from an empty table.
        return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM users")).first().value(QStringLiteral("n")).toInt();
    } catch (const std::exception&) {
        return 0;
    }
}

std::optional<UserMessage> check_new_user(DatabaseService& db, const QString& username, const QString& password)
{
    // A name of blanks only is refused here, while a password of blanks only passes the next test
    // because it is not trimmed.
    if (username.trimmed().isEmpty())
        return validation(QStringLiteral("Username is required."));
    if (password.isEmpty())
        return validation(QStringLiteral("Password is required."));
    // Looks for the trimmed name because add_user stores it trimmed: " ann " has to clash with an
    // existing "ann".
    if (!db.query(QStringLiteral("SELECT id FROM users WHERE username = ?"), {username.trimmed()}).isEmpty())
        return validation(QStringLiteral("Username already exists."));
    return std::nullopt;
}

WriteResult add_user(DatabaseService& db, const QString& username, const QString& password, const QString& full_name,
                     const QString& role)
{
    try {
        // A new user starts active, as the literal 1 shows. The password is hashed exactly as
        // typed, and the role is stored as given without comparing it with roles().
        db.execute(QStringLiteral("INSERT INTO users (username, password_hash, full_name, role, is_active) "
                                  "VALUES (?, ?, ?, ?, 1)"),
                   {username.trimmed(), passwords::hash_password(password), full_name.trimmed(), role});
        return {true, QString()};
    } catch (const std::exception& error) {
        return {false, error_text(error)};
    }
}

WriteResult update_user(DatabaseService& db, qint64 user_id, const QString& full_name, const QString& role, bool active,
                        const QString& new_password)
{
    try {
        // The profile and the password are two statements. The scope makes them one change, so a
        // failing hash or second update does not leave a new role beside the old password.
        TransactionScope scope(db);
        db.execute(QStringLiteral("UPDATE users SET full_name = ?, role = ?, is_active = ?, "
                                  "updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                   {full_name.trimmed(), role, active ? 1 : 0, user_id});
        if (!new_password.isEmpty())
            db.execute(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"),
                       {passwords::hash_password(new_password), user_id});
        scope.commit();
        return {true, QString()};
    } catch (const std::exception& error) {
        return {false, error_text(error)};
    }
}

WriteResult delete_user(DatabaseService& db, qint64 user_id)
{
    try {
        db.execute(QStringLiteral("DELETE FROM users WHERE id = ?"), {user_id});
        return {true, QString()};
    } catch (const std::exception& error) {
        return {false, error_text(error)};
    }
}

std::optional<UserMessage> check_change_of_signed_in_user(DatabaseService& db, const UserRecord& signed_in,
                                                          qint64 user_id, bool deleting, const QString& new_role,
                                                          bool new_active)
{
    // The guard concerns only the user's own account while login is on. With nobody signed in,
    // another user's id or login switched off, the change passes without a look at the stored
    // role.
    if (!signed_in || signed_in->value(QStringLiteral("id")).toLongLong() != user_id ||
        !access_control::is_login_enabled(db))
        return std::nullopt;
    const std::optional<UserRow> stored = find_user(db, user_id);
    // Two different spellings that is_admin_role both accepts count as the same role, so saving
    // one over the other is not refused. Other roles must match exactly.
    auto same_role = [](const QString& a, const QString& b) {
        return a == b || (access_control::is_admin_role(a) && access_control::is_admin_role(b));
    };
    // Compares with the stored role, not the one in the signed-in record. Any change of role
    // counts, also from "Standard" to "Admin", and a user no longer stored has no role to lose.
    const bool demoting = !deleting && stored && !same_role(new_role, stored->role);
    if (deleting || !new_active || demoting)
        return validation(QStringLiteral("You cannot delete, disable or demote the user you are signed in as."));
    return std::nullopt;
}

QStringList features_for_role(const QString& role)
{
    QStringList features = {QStringLiteral("Dashboard"),      QStringLiteral("Banking"),
                            QStringLiteral("Chart of Accounts"), QStringLiteral("Journal Entries"),
                            QStringLiteral("Sales Ledger"),   QStringLiteral("Purchase Ledger"),
                            QStringLiteral("Reports"),        QStringLiteral("Settings")};
    // Appended last, so the eight common pages keep the same positions for every role.
    if (access_control::is_admin_role(role))
        features.append(QStringLiteral("Admin"));
    return features;
}

QVector<FeatureRight> load_permissions(DatabaseService& db, qint64 user_id, const QString& role)
{
    // Stored rows are first gathered by feature name, then the offered features are walked. The
    // result therefore follows the order of features_for_role, and a stored row for a feature not
    // offered to this role is left out.
    QHash<QString, bool> stored;
    for (const Record& row : db.query(
             QStringLiteral("SELECT feature_name, can_view FROM user_permissions WHERE user_id = ?"), {user_id}))
        stored.insert(row.value(QStringLiteral("feature_name")).toString(),
                      row.value(QStringLiteral("can_view")).toInt() != 0);
    QVector<FeatureRight> rights;
    for (const QString& feature : features_for_role(role))
        rights.append({feature, stored.value(feature, true)});
    return rights;
}

bool can_change_rights(const UserRecord& signed_in, const QString& shown_role)
{
    // Judged by the role in the signed-in record. With nobody signed in, the answer depends on the
    // shown role alone.
    if (signed_in && access_control::is_admin_role(signed_in->value(QStringLiteral("role")).toString()))
        return true;
    return shown_role == QLatin1String("Standard");
}

WriteResult save_permissions(DatabaseService& db, qint64 user_id, const QVector<FeatureRight>& rights)
{
    try {
        TransactionScope scope(db);
        // Deleting first also clears rows for features missing from the given list.
        // load_permissions then reports such a feature as allowed if the role offers it, so pass
        // the full list to keep a refusal.
        db.execute(QStringLiteral("DELETE FROM user_permissions WHERE user_id = ?"), {user_id});
        for (const FeatureRight& right : rights)
            db.execute(QStringLiteral("INSERT INTO user_permissions (user_id, feature_name, can_view, can_add, "
                                      "can_edit, can_delete) VALUES (?, ?, ?, 0, 0, 0)"),
                       {user_id, right.feature, right.can_view ? 1 : 0});
        scope.commit();
        return {true, QString()};
    } catch (const std::exception& error) {
        return {false, error_text(error)};
    }
}

std::optional<UserMessage> check_admin_password(const QString& password, const QString& confirmation)
{
    // Tested before the comparison, since two empty fields would match each other and pass.
    if (password.isEmpty())
        return validation(QStringLiteral("Please enter a new password."));
    if (password != confirmation)
        return validation(QStringLiteral("Passwords do not match."));
    return std::nullopt;
}

WriteResult change_admin_password(DatabaseService& db, const QString& password)
{
    try {
        // An UPDATE that matches no row is not an error in SQL, so without this lookup a missing
        // user would be reported as a successful change.
        if (db.query(QStringLiteral("SELECT id FROM users WHERE username = ?"), {kAdminUsername}).isEmpty())
            return {false, QStringLiteral("Admin user not found. Please create an admin user first.")};
        db.execute(QStringLiteral("UPDATE users SET password_hash = ?, updated_at = CURRENT_TIMESTAMP WHERE username = ?"),
                   {passwords::hash_password(password), kAdminUsername});
        return {true, QString()};
    } catch (const std::exception& error) {
        // The heading is added here because callers show this text as it is; the other writes
        // return the bare error.
        return {false, QStringLiteral("Failed to change admin password:\n") + error_text(error)};
    }
}

}  // namespace user_admin
