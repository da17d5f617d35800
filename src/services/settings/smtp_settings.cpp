/*
 * Fills, checks, saves and tests the mail server form of each mode, and words the outcome for the
 * user. load_form turns the mode's row into a Form that tells whether a password is stored but
 * does not carry it. To save, check_save returns the refusal, if any, and save_form then writes,
 * fetching the stored password when none was typed. A test takes its settings from the typed form
 * or, through stored_connection_test_settings, from the stored row, and describe_test_outcome
 * words the result. same_connection decides in check_save and in the stored test whether the
 * stored password may be used.
 */
#include "services/settings/smtp_settings.h"

#include "net/email_service.h"
#include "net/protected_secrets.h"
#include "storage/database.h"

namespace smtp_settings {
namespace {

using Kind = UserInteraction::MessageKind;

// Set separately for connecting and for each reply, so a whole test can last longer than 15
// seconds.
constexpr int kTestTimeoutSeconds = 15;
// Compared with the length after spaces and dashes are removed, so a password pasted as four
// groups of four still counts as 16.
constexpr int kAppPasswordLength = 16;

const QString kOutlookAppPasswordPage = QStringLiteral("https://account.live.com/proofs/AppPassword");
const QString kMicrosoftSecurityPage = QStringLiteral("https://account.microsoft.com/security");
const QString kGmailAppPasswordPage = QStringLiteral("https://myaccount.google.com/apppasswords");

bool flag_of(const QVariant& stored, bool when_absent, bool when_null)
{
    // An invalid QVariant also reports isNull(), so the absent case has to be tested before the
    // null case. In the other order when_absent would never be returned.
    if (!stored.isValid())
        return when_absent;
    if (stored.isNull())
        return when_null;
    return stored.toBool();
}

bool has_separators(const QString& password)
{
    return password.contains(QLatin1Char(' ')) || password.contains(QLatin1Char('-'));
}

// The code of a refused login, from the server's answer.
QString error_code_of(const QString& answer)
{
    // The first match in this order wins, wherever it stands in the answer. An answer with both
    // "535" and "5.7.139" gives "535"; the longer codes are returned only when "535" does not
    // occur.
    for (const char* code : {"535", "5.7.139", "5.7.3"}) {
        if (answer.contains(QLatin1String(code)))
            return QString::fromLatin1(code);
    }
    return QString();
}

QString outlook_authentication_text(const QString& password, const QString& code)
{
    // Counted without separators, so four groups of four joined by dashes, 19 characters as typed,
    // give 16. The text then says that the length is correct and, further down, still asks for the
    // dashes to be removed.
    const int length = cleaned_password(password).size();
    QString text = QStringLiteral("❌ Outlook/Hotmail Authentication Failed (Error 535)\n\n"
                                  "Your Microsoft account uses 2-step verification, so Outlook/Hotmail needs an "
                                  "App Password for sending mail, not your normal password.\n\n");
    // Only a typed password is described: a stored one is not told, not even by its length.
    if (!password.isEmpty()) {
        if (length != kAppPasswordLength)
            text += QStringLiteral("⚠️ PROBLEM: Your password has %1 characters (without spaces and dashes). An "
                                   "App Password has 16, so you are most likely using your account password.\n")
                        .arg(length);
        else
            text += QStringLiteral("✓ Password length is correct (16 characters).\n");
    }
    // An empty password has no separators, so this line also stays out of the text when nothing
    // was typed.
    if (has_separators(password))
        text += QStringLiteral("⚠️ PROBLEM: Your password contains spaces or dashes. Remove them all.\n");
    // The code is empty when the caller recognised the refusal by the words "basic authentication
    // is disabled" alone; the last line then reads "Unknown".
    text += QStringLiteral("\nHow to create an App Password:\n"
                           "1. Sign in to your Microsoft account at ") +
            kMicrosoftSecurityPage +
            QStringLiteral("\n"
                           "2. Open \"Advanced security options\" and find the \"App passwords\" section\n"
                           "3. Create a new app password and give it a name (e.g. Corvella)\n"
                           "4. Copy the 16 letters it shows (four groups of four)\n"
                           "5. Remove the spaces between the groups\n"
                           "6. Clear the Password field here\n"
                           "7. Paste the 16 characters\n"
                           "8. Press \"Save SMTP Settings\", then \"Test Connection\"\n\n"
                           "Critical points:\n"
                           "• An App Password is not your login password, and it is the one to use here\n"
                           "• If it still fails, delete the App Password and create a fresh one\n"
                           "• Each App Password is shown only once\n\n"
                           "Error Code: ") +
            (code.isEmpty() ? QStringLiteral("Unknown") : code);
    return text;
}

// Fixed text: unlike the Outlook one, it uses neither the typed password nor the code from the
// server's answer.
QString gmail_authentication_text()
{
    return QStringLiteral("❌ Gmail Authentication Failed\n\n"
                          "Gmail requires an App Password for SMTP.\n\n"
                          "1. Turn on 2-Step Verification for your Google account\n"
                          "2. Open ") +
           kGmailAppPasswordPage +
           QStringLiteral("\n"
                          "3. Choose \"Mail\" and a custom name (e.g. Corvella)\n"
                          "4. Generate the password and copy its 16 characters\n"
                          "5. Paste them into the Password field instead of your regular password");
}

UserMessage authentication_failed(const Form& form, const QString& error_msg)
{
    const QString title = QStringLiteral("Authentication Failed");
    const QString code = error_code_of(error_msg);
    // A known code or the "basic authentication is disabled" wording points to an app password, so
    // the advice depends on the provider. The Outlook and Gmail texts leave out the server's full
    // answer; the text for other providers quotes it.
    if (!code.isEmpty() || error_msg.contains(QLatin1String("basic authentication is disabled"), Qt::CaseInsensitive)) {
        if (is_outlook_server(form.server))
            return {Kind::Warning, title, outlook_authentication_text(form.password, code)};
        if (is_gmail_server(form.server))
            return {Kind::Warning, title, gmail_authentication_text()};
        return {Kind::Warning, title,
                QStringLiteral("Authentication Failed\n\n"
                               "This email provider may require an App Password instead of your regular password.\n\n"
                               "Please check:\n"
                               "• Your email provider's documentation for SMTP settings\n"
                               "• Look for 'App Password' or 'Application Password' in your account security settings\n"
                               "• Make sure you're using the App Password, not your account password\n\n"
                               "Error details: ") +
                    error_msg};
    }
    // No known code was found, so the cause is open: the answer is quoted and the user name is put
    // forward as a possible cause too.
    return {Kind::Warning, title,
            QStringLiteral("Authentication Failed\n\nError: ") + error_msg +
                QStringLiteral("\n\nPlease check:\n"
                               "• Username is correct (usually your full email address)\n"
                               "• Password is correct\n"
                               "• If your provider requires an App Password, use that instead of your regular "
                               "password")};
}

bool mentions_timeout(const QString& text)
{
    // Both spellings are needed, because "timed out" does not contain "timeout".
    return text.contains(QLatin1String("timeout"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("timed out"), Qt::CaseInsensitive);
}

QString server_and_port(const Form& form) { return form.server + QLatin1Char(':') + QString::number(form.port); }

// load_form, save_form and the stored connection test all read the row through here, so they agree
// on which one is current. The record still holds the password as stored; stored_password opens
// it.
std::optional<Record> newest_row(DatabaseService& db, const QString& mode)
{
    return EmailService(db).get_mode_settings(mode);
}

// The row's password opened; none when this computer cannot open it.
std::optional<QString> stored_password(const Record& row)
{
    // Callers turn a missing result into an empty string, so a password that cannot be opened is
    // treated like one that was never stored.
    return protected_secrets::reveal(row.value(QStringLiteral("smtp_password")).toString());
}

}  // namespace

QString mode_for(bool demo_mode) { return demo_mode ? QStringLiteral("demo") : QStringLiteral("live"); }

// The trailing space lets the text stand directly before the next word. A mode other than "demo"
// gives an empty string.
QString mode_text(const QString& mode) { return mode == QLatin1String("demo") ? QStringLiteral("Demo ") : QString(); }

std::optional<Form> load_form(DatabaseService& db, const QString& mode)
{
    const std::optional<Record> row = newest_row(db, mode);
    if (!row)
        return std::nullopt;
    Form form;
    form.server = row->value(QStringLiteral("smtp_server")).toString();
    const QVariant port = row->value(QStringLiteral("smtp_port"));
    // An absent or null port becomes 587, the same default as in Form.
    form.port = (port.isValid() && !port.isNull()) ? port.toInt() : 587;
    form.username = row->value(QStringLiteral("smtp_username")).toString();
    // The password is opened only to learn whether it is empty. form.password stays empty, which
    // the other methods read as "nothing typed".
    form.password_stored = !stored_password(*row).value_or(QString()).isEmpty();
    // The defaults differ on purpose of the arguments: an absent use_tls counts as on, a null one
    // as off. For skip_ssl_verify both cases mean off, so certificates are checked unless the row
    // says otherwise.
    form.use_tls = flag_of(row->value(QStringLiteral("use_tls")), true, false);
    form.skip_ssl_verify = flag_of(row->value(QStringLiteral("skip_ssl_verify")), false, false);
    form.from_email = row->value(QStringLiteral("from_email")).toString();
    form.from_name = row->value(QStringLiteral("from_name")).toString();
    return form;
}

bool same_connection(const Form& form, const Form& stored)
{
    // Server names ignore case, user names do not. The resulting security is compared instead of
    // the tick box: on port 587 changing "Use TLS" leaves the connection the same, while on port
    // 2525 it makes a different one. The sender's address and name play no part.
    return form.server.trimmed().compare(stored.server.trimmed(), Qt::CaseInsensitive) == 0 &&
           form.port == stored.port && form.username.trimmed() == stored.username.trimmed() &&
           smtp_security_for(form.port, form.use_tls) == smtp_security_for(stored.port, stored.use_tls) &&
           form.skip_ssl_verify == stored.skip_ssl_verify;
}

bool has_login(const Form& form, const std::optional<Form>& stored)
{
    // Tells only that there is something to log in with. It does not compare connections, so a
    // stored password counts here even when the form names another server; same_connection settles
    // that separately.
    return !form.server.trimmed().isEmpty() && !form.username.trimmed().isEmpty() &&
           (!form.password.isEmpty() || (stored && stored->password_stored));
}

std::optional<UserMessage> check_save(const Form& form, const std::optional<Form>& stored)
{
    // The texts go through fromLatin1, so they must keep to Latin-1 characters.
    auto missing = [](const char* text) {
        return UserMessage{Kind::Warning, QStringLiteral("Error"), QString::fromLatin1(text)};
    };
    if (form.server.trimmed().isEmpty())
        return missing("SMTP Server is required");
    if (form.username.trimmed().isEmpty())
        return missing("Username is required");
    // A typed password skips both checks, since it replaces the stored one and may go to a new
    // server. Without one, a changed port or user name is refused even though a password is
    // stored.
    if (form.password.isEmpty()) {
        if (!stored || !stored->password_stored)
            return missing("Password is required");
        if (!same_connection(form, *stored))
            return stored_password_elsewhere_message();
    }
    return std::nullopt;
}

void save_form(DatabaseService& db, const QString& mode, const Form& form)
{
    QString password = form.password;
    // The connection is not compared here, so check_save has to come first when no password was
    // typed. The stored password is fetched again because the form does not carry it; if there is
    // no row or it cannot be opened, EmailError is thrown and nothing is written.
    if (password.isEmpty()) {
        const std::optional<Record> row = newest_row(db, mode);
        password = row ? stored_password(*row).value_or(QString()) : QString();
        if (password.isEmpty())
            throw EmailError(QStringLiteral("Password is required"));
    }
    // Server, user name and sender fields are trimmed, but the password is passed on exactly as
    // typed, with its spaces and dashes.
    EmailService(db).save_email_settings(
        mode, {{QStringLiteral("smtp_server"), form.server.trimmed()},
               {QStringLiteral("smtp_port"), form.port},
               {QStringLiteral("smtp_username"), form.username.trimmed()},
               {QStringLiteral("smtp_password"), password},
               {QStringLiteral("use_tls"), form.use_tls},
               {QStringLiteral("skip_ssl_verify"), form.skip_ssl_verify},
               {QStringLiteral("from_email"), form.from_email.trimmed()},
               {QStringLiteral("from_name"), form.from_name.trimmed()}});
}

UserMessage stored_password_elsewhere_message()
{
    return {Kind::Warning, QStringLiteral("Error"),
            QStringLiteral("The stored password is only sent to the server it was saved for.\n\nType the password "
                           "again to use it with another server, port, user name or security setting.")};
}

bool is_outlook_server(const QString& server)
{
    // Lower-cased first because contains() is case-sensitive here. The match is on part of the
    // name, so a host with a prefix before the provider's domain is recognised too.
    const QString host = server.toLower();
    return host.contains(QLatin1String("outlook.com")) || host.contains(QLatin1String("hotmail"));
}

bool is_gmail_server(const QString& server) { return server.toLower().contains(QLatin1String("gmail.com")); }

// Only the plain space and the hyphen are removed. A tab or a longer dash stays in and counts
// towards the length.
QString cleaned_password(const QString& password)
{
    QString cleaned = password;
    cleaned.remove(QLatin1Char(' '));
    cleaned.remove(QLatin1Char('-'));
    return cleaned;
}

AppPasswordCheck check_app_password(const QString& server, const QString& password)
{
    if (!is_outlook_server(server) && !is_gmail_server(server))
        return AppPasswordCheck::Fine;
    // The length is judged before the separators: "abcd efgh" is 8 characters once cleaned and
    // gives WrongLength, while four groups of four with spaces give HasSeparators. An empty
    // password gives WrongLength for these providers, so this check is meant for a typed one.
    if (cleaned_password(password).size() != kAppPasswordLength)
        return AppPasswordCheck::WrongLength;
    return has_separators(password) ? AppPasswordCheck::HasSeparators : AppPasswordCheck::Fine;
}

UserMessage invalid_app_password_message(const QString& password)
{
    // arg() fills the lowest-numbered marker first, so the count has to be supplied before the two
    // pages.
    return {Kind::Warning, QStringLiteral("Invalid App Password Format"),
            QStringLiteral("App Passwords are exactly 16 characters long.\n\n"
                           "Your password has %1 characters (without spaces and dashes), which suggests you are "
                           "using your account password.\n\n"
                           "Create an App Password:\n"
                           "• Outlook/Hotmail: %2\n"
                           "• Gmail: %3\n\n"
                           "Then paste its 16 characters here without spaces.")
                .arg(cleaned_password(password).size())
                .arg(kOutlookAppPasswordPage, kGmailAppPasswordPage)};
}

QString separators_question_title() { return QStringLiteral("Password Contains Spaces/Dashes"); }

QString separators_question_text()
{
    return QStringLiteral("Your password contains spaces or dashes.\n\nApp Passwords should be pasted without spaces.\n\n"
                          "Would you like to automatically remove spaces and test again?");
}

// Uses the password in the form as it is. A form from load_form has none, so for a stored password
// the settings come from stored_connection_test_settings, which fills it in before calling this.
SmtpServerSettings connection_test_settings(const Form& form)
{
    SmtpServerSettings server;
    server.host = form.server.trimmed();
    server.port = form.port;
    server.security = smtp_security_for(form.port, form.use_tls);
    server.tls = get_smtp_ssl_context(form.skip_ssl_verify);
    server.username = form.username.trimmed();
    server.password = form.password;
    server.connect_timeout_seconds = kTestTimeoutSeconds;
    server.reply_timeout_seconds = kTestTimeoutSeconds;
    return server;
}

std::optional<SmtpServerSettings> stored_connection_test_settings(DatabaseService& db, const QString& mode,
                                                                  const Form& form)
{
    const std::optional<Record> row = newest_row(db, mode);
    const std::optional<Form> stored = load_form(db, mode);
    // Each condition ends in none: no row, no password that can be opened, or a form that was
    // changed to another connection since it was loaded.
    if (!row || !stored || !stored->password_stored || !same_connection(form, *stored))
        return std::nullopt;
    // Starts from the stored form, not the one on screen, so the password goes out with the server
    // and user name of its own row.
    Form with_password = *stored;
    with_password.password = stored_password(*row).value_or(QString());
    return connection_test_settings(with_password);
}

UserMessage describe_test_outcome(const Form& form, const SmtpResult& result)
{
    const QString error_msg = result.error_text;
    switch (result.failure) {
    case SmtpFailure::None:
        return {Kind::Information, QStringLiteral("Success"), QStringLiteral("Email connection test successful!")};
    case SmtpFailure::AuthenticationFailed:
        return authentication_failed(form, error_msg);
    // The session itself worked, but it is reported as a failure because the user name and
    // password were never tested.
    case SmtpFailure::LoginNotOffered:
        return {Kind::Warning, QStringLiteral("Authentication Failed"),
                QStringLiteral("Email connection test failed: the server offered no login.\n\n") +
                    server_and_port(form) +
                    QStringLiteral(" took the session without asking for the user name and password, so they were "
                                   "not checked, and mail sent through it may be refused or lost.\n\n"
                                   "Please check:\n"
                                   "• Server address and port are your provider's mail submission server (usually "
                                   "port 587 or 465)\n"
                                   "• \"Use TLS\" is ticked: many servers offer a login only over an encrypted "
                                   "connection")};
    case SmtpFailure::StartTlsUnavailable:
        // Only an Outlook server on port 587 gets this text. Other servers, and Outlook on another
        // port, fall through to the timeout and SMTP error texts below.
        if (is_outlook_server(form.server) && form.port == 587)
            return {Kind::Warning, QStringLiteral("TLS Not Supported"),
                    QStringLiteral("Server ") + form.server.trimmed() +
                        QStringLiteral(" does not support STARTTLS.\nPlease ensure you're using port 587 with TLS "
                                       "enabled.")};
        [[fallthrough]];
    case SmtpFailure::BadGreeting:
    case SmtpFailure::ConnectionLost:
        // The server answered, but not as SMTP asks.
        if (mentions_timeout(error_msg))
            return {Kind::Warning, QStringLiteral("Connection Timeout"),
                    QStringLiteral("Could not connect to ") + server_and_port(form) +
                        QStringLiteral("\n\nPlease check:\n• Server address is correct\n• Port number is correct\n"
                                       "• Your internet connection\n• Firewall settings")};
        return {Kind::Warning, QStringLiteral("SMTP Error"), QStringLiteral("SMTP connection error:\n") + error_msg};
    case SmtpFailure::Network:
        // "connect" also matches "connection" and "disconnected", so many network errors get this
        // advice. The rest leave the switch and are quoted in the general message at the end.
        if (mentions_timeout(error_msg) || error_msg.contains(QLatin1String("connect"), Qt::CaseInsensitive))
            return {Kind::Warning, QStringLiteral("Connection Error"),
                    QStringLiteral("Could not connect to ") + server_and_port(form) +
                        QStringLiteral("\n\nPlease check:\n• Server address and port are correct\n"
                                       "• Your internet connection\n• Firewall/antivirus settings")};
        break;
    // Named one by one instead of under a default label, so a compiler that checks enum switches
    // can point out a newly added failure. They share the general message, which quotes the error
    // text.
    case SmtpFailure::InvalidHeader:
    case SmtpFailure::InvalidAddress:
    case SmtpFailure::InvalidServer:
    case SmtpFailure::PlainLoginRefused:
    case SmtpFailure::HostNotAllowed:
        break;
    }
    return {Kind::Warning, QStringLiteral("Connection Error"), QStringLiteral("Email connection test failed:\n") + error_msg};
}

}  // namespace smtp_settings
