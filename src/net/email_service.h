#pragma once

#include "net/tls_options.h"
#include "storage/sqlite_connection.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <optional>
#include <stdexcept>

class DatabaseService;
struct SmtpResult;

// Every failure of sending; the text is written for the user and shown as it is.
class EmailError : public std::runtime_error {
public:
    explicit EmailError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// Placeholder names with their values, in the order given (which breaks ties of length).
using TemplatePlaceholders = QVector<QPair<QString, QVariant>>;

struct FilledEmailTemplate {
    QString subject;
    QString body;
};

// The TLS checks for SMTP: certificate and host name checked, unless `allow_insecure`.
TlsOptions get_smtp_ssl_context(bool allow_insecure = false);

// Sends plain-text e-mails with attachments through the user's SMTP server, with the settings
// stored per mode in `email_settings`, and fills the stored `email_templates`.
class EmailService {
public:
    explicit EmailService(DatabaseService& db_service);

    DatabaseService& db() const { return *db_; }

    // The complete settings row that sending will use: this database's own mode, then its
    // other mode, then the other mode's database file. The password stays in its stored form.
    std::optional<Record> get_email_settings();
    // This database's newest row of one mode, complete or not, the password in its stored form.
    std::optional<Record> get_mode_settings(const QString& mode);
    std::optional<Record> get_email_template(const QString& template_type);

    static FilledEmailTemplate format_template(const QString& template_subject, const QString& template_body,
                                               const TemplatePlaceholders& placeholders);

    // Attachment paths that do not exist are skipped. Returns true; throws EmailError.
    bool send_email(const QString& to_email, const QString& subject, const QString& body,
                    const QStringList& attachments = {});
    bool send_template_email(const QString& to_email, const QString& template_type,
                             const TemplatePlaceholders& placeholders, const QStringList& attachments = {});

    // Replaces the mode's settings row with `settings` (keyed by column name), the password
    // protected. The old row's text is wiped from the file and its log. Database and secret
    // errors reach the caller.
    void save_email_settings(const QString& mode, const QVariantMap& settings);
    // Deletes the mode's settings rows with the same wipe of their text. Database errors reach
    // the caller.
    void clear_email_settings(const QString& mode);

    // Trust added to every connection (a CA file); the row's skip_ssl_verify still decides
    // whether certificates are checked.
    void set_tls_options(const TlsOptions& tls) { tls_options_ = tls; }

    static bool is_complete(const Record& settings);

private:
    [[noreturn]] void _raise_send_failure(const SmtpResult& result, const QString& server, int port) const;
    // A deleted row may hold a password (older files kept it in plain text): SQLite is made to
    // overwrite deleted content instead of leaving it in free space.
    void _overwrite_deleted_content();
    // Older page versions stay in the write-ahead log until a checkpoint copies the new ones
    // over them; truncating empties the log.
    void _truncate_log();

    DatabaseService* db_;
    TlsOptions tls_options_;
};
