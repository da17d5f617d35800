#include "net/smtp_client.h"

#include "support/local_smtp_server.h"
#include "support/qt_printers.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using testing_support::LocalSmtpServer;

namespace {

const QString kUser = QStringLiteral("mailer@example.com");
const QString kPassword = QStringLiteral("Corr3ct-Horse-Battery");

// The server must already be running, since its port and certificate file are read here. Its own
// certificate goes in as the CA file, which is what lets peer verification pass. The timeouts keep
// a stuck server from hanging the run.
SmtpServerSettings settings_for(const LocalSmtpServer& server, SmtpSecurity security)
{
    SmtpServerSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = server.port();
    settings.security = security;
    settings.tls.ca_file = server.certificate_file();
    settings.username = kUser;
    settings.password = kPassword;
    settings.connect_timeout_seconds = 10;
    settings.reply_timeout_seconds = 10;
    settings.total_timeout_seconds = 60;
    return settings;
}

// Valid in all its fields, so when a test changes one field, that field is the cause of the
// failure.
SmtpMessage small_message()
{
    SmtpMessage message;
    message.from_address = QStringLiteral("accounts@example.com");
    message.to_address = QStringLiteral("customer@example.org");
    message.subject = QStringLiteral("Statement");
    message.body = QStringLiteral("Hello");
    return message;
}

}  // namespace

TEST(SmtpSecurityRule, FollowsPortAndUseTls)
{
    // Port 465 means implicit TLS and 587 means STARTTLS whatever the flag says. On 25 and 2525
    // the flag decides: Plain without it, StartTls with it, and not ImplicitTls.
    const struct {
        int port;
        bool use_tls;
        SmtpSecurity expected;
    } cases[] = {
        {465, true, SmtpSecurity::ImplicitTls}, {465, false, SmtpSecurity::ImplicitTls},
        {587, false, SmtpSecurity::StartTls},   {587, true, SmtpSecurity::StartTls},
        {25, false, SmtpSecurity::Plain},       {25, true, SmtpSecurity::StartTls},
        {2525, false, SmtpSecurity::Plain},     {2525, true, SmtpSecurity::StartTls},
    };
    for (const auto& c : cases)
        EXPECT_EQ(smtp_security_for(c.port, c.use_tls), c.expected) << c.port << " tls " << c.use_tls;
}

TEST(SmtpClientLogin, LogsInWithEachSecurityModeWithoutSending)
{
    const struct {
        LocalSmtpServer::Mode mode;
        SmtpSecurity security;
        // False for implicit TLS as well: that connection is encrypted from its first byte, so
        // there is no upgrade to announce.
        bool offers_starttls;
    } cases[] = {
        {LocalSmtpServer::Mode::Plain, SmtpSecurity::Plain, false},
        {LocalSmtpServer::Mode::StartTls, SmtpSecurity::StartTls, true},
        {LocalSmtpServer::Mode::ImplicitTls, SmtpSecurity::ImplicitTls, false},
    };
    for (const auto& c : cases) {
        LocalSmtpServer server(c.mode, kUser, kPassword);
        ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
        const SmtpResult result = SmtpClient(settings_for(server, c.security)).test_login();
        EXPECT_TRUE(result.ok()) << result.error_text.toStdString();
        EXPECT_EQ(result.starttls_offered, c.offers_starttls);
        // 235 is the SMTP reply to a successful login, so finding it shows that the login took
        // place and was not skipped.
        EXPECT_TRUE(result.server_reply.contains(QLatin1String("235"))) << result.server_reply.toStdString();
        EXPECT_EQ(server.message_count(), 0);
        EXPECT_EQ(server.connection_count(), 1);
    }
}

TEST(SmtpClientLogin, WrongPasswordIsAnAuthenticationFailureWithTheServersReply)
{
    LocalSmtpServer server(LocalSmtpServer::Mode::StartTls, kUser, kPassword);
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    SmtpServerSettings settings = settings_for(server, SmtpSecurity::StartTls);
    settings.password = QStringLiteral("not-the-password");
    const SmtpResult result = SmtpClient(settings).test_login();
    EXPECT_EQ(result.failure, SmtpFailure::AuthenticationFailed);
    EXPECT_TRUE(result.error_text.startsWith(QLatin1String("Login refused (535 "))) << result.error_text.toStdString();
    EXPECT_EQ(result.reply_code, 535);
    EXPECT_TRUE(result.server_reply.contains(QLatin1String("535"))) << result.server_reply.toStdString();
    // Both texts can carry the server's words, so both are searched for the password that was
    // tried.
    EXPECT_FALSE(result.server_reply.contains(QLatin1String("not-the-password")));
    EXPECT_FALSE(result.error_text.contains(QLatin1String("not-the-password")));
}

TEST(SmtpClientLogin, AServerThatOffersNoLoginFailsTheTestWhenAUserNameIsSet)
{
    LocalSmtpServer server(LocalSmtpServer::Mode::NoAuth, kUser, kPassword);
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    SmtpServerSettings settings = settings_for(server, SmtpSecurity::Plain);
    // Not the server's password: a success here would mean that the login had been skipped, not
    // passed.
    settings.password = QStringLiteral("never checked");
    const SmtpResult result = SmtpClient(settings).test_login();
    EXPECT_EQ(result.failure, SmtpFailure::LoginNotOffered);
    EXPECT_EQ(result.error_text, SmtpClient::login_not_offered_text());
    EXPECT_FALSE(result.server_reply.contains(QLatin1String("AUTH"))) << result.server_reply.toStdString();

    // Without a user name there is no login to check.
    settings.username.clear();
    EXPECT_TRUE(SmtpClient(settings).test_login().ok());
    // One connection for each test_login, so the first failure came from talking to the server and
    // not from a check made beforehand.
    EXPECT_EQ(server.connection_count(), 2);
}

TEST(SmtpClientLogin, StartTlsThatIsNotOfferedFailsInsteadOfGoingOnInPlain)
{
    LocalSmtpServer server(LocalSmtpServer::Mode::Plain, kUser, kPassword);
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    const SmtpResult login = SmtpClient(settings_for(server, SmtpSecurity::StartTls)).test_login();
    EXPECT_EQ(login.failure, SmtpFailure::StartTlsUnavailable);
    EXPECT_FALSE(login.starttls_offered);
    // A 235 here would mean the client had gone on and sent the password unencrypted.
    EXPECT_FALSE(login.server_reply.contains(QLatin1String("235")));

    const SmtpResult sent = SmtpClient(settings_for(server, SmtpSecurity::StartTls)).send(small_message());
    EXPECT_EQ(sent.failure, SmtpFailure::StartTlsUnavailable);
    EXPECT_EQ(server.message_count(), 0);
}

TEST(SmtpClientLogin, UntrustedCertificateIsRefusedUnlessChecksAreSwitchedOff)
{
    LocalSmtpServer server(LocalSmtpServer::Mode::ImplicitTls, kUser, kPassword);
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    SmtpServerSettings settings = settings_for(server, SmtpSecurity::ImplicitTls);
    // Without this CA the server's certificate leads to no known issuer, so the TLS handshake
    // fails, and that is reported as Network.
    settings.tls.ca_file.clear();
    EXPECT_EQ(SmtpClient(settings).test_login().failure, SmtpFailure::Network);
    settings.tls.verify_peer = false;
    EXPECT_TRUE(SmtpClient(settings).test_login().ok());
}

TEST(SmtpClientRefusals, LoginOverPlainLeavesThisMachineOnlyWhenNotAskedTo)
{
    SmtpServerSettings settings;
    settings.host = QStringLiteral("smtp.example.com");
    settings.port = 25;
    settings.security = SmtpSecurity::Plain;
    settings.username = kUser;
    settings.password = kPassword;
    // The host is remote as well, yet the result names the plain login. With StartTls below, that
    // reason falls away and the loopback-only rule stops the same host.
    const SmtpResult result = SmtpClient(settings).send(small_message());
    EXPECT_EQ(result.failure, SmtpFailure::PlainLoginRefused);
    EXPECT_EQ(result.error_text, SmtpClient::plain_login_refused_text());

    settings.security = SmtpSecurity::StartTls;
    EXPECT_EQ(SmtpClient(settings).test_login().failure, SmtpFailure::HostNotAllowed);
}

TEST(SmtpClientRefusals, HeadersWithLineBreaksAndOddAddressesAreNeverSent)
{
    LocalSmtpServer server(LocalSmtpServer::Mode::Plain, kUser, kPassword);
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    const SmtpClient client(settings_for(server, SmtpSecurity::Plain));

    // CRLF, a lone LF and a lone CR each count as a line break, and an attachment's name is
    // checked like the other header fields.
    const std::function<void(SmtpMessage&)> line_breaks[] = {
        [](SmtpMessage& m) { m.to_address += QStringLiteral("\r\nBcc: victim@example.net"); },
        [](SmtpMessage& m) { m.from_address = QStringLiteral("a@example.com\nX: y"); },
        [](SmtpMessage& m) { m.from_name = QStringLiteral("Acme\rLtd"); },
        [](SmtpMessage& m) { m.subject = QStringLiteral("Invoice\nBcc: victim@example.net"); },
        [](SmtpMessage& m) { m.attachments.append({QStringLiteral("a\n.pdf"), QByteArray("x")}); },
    };
    for (const auto& spoil : line_breaks) {
        SmtpMessage message = small_message();
        spoil(message);
        const SmtpResult result = client.send(message);
        // The spoiled addresses would be bad addresses too, so InvalidHeader shows that the line
        // break check comes first.
        EXPECT_EQ(result.failure, SmtpFailure::InvalidHeader);
        EXPECT_EQ(result.error_text, SmtpClient::header_line_break_text());
    }
    // One bare address is accepted: a list, a display name, a second @ or an inner space makes it
    // invalid.
    for (const char* address : {"", "two@example.com, three@example.com", "Name <a@example.com>",
                                "no-at-sign", "a@b@c", "a b@example.com"}) {
        SmtpMessage message = small_message();
        message.to_address = QString::fromLatin1(address);
        EXPECT_EQ(client.send(message).failure, SmtpFailure::InvalidAddress) << address;
    }
    // Eleven sends were tried above, five with line breaks and six with bad addresses, and none
    // reached the server.
    EXPECT_EQ(server.connection_count(), 0);
}

TEST(SmtpClientSend, EncodesNamesSubjectsAndFileNamesThatAreNotAscii)
{
    LocalSmtpServer server(LocalSmtpServer::Mode::Plain, kUser, kPassword);
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    SmtpMessage message = small_message();
    // Blanks around the address are trimmed, not refused as an inner space is.
    message.to_address = QStringLiteral("  customer@example.org ");
    message.from_name = QStringLiteral("Zoë's Café, Ltd.");
    // Forty é are 80 bytes in UTF-8, more than one encoded word can hold, so the subject must be
    // split and joined again without loss.
    message.subject = QString::fromUtf8("Facture n° 42 — été 2026 ") + QString(40, QChar(0x00e9));
    // CRLF and lone CR must both arrive as one line end. A line holding only a dot ends the
    // message in SMTP, so it has to be escaped on the way and come back as a single dot.
    message.body = QStringLiteral("Line one\r\nLine two\rLine three\n.\nEnd");
    message.attachments.append({QString::fromUtf8("relevé \"mai\".pdf"), QByteArray("%PDF-1.4 data")});
    message.attachments.append({QStringLiteral("plain \"quoted\".txt"), QByteArray("text")});
    const SmtpResult result = SmtpClient(settings_for(server, SmtpSecurity::Plain)).send(message);
    ASSERT_TRUE(result.ok()) << result.error_text.toStdString();

    const QJsonObject received = server.message(1);
    EXPECT_EQ(received.value(QStringLiteral("from")).toString(),
              QString::fromUtf8("\"Zoë's Café, Ltd.\" <accounts@example.com>"));
    EXPECT_EQ(received.value(QStringLiteral("to")).toString(), QStringLiteral("customer@example.org"));
    EXPECT_EQ(received.value(QStringLiteral("subject")).toString(), message.subject);
    EXPECT_EQ(received.value(QStringLiteral("body")).toString(),
              QStringLiteral("Line one\nLine two\nLine three\n.\nEnd"));
    EXPECT_TRUE(received.value(QStringLiteral("has_date")).toBool());
    const QJsonArray attachments = received.value(QStringLiteral("attachments")).toArray();
    ASSERT_EQ(attachments.size(), 2);
    EXPECT_EQ(attachments[0].toObject().value(QStringLiteral("filename")).toString(),
              QString::fromUtf8("relevé \"mai\".pdf"));
    EXPECT_EQ(attachments[1].toObject().value(QStringLiteral("filename")).toString(),
              QStringLiteral("plain \"quoted\".txt"));
    const QByteArray raw = server.raw_message(1);
    // The first count takes in the LF of each CRLF, so the two are equal only when no LF stands
    // alone.
    EXPECT_EQ(raw.count("\n"), raw.count("\r\n")) << "every line end on the wire is CRLF";
    // Splitting at LF leaves the CR on each line, so this is one character stricter than the mail
    // limit of 998 without the line end.
    for (const QByteArray& line : raw.split('\n'))
        EXPECT_LE(line.size(), 998);
}
