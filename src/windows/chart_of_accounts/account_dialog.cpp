/*
 * Builds the modal form for adding or editing an account and hands back what was entered as an
 * AccountForm. The constructor lays out the fields and, when it is given an account, fills them
 * from it; that same choice sets editing_, which then decides whether picking a category does
 * anything. In an add, the category drives the read-only code, through the caller's next_code, and
 * the disabled type box. Nothing is checked or stored here: the caller runs the dialog and reads
 * form() once it is accepted.
 */
#include "windows/chart_of_accounts/account_dialog.h"

#include "core/console.h"
#include "core/error_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

using chart_of_accounts::Account;
using chart_of_accounts::AccountForm;

AccountDialog::AccountDialog(const QStringList& categories, const std::optional<Account>& account,
                             std::function<QString(const QString&)> next_code, QWidget* parent)
    : QDialog(parent), editing_(account.has_value()), next_code_(std::move(next_code))
{
    setWindowTitle(editing_ ? QStringLiteral("Edit Account") : QStringLiteral("Add Account"));
    setModal(true);
    resize(450, 300);
    auto* layout = new QFormLayout(this);

    category_combo = new QComboBox(this);
    category_combo->addItem(QStringLiteral("-- Select Category --"), QString());
    for (const QString& category : categories)
        category_combo->addItem(category, category);
    layout->addRow(QStringLiteral("Category:"), category_combo);

    code_input = new QLineEdit(this);
    code_input->setReadOnly(true);
    code_input->setStyleSheet(QStringLiteral("background-color: #f0f0f0; color: #666;"));
    code_input->setPlaceholderText(QStringLiteral("Select category to auto-generate code"));
    layout->addRow(QStringLiteral("Code:"), code_input);

    name_input = new QLineEdit(this);
    layout->addRow(QStringLiteral("Name:"), name_input);

    type_combo = new QComboBox(this);
    type_combo->addItem(QStringLiteral("-- Auto-detect from category --"), QString());
    for (const QString& type : chart_of_accounts::account_type_choices())
        type_combo->addItem(type, type);
    // The type follows the category; the user does not pick it.
    type_combo->setEnabled(false);
    layout->addRow(QStringLiteral("Type:"), type_combo);

    active_check = new QCheckBox(this);
    active_check->setChecked(true);
    layout->addRow(QStringLiteral("Active:"), active_check);
    locked_check = new QCheckBox(this);
    layout->addRow(QStringLiteral("Locked:"), locked_check);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);

    if (editing_) {
        code_input->setText(account->code);
        // On top of read-only, the field is disabled in an edit, since the code does not change
        // there.
        code_input->setEnabled(false);
        name_input->setText(account->name);
        // findData gives -1 for a category that is not in the list, and index 0 is the prompt, so
        // only an index above 0 is a real match. Anything else shows the prompt, and form() then
        // returns an empty category. The type below follows the same rule.
        const int category_index = category_combo->findData(account->category);
        category_combo->setCurrentIndex(category_index > 0 ? category_index : 0);
        const int type_index = type_combo->findData(account->type);
        type_combo->setCurrentIndex(type_index > 0 ? type_index : 0);
        active_check->setChecked(account->is_active);
        locked_check->setChecked(account->is_locked);
    }
    // Connected after the fields are filled, so setting the account's category above does not call
    // the handler.
    connect(category_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &AccountDialog::_on_category_chosen);
}

void AccountDialog::_on_category_chosen(int index)
{
    // Editing keeps the account's code and type whatever category is chosen.
    const QString category = category_combo->itemData(index).toString();
    if (editing_ || category.isEmpty())
        return;
    // A failure in next_code_ must not escape from a slot into the event loop. It is reported
    // here, and the type below is still set.
    try {
        code_input->setText(next_code_(category));
    } catch (const std::exception& error) {
        code_input->setPlaceholderText(QStringLiteral("Error generating code - please select category again"));
        console::print(QStringLiteral("Error generating code: ") + error_text(error));
    }
    const QString type = chart_of_accounts::account_type_for_category(category);
    const int type_index = type_combo->findData(type);
    // A category without a known type leaves the type box as it was.
    if (!type.isEmpty() && type_index > 0)
        type_combo->setCurrentIndex(type_index);
}

// Reads the item data rather than the shown labels, so a box left on its prompt gives an empty
// string. Disabled fields are read as well, and the name is passed on exactly as typed.
AccountForm AccountDialog::form() const
{
    AccountForm form;
    form.category = category_combo->currentData().toString();
    form.code = code_input->text();
    form.name = name_input->text();
    form.type = type_combo->currentData().toString();
    form.is_active = active_check->isChecked();
    form.is_locked = locked_check->isChecked();
    return form;
}
