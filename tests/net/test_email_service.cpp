/*
 * Tests the email service from stored settings to delivered mail. Rows are written straight into a
 * temporary database, the service reads them when it sends, and a local SMTP server records what
 * arrives, so the checks look at the message as received. The fixture's service_for ties these
 * together by writing a live row with the server's port, which means the server must be running
 * first. Expected failures pass through send_failure, which turns the thrown error into text to
 * compare. A few tests work one layer lower, on template filling or on the SMTP client itself.
 */
#include "net/email_service.h"

#include "installation/data_folders.h"
#include "installation/database_opener.h"
#include "net/protected_secrets.h"
#include "net/smtp_client.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/local_smtp_server.h"

#include <QFile>
#include <QJsonArray>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

using testing_support::LocalSmtpServer;
using testing_support::TempDatabase;

namespace {

// Given both to the local servers as the login they expect and to StoredSettings as its default,
// so a login succeeds unless a test changes one side.
const QString kUser = QStringLiteral("books@example.com");
// Two tests search console output and database files for this exact text. A short or common word
// here could match by chance and fail them.
const QString kPassword = QStringLiteral("Sq7!pass-word-4-smtp");

// One email_settings row. The defaults make a complete live row, so a test sets just the fields it
// is about.
struct StoredSettings {
    QString mode = QStringLiteral("live");
    QString server = QStringLiteral("127.0.0.1");
    // Port and use_tls are variants because they are bound to the insert as they stand. Tests that
    // really connect replace 587 with the local server's port.
    QVariant port = 587;
    QString username = kUser;
    // As stored: plain text here, as older databases keep it.
    QString password = kPassword;
    QVariant use_tls = 1;
    QString from_email = QStringLiteral("accounts@example.com");
    QString from_name = QStringLiteral("Acme Trading");
};

// Writes a row without going through save_email_settings, so values reach the table exactly as
// given, blanks and plain passwords included.
void store_settings(DatabaseService& db, const StoredSettings& s)
{
    // Deleting first keeps one row per mode: a second call for "live" replaces the first and
    // leaves a "demo" row alone.
    db.execute(QStringLiteral("DELETE FROM email_settings WHERE mode = ?"), {s.mode});
    db.execute(QStringLiteral("INSERT INTO email_settings (mode, smtp_server, smtp_port, smtp_username, "
                              "smtp_password, use_tls, from_email, from_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {s.mode, s.server, s.port, s.username, s.password, s.use_tls, s.from_email, s.from_name});
}

// Writes a one-page PDF and returns its bytes as read back from disk, to compare with the
// attachment received. A file that cannot be opened gives an empty array, which the caller's
// "%PDF" check catches.
QByteArray make_pdf(const QString& path)
{
    {
        // The inner block ends the painter and then the writer, in reverse order of declaration,
        // before the file is read. Without it the read could see an unfinished PDF.
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(200, 200, QStringLiteral("Invoice INV-00001"));
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the message of the EmailError that a send throws. Other exception types are not caught
// here and fail the test by themselves.
QString send_failure(EmailService& service, const QString& to, const QString& subject,
                     const QStringList& attachments = {})
{
    try {
        service.send_email(to, subject, QStringLiteral("Body"), attachments);
    } catch (const EmailError& error) {
        return error.message();
    }
    // A marker no expected error text equals, so an unexpected success shows up plainly in the
    // failed comparison.
    return QStringLiteral("(sent)");
}

// GoogleTest builds a new fixture for each test, so settings and templates stored in temp_ by one
// test are not seen by the next.
class EmailServiceTest : public ::testing::Test {
protected:
    // A service whose live row points at `server`; port and "Use TLS" decide the security.
    EmailService service_for(const LocalSmtpServer& server, bool use_tls, const QString& password = kPassword)
    {
        StoredSettings settings;
        settings.port = server.port();
        settings.use_tls = use_tls ? 1 : 0;
        settings.password = password;
        // This replaces the live row that earlier services on temp_ also read. A test that makes
        // several services must finish with one before it calls service_for again.
        store_settings(temp_.db(), settings);
        EmailService service(temp_.db());
        service.set_tls_options({server.certificate_file(), true});
        return service;
    }

    TempDatabase temp_;
};

}  // namespace

// Checks the order of replacement and the clean-up of the body: a typed backslash-n becomes a real
// line break, and a body that is not empty ends with one. An empty body stays empty, and a
// placeholder without a value stays as it was written.
TEST(EmailTemplates, FillsPlaceholdersLongestNameFirst)
{
    const struct {
        const char* subject;
        const char* body;
        TemplatePlaceholders values;
        const char* want_subject;
        const char* want_body;
    } cases[] = {
        {"Hello {name}", "Dear {name_full},\\nThanks {name}", {{"name", "Ann"}, {"name_full", "Ann Lee"}},
         "Hello Ann", "Dear Ann Lee,\nThanks Ann\n"},
        {"Invoice {invoice_number}", "Total {total_amount}\n", {{"invoice_number", "INV-00007"}},
         "Invoice INV-00007", "Total {total_amount}\n"},
        // Plain replacement one name after the other: a value may carry a later placeholder.
        {"{greeting}", "{greeting}", {{"greeting", "Hi {who}"}, {"who", "Bob"}}, "Hi Bob", "Hi Bob\n"},
        {"Same length", "{ab}{cd}", {{"ab", "{cd}"}, {"cd", "x"}}, "Same length", "xx\n"},
        {"Empty", "", {{"x", "y"}}, "Empty", ""},
        {"Number", "{n} items", {{"n", 3}}, "Number", "3 items\n"},
    };
    for (const auto& c : cases) {
        // Traced for "{ab}{cd}": the names are equally long and ab goes first, giving "{cd}{cd}",
        // then cd gives "xx", and the closing line break makes "xx\n". In the greeting case the
        // longer name goes first, so the {who} it brings in is still filled.
        const FilledEmailTemplate filled = EmailService::format_template(
            QString::fromUtf8(c.subject), QString::fromUtf8(c.body), c.values);
        EXPECT_EQ(filled.subject, QString::fromUtf8(c.want_subject)) << c.subject;
        EXPECT_EQ(filled.body, QString::fromUtf8(c.want_body)) << c.body;
    }
}

TEST_F(EmailServiceTest, ChoosesOwnModeThenOtherModeAndNeverAnIncompleteRow)
{
    EmailService service(temp_.db());
    // An empty table gives no settings rather than an error.
    EXPECT_EQ(service.get_email_settings(), std::nullopt);

    StoredSettings live;
    // Three blanks make the live row incomplete, so the lookup moves on to the demo row.
    live.server = QStringLiteral("   ");
    store_settings(temp_.db(), live);
    StoredSettings demo;
    demo.mode = QStringLiteral("demo");
    demo.server = QStringLiteral("demo.example.com");
    demo.password = QStringLiteral("  ");
    store_settings(temp_.db(), demo);
    ASSERT_TRUE(service.get_email_settings());
    EXPECT_EQ(service.get_email_settings()->value(QStringLiteral("mode")).toString(), QStringLiteral("demo"))
        << "a server of blanks is missing; a password of blanks is present";

    // Now both rows are complete and the database's own mode wins. The same service object sees
    // the change, so the settings are read again at each call.
    live.server = QStringLiteral("live.example.com");
    store_settings(temp_.db(), live);
    EXPECT_EQ(service.get_email_settings()->value(QStringLiteral("smtp_server")).toString(),
              QStringLiteral("live.example.com"));
}

// Covers the last step of the lookup: a demo database with no usable row of its own borrows the
// live row from the live file. Rows in its own file still come first.
TEST(EmailSettingsChoice, DemoDatabaseWithoutSettingsUsesTheLiveFilesLiveRow)
{
    TempDatabase demo_db(QStringLiteral("bookkeeping_demo.db"));
    EmailService service(demo_db.db());
    EXPECT_EQ(service.get_email_settings(), std::nullopt);
    {
        // The block gives up this handle before the service looks into the live file by itself.
        const auto opened = open_mode_database(QStringLiteral("bookkeeping.db"));
        DatabaseService& live_db = *opened;  // the live file in the per-user data folder
        // Stops the test before anything is written if the opened file is not the one the service
        // will look in.
        ASSERT_EQ(live_db.db_path(), _get_live_db_path());
        StoredSettings live;
        live.server = QStringLiteral("live-file.example.com");
        store_settings(live_db, live);
        // A decoy: the demo database may borrow the live file's live row, but not a demo row
        // stored there. Choosing by the current mode would return "wrong-row.example.com".
        StoredSettings demo_in_live_file = live;
        demo_in_live_file.mode = QStringLiteral("demo");
        demo_in_live_file.server = QStringLiteral("wrong-row.example.com");
        store_settings(live_db, demo_in_live_file);
    }
    ASSERT_TRUE(service.get_email_settings());
    EXPECT_EQ(service.get_email_settings()->value(QStringLiteral("smtp_server")).toString(),
              QStringLiteral("live-file.example.com"));

    // A live row inside the demo file now beats the live file, although the demo file still has no
    // demo row.
    StoredSettings live_row_in_demo_file;
    live_row_in_demo_file.server = QStringLiteral("demo-file.example.com");
    store_settings(demo_db.db(), live_row_in_demo_file);
    EXPECT_EQ(service.get_email_settings()->value(QStringLiteral("smtp_server")).toString(),
              QStringLiteral("demo-file.example.com"));

    // The live file is not part of demo_db, so it is removed here with its two write-ahead logging
    // companions. A row left behind would break the earlier expectation of no settings on the next
    // run.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(_get_live_db_path() + suffix);
}

// Sends the same message over a plain and a STARTTLS connection and expects the same parts from
// both, so encryption must not change the content.
TEST_F(EmailServiceTest, SendsThePartsAMailReaderExpectsOverEachConnectionKind)
{
    const QString pdf_path = temp_.folder() + QStringLiteral("/Invoice INV-00001.pdf");
    const QByteArray pdf = make_pdf(pdf_path);
    // Also catches an empty result from make_pdf, which would otherwise make the later comparison
    // of bytes meaningless.
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // Mixes a CRLF, a lone CR and characters outside ASCII. Both kinds of line break must arrive
    // as a single "\n" and the characters unchanged.
    const QString body = QString::fromUtf8("Dear Zoë,\r\nPlease find attached invoice — £1,250.00.\rThanks");
    const QString subject = QString::fromUtf8("Invoice INV-00001 from Café Ltd");

    const struct {
        LocalSmtpServer::Mode mode;
        bool use_tls;
    } cases[] = {{LocalSmtpServer::Mode::Plain, false}, {LocalSmtpServer::Mode::StartTls, true}};
    for (const auto& c : cases) {
        LocalSmtpServer server(c.mode, kUser, kPassword);
        ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
        EmailService service = service_for(server, c.use_tls);
        // The blanks around the recipient must be trimmed, and a path that does not exist is
        // skipped without stopping the send. Two paths go in and one attachment is expected.
        EXPECT_TRUE(service.send_email(QStringLiteral(" customer@example.org "), subject, body,
                                       {temp_.folder() + QStringLiteral("/missing.pdf"), pdf_path}));

        ASSERT_EQ(server.message_count(), 1);
        const QJsonObject received = server.message(1);
        EXPECT_EQ(received.value(QStringLiteral("tls")).toBool(), c.use_tls);
        EXPECT_TRUE(received.value(QStringLiteral("authenticated")).toBool());
        // The envelope sender comes from from_email, not from the login name, which is a different
        // address here.
        EXPECT_EQ(received.value(QStringLiteral("mail_from")).toString(), QStringLiteral("accounts@example.com"));
        EXPECT_EQ(received.value(QStringLiteral("from")).toString(),
                  QStringLiteral("Acme Trading <accounts@example.com>"));
        EXPECT_EQ(received.value(QStringLiteral("to")).toString(), QStringLiteral("customer@example.org"));
        EXPECT_EQ(received.value(QStringLiteral("subject")).toString(), subject);
        EXPECT_EQ(received.value(QStringLiteral("body")).toString(),
                  QString::fromUtf8("Dear Zoë,\nPlease find attached invoice — £1,250.00.\nThanks"));
        const QJsonArray attachments = received.value(QStringLiteral("attachments")).toArray();
        ASSERT_EQ(attachments.size(), 1);
        const QJsonObject attachment = attachments[0].toObject();
        EXPECT_EQ(attachment.value(QStringLiteral("filename")).toString(), QStringLiteral("Invoice INV-00001.pdf"));
        EXPECT_EQ(attachment.value(QStringLiteral("content_type")).toString(),
                  QStringLiteral("application/octet-stream"));
        // The attachment data comes back as base64 text. Decoding it and comparing whole files
        // shows that no byte was altered on the way.
        EXPECT_EQ(QByteArray::fromBase64(attachment.value(QStringLiteral("data")).toString().toLatin1()), pdf);
    }
}

TEST(EmailImplicitTls, SendsOverAConnectionThatIsTlsFromTheStart)
{
    // Only port 465 means implicit TLS to the service, and a test cannot listen there, so the
    // sending layer is driven directly with the mode the service gives port 465.
    LocalSmtpServer server(LocalSmtpServer::Mode::ImplicitTls, kUser, kPassword);
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    SmtpServerSettings settings;
    settings.host = QStringLiteral("localhost");
    settings.port = server.port();
    // Passes 465 instead of the real port to obtain the implicit TLS mode, while settings.port
    // keeps the port the server listens on. The false is the "Use TLS" flag, so here the port
    // alone decides.
    settings.security = smtp_security_for(465, false);
    settings.tls = get_smtp_ssl_context(false);
    settings.tls.ca_file = server.certificate_file();
    settings.username = kUser;
    settings.password = kPassword;
    SmtpMessage message;
    message.from_address = QStringLiteral("accounts@example.com");
    message.to_address = QStringLiteral("customer@example.org");
    message.subject = QStringLiteral("Statement");
    message.body = QStringLiteral("Balance due");
    const SmtpResult result = SmtpClient(settings).send(message);
    // The client reports failure in its result instead of throwing as the service does, so this
    // must be checked before message 1 is read.
    ASSERT_TRUE(result.ok()) << result.error_text.toStdString();
    EXPECT_TRUE(server.message(1).value(QStringLiteral("tls")).toBool());
    EXPECT_TRUE(server.message(1).value(QStringLiteral("authenticated")).toBool());
}

TEST_F(EmailServiceTest, TemplateEmailIsFilledAndSent)
{
    LocalSmtpServer server(LocalSmtpServer::Mode::Plain, kUser, kPassword);
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    EmailService service = service_for(server, false);
    // The doubled backslash stores the two characters backslash and n, as in the template cases
    // above. The received body shows them turned into a line break, with one more added at the
    // end.
    temp_.db().execute(QStringLiteral("INSERT INTO email_templates (template_type, subject, body) VALUES (?, ?, ?)"),
                       {QStringLiteral("reminder"), QStringLiteral("Reminder {invoice_number}"),
                        QStringLiteral("Dear {customer_name},\\nInvoice {invoice_number} is due.")});
    ASSERT_TRUE(service.send_template_email(
        QStringLiteral("customer@example.org"), QStringLiteral("reminder"),
        {{QStringLiteral("customer_name"), QStringLiteral("Ann")}, {QStringLiteral("invoice_number"), QStringLiteral("INV-00009")}}));
    EXPECT_EQ(server.message(1).value(QStringLiteral("subject")).toString(), QStringLiteral("Reminder INV-00009"));
    EXPECT_EQ(server.message(1).value(QStringLiteral("body")).toString(),
              QStringLiteral("Dear Ann,\nInvoice INV-00009 is due.\n"));

    // An unknown template type must throw before anything is sent, so the server's count stays at
    // the one message delivered above.
    try {
        service.send_template_email(QStringLiteral("customer@example.org"), QStringLiteral("x"), {});
        FAIL() << "a missing template must not send";
    } catch (const EmailError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Email template 'x' not found."));
    }
    EXPECT_EQ(server.message_count(), 1);
}

// Each part stores its own live row and sends before the next part replaces it, so the order of
// the parts matters.
TEST_F(EmailServiceTest, FailuresGiveTheirUserTexts)
{
    // Has to come first, while the table is still empty.
    EmailService unconfigured(temp_.db());
    EXPECT_TRUE(send_failure(unconfigured, QStringLiteral("a@example.org"), QStringLiteral("s"))
                    .startsWith(QLatin1String("Email settings not found. Go to Settings > Email Settings")));

    LocalSmtpServer starttls(LocalSmtpServer::Mode::StartTls, kUser, kPassword);
    ASSERT_TRUE(starttls.is_running()) << starttls.start_error().toStdString();
    // The server expects kPassword but the row holds another, so the connection and STARTTLS
    // succeed and only the login fails.
    EmailService wrong_password = service_for(starttls, true, QStringLiteral("wrong password"));
    EXPECT_EQ(send_failure(wrong_password, QStringLiteral("a@example.org"), QStringLiteral("s")),
              QStringLiteral("Email authentication failed. Please check your username and password "
                             "(App Password for Outlook/Gmail)."));

    LocalSmtpServer refusing(LocalSmtpServer::Mode::RefuseGreeting, kUser, kPassword);
    ASSERT_TRUE(refusing.is_running()) << refusing.start_error().toStdString();
    EmailService refused = service_for(refusing, true);
    // The text names the host and port taken from the stored row, so the port is filled in from
    // the running server.
    EXPECT_EQ(send_failure(refused, QStringLiteral("a@example.org"), QStringLiteral("s")),
              QStringLiteral("Failed to connect to email server (127.0.0.1:%1). Please check your SMTP settings "
                             "and internet connection.")
                  .arg(refusing.port()));

    // A connection dropped by the server has its own text, separate from one that was refused at
    // the greeting.
    LocalSmtpServer hanging_up(LocalSmtpServer::Mode::HangUp, kUser, kPassword);
    ASSERT_TRUE(hanging_up.is_running()) << hanging_up.start_error().toStdString();
    EmailService lost = service_for(hanging_up, true);
    EXPECT_EQ(send_failure(lost, QStringLiteral("a@example.org"), QStringLiteral("s")),
              QStringLiteral("Connection to email server was lost. Please check your internet connection and try "
                             "again."));

    // A plain server when STARTTLS is needed: an error, never a plain send.
    LocalSmtpServer plain(LocalSmtpServer::Mode::Plain, kUser, kPassword);
    ASSERT_TRUE(plain.is_running()) << plain.start_error().toStdString();
    EmailService needs_tls = service_for(plain, true);
    EXPECT_EQ(send_failure(needs_tls, QStringLiteral("a@example.org"), QStringLiteral("s")),
              QStringLiteral("Connection error: STARTTLS not supported."));
    EXPECT_EQ(plain.message_count(), 0);
}

TEST_F(EmailServiceTest, RemoteServerWithoutTlsIsRefusedBeforeConnecting)
{
    StoredSettings settings;
    settings.server = QStringLiteral("smtp.example.com");
    settings.port = 25;
    settings.use_tls = 0;
    store_settings(temp_.db(), settings);
    EmailService service(temp_.db());
    EXPECT_EQ(send_failure(service, QStringLiteral("a@example.org"), QStringLiteral("s")),
              QStringLiteral("Refusing to send your password over an unencrypted connection. Turn on 'Use TLS' in "
                             "Settings > Email Settings."));
}

// Tries a line break in each of three places: subject, recipient and sender name. If one got
// through, the "Bcc:" after it would start a header of its own and add a recipient.
TEST_F(EmailServiceTest, LineBreaksInHeadersAreRefusedBeforeConnecting)
{
    LocalSmtpServer server(LocalSmtpServer::Mode::Plain, kUser, kPassword);
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    EmailService service = service_for(server, false);
    const QString refusal =
        QStringLiteral("Invalid email header: line breaks are not allowed in addresses, names or subjects.");
    EXPECT_EQ(send_failure(service, QStringLiteral("a@example.org"), QStringLiteral("Hi\r\nBcc: x@example.net")),
              refusal);
    // Trimming the recipient removes blanks at the ends only, so a break in the middle has to be
    // refused.
    EXPECT_EQ(send_failure(service, QStringLiteral("a@example.org\nBcc: x@example.net"), QStringLiteral("s")),
              refusal);
    // The sender name comes from the stored row, not from the call. The existing service picks up
    // the new row at its next send.
    StoredSettings settings;
    settings.port = server.port();
    settings.use_tls = 0;
    settings.from_name = QStringLiteral("Acme\nBcc: x@example.net");
    store_settings(temp_.db(), settings);
    EXPECT_EQ(send_failure(service, QStringLiteral("a@example.org"), QStringLiteral("s")), refusal);
    // Counts connections instead of messages, which proves that the check runs before the server
    // is contacted at all.
    EXPECT_EQ(server.connection_count(), 0);
}

TEST_F(EmailServiceTest, PasswordAppearsInNoOutput)
{
    LocalSmtpServer server(LocalSmtpServer::Mode::Plain, kUser, kPassword);
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    // The SASL PLAIN form of the login: a zero byte, the user, a zero byte and the password, all
    // in base64. The password is not readable in it, so it needs a search of its own.
    const QByteArray sasl_plain = QByteArray('\0' + kUser.toUtf8() + '\0' + kPassword.toUtf8()).toBase64();
    testing_support::ConsoleCapture console;
    // Capture starts before either service is made, so output from storing settings, connecting
    // and failing is all included.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EmailService good = service_for(server, false);
    EXPECT_TRUE(good.send_email(QStringLiteral("a@example.org"), QStringLiteral("s"), QStringLiteral("b")));
    // The rejected password begins with kPassword, so the plain-text search below finds it too if
    // the failure path prints it.
    EmailService wrong = service_for(server, false, kPassword + QStringLiteral("x"));
    const QString failure = send_failure(wrong, QStringLiteral("a@example.org"), QStringLiteral("s"));
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout() +
                                               testing::internal::GetCapturedStderr());
    // Joins every place the password could surface: both standard streams, the captured console,
    // the error text, the server's own output and the delivered message.
    const QString outputs = out + console.text() + failure + QString::fromUtf8(server.server_output()) +
                            QString::fromUtf8(server.raw_message(1));
    EXPECT_FALSE(outputs.contains(kPassword));
    EXPECT_FALSE(outputs.contains(QString::fromLatin1(kPassword.toUtf8().toBase64())));
    EXPECT_FALSE(outputs.contains(QString::fromLatin1(sasl_plain)));
}

// Sends with a plain stored password, saves the same settings through the service, sends again,
// and then searches the database files for the old text.
TEST_F(EmailServiceTest, SavedPasswordIsProtectedAndTheOldPlainTextIsGone)
{
    // Write-ahead logging, as every saved setting leaves the file.
    temp_.db().connection().query(QStringLiteral("PRAGMA journal_mode = WAL"));
    LocalSmtpServer server(LocalSmtpServer::Mode::StartTls, kUser, kPassword);
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    StoredSettings older;  // a plain password, as older databases stored it
    older.port = server.port();
    store_settings(temp_.db(), older);
    StoredSettings demo;  // stored after it, so the old row's space is not simply reused
    demo.mode = QStringLiteral("demo");
    // Differs from the default on purpose of the search below: with kPassword here, this plain row
    // would itself be found in the file.
    demo.password = QStringLiteral("another");
    store_settings(temp_.db(), demo);
    EmailService service(temp_.db());
    service.set_tls_options({server.certificate_file(), true});
    EXPECT_TRUE(service.send_email(QStringLiteral("a@example.org"), QStringLiteral("plain row"), QStringLiteral("b")))
        << "a plain stored password still works";

    service.save_email_settings(
        QStringLiteral("live"),
        {{QStringLiteral("smtp_server"), QStringLiteral(" 127.0.0.1 ")}, {QStringLiteral("smtp_port"), server.port()},
         {QStringLiteral("smtp_username"), kUser}, {QStringLiteral("smtp_password"), kPassword},
         {QStringLiteral("use_tls"), true}, {QStringLiteral("skip_ssl_verify"), false},
         {QStringLiteral("from_email"), QStringLiteral("accounts@example.com")},
         {QStringLiteral("from_name"), QStringLiteral("Acme Trading")}});
    // Reads the table directly, because what matters is the stored form and not what the service
    // hands back. One row shows that saving replaced the old one.
    const Records rows = temp_.db().query(QStringLiteral("SELECT * FROM email_settings WHERE mode = 'live'"));
    ASSERT_EQ(rows.size(), 1);
    const QString stored = rows.first().value(QStringLiteral("smtp_password")).toString();
    EXPECT_TRUE(protected_secrets::is_protected(stored));
    EXPECT_EQ(rows.first().value(QStringLiteral("smtp_server")).toString(), QStringLiteral("127.0.0.1"));
    // The server accepts only kPassword, so this second delivery proves that the protected value
    // is turned back into the right password.
    EXPECT_TRUE(service.send_email(QStringLiteral("a@example.org"), QStringLiteral("protected row"),
                                   QStringLiteral("b")));
    EXPECT_EQ(server.message_count(), 2);

    // Searches raw bytes, because SQLite can leave replaced text in unused page space or in a log
    // after a query no longer returns it. A companion file that does not exist is skipped.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-journal")}) {
        QFile file(temp_.path() + suffix);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        EXPECT_FALSE(file.readAll().contains(kPassword.toUtf8())) << "plain password in the file" << suffix.toStdString();
    }
}

TEST_F(EmailServiceTest, UnreadableProtectedPasswordSaysSoAndDoesNotFallBack)
{
    StoredSettings unreadable;
    // A value the service takes for a protected password but cannot open here. The row still
    // counts as complete.
    unreadable.password = QStringLiteral("enc1:c2VhbGVkIG9uIGFub3RoZXIgY29tcHV0ZXIgd2l0aCBhbm90aGVyIGtleQ==");
    store_settings(temp_.db(), unreadable);
    // A complete demo row that a fallback could pick. Using it would hide the unreadable password
    // and send through a different account.
    StoredSettings demo;
    demo.mode = QStringLiteral("demo");
    demo.server = QStringLiteral("demo.example.com");
    store_settings(temp_.db(), demo);

    EmailService service(temp_.db());
    ASSERT_TRUE(service.get_email_settings());
    EXPECT_EQ(service.get_email_settings()->value(QStringLiteral("mode")).toString(), QStringLiteral("live"));
    // The send must stop with this text rather than try to log in with the stored value.
    EXPECT_EQ(send_failure(service, QStringLiteral("a@example.org"), QStringLiteral("s")),
              QStringLiteral("The saved SMTP password cannot be read on this computer. Enter it again in "
                             "Settings > Email Settings and Save."));
}
