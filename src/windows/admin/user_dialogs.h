#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace testing_support {
class AddUserDialogDriver;
class EditUserDialogDriver;
}

// What the user typed in "Add User" or "Edit User", untrimmed; an edit's blank password keeps the
// old one.
struct UserDialogEntry {
    QString username;
    QString password;
    QString full_name;
    QString role;
    bool active = true;
};

// "Add User": user name, password, full name and role ("Admin" preselected).
class AddUserDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddUserDialog(QWidget* parent = nullptr);
    UserDialogEntry entry() const;

private:
    friend class testing_support::AddUserDialogDriver;

    QLineEdit* username_input = nullptr;
    QLineEdit* password_input = nullptr;
    QLineEdit* full_name_input = nullptr;
    QComboBox* role_combo = nullptr;
};

// "Edit User": the user name shown only; a new password (blank keeps the old one), full name,
// role and the "Active" switch.
class EditUserDialog : public QDialog {
    Q_OBJECT
public:
    EditUserDialog(const QString& username, const QString& full_name, const QString& role, bool active,
                   QWidget* parent = nullptr);
    UserDialogEntry entry() const;

private:
    friend class testing_support::EditUserDialogDriver;

    QLineEdit* username_input = nullptr;
    QLineEdit* new_password_input = nullptr;
    QLineEdit* full_name_input = nullptr;
    QComboBox* role_combo = nullptr;
    QCheckBox* active_checkbox = nullptr;
};
