/*
 * Checks the order in which find_ca_bundle picks a certificate file and that use_ca_bundle puts
 * the path into two environment variables. The first test adds candidate files from the last
 * choice to the first, so each new file has to win over those already there.
 */
#include "services/shell/startup_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates the parent folders too, since QFile makes none, and returns the path so that it can
// serve as the expected value.
QString touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("-----BEGIN CERTIFICATE-----\n");
    return path;
}

}  // namespace

TEST(StartupEnvironment, CaBundleIsTheHttpClientsOwnThenTheBundlesCertsThenItsTop)
{
    QTemporaryDir bundle;
    QTemporaryDir elsewhere;
    RuntimeEnvironment environment;
    environment.packaged = true;
    environment.executable_dir = bundle.path();
    environment.bundle_dir = bundle.path();

    const QString missing = elsewhere.filePath(QStringLiteral("missing.pem"));
    EXPECT_EQ(find_ca_bundle(environment, missing), QString());

    const QString top = touch(bundle.filePath(QStringLiteral("cacert.pem")));
    EXPECT_EQ(find_ca_bundle(environment, missing), top);
    EXPECT_EQ(find_ca_bundle(environment, QString()), top);

    const QString in_certs = touch(bundle.filePath(QStringLiteral("certs/cacert.pem")));
    EXPECT_EQ(find_ca_bundle(environment, missing), in_certs);

    const QString own = touch(elsewhere.filePath(QStringLiteral("ca-bundle.crt")));
    EXPECT_EQ(find_ca_bundle(environment, own), own);
}

TEST(StartupEnvironment, UsingABundleSetsBothVariables)
{
    // The environment belongs to the whole process, so the old values go back at the end; a null
    // value means the variable was unset and has to be unset again.
    const QByteArray old_ssl = qgetenv("SSL_CERT_FILE");
    const QByteArray old_curl = qgetenv("CURL_CA_BUNDLE");
    use_ca_bundle(QStringLiteral("/tmp/bundle dir/cacert.pem"));
    EXPECT_EQ(qgetenv("SSL_CERT_FILE"), QByteArray("/tmp/bundle dir/cacert.pem"));
    EXPECT_EQ(qgetenv("CURL_CA_BUNDLE"), QByteArray("/tmp/bundle dir/cacert.pem"));
    old_ssl.isNull() ? qunsetenv("SSL_CERT_FILE") : qputenv("SSL_CERT_FILE", old_ssl);
    old_curl.isNull() ? qunsetenv("CURL_CA_BUNDLE") : qputenv("CURL_CA_BUNDLE", old_curl);
}
