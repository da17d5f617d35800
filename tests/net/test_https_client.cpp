/*
 * Checks which addresses and certificates the HTTPS client accepts, what it reports when an
 * exchange fails, and where its trusted CA file comes from. The fixture runs CurlHttpsClient
 * against a local HTTPS server and compares each response with what the server recorded. A
 * response is completed once a final HTTP answer has arrived, whatever its status; otherwise error
 * holds the reason. The client in use and the default CA file are shared by the whole process, so
 * a test that changes one must put it back.
 */
#include "installation/runtime_environment.h"
#include "net/https_client.h"
#include "net/tls_options.h"
#include "support/fake_https_client.h"
#include "support/local_https_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::FakeHttpsClient;
using testing_support::LocalHttpsServer;
using testing_support::ScopedHttpsClient;

namespace {

class HttpsClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.is_running()) << server.start_error().toStdString(); }

    // The path is appended to the server's address and so must begin with a slash. With
    // trust_server false the CA file stays unset, and the process default applies if there is one.
    HttpsRequest request_for(const QString& path, bool trust_server = true) const
    {
        HttpsRequest request;
        request.url = server.base_url() + path;
        if (trust_server)
            request.tls.ca_file = server.certificate_file();
        return request;
    }

    LocalHttpsServer server;
    CurlHttpsClient client;
};

TEST_F(HttpsClientTest, TrustedServerAnswersWithStatusBodyAndTheCallersHeaders)
{
    server.set_route(QStringLiteral("/v4/latest/GBP"), 200, "{\"rates\":{}}");
    HttpsRequest request = request_for(QStringLiteral("/v4/latest/GBP"));
    request.headers.append(qMakePair(QByteArray("User-Agent"), QByteArray("Corvella-Test/1.0")));

    const HttpsResponse response = client.get(request);

    EXPECT_TRUE(response.completed) << response.error.toStdString();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, QByteArray("{\"rates\":{}}"));
    EXPECT_TRUE(response.error.isEmpty());
    const QVariantList requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    // Read from the server's record, so it shows the header that was really sent and not just the
    // one asked for.
    const QVariantMap headers = requests.first().toMap().value(QStringLiteral("headers")).toMap();
    EXPECT_EQ(headers.value(QStringLiteral("User-Agent")).toString(), QStringLiteral("Corvella-Test/1.0"));
}

// No route is set for /missing, so the server answers 404. Judging the status is left to the
// caller.
TEST_F(HttpsClientTest, StatusOtherThanOkStillCompletes)
{
    const HttpsResponse response = client.get(request_for(QStringLiteral("/missing")));
    EXPECT_TRUE(response.completed);
    EXPECT_EQ(response.status, 404);
}

TEST_F(HttpsClientTest, UntrustedCertificateFailsBeforeAnyRequestIsSent)
{
    // The route exists, so the certificate is the only thing that can make this fail.
    server.set_route(QStringLiteral("/x"), 200, "secret");
    const HttpsResponse response = client.get(request_for(QStringLiteral("/x"), false));
    EXPECT_FALSE(response.completed);
    EXPECT_TRUE(response.error.contains(QStringLiteral("certificate"), Qt::CaseInsensitive)) << response.error.toStdString();
    EXPECT_TRUE(response.body.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

// With verification off this request would complete with a 404, as /x has no route here. That
// completed is false shows that verify_peer = false was not obeyed.
TEST_F(HttpsClientTest, VerificationStaysOnWhenTheOptionsAskToSkipIt)
{
    HttpsRequest request = request_for(QStringLiteral("/x"), false);
    request.tls.verify_peer = false;
    EXPECT_FALSE(client.get(request).completed);
}

TEST_F(HttpsClientTest, ProcessDefaultCaFileIsTrustedWhenTheRequestNamesNone)
{
    server.set_route(QStringLiteral("/x"), 200, "ok");
    tls_defaults::set_default_ca_file(server.certificate_file());
    const HttpsResponse response = client.get(request_for(QStringLiteral("/x"), false));
    // Reset right after the request: with this default left in place, the tests that expect an
    // untrusted certificate would find the server trusted.
    tls_defaults::set_default_ca_file(QString());
    EXPECT_TRUE(response.completed) << response.error.toStdString();
    EXPECT_EQ(response.body, QByteArray("ok"));
}

// The CA file is set for each address, so a lack of trust is not why they fail. The first two
// point at the local server with a scheme other than https, and the empty request list confirms
// that neither got through to it.
TEST_F(HttpsClientTest, RefusedAddressesAreNeverContacted)
{
    const QString port = QString::number(server.port());
    const QStringList urls{QStringLiteral("http://127.0.0.1:%1/x").arg(port),
                           QStringLiteral("ftp://127.0.0.1:%1/x").arg(port),
                           QStringLiteral("https://example.com:%1/x").arg(port), QStringLiteral("https://10.1.2.3/x"),
                           QStringLiteral("not a url")};
    for (const QString& url : urls) {
        HttpsRequest request;
        request.url = url;
        request.tls.ca_file = server.certificate_file();
        const HttpsResponse response = client.get(request);
        EXPECT_FALSE(response.completed) << url.toStdString();
        EXPECT_FALSE(response.error.isEmpty()) << url.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// A relative Location is resolved against the current server and followed. The client gives up on
// a redirect to plain HTTP, on one to a remote host and on one that leads back to itself, and
// reports an error instead of handing over the 302.
TEST_F(HttpsClientTest, RedirectsAreFollowedOnlyToAllowedHttpsAddresses)
{
    const QString port = QString::number(server.port());
    server.set_route(QStringLiteral("/old"), 302, "", {{QStringLiteral("Location"), QStringLiteral("/new")}});
    server.set_route(QStringLiteral("/new"), 200, "moved");
    server.set_route(QStringLiteral("/to-plain"), 302, "",
                     {{QStringLiteral("Location"), QStringLiteral("http://127.0.0.1:") + port + QStringLiteral("/new")}});
    server.set_route(QStringLiteral("/to-remote"), 302, "",
                     {{QStringLiteral("Location"), QStringLiteral("https://example.com/new")}});
    server.set_route(QStringLiteral("/loop"), 302, "", {{QStringLiteral("Location"), QStringLiteral("/loop")}});

    const HttpsResponse followed = client.get(request_for(QStringLiteral("/old")));
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, QByteArray("moved"));

    for (const QString& path : {QStringLiteral("/to-plain"), QStringLiteral("/to-remote"), QStringLiteral("/loop")}) {
        const HttpsResponse refused = client.get(request_for(path));
        EXPECT_FALSE(refused.completed) << path.toStdString();
        EXPECT_FALSE(refused.error.isEmpty()) << path.toStdString();
    }
    // The single visit came through /old. The /to-plain redirect names the same path, so a second
    // visit would mean it had been followed.
    EXPECT_EQ(server.requested_paths().count(QStringLiteral("/new")), 1);
}

TEST(HttpsClientSeam, InstalledClientServesTheWholeProcessUntilRemoved)
{
    const std::shared_ptr<HttpsClient> original = HttpsClient::instance();
    {
        auto fake = std::make_shared<FakeHttpsClient>(
            [](const HttpsRequest&) { return FakeHttpsClient::answer(200, "fake"); });
        // The fake serves HttpsClient::instance() until the end of this block, where the scope
        // puts the previous client back. The test keeps its own pointer to the fake to read the
        // recorded requests.
        ScopedHttpsClient scope(fake);
        HttpsRequest request;
        request.url = QStringLiteral("https://rates.example.com/v4/latest/GBP");
        EXPECT_EQ(HttpsClient::instance()->get(request).body, QByteArray("fake"));
        ASSERT_EQ(fake->requests().size(), 1);
        EXPECT_EQ(fake->requests().first().url, request.url);
    }
    EXPECT_EQ(HttpsClient::instance(), original);
    EXPECT_NE(dynamic_cast<CurlHttpsClient*>(HttpsClient::instance().get()), nullptr);
}

// The files are created from the least to the most preferred, so each new one has to win over
// those already there: cacert.pem beside the program, then curl/cacert.pem, then the client's own
// file. With none present the result is an empty string.
TEST(PackagedCaBundle, CarriedBundleIsFoundInOrder)
{
    QTemporaryDir bundle;
    const QString client_file = bundle.filePath(QStringLiteral("client-ca.pem"));
    const QString curl_folder_file = bundle.filePath(QStringLiteral("curl/cacert.pem"));
    const QString top_file = bundle.filePath(QStringLiteral("cacert.pem"));
    auto touch = [](const QString& path) {
        // The parent folder is made first, because QFile::open() does not create missing
        // directories such as curl.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("pem") == 3;
    };
    RuntimeEnvironment environment;
    environment.packaged = true;
    environment.executable_dir = bundle.path();

    EXPECT_EQ(tls_defaults::find_packaged_ca_bundle(environment, client_file), QString());
    ASSERT_TRUE(touch(top_file));
    EXPECT_EQ(tls_defaults::find_packaged_ca_bundle(environment, client_file), top_file);
    ASSERT_TRUE(touch(curl_folder_file));
    EXPECT_EQ(tls_defaults::find_packaged_ca_bundle(environment, client_file), curl_folder_file);
    ASSERT_TRUE(touch(client_file));
    EXPECT_EQ(tls_defaults::find_packaged_ca_bundle(environment, client_file), client_file);
}

// Installing must leave the default CA file unset when the program is not packaged. The check
// reads process-wide state, so it also relies on earlier tests having reset that default.
TEST(PackagedCaBundle, UnpackagedBuildKeepsTheClientsOwnTrustStore)
{
    RuntimeEnvironment environment;
    environment.packaged = false;
    environment.executable_dir = QDir::tempPath();
    tls_defaults::install_packaged_ca_bundle(environment);
    EXPECT_EQ(tls_defaults::default_ca_file(), QString());
}

}  // namespace
