// The e-mail tab against a real SMTP server on this machine.
#include "net/protected_secrets.h"
#include "net/tls_options.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/local_smtp_server.h"
#include "support/scripted_user_interaction.h"
#include "support/settings_page_driver.h"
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
using testing_support::SettingsPageDriver;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// The same user and password fill the form and set up the local servers, so a login succeeds if
// the form's values reach the server unchanged.
const QString kUser = QStringLiteral("books@example.com");
const QString kPassword = QStringLiteral("Tq5!smtp-secret-77");

// Hands back the whole result and not just the first row, so a test can see a second row written
// for the same mode. After a mode switch window.db is another database, so the caller says which
// one to read.
Records rows_of(DatabaseService& db, const QString& mode)
{
    return db.query(QStringLiteral("SELECT * FROM email_settings WHERE mode = ?"), {mode});
}

// The program's main window in demo mode with its settings page; the e-mail tab is filled for
// a server on this machine.
class EmailSettingsTest : public ::testing::Test {
protected:
    // The page comes out of the window's own map, so it works on the window's database and mode.
    // The driver can be pointed at it only now, once the page exists.
    void SetUp() override
    {
        page = window.pages.get<SettingsPage>(QStringLiteral("settings"));
        form = SettingsPageDriver(*page);
    }

    // Sets skip-verify and the sender fields along with the connection, so nothing from an earlier
    // step stays in them. The values go into the widgets alone; the database changes when a button
    // is clicked.
    void fill(int port, bool use_tls, const QString& password = kPassword, const QString& server = QStringLiteral("127.0.0.1"))
    {
        form.smtp_server_input()->setText(server);
        form.smtp_port_spin()->setValue(port);
        form.smtp_username_input()->setText(kUser);
        form.smtp_password_input()->setText(password);
        form.use_tls_checkbox()->setChecked(use_tls);
        form.skip_ssl_verify_checkbox()->setChecked(false);
        form.from_email_input()->setText(QStringLiteral("accounts@example.com"));
        form.from_name_input()->setText(QStringLiteral("Acme Trading"));
    }

    // Saves the form for `stored`, with `typed` standing by as the server a user might type.
    void save_for(const LocalSmtpServer& stored, const LocalSmtpServer& typed)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(stored.is_running()) << stored.start_error().toStdString();
        ASSERT_TRUE(typed.is_running()) << typed.start_error().toStdString();
        fill(stored.port(), false);
        QTest::mouseClick(form.save_smtp_btn(), Qt::LeftButton);
    }

    // The order matters: the data home is in place before the window opens its databases in it,
    // and the scripted answers before the window can ask. Destruction runs the other way, so the
    // window goes first.
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    MainWindow window;
    SettingsPage* page = nullptr;
    SettingsPageDriver form;
};

// Trusts the local server's certificate for the connections made while alive.
class TrustedCertificate {
public:
    // The initialiser reads the old default before the body replaces it. The destructor puts it
    // back, also when an ASSERT leaves the test early.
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
    // The live row is written past the form and in plain text, so a save that touched it would
    // show: its password must come back as exactly live-pass.
    window.db->execute(QStringLiteral("INSERT INTO email_settings (mode, smtp_server, smtp_username, smtp_password) "
                                      "VALUES ('live', 'live.example.com', 'live-user', 'live-pass')"));
    fill(2525, true);
    // The blanks around the name are typed on purpose; the stored value has to come back trimmed.
    form.from_name_input()->setText(QStringLiteral("  Acme Trading  "));
    // The second click finds a row for the mode already there and must update it: two messages,
    // one row.
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(form.save_smtp_btn(), Qt::LeftButton);
    EXPECT_EQ(ui.calls_of(Kind::Information).size(), 2);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Demo SMTP settings saved successfully!")));

    const Records demo = rows_of(*window.db, QStringLiteral("demo"));
    ASSERT_EQ(demo.size(), 1);
    const Record& row = demo.first();
    EXPECT_EQ(row.value(QStringLiteral("smtp_server")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(row.value(QStringLiteral("smtp_port")).toInt(), 2525);
    EXPECT_EQ(row.value(QStringLiteral("from_name")).toString(), QStringLiteral("Acme Trading"));
    // The column holds the protected form, so two things are asked of it: that it is marked as
    // protected and that it reveals to the typed password.
    const QString stored = row.value(QStringLiteral("smtp_password")).toString();
    EXPECT_TRUE(protected_secrets::is_protected(stored));
    EXPECT_EQ(protected_secrets::reveal(stored), kPassword);
    const Records live = rows_of(*window.db, QStringLiteral("live"));
    ASSERT_EQ(live.size(), 1);
    EXPECT_EQ(live.first().value(QStringLiteral("smtp_password")).toString(), QStringLiteral("live-pass"));

    // A new page shows the stored row; the password stays in the database.
    SettingsPage other(window.db, &window);
    // Nothing has been typed into this second page, so what its form shows after the load comes
    // from the row.
    const SettingsPageDriver other_form(other);
    other.load_email_settings();
    EXPECT_TRUE(other_form.smtp_password_input()->text().isEmpty());
    EXPECT_EQ(other_form.smtp_password_input()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(other_form.smtp_port_spin()->value(), 2525);

    ui.clear();
    form.smtp_username_input()->clear();
    QTest::mouseClick(form.save_smtp_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Username is required")));
}

TEST_F(EmailSettingsTest, TheTestEmailIsSavedAndSentAndAnAddressWithoutAtStoresNothing)
{
    LocalSmtpServer server(LocalSmtpServer::Mode::Plain, kUser, kPassword);
    ASSERT_TRUE(server.is_running()) << server.start_error().toStdString();
    fill(server.port(), false);

    // Without an @ the address is turned down before the settings are saved and before a
    // connection is opened, so there is no row and no connection afterwards.
    form.test_email_to_input()->setText(QStringLiteral("nobody"));
    QTest::mouseClick(form.send_test_email_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"),
                       QStringLiteral("Enter a valid email address to receive the test (e.g. your own).")));
    EXPECT_TRUE(rows_of(*window.db, QStringLiteral("demo")).isEmpty());
    EXPECT_EQ(server.connection_count(), 0);

    ui.clear();
    // The blanks around the address are cut off before use; the success message shows it without
    // them.
    form.test_email_to_input()->setText(QStringLiteral(" owner@example.org "));
    QTest::mouseClick(form.send_test_email_btn(), Qt::LeftButton);
    ASSERT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Test email sent to owner@example.org.\n\nCheck your inbox and spam folder.")))
        << ui.transcript().toStdString();
    ASSERT_EQ(server.message_count(), 1);
    EXPECT_EQ(server.message(1).value(QStringLiteral("subject")).toString(), QStringLiteral("Test email from Corvella"));
    // Sending has saved the form on its way: no Save click came before, yet the row is there.
    EXPECT_EQ(rows_of(*window.db, QStringLiteral("demo")).size(), 1);

    ui.clear();
    // A typed password goes before the stored one, so the server now refuses a login that worked a
    // moment ago.
    form.smtp_password_input()->setText(QStringLiteral("wrong"));
    QTest::mouseClick(form.send_test_email_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Email failed"),
                       QStringLiteral("Could not send test email:\n\nEmail authentication failed.")))
        << ui.transcript().toStdString();
}

TEST_F(EmailSettingsTest, ClearingInLiveModeRemovesOnlyTheLiveRowAndResetsTheForm)
{
    // The yes is set before the switch, since the window may ask before it changes mode.
    ui.answer_yes();
    window.toggle_mode();
    ASSERT_EQ(window.current_mode, QStringLiteral("live"));
    // window.db is the live database by now. The demo row is put into that same file, so the mode
    // column alone decides which row the clearing takes.
    window.db->execute(QStringLiteral("INSERT INTO email_settings (mode, smtp_server, smtp_username, smtp_password) "
                                      "VALUES ('demo', 'demo.example.com', 'demo-user', 'demo-pass')"));
    fill(2525, false);
    QTest::mouseClick(form.save_smtp_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("SMTP settings saved successfully!")));
    ASSERT_EQ(rows_of(*window.db, QStringLiteral("live")).size(), 1);

    ui.clear();
    ui.answer_no();
    QTest::mouseClick(form.clear_email_btn(), Qt::LeftButton);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, QStringLiteral("Clear Email Settings"));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::No);
    EXPECT_EQ(rows_of(*window.db, QStringLiteral("live")).size(), 1);

    ui.answer_yes();
    QTest::mouseClick(form.clear_email_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Email settings cleared successfully!")));
    EXPECT_TRUE(rows_of(*window.db, QStringLiteral("live")).isEmpty());
    EXPECT_EQ(rows_of(*window.db, QStringLiteral("demo")).size(), 1);
    EXPECT_TRUE(form.smtp_server_input()->text().isEmpty());
    EXPECT_TRUE(form.smtp_password_input()->text().isEmpty());
    // fill had set port 2525 and TLS off, so 587 and a ticked box show that the form went back to
    // its defaults and was not merely left alone.
    EXPECT_EQ(form.smtp_port_spin()->value(), 587);
    EXPECT_TRUE(form.use_tls_checkbox()->isChecked());
    EXPECT_FALSE(form.skip_ssl_verify_checkbox()->isChecked());
}

TEST_F(EmailSettingsTest, TestConnectionReportsEachOutcomeAndStoresNothing)
{
    LocalSmtpServer starttls(LocalSmtpServer::Mode::StartTls, kUser, kPassword);
    LocalSmtpServer refusing(LocalSmtpServer::Mode::RefuseGreeting, kUser, kPassword);
    ASSERT_TRUE(starttls.is_running()) << starttls.start_error().toStdString();
    ASSERT_TRUE(refusing.is_running()) << refusing.start_error().toStdString();
    int closed_port = 0;
    {
        // Listening without a port number lets the system pick a free one. The listener closes at
        // the end of the block, so the number is known but nobody answers there and a connection
        // is refused.
        QTcpServer listener;
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
        closed_port = listener.serverPort();
    }
    // fill leaves certificate checking on, so the StartTls server's certificate has to be trusted
    // while the cases run. Otherwise the first two would fail at the handshake, before the login
    // they are about.
    const TrustedCertificate trusted(starttls.certificate_file());
    ConsoleCapture console;
    // Text can leave the program in several ways, so stdout and stderr are captured beside the
    // console log and searched together at the end.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();

    // The rows differ in port and password, with TLS on throughout. text_start is compared as a
    // prefix, because what follows it may depend on the system or the server.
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
        QTest::mouseClick(form.test_connection_btn(), Qt::LeftButton);
        ASSERT_EQ(ui.messages().size(), 1) << ui.transcript().toStdString();
        EXPECT_EQ(ui.messages().first().title, QString::fromLatin1(c.title)) << ui.transcript().toStdString();
        EXPECT_TRUE(ui.messages().first().text.startsWith(QString::fromLatin1(c.text_start)))
            << ui.transcript().toStdString();
    }
    // The real password is looked for in four sources joined: stdout, stderr, the console log and
    // the local server's output.
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout() +
                                               testing::internal::GetCapturedStderr()) +
                        console.text() + QString::fromUtf8(starttls.server_output());
    EXPECT_FALSE(out.contains(kPassword));
    EXPECT_TRUE(rows_of(*window.db, QStringLiteral("demo")).isEmpty()) << "the test stores nothing";
}

TEST_F(EmailSettingsTest, AppPasswordsOfTheWebMailProvidersAreCheckedBeforeConnecting)
{
    ui.clear();
    // twelve-chars has 12 characters and not the 16 letters of an app password, so the click ends
    // in this one message.
    fill(587, true, QStringLiteral("twelve-chars"), QStringLiteral("smtp.gmail.com"));
    QTest::mouseClick(form.test_connection_btn(), Qt::LeftButton);
    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.calls().first().title, QStringLiteral("Invalid App Password Format"));

    // Sixteen letters typed in four groups: Yes cleans the field and the test goes on (here to a
    // host this machine may not reach).
    ui.clear();
    // Server, port and user still stand from the fill above. Taking the three spaces out of these
    // 19 characters leaves the 16 letters expected below.
    form.smtp_password_input()->setText(QStringLiteral("abcd efgh ijkl mnop"));
    ui.answer_yes();
    QTest::mouseClick(form.test_connection_btn(), Qt::LeftButton);
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, QStringLiteral("Password Contains Spaces/Dashes"));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::Yes);
    EXPECT_EQ(form.smtp_password_input()->text(), QStringLiteral("abcdefghijklmnop"));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Connection Error"))) << ui.transcript().toStdString();

    ui.clear();
    // The same letters with dashes, and a No: the field keeps what was typed, and the question
    // stays the single call, so no connection outcome follows it.
    form.smtp_password_input()->setText(QStringLiteral("abcd-efgh-ijkl-mnop"));
    ui.answer_no();
    QTest::mouseClick(form.test_connection_btn(), Qt::LeftButton);
    EXPECT_EQ(ui.calls().size(), 1);
    EXPECT_EQ(form.smtp_password_input()->text(), QStringLiteral("abcd-efgh-ijkl-mnop"));

    ui.clear();
    form.smtp_server_input()->clear();
    QTest::mouseClick(form.test_connection_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"),
                       QStringLiteral("Please fill in all required SMTP settings (Server, Username, Password)")));
}

// The form only says that a password is stored; Save keeps it unless another is typed, and
// only for the connection it was saved with.
TEST_F(EmailSettingsTest, TheFormNeverHoldsTheStoredPasswordAndATypedOneReplacesIt)
{
    fill(2525, true);
    QTest::mouseClick(form.save_smtp_btn(), Qt::LeftButton);
    page->load_email_settings();
    EXPECT_TRUE(form.smtp_password_input()->text().isEmpty());
    EXPECT_EQ(form.smtp_password_input()->placeholderText(), QStringLiteral("Password stored (type a new one to replace it)"));
    // Goes through the line edits of the whole page, not just those of this tab. text() gives the
    // real characters even where the field shows dots, so the stored password would be found in
    // each of them.
    for (QLineEdit* field : page->findChildren<QLineEdit*>())
        EXPECT_NE(field->text(), kPassword);

    // Reads the row afresh at each call, since the saves in between change it. A demo row has to
    // be there.
    const auto stored_password = [this] {
        return protected_secrets::reveal(
            rows_of(*window.db, QStringLiteral("demo")).first().value(QStringLiteral("smtp_password")).toString());
    };
    ui.clear();
    // The password field is empty from the load above, so this save has no password to write and
    // must keep the stored one while it changes the name.
    form.from_name_input()->setText(QStringLiteral("Acme Books"));
    QTest::mouseClick(form.save_smtp_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"))) << ui.transcript().toStdString();
    EXPECT_EQ(stored_password(), kPassword);
    EXPECT_EQ(rows_of(*window.db, QStringLiteral("demo")).first().value(QStringLiteral("from_name")).toString(),
              QStringLiteral("Acme Books"));

    // Another server, port, user or security without the password typed again: refused.
    const QString elsewhere = QStringLiteral("The stored password is only sent to the server it was saved for.");
    // One entry for each part that ties a password to its connection: server, port, user, TLS and
    // certificate checking.
    const std::function<void()> changes[] = {
        [this] { form.smtp_server_input()->setText(QStringLiteral("smtp.example.net")); },
        [this] { form.smtp_port_spin()->setValue(2626); },
        [this] { form.smtp_username_input()->setText(QStringLiteral("someone@example.net")); },
        [this] { form.use_tls_checkbox()->setChecked(false); },
        [this] { form.skip_ssl_verify_checkbox()->setChecked(true); },
    };
    for (const auto& change : changes) {
        // The stored values come back first, so that a refusal is due to this single change and
        // not to one left from the round before.
        page->load_email_settings();
        change();
        ui.clear();
        QTest::mouseClick(form.save_smtp_btn(), Qt::LeftButton);
        EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), elsewhere)) << ui.transcript().toStdString();
        EXPECT_EQ(rows_of(*window.db, QStringLiteral("demo")).first().value(QStringLiteral("smtp_server")).toString(),
                  QStringLiteral("127.0.0.1"));
    }

    // Typed, it replaces the stored one and goes with the new server.
    page->load_email_settings();
    form.smtp_server_input()->setText(QStringLiteral("smtp.example.net"));
    form.smtp_password_input()->setText(QStringLiteral("a-new-password"));
    ui.clear();
    QTest::mouseClick(form.save_smtp_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"))) << ui.transcript().toStdString();
    EXPECT_EQ(stored_password(), QStringLiteral("a-new-password"));
    // The typed password leaves the field once it is saved, without a reload.
    EXPECT_TRUE(form.smtp_password_input()->text().isEmpty());
}

// "Test Connection" and "Send test email" without a typed password use the stored one, and
// only with the stored server, port and security: a server typed into the form gets nothing.
TEST_F(EmailSettingsTest, TheStoredPasswordGoesOnlyToTheStoredServer)
{
    // Both servers take the same user and password, so a password sent to the wrong one would be
    // accepted there and show in its connection count.
    LocalSmtpServer stored(LocalSmtpServer::Mode::Plain, kUser, kPassword);
    LocalSmtpServer typed(LocalSmtpServer::Mode::Plain, kUser, kPassword);
    ASSERT_NO_FATAL_FAILURE(save_for(stored, typed));
    page->load_email_settings();
    // Typed once, ahead of the reloads below. Loading the settings must leave this field as it is,
    // as the sending at the end relies on it.
    form.test_email_to_input()->setText(QStringLiteral("owner@example.org"));

    const QString elsewhere = QStringLiteral("The stored password is only sent to the server it was saved for.");
    // The first round sets the port of the other server, the second keeps the stored port and
    // switches TLS on. The password field is empty in both, so the stored password would be the
    // one to go out.
    for (const bool by_tls : {false, true}) {
        page->load_email_settings();
        if (by_tls)
            form.use_tls_checkbox()->setChecked(true);
        else
            form.smtp_port_spin()->setValue(typed.port());
        ui.clear();
        QTest::mouseClick(form.test_connection_btn(), Qt::LeftButton);
        QTest::mouseClick(form.send_test_email_btn(), Qt::LeftButton);
        EXPECT_EQ(ui.calls_of(Kind::Warning).size(), 2) << ui.transcript().toStdString();
        for (const auto& call : ui.calls_of(Kind::Warning))
            EXPECT_TRUE(call.text.startsWith(elsewhere)) << ui.transcript().toStdString();
    }
    // Zero on both sides means that the refusal came before a connection was opened, not after a
    // failed login.
    EXPECT_EQ(typed.connection_count(), 0);
    EXPECT_EQ(stored.connection_count(), 0);

    page->load_email_settings();
    ui.clear();
    QTest::mouseClick(form.test_connection_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Email connection test successful!")))
        << ui.transcript().toStdString();
    ui.clear();
    QTest::mouseClick(form.send_test_email_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Test email sent to owner@example.org.")))
        << ui.transcript().toStdString();
    ASSERT_EQ(stored.message_count(), 1);
    // A message alone would not show that the password was used; the server notes whether the
    // sender had logged in.
    EXPECT_TRUE(stored.message(1).value(QStringLiteral("authenticated")).toBool());
    EXPECT_EQ(typed.connection_count(), 0);
}

TEST_F(EmailSettingsTest, AReadOnlyUserSeesTheStoredServerAndCannotChangeIt)
{
    LocalSmtpServer stored(LocalSmtpServer::Mode::Plain, kUser, kPassword);
    LocalSmtpServer typed(LocalSmtpServer::Mode::Plain, kUser, kPassword);
    ASSERT_NO_FATAL_FAILURE(save_for(stored, typed));
    // The role changes after save_for, because storing the settings needs a user who may write.
    // The form is then loaded anew for this user.
    window.db->set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
    window.current_user = QVariantMap{{QStringLiteral("id"), 9},
                                      {QStringLiteral("username"), QStringLiteral("viewer")},
                                      {QStringLiteral("role"), QStringLiteral("Read Only")}};
    page->load_email_settings();

    // Keys are sent as a user would send them. setText changes even a read-only line edit and
    // would prove nothing here.
    for (QLineEdit* field : {form.smtp_server_input(), form.smtp_password_input()}) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, QStringLiteral("127.0.0.2"));
    }
    form.smtp_port_spin()->selectAll();
    QTest::keyClicks(form.smtp_port_spin(), QString::number(typed.port()));
    QTest::mouseClick(form.use_tls_checkbox(), Qt::LeftButton);
    EXPECT_EQ(form.smtp_server_input()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(form.smtp_password_input()->text().isEmpty());
    EXPECT_EQ(form.smtp_port_spin()->value(), stored.port());
    EXPECT_FALSE(form.use_tls_checkbox()->isChecked());

    ui.clear();
    // Testing stays open to this user, and from the unchanged form it goes to the stored server
    // with the stored password.
    QTest::mouseClick(form.test_connection_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Email connection test successful!")))
        << ui.transcript().toStdString();
    EXPECT_EQ(stored.connection_count(), 1);
    EXPECT_EQ(typed.connection_count(), 0);
}

// After a switch to a mode whose database holds no mail settings the tab is empty, and Save
// asks for them instead of copying the other mode's account.
TEST_F(EmailSettingsTest, TheFormShowsTheOpenDatabasesSettingsAndIsEmptyWithout)
{
    // Gives the demo books mail settings and shows them first, so that the form has something to
    // lose in the switch.
    fill(2525, true);
    QTest::mouseClick(form.save_smtp_btn(), Qt::LeftButton);
    page->load_email_settings();
    ui.clear();
    ui.answer_yes();
    window.toggle_mode();
    ASSERT_EQ(window.current_mode, QStringLiteral("live"));
    page->refresh();

    EXPECT_TRUE(form.smtp_server_input()->text().isEmpty());
    EXPECT_TRUE(form.smtp_username_input()->text().isEmpty());
    EXPECT_TRUE(form.from_name_input()->text().isEmpty());
    EXPECT_EQ(form.smtp_port_spin()->value(), 587);
    // The placeholder changes too: it speaks of a stored password only where the open database has
    // one.
    EXPECT_EQ(form.smtp_password_input()->placeholderText(), QStringLiteral("Your password"));
    ui.clear();
    QTest::mouseClick(form.save_smtp_btn(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("SMTP Server is required")));
    EXPECT_TRUE(rows_of(*window.db, QStringLiteral("live")).isEmpty());
}
