#pragma once

#include "core/installed_scope.h"
#include "services/shell/access_control.h"

#include <QDialog>

#include <memory>

class DatabaseService;
class QLineEdit;
class QPushButton;
namespace testing_support {
class LoginDialogDriver;
}

// The modal "Login" dialog: user name and password, accepted only after a successful
// authenticate(), when current_user holds the signed-in user's record.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(std::shared_ptr<DatabaseService> db_service, QWidget* parent = nullptr);

    // The Login button and Return in the password field.
    void authenticate();

    std::shared_ptr<DatabaseService> db;
    UserRecord current_user;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* username_input = nullptr;
    QLineEdit* password_input = nullptr;
    QPushButton* login_btn = nullptr;
    QPushButton* cancel_btn = nullptr;
    bool positioned_ = false;

    friend class testing_support::LoginDialogDriver;
};

// How the program asks for a login: the dialog above, or a test's script while one is
// installed. The answer is the signed-in user's record, or none when the login was refused.
class LoginPrompt {
public:
    virtual ~LoginPrompt() = default;
    virtual UserRecord ask_login(std::shared_ptr<DatabaseService> db, QWidget* parent) = 0;
};

using LoginPromptScope = InstalledScope<LoginPrompt>;

// The installed prompt's answer; with none installed, the dialog's, shown modally.
UserRecord ask_for_login(std::shared_ptr<DatabaseService> db, QWidget* parent);
