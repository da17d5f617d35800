// The e-mail tab against a real SMTP server on this machine.
#include "net/protected_secrets.h"
#include "net/tls_options.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/local_smtp_server.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "windows/main_window.h"
#include "windows/settings/settings_page.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::ConsoleCapture;
using testing_support::LocalSmtpServer;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

const QString kUser = QStringLiteral("books@example.com");
const QString kPassword = QStringLiteral("Tq5!smtp-secret-77");

Records rows_of(DatabaseService& db, const QString& mode)
{
    return db.query(QStringLiteral("SELECT * FROM email_settings WHERE mode = ?"), {mode});
}

// The program's main window in demo mode with its settings page; the e-mail tab is filled for
// a server on this machine.
class EmailSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { page = window.pages.get<SettingsPage>(QStringLiteral("settings")); }

    void fill(int port, bool use_tls, const QString& password = kPassword, const QString& server = QStringLiteral("127.0.0.1"))
    {
        page->smtp_server_input->setText(server);
        page->smtp_port_spin->setValue(port);
        page->smtp_username_input->setText(kUser);
        page->smtp_password_input->setText(password);
        page->use_tls_checkbox->setChecked(use_tls);
        page->skip_ssl_verify_checkbox->setChecked(false);
        page->from_email_input->setText(QStringLiteral("accounts@example.com"));
        page->from_name_input->setText(QStringLiteral("Acme Trading"));
    }

    ScopedDataHome home;
    ScriptedUserInteraction ui;
    MainWindow window;
    SettingsPage* page = nullptr;
};

// Trusts the local server's certificate for the connections made while alive.
class TrustedCertificate {
public:
    explicit TrustedCertificate(const QString& file) : previous_(tls_defaults::default_ca_file())
    {
        tls_defaults::set_default_ca_file(file);
    }
    ~TrustedCertificate() { tls_defaults::set_default_ca_file(previous_); }

private:
    QString previous_;
};

}  // namespace

TEST_F(EmailSettingsTest, SavingWritesOneProtectedRowForTheModeAndLeavesTheOtherAlone)
{
    window.db->execute(QStringLiteral("INSERT INTO email_settings (mode, smtp_server, smtp_username, smtp_password) "
                                      "VALUES ('live', 'live.example.com', 'live-user', 'live-pass')"));
    fill(2525, true);
    page->from_name_input->setText(QStringLiteral("  Acme Trading  "));
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(page->save_smtp_btn, Qt::LeftButton);
    EXPECT_EQ(ui.calls_of(Kind::Information).size(), 2);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Demo SMTP settings saved successfully!")));

    const Records demo = rows_of(*window.db, QStringLiteral("demo"));
    ASSERT_EQ(demo.size(), 1);
    const Record& row = demo.first();
    EXPECT_EQ(row.value(QStringLiteral("smtp_server")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(row.value(QStringLiteral("smtp_port")).toInt(), 2525);
    EXPECT_EQ(row.value(QStringLiteral("from_name")).toString(), QStringLiteral("Acme Trading"));
    const QString stored = row.value(QStringLiteral("smtp_password")).toString();
    EXPECT_TRUE(protected_secrets::is_protected(stored));
    EXPECT_EQ(protected_secrets::reveal(stored), kPassword);
    const Records live = rows_of(*window.db, QStringLiteral("live"));
    ASSERT_EQ(live.size(), 1);
    EXPECT_EQ(live.first().value(QStringLiteral("smtp_password")).toString(), QStringLiteral("live-pass"));

    // A new page shows the stored row, the password opened for the masked field.
    SettingsPage other(window.db, &window);
    other.load_email_settings();
    EXPECT_EQ(other.smtp_password_input->text(), kPassword);
    EXPECT_EQ(other.smtp_password_input->echoMode(), QLineEdit::Password);
    EXPECT_EQ(other.smtp_port_spin->value(), 2525);

    ui.clear();
    page->smtp_username_input->clear();
    QTest::mouseClick(page->save_smtp_btn, Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Username is required")));
}

TEST_F(EmailSettingsTest, TheTestEmailIsSavedAndSentAndAnAddressWithoutAtStoresNothing)
{
    LocalSmtpServer server(LocalSmtpServer::Mode::Plain, kUser, kPassword);
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    fill(server.port(), false);

    page->test_email_to_input->setText(QStringLiteral("nobody"));
    QTest::mouseClick(page->send_test_email_btn, Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"),
                       QStringLiteral("Enter a valid email address to receive the test (e.g. your own).")));
    EXPECT_TRUE(rows_of(*window.db, QStringLiteral("demo")).isEmpty());
    EXPECT_EQ(server.connection_count(), 0);

    ui.clear();
    page->test_email_to_input->setText(QStringLiteral(" owner@example.org "));
    QTest::mouseClick(page->send_test_email_btn, Qt::LeftButton);
    ASSERT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Test email sent to owner@example.org.\n\nCheck your inbox and spam folder.")))
        << ui.transcript().toStdString();
    ASSERT_EQ(server.message_count(), 1);
    EXPECT_EQ(server.message(1).value(QStringLiteral("subject")).toString(), QStringLiteral("Test email from Corvella"));
    EXPECT_EQ(rows_of(*window.db, QStringLiteral("demo")).size(), 1);

    ui.clear();
    page->smtp_password_input->setText(QStringLiteral("wrong"));
    QTest::mouseClick(page->send_test_email_btn, Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Email failed"),
                       QStringLiteral("Could not send test email:\n\nEmail authentication failed.")))
        << ui.transcript().toStdString();
}

TEST_F(EmailSettingsTest, ClearingInLiveModeRemovesOnlyTheLiveRowAndResetsTheForm)
{
    ui.answer_yes();
    window.toggle_mode();
    ASSERT_EQ(window.current_mode, QStringLiteral("live"));
    window.db->execute(QStringLiteral("INSERT INTO email_settings (mode, smtp_server, smtp_username, smtp_password) "
                                      "VALUES ('demo', 'demo.example.com', 'demo-user', 'demo-pass')"));
    fill(2525, false);
    QTest::mouseClick(page->save_smtp_btn, Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("SMTP settings saved successfully!")));
    ASSERT_EQ(rows_of(*window.db, QStringLiteral("live")).size(), 1);

    ui.clear();
    ui.answer_no();
    QTest::mouseClick(page->clear_email_btn, Qt::LeftButton);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, QStringLiteral("Clear Email Settings"));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::No);
    EXPECT_EQ(rows_of(*window.db, QStringLiteral("live")).size(), 1);

    ui.answer_yes();
    QTest::mouseClick(page->clear_email_btn, Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Email settings cleared successfully!")));
    EXPECT_TRUE(rows_of(*window.db, QStringLiteral("live")).isEmpty());
    EXPECT_EQ(rows_of(*window.db, QStringLiteral("demo")).size(), 1);
    EXPECT_TRUE(page->smtp_server_input->text().isEmpty());
    EXPECT_TRUE(page->smtp_password_input->text().isEmpty());
    EXPECT_EQ(page->smtp_port_spin->value(), 587);
    EXPECT_TRUE(page->use_tls_checkbox->isChecked());
    EXPECT_FALSE(page->skip_ssl_verify_checkbox->isChecked());
}

TEST_F(EmailSettingsTest, TestConnectionReportsEachOutcomeAndStoresNothing)
{
    LocalSmtpServer starttls(LocalSmtpServer::Mode::StartTls, kUser, kPassword);
    LocalSmtpServer refusing(LocalSmtpServer::Mode::RefuseGreeting, kUser, kPassword);
    ASSERT_TRUE(starttls.is_running()) << starttls.start_error().toStdString();
    ASSERT_TRUE(refusing.is_running()) << refusing.start_error().toStdString();
    int closed_port = 0;
    {
        QTcpServer listener;
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
        closed_port = listener.serverPort();
    }
    const TrustedCertificate trusted(starttls.certificate_file());
    ConsoleCapture console;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();

    const struct {
        int port;
        QString password;
        const char* title;
        const char* text_start;
    } cases[] = {
        {starttls.port(), kPassword, "Success", "Email connection test successful!"},
        {starttls.port(), QStringLiteral("not-the-password"), "Authentication Failed", "Authentication Failed\n\n"},
        {refusing.port(), kPassword, "SMTP Error", "SMTP connection error:\n"},
        {closed_port, kPassword, "Connection Error", ""},
    };
    for (const auto& c : cases) {
        ui.clear();
        fill(c.port, true, c.password);
        QTest::mouseClick(page->test_connection_btn, Qt::LeftButton);
        ASSERT_EQ(ui.messages().size(), 1) << ui.transcript().toStdString();
        EXPECT_EQ(ui.messages().first().title, QString::fromLatin1(c.title)) << ui.transcript().toStdString();
        EXPECT_TRUE(ui.messages().first().text.startsWith(QString::fromLatin1(c.text_start)))
            << ui.transcript().toStdString();
    }
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout() +
                                               testing::internal::GetCapturedStderr()) +
                        console.text() + QString::fromUtf8(starttls.server_output());
    EXPECT_FALSE(out.contains(kPassword));
    EXPECT_TRUE(rows_of(*window.db, QStringLiteral("demo")).isEmpty()) << "the test stores nothing";
}

TEST_F(EmailSettingsTest, AppPasswordsOfTheWebMailProvidersAreCheckedBeforeConnecting)
{
    ui.clear();
    fill(587, true, QStringLiteral("twelve-chars"), QStringLiteral("smtp.gmail.com"));
    QTest::mouseClick(page->test_connection_btn, Qt::LeftButton);
    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.calls().first().title, QStringLiteral("Invalid App Password Format"));

    // Sixteen letters typed in four groups: Yes cleans the field and the test goes on (here to a
    // host this machine may not reach).
    ui.clear();
    page->smtp_password_input->setText(QStringLiteral("abcd efgh ijkl mnop"));
    ui.answer_yes();
    QTest::mouseClick(page->test_connection_btn, Qt::LeftButton);
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, QStringLiteral("Password Contains Spaces/Dashes"));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::Yes);
    EXPECT_EQ(page->smtp_password_input->text(), QStringLiteral("abcdefghijklmnop"));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Connection Error"))) << ui.transcript().toStdString();

    ui.clear();
    page->smtp_password_input->setText(QStringLiteral("abcd-efgh-ijkl-mnop"));
    ui.answer_no();
    QTest::mouseClick(page->test_connection_btn, Qt::LeftButton);
    EXPECT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(page->smtp_password_input->text(), QStringLiteral("abcd-efgh-ijkl-mnop"));

    ui.clear();
    page->smtp_server_input->clear();
    QTest::mouseClick(page->test_connection_btn, Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"),
                       QStringLiteral("Please fill in all required SMTP settings (Server, Username, Password)")));
}
