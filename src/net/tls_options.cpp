/*
 * Decides which certificate authority file TLS connections trust. In a packaged build the
 * installing step looks for a bundle on disk, beginning with the path libcurl itself reports, and
 * stores it as a process-wide default guarded by a mutex. Later lookups take the connection's own
 * file first and that default second, so the installing step has to run before the first
 * connection that relies on it.
 */
#include "net/tls_options.h"

#include "installation/runtime_environment.h"

#include <QDir>
#include <QFileInfo>

#include <curl/curl.h>

#include <mutex>

namespace tls_defaults {
namespace {
std::mutex default_mutex;
QString& default_storage()
{
    static QString path;
    return path;
}

bool is_file(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }
}  // namespace

QString libcurl_ca_file()
{
    CURL* handle = curl_easy_init();
    if (!handle)
        return QString();
    char* path = nullptr;
    QString result;
    // libcurl keeps ownership of the string, so it is copied and not freed here; a null path
    // leaves the result empty.
    if (curl_easy_getinfo(handle, CURLINFO_CAINFO, &path) == CURLE_OK && path)
        result = QString::fromLocal8Bit(path);
    curl_easy_cleanup(handle);
    return result;
}

void set_default_ca_file(const QString& path)
{
    std::lock_guard<std::mutex> lock(default_mutex);
    default_storage() = path;
}

QString default_ca_file()
{
    std::lock_guard<std::mutex> lock(default_mutex);
    return default_storage();
}

QString effective_ca_file(const TlsOptions& options)
{
    return options.ca_file.isEmpty() ? default_ca_file() : options.ca_file;
}

QString find_packaged_ca_bundle(const RuntimeEnvironment& environment, const QString& client_ca_file)
{
    if (is_file(client_ca_file))
        return client_ca_file;
    const QString bundle_dir =
        environment.bundle_dir.isEmpty() ? environment.executable_dir : environment.bundle_dir;
    // An empty base would make QDir search the working directory, so the search ends here instead.
    if (bundle_dir.isEmpty())
        return QString();
    for (const QString& relative : {QStringLiteral("curl/cacert.pem"), QStringLiteral("cacert.pem")}) {
        const QString candidate = QDir(bundle_dir).filePath(relative);
        if (is_file(candidate))
            return candidate;
    }
    return QString();
}

void install_packaged_ca_bundle(const RuntimeEnvironment& environment)
{
    if (!environment.packaged)
        return;
    const QString bundle = find_packaged_ca_bundle(environment, libcurl_ca_file());
    // With no bundle found, the default and both environment variables keep their earlier values.
    if (bundle.isEmpty())
        return;
    set_default_ca_file(bundle);
    qputenv("SSL_CERT_FILE", QFile::encodeName(bundle));
    qputenv("CURL_CA_BUNDLE", QFile::encodeName(bundle));
}

}  // namespace tls_defaults
