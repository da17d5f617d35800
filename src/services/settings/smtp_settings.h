#pragma once

#include "documents/user_interaction.h"
#include "net/smtp_client.h"

#include <QString>

#include <optional>

class DatabaseService;

// The SMTP settings of each mode on the settings page, and its connection test.
namespace smtp_settings {

// The mode's row as the form shows it. The stored password never comes into the form: the
// form only says that one is stored, and a typed one replaces it.
struct Form {
    QString server;
    int port = 587;
    QString username;
    // As typed; empty keeps the stored password.
    QString password;
    // The mode's row holds a password that can be opened on this computer.
    bool password_stored = false;
    bool use_tls = true;
    bool skip_ssl_verify = false;
    QString from_email;
    QString from_name;
};

// "demo" or "live".
QString mode_for(bool demo_mode);
// "Demo " in demo mode, empty in live mode, at the head of the tab's success messages.
QString mode_text(const QString& mode);

// The mode's newest row, without its password; or none.
std::optional<Form> load_form(DatabaseService& db, const QString& mode);
// Whether two forms reach the same server as the same user with the same security: the only
// connection the stored password may go to.
bool same_connection(const Form& form, const Form& stored);
// Server, user name and a password, typed or stored for this mode.
bool has_login(const Form& form, const std::optional<Form>& stored);
// The refusal of a save: server, user name, password, in that order. Without a typed password
// the stored one is kept, but only for the connection it was saved with.
std::optional<UserMessage> check_save(const Form& form, const std::optional<Form>& stored);
// Writes the form as the mode's row (EmailService::save_email_settings); an empty password
// keeps the stored one. Database, secret and e-mail errors reach the caller.
void save_form(DatabaseService& db, const QString& mode, const Form& form);
// The refusal of a test or save that would send the stored password elsewhere.
UserMessage stored_password_elsewhere_message();

// The two web-mail providers whose SMTP login takes a 16-character app password.
bool is_outlook_server(const QString& server);
bool is_gmail_server(const QString& server);
// The password without spaces and dashes.
QString cleaned_password(const QString& password);

enum class AppPasswordCheck {
    Fine,          // another provider, or a clean 16-character password
    WrongLength,   // not 16 characters once cleaned: the test stops
    HasSeparators  // 16 characters with spaces or dashes: the user is asked to clean it
};
AppPasswordCheck check_app_password(const QString& server, const QString& password);
UserMessage invalid_app_password_message(const QString& password);
// The question for AppPasswordCheck::HasSeparators.
QString separators_question_title();
QString separators_question_text();

// What the test connects with: the security rule the sender uses (465 implicit TLS, 587
// STARTTLS, other ports by "Use TLS"), certificate checks unless "Allow insecure SSL", and 15
// seconds to connect and for each reply.
SmtpServerSettings connection_test_settings(const Form& form);
// The same for a form without a typed password: the mode's stored row with its password, when
// the form still shows that row's connection; none otherwise.
std::optional<SmtpServerSettings> stored_connection_test_settings(DatabaseService& db, const QString& mode,
                                                                  const Form& form);

// The box that reports a connection test: success, or the failure with guidance for the
// provider. Never names the password.
UserMessage describe_test_outcome(const Form& form, const SmtpResult& result);

}  // namespace smtp_settings
