#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

// "Add User": user name, password, full name and role ("Admin" preselected).
class AddUserDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddUserDialog(QWidget* parent = nullptr);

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

    QLineEdit* username_input = nullptr;
    QLineEdit* new_password_input = nullptr;
    QLineEdit* full_name_input = nullptr;
    QComboBox* role_combo = nullptr;
    QCheckBox* active_checkbox = nullptr;
};
