/*
 * Answers HTTPS requests from a test's own function, and puts such a client in the place of the
 * process-wide one while a scope object lives.
 */
#include "support/fake_https_client.h"

namespace testing_support {

FakeHttpsClient::FakeHttpsClient(Responder responder) : responder_(std::move(responder)) {}

HttpsResponse FakeHttpsClient::get(const HttpsRequest& request)
{
    // Kept before the answer is made, so a responder that throws still leaves its request on
    // record.
    requests_.append(request);
    if (responder_)
        return responder_(request);
    HttpsResponse refused;
    refused.error = QStringLiteral("No answer configured");
    return refused;
}

HttpsResponse FakeHttpsClient::answer(long status, const QByteArray& body)
{
    HttpsResponse response;
    response.completed = true;
    response.status = status;
    response.body = body;
    return response;
}

ScopedHttpsClient::ScopedHttpsClient(std::shared_ptr<HttpsClient> client)
    : previous_(HttpsClient::install(std::move(client)))
{
}

// Puts back the client found at construction, so nested scopes must end in reverse order.
ScopedHttpsClient::~ScopedHttpsClient() { HttpsClient::install(previous_); }

}  // namespace testing_support
