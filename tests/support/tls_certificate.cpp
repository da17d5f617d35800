/*
 * Runs the openssl command line tool to write a self-signed certificate and its private key as two
 * PEM files in the given folder, and returns their paths.
 */
#include "support/tls_certificate.h"

#include <QDir>
#include <QProcess>

namespace testing_support {

TlsCertificate make_self_signed_certificate(const QString& folder, QString* error)
{
    const QString certificate = QDir(folder).filePath(QStringLiteral("server_cert.pem"));
    const QString key = QDir(folder).filePath(QStringLiteral("server_key.pem"));
    QProcess openssl;
    // The arguments go over as a list with no shell between, so a folder with spaces works. -nodes
    // leaves the key unencrypted, so loading it needs no passphrase.
    openssl.start(QStringLiteral("/usr/bin/openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate});
    // Waits up to a minute; false also covers a program that could not be started.
    const bool finished = openssl.waitForFinished(60000);
    if (!finished || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAllStandardError());
        // Empty paths make valid() false, which is how a caller that passes no `error` notices the
        // failure.
        return {};
    }
    return {certificate, key};
}

}  // namespace testing_support
