/*
 * Prepares libcurl for its users: one global initialisation, guarded against concurrent first
 * calls, and then the certificate settings on each handle.
 */
#include "net/curl_setup.h"

#include <QFile>

#include <mutex>

namespace curl_setup {

void ensure_global_init()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void apply_tls_options(CURL* handle, const TlsOptions& tls)
{
    // When this is empty, libcurl keeps its own default CA source.
    const QString ca_file = tls_defaults::effective_ca_file(tls);
    if (!ca_file.isEmpty())
        curl_easy_setopt(handle, CURLOPT_CAINFO, QFile::encodeName(ca_file).constData());
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, tls.verify_peer ? 1L : 0L);
    // The value 2 requires the certificate to match the host name.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, tls.verify_peer ? 2L : 0L);
}

}  // namespace curl_setup
