/*
 * Performs HTTPS GET requests through libcurl behind a replaceable, process-wide client.
 * CurlHttpsClient::get checks an address with refusal_reason, lets fetch_once request it, and
 * repeats both steps for each redirect. Refusals and transfer errors come back as a response with
 * `completed` unset and the reason in `error`, while an answer of any HTTP status counts as
 * completed.
 */
#include "net/https_client.h"

#include "net/curl_setup.h"
#include "net/network_policy.h"

#include <QUrl>

#include <mutex>

namespace {

// Each hop of a redirect is checked against the policy before it is followed, so libcurl
// never follows one by itself.
constexpr int max_redirects = 5;

// Guards the pointer behind installed_client(), whose callers must hold it. It is not held while a
// request runs.
std::mutex client_mutex;
std::shared_ptr<HttpsClient>& installed_client()
{
    static std::shared_ptr<HttpsClient> client;
    return client;
}

// libcurl may call this many times per answer, so the data is appended. Returning any count other
// than the one offered would abort the transfer.
size_t append_body(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, static_cast<int>(size * count));
    return size * count;
}

// Why `url` may not be requested; empty when it may.
QString refusal_reason(const QUrl& url, const QString& text)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("Invalid URL: ") + text;
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("Only HTTPS URLs are allowed: ") + url.toString(QUrl::RemoveUserInfo);
    if (!network_policy::is_host_allowed(url.host()))
        return QStringLiteral("Connections to ") + url.host() + QStringLiteral(" are not allowed");
    return QString();
}

// Owns the handle and the header list. libcurl does not copy the list, so it has to live until the
// transfer is over.
struct CurlHandle {
    CURL* handle = curl_easy_init();
    curl_slist* headers = nullptr;
    ~CurlHandle()
    {
        curl_slist_free_all(headers);
        if (handle)
            curl_easy_cleanup(handle);
    }
};

HttpsResponse fetch_once(const HttpsRequest& request, const QUrl& url, QString* redirect_to)
{
    HttpsResponse response;
    CurlHandle curl;
    if (!curl.handle) {
        response.error = QStringLiteral("Could not start an HTTPS request");
        return response;
    }
    const QByteArray url_bytes = url.toEncoded();
    for (const auto& header : request.headers)
        curl.headers = curl_slist_append(curl.headers, QByteArray(header.first + ": " + header.second).constData());
    char error_buffer[CURL_ERROR_SIZE] = {0};

    CURL* h = curl.handle;
    curl_easy_setopt(h, CURLOPT_URL, url_bytes.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // HTTPS requests always check the certificate and the host name, whatever the options say.
    TlsOptions tls = request.tls;
    tls.verify_peer = true;
    curl_setup::apply_tls_options(h, tls);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.connect_timeout));
    // Less than one byte a second for the stall time-out counts as no data.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall_timeout));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(request.total_timeout));
    // Keeps libcurl from using signals for time-outs, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, curl.headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &append_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);

    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        const QString detail = QString::fromLocal8Bit(error_buffer).trimmed();
        response.error = QString::fromLatin1(curl_easy_strerror(code));
        if (!detail.isEmpty())
            response.error += QStringLiteral(": ") + detail;
        // Part of the body may have arrived before the failure; it is dropped so that it cannot
        // pass for an answer.
        response.body.clear();
        return response;
    }
    response.completed = true;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    char* location = nullptr;
    // libcurl gives the target as an absolute address, even for a relative Location header. The
    // text belongs to the handle, so it is copied before `curl` is destroyed. A 3xx status without
    // a target is returned as an ordinary answer.
    if (response.status >= 300 && response.status < 400
        && curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
        *redirect_to = QString::fromUtf8(location);
    return response;
}

}  // namespace

std::shared_ptr<HttpsClient> HttpsClient::instance()
{
    std::lock_guard<std::mutex> lock(client_mutex);
    if (!installed_client())
        installed_client() = std::make_shared<CurlHttpsClient>();
    return installed_client();
}

// Returns the former client, possibly null, so that a caller can put it back. After installing
// null, the next instance() creates a new CurlHttpsClient.
std::shared_ptr<HttpsClient> HttpsClient::install(std::shared_ptr<HttpsClient> client)
{
    std::lock_guard<std::mutex> lock(client_mutex);
    std::shared_ptr<HttpsClient> previous = std::move(installed_client());
    installed_client() = std::move(client);
    return previous;
}

HttpsResponse CurlHttpsClient::get(const HttpsRequest& request)
{
    curl_setup::ensure_global_init();
    QString text = request.url;
    // Hop 0 is the original address and hops 1 to 5 are redirects, so at most six requests are
    // made; a redirect from the sixth is an error.
    for (int hop = 0;; ++hop) {
        const QUrl url(text, QUrl::StrictMode);
        const QString refusal = refusal_reason(url, text);
        if (!refusal.isEmpty()) {
            HttpsResponse refused;
            refused.error = refusal;
            return refused;
        }
        QString redirect_to;
        HttpsResponse response = fetch_once(request, url, &redirect_to);
        if (redirect_to.isEmpty())
            return response;
        if (hop == max_redirects) {
            HttpsResponse failed;
            failed.error = QStringLiteral("Too many redirects");
            return failed;
        }
        text = redirect_to;
    }
}
