#pragma once

#include "support/tls_certificate.h"

#include <QJsonObject>
#include <QStringList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class DatabaseService;

namespace testing_support {

// A real SMTP server on 127.0.0.1 (aiosmtpd run by Debian's Python), on a free port, with a
// certificate for localhost and 127.0.0.1 made when it starts. Stopped with the object.
class LocalSmtpServer {
public:
    // NoAuth is Plain without AUTH (no login offered, mail taken from anyone); RefuseGreeting
    // greets with 554; HangUp closes every connection at once.
    enum class Mode { Plain, StartTls, ImplicitTls, NoAuth, RefuseGreeting, HangUp };

    LocalSmtpServer(Mode mode, const QString& username, const QString& password);
    ~LocalSmtpServer();
    LocalSmtpServer(const LocalSmtpServer&) = delete;
    LocalSmtpServer& operator=(const LocalSmtpServer&) = delete;

    bool is_running() const { return port_ > 0; }
    // What went wrong while starting, for the test's failure message.
    QString start_error() const { return start_error_; }
    int port() const { return port_; }
    // The certificate to trust (the CA file of the TLS options).
    QString certificate_file() const { return certificate_.certificate_file; }

    int message_count() const;
    // The n-th received message (1 = first) as a mail reader sees it: from, to, subject,
    // body, attachments [{filename, content_type, data (base64)}], tls, authenticated.
    QJsonObject message(int n) const;
    QByteArray raw_message(int n) const;
    int connection_count() const;
    // Everything the server printed (its own log), for checks that a secret never shows.
    QByteArray server_output();

private:
    QTemporaryDir dir_;
    TlsCertificate certificate_;
    QProcess process_;
    int port_ = 0;
    QString start_error_;
    QByteArray output_;
};

// The file names of a received message's attachments, in order.
QStringList attachment_names(const QJsonObject& message);

// Both modes' SMTP settings of `db` point at the local server on `port` (STARTTLS), with
// accounts@example.com as the sender; earlier settings go.
void use_local_smtp_server(DatabaseService& db, int port, const QString& username, const QString& password);

}  // namespace testing_support
