#pragma once

#include "documents/user_interaction.h"
#include "services/shell/access_control.h"

#include <QString>

class DatabaseService;

namespace user_accounts {

// What a login attempt gives: the user record, or the message box to show.
struct LoginOutcome {
    UserRecord user;
    UserInteraction::MessageKind message_kind = UserInteraction::MessageKind::Warning;
    QString title;
    QString message;
    // The password field is emptied after every refusal but a missing field.
    bool clear_password = false;

    bool succeeded() const { return user.has_value(); }
};

// Checks a login: the user name without surrounding blanks, found with its exact letter case;
// the password as typed. A disabled account is refused before its password is checked. A
// password stored in the old unsalted form is stored anew after the login; when that write
// fails the login still succeeds, with a console line.
LoginOutcome authenticate(DatabaseService& db, const QString& username_text, const QString& password);

// Creates the built-in administrator "admin" (full name "Administrator", role "Admin",
// active) when no user of that name exists. Its password is the installation's
// `initial_admin_password` setting; without one no password logs in to it, and a console line
// says how to set one. A failure is ignored.
void ensure_default_admin_user(DatabaseService& db);

}  // namespace user_accounts
