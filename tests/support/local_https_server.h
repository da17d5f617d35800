#pragma once

#include "support/tls_certificate.h"

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

namespace testing_support {

// A real HTTPS server on 127.0.0.1 and a free port, with a certificate made for it at start;
// answers are set per path and every request it receives is kept. Stopped with the object.
class LocalHttpsServer {
public:
    LocalHttpsServer();
    ~LocalHttpsServer();
    LocalHttpsServer(const LocalHttpsServer&) = delete;
    LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

    bool is_running() const { return port_ != 0; }
    QString start_error() const { return error_; }
    quint16 port() const { return port_; }
    // "https://127.0.0.1:<port>"
    QString base_url() const;
    // The server's own certificate: trusting it is how a client accepts this server.
    QString certificate_file() const { return certificate_.certificate_file; }

    // The answer for `path` (with its query string, if any); other paths give 404.
    void set_route(const QString& path, int status, const QByteArray& body,
                   const QMap<QString, QString>& headers = {});
    void clear_routes();

    // Requests received so far, oldest first: maps with "method", "path" and "headers".
    QVariantList requests() const;
    QStringList requested_paths() const;

private:
    void _write_routes();

    QTemporaryDir dir_;
    TlsCertificate certificate_;
    QProcess process_;
    quint16 port_ = 0;
    QString error_;
    QVariantMap routes_;
};

}  // namespace testing_support
