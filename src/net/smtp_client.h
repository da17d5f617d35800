#pragma once

#include "net/tls_options.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// How a connection to an SMTP server is secured.
enum class SmtpSecurity { Plain, StartTls, ImplicitTls };

// The one rule for the sender and the connection test alike: port 465 is implicit TLS and
// port 587 STARTTLS whatever "Use TLS" says; any other port uses STARTTLS when "Use TLS" is
// on and a plain connection otherwise.
SmtpSecurity smtp_security_for(int port, bool use_tls);

struct SmtpServerSettings {
    QString host;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::StartTls;
    TlsOptions tls;
    // An empty user name means no login.
    QString username;
    QString password;
    // Seconds. The total is generous so that a large attachment on a slow line still goes;
    // a silent server is caught by the reply time-out long before it.
    int connect_timeout_seconds = 30;
    int reply_timeout_seconds = 30;
    int total_timeout_seconds = 1800;
};

struct SmtpAttachment {
    QString file_name;
    QByteArray data;
};

struct SmtpMessage {
    QString from_address;
    QString from_name;
    QString to_address;
    QString subject;
    // Plain text; every line end goes out as CRLF.
    QString body;
    QVector<SmtpAttachment> attachments;
};

enum class SmtpFailure {
    None,
    InvalidHeader,       // a line break in an address, name, subject or file name
    InvalidAddress,      // the sender or recipient is not one plain address
    InvalidServer,       // the host or port cannot be a server
    PlainLoginRefused,   // a login over a plain connection to a host off this machine
    HostNotAllowed,      // the process's network policy refuses the host
    BadGreeting,         // connected, but the server's greeting was not 220
    AuthenticationFailed,
    LoginNotOffered,     // a user name was set, but the server took the session without a login
    StartTlsUnavailable, // STARTTLS needed and not offered (or refused)
    ConnectionLost,      // the server closed the connection
    Network,             // anything else: name lookup, refusal, TLS, time-out, a refused command
};

struct SmtpResult {
    SmtpFailure failure = SmtpFailure::None;
    // For the refusals above, the text to show; otherwise libcurl's description.
    QString error_text;
    // The last reply code and the lines the server sent. Only incoming lines are kept: the
    // outgoing ones carry the login.
    int reply_code = 0;
    QString server_reply;
    bool starttls_offered = false;

    bool ok() const { return failure == SmtpFailure::None; }
};

// One SMTP server reached through libcurl. Nothing is traced: a protocol trace would show
// the login.
class SmtpClient {
public:
    explicit SmtpClient(SmtpServerSettings server);

    // Connects, secures the connection as asked, logs in when a user name is set, and says
    // goodbye without sending anything. With a user name it succeeds only when the server
    // accepted the login: libcurl goes on without one when the server offers none.
    SmtpResult test_login() const;
    // Sends one MIME multipart message: the text, then each attachment in base64.
    SmtpResult send(const SmtpMessage& message) const;

    static QString plain_login_refused_text();
    static QString login_not_offered_text();
    static QString header_line_break_text();
    static bool has_line_break(const QString& text);
    // One bare address (local part, "@", domain) without names, brackets, blanks or lists.
    static bool is_plain_address(const QString& address);

private:
    SmtpServerSettings server_;
};
