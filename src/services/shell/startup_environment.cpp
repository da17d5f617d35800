/*
 * Finds a file of CA certificates and announces it through environment variables of the process.
 * The path libcurl reports can serve as the first candidate of the search, and the file found is
 * what gets exported.
 */
#include "services/shell/startup_environment.h"

#include <QDir>
#include <QFileInfo>

#include <curl/curl.h>

QString http_client_ca_bundle()
{
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (!info || !info->cainfo)
        return QString();
    return QString::fromLocal8Bit(info->cainfo);
}

QString find_ca_bundle(const RuntimeEnvironment& environment, const QString& http_client_bundle)
{
    if (!http_client_bundle.isEmpty() && QFileInfo(http_client_bundle).isFile())
        return http_client_bundle;
    // An empty folder name would make QDir mean the current working directory, and a file lying
    // there by chance could be picked.
    if (environment.bundle_dir.isEmpty())
        return QString();
    const QDir bundle(environment.bundle_dir);
    for (const QString& candidate : {bundle.filePath(QStringLiteral("certs/cacert.pem")),
                                     bundle.filePath(QStringLiteral("cacert.pem"))}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

void use_ca_bundle(const QString& path)
{
    const QByteArray value = QFile::encodeName(path);
    qputenv("SSL_CERT_FILE", value);
    qputenv("CURL_CA_BUNDLE", value);
}
