#pragma once

#include "net/https_client.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace testing_support {

// A stand-in for the process-wide HTTPS client: answers from a function and keeps every
// request, touching no network.
class FakeHttpsClient : public HttpsClient {
public:
    using Responder = std::function<HttpsResponse(const HttpsRequest&)>;
    explicit FakeHttpsClient(Responder responder = {});
    HttpsResponse get(const HttpsRequest& request) override;
    const QList<HttpsRequest>& requests() const { return requests_; }

    // A completed answer with a status and a body.
    static HttpsResponse answer(long status, const QByteArray& body);

private:
    Responder responder_;
    QList<HttpsRequest> requests_;
};

// Installs a client for the life of the object, then puts the previous one back.
class ScopedHttpsClient {
public:
    explicit ScopedHttpsClient(std::shared_ptr<HttpsClient> client);
    ~ScopedHttpsClient();
    ScopedHttpsClient(const ScopedHttpsClient&) = delete;
    ScopedHttpsClient& operator=(const ScopedHttpsClient&) = delete;

private:
    std::shared_ptr<HttpsClient> previous_;
};

}  // namespace testing_support
