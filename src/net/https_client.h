#pragma once

#include "net/tls_options.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

struct HttpsRequest {
    QString url;
    // Extra request headers, name and value.
    QList<QPair<QByteArray, QByteArray>> headers;
    TlsOptions tls;
    // Seconds: to connect, without receiving any data, and for the whole exchange.
    int connect_timeout = 15;
    int stall_timeout = 15;
    int total_timeout = 60;
};

struct HttpsResponse {
    // False when no answer came: refused by policy, network, time-out or TLS failure.
    bool completed = false;
    long status = 0;
    QByteArray body;
    // Why the request failed; empty when it completed.
    QString error;
};

// The one way the program makes HTTPS requests. The process-wide client is libcurl unless a
// test installs a fake; every real request is HTTPS only, verifies the peer's certificate and
// goes only to hosts the network policy allows (tests: this machine only).
class HttpsClient {
public:
    virtual ~HttpsClient() = default;
    virtual HttpsResponse get(const HttpsRequest& request) = 0;

    // The client in use for the whole process.
    static std::shared_ptr<HttpsClient> instance();
    // Replaces the process-wide client and returns the previous one; null restores libcurl.
    static std::shared_ptr<HttpsClient> install(std::shared_ptr<HttpsClient> client);
};

class CurlHttpsClient : public HttpsClient {
public:
    HttpsResponse get(const HttpsRequest& request) override;
};
