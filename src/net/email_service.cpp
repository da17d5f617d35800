/*
 * Sends mail with SMTP settings and templates kept in the database, and saves or clears those
 * settings. A template send loads the template, fills its placeholders and goes on to the plain
 * send, which finds usable settings, reveals the stored password, reads the attachments and hands
 * everything to the SMTP client. Failures on that path become an EmailError with a text for the
 * user. Saving and clearing share a fixed order: turn on overwriting of deleted data, change the
 * rows, then empty the write-ahead log, so that an old password does not linger on disk.
 */
#include "net/email_service.h"

#include "installation/data_folders.h"
#include "net/protected_secrets.h"
#include "net/smtp_client.h"
#include "storage/database.h"
#include "storage/sql_marks.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Used when the stored port is missing or not a number.
const int kDefaultPort = 587;

// Shown when the search through both modes and the other database file finds no complete settings,
// which includes the case where that search itself failed.
QString no_settings_text()
{
    return QStringLiteral(
        "Email settings not found. Go to Settings > Email Settings, enter your SMTP details (e.g. "
        "Gmail/Outlook), and click Save. Use an App Password for Gmail/Outlook, not your normal password. "
        "Settings are stored per mode (Live/Demo) – if you set them elsewhere, enter them again here and Save.");
}

QString incomplete_settings_text()
{
    return QStringLiteral(
        "SMTP settings are incomplete (need Server, Username, and Password). Go to Settings > Email "
        "Settings, fill in Server, Username, and Password, then Save. Settings are stored per mode "
        "(Live/Demo) – re-enter and Save in this app if you configured them elsewhere.");
}

// For a password that is stored but that protected_secrets::reveal cannot turn back into text.
QString unreadable_password_text()
{
    return QStringLiteral("The saved SMTP password cannot be read on this computer. Enter it again in "
                          "Settings > Email Settings and Save.");
}

// Either match is enough, so a translated system message is still recognised when it carries the
// number.
bool mentions_aborted_connection(const QString& text)
{
    return text.contains(QLatin1String("10053")) ||
           text.contains(QLatin1String("connection was aborted"), Qt::CaseInsensitive);
}

// The texts of failures outside the network dialogue (reading an attachment, and the like).
QString other_failure_text(const QString& detail)
{
    // Timeouts are tested first, so a text that mentions both a timeout and an aborted connection
    // is reported as a timeout.
    if (detail.contains(QLatin1String("timeout"), Qt::CaseInsensitive) ||
        detail.contains(QLatin1String("timed out"), Qt::CaseInsensitive))
        return QStringLiteral("Email sending timed out. The server took too long to respond.\n"
                              "Please check your internet connection and try again.");
    if (mentions_aborted_connection(detail))
        return QStringLiteral("Connection to email server was interrupted.\n"
                              "This may be due to firewall/antivirus or network issues.\n"
                              "Please check your connection and try again.");
    return QStringLiteral("Failed to send email: ") + detail;
}

// Unlike other_failure_text it does not single out timeouts; those keep their own detail after the
// "Connection error" prefix.
QString network_failure_text(const QString& detail)
{
    if (mentions_aborted_connection(detail))
        return QStringLiteral("Connection to email server was interrupted. This may be due to:\n"
                              "• Firewall or antivirus blocking the connection\n"
                              "• Network timeout\n"
                              "• SMTP server rejecting the connection\n"
                              "\n"
                              "Please check your internet connection and SMTP settings, then try again.");
    return QStringLiteral("Connection error: ") + detail;
}

// A null column becomes an empty string, which the callers treat as not set.
QString text_of(const Record& row, const char* column) { return row.value(QLatin1String(column)).toString(); }

// Accepts a number or text with blanks around it: " 465 " gives 465, while an empty value or "abc"
// gives 587.
int port_of(const QVariant& stored)
{
    bool ok = false;
    const int port = stored.toString().trimmed().toInt(&ok);
    return ok ? port : kDefaultPort;
}

// Tells "not stored" apart from a stored false: a missing key or a null takes when_null, while a
// stored 0 stays false. Callers pass true for use_tls and false for skip_ssl_verify, so an absent
// setting leaves encryption and certificate checks on.
bool flag_of(const QVariant& stored, bool when_null)
{
    return (!stored.isValid() || stored.isNull()) ? when_null : stored.toBool();
}

// The highest id wins if a mode has several rows. The row may be incomplete; judging that is left
// to the caller.
std::optional<Record> newest_row(DatabaseService& db, const QString& mode)
{
    const Records rows = db.query(
        QStringLiteral("SELECT * FROM email_settings WHERE mode = ? ORDER BY id DESC LIMIT 1"), {mode});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

}  // namespace

// The base class gets UTF-8 for what(), while the QString is kept so that the user's text needs no
// conversion back.
EmailError::EmailError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

// The flag is inverted: allowing insecure connections means verify_peer is false. In
// apply_tls_options that one field governs both the certificate check and the host name check.
TlsOptions get_smtp_ssl_context(bool allow_insecure)
{
    TlsOptions tls;
    tls.verify_peer = !allow_insecure;
    return tls;
}

// Only a pointer is kept, so the database service must outlive this object.
EmailService::EmailService(DatabaseService& db_service) : db_(&db_service) {}

// Only server, user name and password are required. The port and the sender address have fallbacks
// when a message is sent, so their absence does not make a row incomplete.
bool EmailService::is_complete(const Record& settings)
{
    // The password is never trimmed: blanks can be a password.
    return !text_of(settings, "smtp_server").trimmed().isEmpty() &&
           !text_of(settings, "smtp_username").trimmed().isEmpty() &&
           !text_of(settings, "smtp_password").isEmpty();
}

// Looks for the first complete row in order of preference: this mode, the other mode in the same
// database, then the other mode's own database file. An incomplete row is passed over rather than
// ending the search. An exception does end it and yields no settings, so the user sees the "not
// found" text instead of a database error.
std::optional<Record> EmailService::get_email_settings()
{
    try {
        const bool demo = db_->is_demo();
        const QString own_mode = demo ? QStringLiteral("demo") : QStringLiteral("live");
        const QString other_mode = demo ? QStringLiteral("live") : QStringLiteral("demo");
        // The order of this list is the priority; only the newest row of each mode is considered.
        for (const QString& mode : {own_mode, other_mode}) {
            const std::optional<Record> row = newest_row(*db_, mode);
            if (row && is_complete(*row))
                return row;
        }
        // In demo mode this is the live file, searched for "live" settings, and the reverse in
        // live mode.
        const QString other_file = demo ? _get_live_db_path() : _get_demo_db_path();
        const std::optional<Record> row = get_email_settings_from_db_path(other_file, other_mode);
        if (row && is_complete(*row))
            return row;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Exactly the given mode's row, complete or not, with no fallback to the other mode. Database
// errors reach the caller, unlike in get_email_settings.
std::optional<Record> EmailService::get_mode_settings(const QString& mode) { return newest_row(*db_, mode); }

// A database error counts as having no template. A document with texts of its own is then still
// sent with those, while send_template_email reports the template as not found.
std::optional<Record> EmailService::get_email_template(const QString& template_type)
{
    try {
        const Records rows = db_->query(
            QStringLiteral("SELECT * FROM email_templates WHERE template_type = ?"), {template_type});
        if (!rows.isEmpty())
            return rows.first();
    } catch (const DatabaseError&) {
    }
    return std::nullopt;
}

// Fills a copy and leaves the stored template alone. Tokens without a matching placeholder remain
// in the text as written.
FilledEmailTemplate EmailService::format_template(const QString& template_subject, const QString& template_body,
                                                  const TemplatePlaceholders& placeholders)
{
    // The line-break marks are converted before any value is inserted, so a value that contains a
    // backslash followed by n, such as a folder path, is not broken up. The subject gets no such
    // conversion.
    FilledEmailTemplate filled{template_subject, template_body};
    // Stored bodies may carry the two characters "\n" for a line break.
    filled.body.replace(QLatin1String("\\n"), QLatin1String("\n"));
    // Longest names first, so "{name_full}" is never filled as "{name}" and a stray "_full}".
    TemplatePlaceholders ordered = placeholders;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& placeholder : ordered) {
        // A placeholder named "total" replaces each "{total}" in the subject and the body; the
        // match is case-sensitive.
        const QString token = QLatin1Char('{') + placeholder.first + QLatin1Char('}');
        const QString value = placeholder.second.toString();
        filled.subject.replace(token, value);
        filled.body.replace(token, value);
    }
    // A non-empty body ends with a line break, added only when it is not there yet; an empty body
    // stays empty.
    if (!filled.body.isEmpty() && !filled.body.endsWith(QLatin1Char('\n')))
        filled.body += QLatin1Char('\n');
    return filled;
}

// Returns true or throws; it never returns false. Settings, password and attachments are all dealt
// with before the client is asked to send, so a problem with any of them stops the message before
// it goes out.
bool EmailService::send_email(const QString& to_email, const QString& subject, const QString& body,
                              const QStringList& attachments)
{
    const std::optional<Record> settings = get_email_settings();
    if (!settings)
        throw EmailError(no_settings_text());

    SmtpServerSettings server;
    server.host = text_of(*settings, "smtp_server").trimmed();
    server.port = port_of(settings->value(QStringLiteral("smtp_port")));
    server.username = text_of(*settings, "smtp_username").trimmed();
    // Taken without trimming, as blanks can be part of the password.
    const QString stored_password = text_of(*settings, "smtp_password");
    if (server.host.isEmpty() || server.username.isEmpty() || stored_password.isEmpty())
        throw EmailError(incomplete_settings_text());
    // An empty optional means the password could not be recovered, which is different from no
    // password being stored, so it gets its own message.
    const std::optional<QString> password = protected_secrets::reveal(stored_password);
    if (!password)
        throw EmailError(unreadable_password_text());
    server.password = *password;
    // The port and the use_tls flag together decide how the connection is secured; a use_tls that
    // is not stored counts as true.
    server.security = smtp_security_for(server.port, flag_of(settings->value(QStringLiteral("use_tls")), true));
    server.tls = get_smtp_ssl_context(flag_of(settings->value(QStringLiteral("skip_ssl_verify")), false));
    // Has to follow the line above, which replaces the whole tls object. Only the CA file comes
    // from the service's options; whether certificates are checked comes from the stored settings.
    server.tls.ca_file = tls_options_.ca_file;

    SmtpMessage message;
    // Without a sender address the user name takes its place, so for a server with a plain login
    // name the settings need from_email.
    message.from_address = text_of(*settings, "from_email").trimmed();
    if (message.from_address.isEmpty())
        message.from_address = server.username;
    message.from_name = text_of(*settings, "from_name").trimmed();
    message.to_address = to_email;
    message.subject = subject;
    message.body = body;
    // A path that is missing or is a folder is skipped silently, but a file that exists and cannot
    // be opened stops the whole message. Each file is read fully into memory and attached under
    // its bare name, without its folder.
    for (const QString& path : attachments) {
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EmailError(other_failure_text(path + QStringLiteral(": ") + file.errorString()));
        message.attachments.append({info.fileName(), file.readAll()});
    }

    const SmtpResult result = SmtpClient(server).send(message);
    if (!result.ok())
        _raise_send_failure(result, server.host, server.port);
    return true;
}

// Turns the client's failure kind into an EmailError and never returns normally, which is why
// send_email can go straight on to its success result.
void EmailService::_raise_send_failure(const SmtpResult& result, const QString& server, int port) const
{
    switch (result.failure) {
    case SmtpFailure::InvalidHeader:
    // These two pass on the client's text unchanged, with no prefix.
    case SmtpFailure::PlainLoginRefused:
        throw EmailError(result.error_text);
    case SmtpFailure::InvalidAddress:
        throw EmailError(other_failure_text(result.error_text));
    case SmtpFailure::BadGreeting:
        throw EmailError(QStringLiteral("Failed to connect to email server (%1:%2). Please check your SMTP "
                                        "settings and internet connection.")
                             .arg(server)
                             .arg(port));
    case SmtpFailure::AuthenticationFailed:
    case SmtpFailure::LoginNotOffered:
        throw EmailError(QStringLiteral("Email authentication failed. Please check your username and password "
                                        "(App Password for Outlook/Gmail)."));
    case SmtpFailure::ConnectionLost:
        throw EmailError(QStringLiteral("Connection to email server was lost. Please check your internet "
                                        "connection and try again."));
    // The remaining kinds leave the switch and get the network text below. With every value listed
    // and no default label, a compiler that warns about switches can point out a newly added kind.
    case SmtpFailure::InvalidServer:
    case SmtpFailure::HostNotAllowed:
    case SmtpFailure::StartTlsUnavailable:
    case SmtpFailure::Network:
    case SmtpFailure::None:
        break;
    }
    throw EmailError(network_failure_text(result.error_text));
}

// The template is loaded first, so a missing one is reported even when there are no settings
// either. Everything after the filling is the ordinary send, with its errors.
bool EmailService::send_template_email(const QString& to_email, const QString& template_type,
                                       const TemplatePlaceholders& placeholders, const QStringList& attachments)
{
    const std::optional<Record> stored = get_email_template(template_type);
    if (!stored)
        throw EmailError(QStringLiteral("Email template '") + template_type + QStringLiteral("' not found."));
    const FilledEmailTemplate filled =
        format_template(text_of(*stored, "subject"), text_of(*stored, "body"), placeholders);
    return send_email(to_email, filled.subject, filled.body, attachments);
}

// Replaces all rows of the mode with a single new one. Completeness is not tested here; an
// incomplete row is stored and later passed over by get_email_settings.
void EmailService::save_email_settings(const QString& mode, const QVariantMap& settings)
{
    auto text = [&settings](const char* key) { return settings.value(QLatin1String(key)).toString(); };
    auto flag = [&settings](const char* key, bool fallback) {
        return flag_of(settings.value(QLatin1String(key)), fallback) ? 1 : 0;
    };
    // Protected before the database is touched, so the plain password never appears in a
    // statement's values and a failure here leaves the old settings in place.
    const QString stored_password = protected_secrets::protect(text("smtp_password"));

    SqliteConnection& connection = db_->connection();
    // Must come before the DELETE below, as it affects only content deleted from then on.
    _overwrite_deleted_content();
    bool has_skip_column = false;
    for (const Record& column : connection.query(QStringLiteral("PRAGMA table_info(email_settings)")))
        has_skip_column = has_skip_column || text_of(column, "name") == QLatin1String("skip_ssl_verify");

    QString columns = QStringLiteral("mode, smtp_server, smtp_port, smtp_username, smtp_password, use_tls, "
                                     "from_email, from_name");
    QVariantList values = {mode,
                           text("smtp_server").trimmed(),
                           port_of(settings.value(QStringLiteral("smtp_port"))),
                           text("smtp_username").trimmed(),
                           stored_password,
                           flag("use_tls", true),
                           text("from_email").trimmed(),
                           text("from_name").trimmed()};
    // The column list and the values must grow together: the number of marks is taken from the
    // values, eight without this column and nine with it.
    if (has_skip_column) {
        columns += QStringLiteral(", skip_ssl_verify");
        values.append(flag("skip_ssl_verify", false));
    }
    {
        // Delete and insert succeed or fail together, so a failed insert does not leave the mode
        // without its former settings.
        TransactionScope scope(*db_);
        db_->execute(QStringLiteral("DELETE FROM email_settings WHERE mode = ?"), {mode});
        db_->execute(QStringLiteral("INSERT INTO email_settings (") + columns + QStringLiteral(") VALUES (") +
                         sql_marks(values.size()) + QLatin1Char(')'),
                     values);
        scope.commit();
    }
    // Comes after the scope has ended, because the log can be emptied only outside a transaction.
    _truncate_log();
}

// Removes only the given mode's rows from this database. Since get_email_settings falls back to
// the other mode, mail may still go out with that mode's settings.
void EmailService::clear_email_settings(const QString& mode)
{
    _overwrite_deleted_content();
    db_->execute(QStringLiteral("DELETE FROM email_settings WHERE mode = ?"), {mode});
    _truncate_log();
}

// Makes SQLite overwrite deleted content with zeros instead of only marking the space as free. The
// setting belongs to the connection and stays on for later deletes as well.
void EmailService::_overwrite_deleted_content()
{
    db_->connection().query(QStringLiteral("PRAGMA secure_delete = ON"));
}

// The write-ahead log can still hold earlier page images with the old password. This checkpoint
// copies the log into the database file and cuts it to zero length.
void EmailService::_truncate_log()
{
    // Inside a caller's transaction the checkpoint cannot run, so it is skipped and the log keeps
    // its content for the time being.
    if (db_->in_transaction())
        return;
    // The settings are already changed at this point, so a failed checkpoint is ignored rather
    // than reported as a failed save.
    try {
        db_->connection().query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const DatabaseError&) {
    }
}
