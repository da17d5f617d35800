/*
 * Builds the two modal forms for adding and editing a user and hands back what was typed. Neither
 * form checks or stores anything: Ok closes it as accepted, and the caller then reads entry(),
 * which copies the fields into a UserDialogEntry. The role list and the button row come from
 * shared helpers, so both forms offer the same roles and close the same way.
 */
#include "windows/admin/user_dialogs.h"

#include "services/admin/users.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace {

// The combo is not editable, so a role read back from it is one of user_admin::roles().
QComboBox* role_list(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->addItems(user_admin::roles());
    return combo;
}

// Ok accepts whatever the fields hold, even blanks; refusing them is up to the caller.
void add_buttons(QDialog* dialog, QFormLayout* form)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    form->addRow(buttons);
}

}  // namespace

AddUserDialog::AddUserDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add User"));
    setModal(true);
    resize(400, 300);
    auto* form = new QFormLayout(this);
    username_input = new QLineEdit(this);
    username_input->setPlaceholderText(QStringLiteral("Enter username"));
    form->addRow(QStringLiteral("Username:"), username_input);
    password_input = new QLineEdit(this);
    password_input->setEchoMode(QLineEdit::Password);
    password_input->setPlaceholderText(QStringLiteral("Enter password"));
    form->addRow(QStringLiteral("Password:"), password_input);
    full_name_input = new QLineEdit(this);
    full_name_input->setPlaceholderText(QStringLiteral("Enter full name"));
    form->addRow(QStringLiteral("Full Name:"), full_name_input);
    role_combo = role_list(this);
    // On a combo that is not editable this selects the entry with that text; without such an entry
    // the first role would stay selected.
    role_combo->setCurrentText(QStringLiteral("Admin"));
    form->addRow(QStringLiteral("Role:"), role_combo);
    add_buttons(this, form);
}

EditUserDialog::EditUserDialog(const QString& username, const QString& full_name, const QString& role, bool active,
                               QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Edit User"));
    setModal(true);
    resize(400, 350);
    auto* form = new QFormLayout(this);
    username_input = new QLineEdit(username, this);
    // Read-only, so entry() returns the name it was given.
    username_input->setReadOnly(true);
    form->addRow(QStringLiteral("Username:"), username_input);
    new_password_input = new QLineEdit(this);
    new_password_input->setEchoMode(QLineEdit::Password);
    new_password_input->setPlaceholderText(QStringLiteral("Leave blank to keep current password"));
    form->addRow(QStringLiteral("New Password:"), new_password_input);
    full_name_input = new QLineEdit(full_name, this);
    form->addRow(QStringLiteral("Full Name:"), full_name_input);
    role_combo = role_list(this);
    // An older row's "admin" is the administrator role.
    const int index = role_combo->findText(role.isEmpty() ? QStringLiteral("Standard") : role, Qt::MatchFixedString);
    // MatchFixedString ignores case: "admin" finds "Admin", and an empty role has already become
    // "Standard". An unknown role gives -1 and falls back to "Standard", which is then what
    // entry() returns.
    role_combo->setCurrentIndex(index >= 0 ? index : role_combo->findText(QStringLiteral("Standard")));
    form->addRow(QStringLiteral("Role:"), role_combo);
    active_checkbox = new QCheckBox(QStringLiteral("Active"), this);
    active_checkbox->setChecked(active);
    form->addRow(QStringLiteral("Status:"), active_checkbox);
    add_buttons(this, form);
}

UserDialogEntry AddUserDialog::entry() const
{
    // The form has no field for the status; a new user is entered as active.
    return {username_input->text(), password_input->text(), full_name_input->text(), role_combo->currentText(), true};
}

UserDialogEntry EditUserDialog::entry() const
{
    return {username_input->text(), new_password_input->text(), full_name_input->text(), role_combo->currentText(),
            active_checkbox->isChecked()};
}
