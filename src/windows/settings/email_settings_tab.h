#pragma once

#include "services/settings/smtp_settings.h"

#include <QWidget>

#include <functional>

class BasePage;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace testing_support {
class SettingsPageDriver;
}

// The settings page's "Email Settings" tab: the SMTP settings of the current mode, a test e-mail
// and a test of the connection.
class EmailSettingsTab : public QWidget {
    Q_OBJECT
public:
    // `take_demo_mode`: the page's mode, taken afresh from the main window before each load or
    // save.
    EmailSettingsTab(BasePage& page, std::function<bool()> take_demo_mode);

    void load_email_settings();
    void save_smtp_settings();
    void send_test_email();
    void test_email_connection();
    void clear_email_settings();
    // The form's fields are read-only for a user who may not change the settings.
    void _apply_email_form_rights();

private:
    friend class testing_support::SettingsPageDriver;

    QGroupBox* _build_smtp_group();
    QGroupBox* _build_test_group();
    QHBoxLayout* _build_buttons();
    smtp_settings::Form _email_form() const;
    void _show_email_form(const smtp_settings::Form& form);
    QString _mode_now() const;

    BasePage& page;
    std::function<bool()> take_demo_mode;

    QLineEdit* smtp_server_input = nullptr;
    QSpinBox* smtp_port_spin = nullptr;
    QLineEdit* smtp_username_input = nullptr;
    QLineEdit* smtp_password_input = nullptr;
    QCheckBox* use_tls_checkbox = nullptr;
    QCheckBox* skip_ssl_verify_checkbox = nullptr;
    QLineEdit* from_email_input = nullptr;
    QLineEdit* from_name_input = nullptr;
    QLineEdit* test_email_to_input = nullptr;
    QPushButton* send_test_email_btn = nullptr;
    QPushButton* test_connection_btn = nullptr;
    QPushButton* save_smtp_btn = nullptr;
    QPushButton* clear_email_btn = nullptr;
};
