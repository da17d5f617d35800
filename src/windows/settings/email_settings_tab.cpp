/*
 * Carries the SMTP settings of the current mode between the form and the database, and tries them
 * out by a test mail or a login. _email_form reads the widgets into a Form and _show_email_form
 * writes one back, so the actions work on that value and not on single widgets. Saving and the
 * test mail take the same path: check_save compares the form with what is stored for the mode,
 * save_form writes it, and the form is then filled again from the database. The connection test
 * writes nothing to the database. The mode comes from the page's callback at the start of the
 * work, and all database access goes through page.db.
 */
#include "windows/settings/email_settings_tab.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "net/email_service.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/main_window.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// HTML for guide_panel, so the literal > signs in the menu path are written as &gt;. The advice
// agrees with the form's starting values, port 587 with Use TLS ticked; change them together.
const char* const kProviderGuide =
    "<b>Common SMTP settings</b><br>"
    "<b>Gmail:</b> smtp.gmail.com, port 587 (TLS) or 465 (SSL); user name: your full Gmail address; "
    "password: an App Password, not your Google password.<br>"
    "<b>Outlook/Hotmail:</b> smtp-mail.outlook.com, port 587 (TLS); user name: your full e-mail address; "
    "password: an App Password. Basic authentication with the account password is disabled: create an App "
    "Password under Security &gt; Advanced security options &gt; App passwords on your Microsoft account page.<br>"
    "<b>Yahoo Mail:</b> smtp.mail.yahoo.com, port 587 (TLS) or 465 (SSL); user name: your full e-mail address; "
    "password: an App Password.<br>"
    "<b>Office 365:</b> smtp.office365.com, port 587 (TLS); user name: your full e-mail address; password: "
    "your account password.<br>"
    "Tick <i>Use TLS</i> for port 587 and untick it for port 465.<br>"
    "<i>Note: Gmail and Yahoo may need less-secure-app access or an App Password.</i>";

// SPF and DKIM are DNS records by which a receiving server checks whether mail may come from a
// domain, so option B is carried out at the domain's host and not in any field of this form.
const char* const kDeliverabilityGuide =
    "<b>Mail reaches your own domain but not Gmail or Hotmail?</b><br>"
    "Those providers filter mail sent from a domain that does not prove it may send it.<br>"
    "<b>Option A:</b> send through the Gmail or Outlook SMTP server, with that account as user name and an App "
    "Password.<br>"
    "<b>Option B:</b> keep your own server and ask your domain's host to add SPF and DKIM records to the "
    "domain's DNS.";

// Turns a constant guide text into a wrapped, boxed label owned by the parent. The text is read as
// markup, so pass only fixed strings here, not typed or stored values.
QLabel* guide_panel(const char* html, QWidget* parent)
{
    auto* panel = new QLabel(QString::fromUtf8(html), parent);
    panel->setTextFormat(Qt::RichText);
    panel->setWordWrap(true);
    panel->setStyleSheet(
        QStringLiteral("background-color: #ecf0f1; border: 1px solid #bdc3c7; border-radius: 4px; padding: 8px;"));
    return panel;
}

// Stands in when load_form finds nothing for the mode, and resets the fields after the settings
// are cleared.
const smtp_settings::Form kEmptyForm{};

const char* const kStoredPasswordPlaceholder = "Password stored (type a new one to replace it)";

}  // namespace

// The parameters have the same names as the members, and inside this constructor the plain name
// means the parameter. take_demo_mode has been moved from by the time the body runs, so code added
// here that needs the callback must go through this->take_demo_mode or _mode_now.
EmailSettingsTab::EmailSettingsTab(BasePage& page, std::function<bool()> take_demo_mode)
    : page(page), take_demo_mode(std::move(take_demo_mode))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_build_smtp_group());
    layout->addWidget(guide_panel(kProviderGuide, this));
    layout->addWidget(guide_panel(kDeliverabilityGuide, this));
    layout->addWidget(_build_test_group());
    layout->addLayout(_build_buttons());
    // The stretch takes the spare height, so the groups and guides stay together at the top of a
    // tall window.
    layout->addStretch(1);

    // The buttons are created by _build_test_group and _build_buttons, so these connections must
    // come after both calls; before them the pointers are still null.
    connect(send_test_email_btn, &QPushButton::clicked, this, &EmailSettingsTab::send_test_email);
    connect(test_connection_btn, &QPushButton::clicked, this, &EmailSettingsTab::test_email_connection);
    connect(save_smtp_btn, &QPushButton::clicked, this, &EmailSettingsTab::save_smtp_settings);
    connect(clear_email_btn, &QPushButton::clicked, this, &EmailSettingsTab::clear_email_settings);
}

// Creates the fields that make up a Form, with the group box as their parent. The values set here
// show until the first load replaces them.
QGroupBox* EmailSettingsTab::_build_smtp_group()
{
    auto* smtp_group = new QGroupBox(QStringLiteral("SMTP Settings"), this);
    auto* form = new QFormLayout(smtp_group);
    smtp_server_input = new QLineEdit(smtp_group);
    smtp_server_input->setPlaceholderText(QStringLiteral("smtp.example.com"));
    form->addRow(QStringLiteral("SMTP Server:"), smtp_server_input);
    smtp_port_spin = new QSpinBox(smtp_group);
    // The range has to be set before the value: a QSpinBox starts with 0 to 99, so 587 set first
    // would be cut to 99.
    smtp_port_spin->setRange(1, 65535);
    smtp_port_spin->setValue(587);
    form->addRow(QStringLiteral("Port:"), smtp_port_spin);
    smtp_username_input = new QLineEdit(smtp_group);
    smtp_username_input->setPlaceholderText(QStringLiteral("you@example.com"));
    form->addRow(QStringLiteral("Username:"), smtp_username_input);
    smtp_password_input = new QLineEdit(smtp_group);
    smtp_password_input->setEchoMode(QLineEdit::Password);
    smtp_password_input->setPlaceholderText(QStringLiteral("Your password"));
    form->addRow(QStringLiteral("Password:"), smtp_password_input);
    use_tls_checkbox = new QCheckBox(QStringLiteral("Use TLS (recommended for port 587 – required for Gmail/Hotmail)"),
                                     smtp_group);
    use_tls_checkbox->setToolTip(QStringLiteral("Port 587 uses STARTTLS. Leave checked so Gmail, Hotmail and other "
                                                "providers accept your mail."));
    use_tls_checkbox->setChecked(true);
    // The empty label leaves the left column blank, which lines the checkbox up with the input
    // fields above it.
    form->addRow(QString(), use_tls_checkbox);
    skip_ssl_verify_checkbox = new QCheckBox(QStringLiteral("Allow insecure SSL (e.g. hostname mismatch)"), smtp_group);
    skip_ssl_verify_checkbox->setToolTip(QStringLiteral(
        "Use only if you get 'certificate verify failed: Hostname mismatch'. Less secure."));
    form->addRow(QString(), skip_ssl_verify_checkbox);
    from_email_input = new QLineEdit(smtp_group);
    from_email_input->setPlaceholderText(QStringLiteral("you@example.com"));
    form->addRow(QStringLiteral("From Email:"), from_email_input);
    from_name_input = new QLineEdit(smtp_group);
    from_name_input->setPlaceholderText(QStringLiteral("Your Company Name"));
    form->addRow(QStringLiteral("From Name:"), from_name_input);
    return smtp_group;
}

// Builds the row for the test mail. The recipient is not part of a Form, so saving does not store
// it, and loading or clearing the settings leaves it as typed.
QGroupBox* EmailSettingsTab::_build_test_group()
{
    auto* test_group = new QGroupBox(QStringLiteral("Send test email"), this);
    auto* test_row = new QHBoxLayout(test_group);
    test_row->addWidget(new QLabel(QStringLiteral("To:"), test_group));
    test_email_to_input = new QLineEdit(test_group);
    test_email_to_input->setPlaceholderText(QStringLiteral("Enter email address to receive test (e.g. your own)"));
    test_email_to_input->setMinimumWidth(280);
    test_row->addWidget(test_email_to_input, 1);
    send_test_email_btn = new QPushButton(QStringLiteral("Send test email"), test_group);
    send_test_email_btn->setToolTip(
        QStringLiteral("Saves settings and sends a real email to the address above. Check inbox and spam."));
    test_row->addWidget(send_test_email_btn);
    return test_group;
}

// The buttons get the tab as parent at once because the layout has none yet; the layout itself is
// taken over when the constructor adds it to the tab's own layout.
QHBoxLayout* EmailSettingsTab::_build_buttons()
{
    auto* buttons = new QHBoxLayout;
    test_connection_btn = new QPushButton(QStringLiteral("Test Connection"), this);
    save_smtp_btn = new QPushButton(QStringLiteral("💾 Save SMTP Settings"), this);
    clear_email_btn = new QPushButton(QStringLiteral("🗑️ Clear Email Settings"), this);
    clear_email_btn->setStyleSheet(QStringLiteral("background-color: #e74c3c; color: white;"));
    buttons->addWidget(test_connection_btn);
    buttons->addWidget(save_smtp_btn);
    buttons->addWidget(clear_email_btn);
    buttons->addStretch(1);
    return buttons;
}

// Runs the page's callback, which also brings the page's is_demo_mode up to date. An action calls
// this once and keeps the result, so that its check, its write and its message all concern the
// same mode.
QString EmailSettingsTab::_mode_now() const { return smtp_settings::mode_for(take_demo_mode()); }

// Takes a snapshot of the fields as they stand, saved or not. Spaces around the server, user name
// and sender fields are dropped, since pasted text often brings them along: " smtp.example.com "
// becomes "smtp.example.com".
smtp_settings::Form EmailSettingsTab::_email_form() const
{
    smtp_settings::Form form;
    form.server = smtp_server_input->text().trimmed();
    form.port = smtp_port_spin->value();
    form.username = smtp_username_input->text().trimmed();
    // The password is not trimmed, because a space may belong to it. An empty one is passed on as
    // empty, which the connection test takes as a request to use the stored password.
    form.password = smtp_password_input->text();
    form.use_tls = use_tls_checkbox->isChecked();
    form.skip_ssl_verify = skip_ssl_verify_checkbox->isChecked();
    form.from_email = from_email_input->text().trimmed();
    form.from_name = from_name_input->text().trimmed();
    return form;
}

// Replaces the content of the form's fields, including text that was typed and not saved. The spin
// box holds the port within its range, so a port of 0 would show as 1.
void EmailSettingsTab::_show_email_form(const smtp_settings::Form& form)
{
    smtp_server_input->setText(form.server);
    smtp_port_spin->setValue(form.port);
    smtp_username_input->setText(form.username);
    smtp_password_input->setText(form.password);
    // A placeholder shows only while the field is empty, so it can tell the user that a password
    // exists without the password being put into the field.
    smtp_password_input->setPlaceholderText(form.password_stored ? QString::fromLatin1(kStoredPasswordPlaceholder)
                                                                 : QStringLiteral("Your password"));
    use_tls_checkbox->setChecked(form.use_tls);
    skip_ssl_verify_checkbox->setChecked(form.skip_ssl_verify);
    from_email_input->setText(form.from_email);
    from_name_input->setText(form.from_name);
}

// Asks the main window for the rights on each call, so a change of rights shows the next time the
// page is shown or loaded. A page without a main window counts as editable.
void EmailSettingsTab::_apply_email_form_rights()
{
    if (!smtp_server_input)
        return;
    // A user who may not change the settings sees the stored ones and cannot point the stored
    // password at another server.
    const bool editable = !page.parent_window || page.parent_window->can_modify();
    for (QLineEdit* field : {smtp_server_input, smtp_username_input, smtp_password_input, from_email_input,
                             from_name_input})
        field->setReadOnly(!editable);
    smtp_port_spin->setReadOnly(!editable);
    // A checkbox has no read-only state, so it is disabled instead. The text fields stay enabled,
    // which lets a reader still click into them and scroll a long value.
    use_tls_checkbox->setEnabled(editable);
    skip_ssl_verify_checkbox->setEnabled(editable);
}

// Fills the form from the settings stored for the current mode. The page calls this shortly after
// it is built, after each show and on refresh, so it reports to the console rather than opening a
// message box.
void EmailSettingsTab::load_email_settings()
{
    if (!smtp_server_input) {
        console::print(QStringLiteral("[Settings] Email settings UI not ready yet"));
        return;
    }
    const QString mode = _mode_now();
    // Set before the database is read, so the fields get the right state whatever the reading
    // brings.
    _apply_email_form_rights();
    try {
        // The settings of the database that is open: an empty form when it has none, so that
        // another mode's account is never saved into this one.
        _show_email_form(smtp_settings::load_form(*page.db, mode).value_or(kEmptyForm));
    } catch (const std::exception&) {
    }
}

// Checks the form against the stored settings, writes it, and reads it back. An exception from any
// of these database steps goes to the handler below, so the success message is not reached.
void EmailSettingsTab::save_smtp_settings()
{
    // Needed besides the read-only fields: those stop typing, but the save button can still be
    // clicked.
    if (!page.ensure_can_modify())
        return;
    if (!smtp_server_input) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Email settings UI not initialized"));
        return;
    }
    const QString mode = _mode_now();
    try {
        const smtp_settings::Form form = _email_form();
        // A returned message means refusal: it is shown and nothing is written. The comparison
        // needs the settings stored for this same mode, so they are read before save_form replaces
        // them.
        if (const std::optional<UserMessage> refusal =
                smtp_settings::check_save(form, smtp_settings::load_form(*page.db, mode))) {
            show_user_message(this, *refusal);
            return;
        }
        smtp_settings::save_form(*page.db, mode, form);
        // Read back from the database, so the user sees what was stored and not merely what was
        // typed.
        _show_email_form(smtp_settings::load_form(*page.db, mode).value_or(kEmptyForm));
        // COUNT gives one row even when nothing matches, so first() has a row to read and n is 0
        // for a mode without settings.
        const qint64 saved = page.db->query(QStringLiteral("SELECT COUNT(*) AS n FROM email_settings WHERE mode = ?"), {mode})
                                 .first()
                                 .value(QStringLiteral("n"))
                                 .toLongLong();
        if (saved > 0)
            console::print(QStringLiteral("[Settings] Email settings verified saved: %1 record(s) for mode %2")
                               .arg(saved)
                               .arg(mode));
        else
            console::print(QStringLiteral("[Settings] WARNING: Email settings not found after save for mode ") + mode);
        user_interaction().information(this, QStringLiteral("Success"),
                                       smtp_settings::mode_text(mode) + QStringLiteral("SMTP settings saved successfully!"));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error saving SMTP settings: ") + error_text(error));
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to save SMTP settings:\n") + error_text(error));
    }
}

// Sends a real mail through the stored settings, so it saves the form first. The order is rights,
// recipient, login data, check_save, save, send; a stop before the save leaves the database as it
// was. A failure while sending does not undo the save: if port 465 was entered and the server
// cannot be reached, 465 stays stored.
void EmailSettingsTab::send_test_email()
{
    if (!page.ensure_can_modify())
        return;
    const QString to_addr = test_email_to_input ? test_email_to_input->text().trimmed() : QString();
    // Only a rough check before anything is saved: "a@b" passes and "ab" is stopped. Whether the
    // address exists shows only when the mail is sent.
    if (to_addr.isEmpty() || !to_addr.contains(QLatin1Char('@'))) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Enter a valid email address to receive the test (e.g. your own)."));
        return;
    }
    if (!smtp_server_input) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Email settings UI not initialized"));
        return;
    }
    const QString mode = _mode_now();
    try {
        const smtp_settings::Form form = _email_form();
        // Read once, before the save, and used by both checks below, so they judge the form
        // against the same stored state.
        const std::optional<smtp_settings::Form> stored = smtp_settings::load_form(*page.db, mode);
        if (!smtp_settings::has_login(form, stored)) {
            user_interaction().warning(this, QStringLiteral("Error"),
                                       QStringLiteral("Fill in SMTP Server, Username, and Password first, then send "
                                                      "test email."));
            return;
        }
        // The test goes out with what is stored, so the stored password only to its own server.
        if (const std::optional<UserMessage> refusal = smtp_settings::check_save(form, stored)) {
            show_user_message(this, *refusal);
            return;
        }
        smtp_settings::save_form(*page.db, mode, form);
        _show_email_form(smtp_settings::load_form(*page.db, mode).value_or(kEmptyForm));
        // The service receives the database and no form, so the settings have to be saved before
        // this call for the test to use them.
        EmailService(*page.db).send_email(to_addr, QStringLiteral("Test email from Corvella"),
                                     QStringLiteral("If you received this, email is working. You can use Statement "
                                                    "and Invoice email from the app."));
        user_interaction().information(this, QStringLiteral("Success"),
                                       QStringLiteral("Test email sent to ") + to_addr +
                                           QStringLiteral(".\n\nCheck your inbox and spam folder."));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error sending test email: ") + error_text(error));
        user_interaction().warning(this, QStringLiteral("Email failed"),
                                   QStringLiteral("Could not send test email:\n\n") + error_text(error).trimmed() +
                                       QStringLiteral("\n\nCheck: Server/Port, Username, and App Password (for "
                                                      "Gmail/Outlook)."));
    }
}

// Tries a login without saving the form. With a typed password the form's own values are tested;
// with an empty one the stored password is used, under the conditions of
// stored_connection_test_settings. Either way the result goes through describe_test_outcome, so
// both paths report alike.
void EmailSettingsTab::test_email_connection()
{
    try {
        const QString mode = _mode_now();
        smtp_settings::Form form = _email_form();
        // Stored settings matter only when no password was typed. Otherwise nullopt is passed on,
        // and has_login judges the form by itself.
        const std::optional<smtp_settings::Form> stored =
            form.password.isEmpty() ? smtp_settings::load_form(*page.db, mode) : std::nullopt;
        if (!smtp_settings::has_login(form, stored)) {
            user_interaction().warning(this, QStringLiteral("Error"),
                                       QStringLiteral("Please fill in all required SMTP settings (Server, Username, "
                                                      "Password)"));
            return;
        }
        if (form.password.isEmpty()) {
            // The stored password goes only to the stored server, secured as stored.
            const std::optional<SmtpServerSettings> server =
                smtp_settings::stored_connection_test_settings(*page.db, mode, form);
            // Without settings no client is built and no connection is opened; the user is told
            // why the stored password cannot be used here.
            if (!server) {
                show_user_message(this, smtp_settings::stored_password_elsewhere_message());
                return;
            }
            show_user_message(this, smtp_settings::describe_test_outcome(form, SmtpClient(*server).test_login()));
            return;
        }
        // Looks at a typed password before any connection is made. A wrong length ends the test,
        // separators lead to a question, and Fine goes straight on to the login.
        switch (smtp_settings::check_app_password(form.server, form.password)) {
        case smtp_settings::AppPasswordCheck::WrongLength:
            show_user_message(this, smtp_settings::invalid_app_password_message(form.password));
            return;
        case smtp_settings::AppPasswordCheck::HasSeparators:
            if (!user_interaction().ask_yes_no(this, smtp_settings::separators_question_title(),
                                               smtp_settings::separators_question_text(),
                                               UserInteraction::Answer::Yes))
                return;
            // The cleaned password goes into both the form value and the field. If only the value
            // changed, a later save would store a different password from the one tested here.
            form.password = smtp_settings::cleaned_password(form.password);
            smtp_password_input->setText(form.password);
            break;
        case smtp_settings::AppPasswordCheck::Fine:
            break;
        }
        const SmtpResult result = SmtpClient(smtp_settings::connection_test_settings(form)).test_login();
        show_user_message(this, smtp_settings::describe_test_outcome(form, result));
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Email connection test failed:\n") + error_text(error));
    }
}

// Removes the stored settings of the current mode only, after a confirmation. The recipient of the
// test mail stays in its field.
void EmailSettingsTab::clear_email_settings()
{
    if (!page.ensure_can_modify())
        return;
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Clear Email Settings"),
                                       QStringLiteral("Are you sure you want to clear all email settings?\n\nThis will "
                                                      "remove saved SMTP settings from the database.\nYou will need "
                                                      "to re-enter them to send emails.")))
        return;
    // Taken after the question is answered, so it is the mode in force when the settings are
    // removed.
    const QString mode = _mode_now();
    try {
        EmailService(*page.db).clear_email_settings(mode);
        // Reached only if the removal did not throw; after a failure the fields keep showing their
        // values.
        _show_email_form(kEmptyForm);
        user_interaction().information(this, QStringLiteral("Success"),
                                       smtp_settings::mode_text(mode) +
                                           QStringLiteral("Email settings cleared successfully!"));
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to clear email settings:\n") + error_text(error));
    }
}
