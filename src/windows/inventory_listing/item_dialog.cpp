/*
 * Builds the modal form for adding or editing one item and hands back what was typed. The
 * constructor lays out the fields and, when given an item, fills them in; the caller runs the
 * dialog and then reads form(). OK accepts whatever the fields hold, so any checking falls to the
 * caller.
 */
#include "windows/inventory_listing/item_dialog.h"

#include "storage/money.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

ItemDialog::ItemDialog(inventory::ItemKind kind, const QVector<inventory::AccountChoice>& accounts,
                       const std::optional<inventory::Item>& item, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle((item ? QStringLiteral("Edit ") : QStringLiteral("Add ")) + inventory::kind_type(kind));
    setModal(true);
    resize(450, 400);
    auto* layout = new QFormLayout(this);

    code_input = new QLineEdit(this);
    layout->addRow(QStringLiteral("Code:"), code_input);
    name_input = new QLineEdit(this);
    layout->addRow(QStringLiteral("Name:"), name_input);
    description_input = new QPlainTextEdit(this);
    description_input->setMaximumHeight(60);
    layout->addRow(QStringLiteral("Description:"), description_input);
    price_input = new QLineEdit(this);
    price_input->setMaxLength(20);
    price_input->setPlaceholderText(QStringLiteral("e.g. 10.50"));
    layout->addRow(QStringLiteral("Unit Price:"), price_input);
    account_combo = new QComboBox(this);
    // Carries an empty code, so form() returns an empty account while nothing is chosen.
    account_combo->addItem(QStringLiteral("-- Select Account --"), QString());
    for (const inventory::AccountChoice& account : accounts)
        account_combo->addItem(account.text, account.code);
    layout->addRow(QStringLiteral("Account:"), account_combo);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);

    if (item) {
        code_input->setText(item->code);
        // The code is fixed once the item exists. A disabled field keeps its text, so form() still
        // returns it.
        code_input->setEnabled(false);
        name_input->setText(item->name);
        description_input->setPlainText(item->description);
        price_input->setText(number_text(item->unit_price));
        // An account outside the offered list (a cost or stock account) is shown as it is, so
        // that OK without touching it keeps it.
        int index = item->account_code.isEmpty() ? 0 : account_combo->findData(item->account_code);
        if (index < 0) {
            const QString text = item->account_name.isEmpty() ? item->account_code
                                                               : item->account_code + QStringLiteral(" - ") + item->account_name;
            // Looks for the place in code order, comparing as text and starting after the
            // placeholder. With 4000 and 4200 offered, 4100 goes in at index 2 between them, and
            // 5000 runs to the end at index 3.
            index = 1;
            while (index < account_combo->count() && account_combo->itemData(index).toString() < item->account_code)
                ++index;
            account_combo->insertItem(index, text, item->account_code);
        }
        account_combo->setCurrentIndex(index);
    }
}

// The values fill ItemForm by position, so their order must follow its members.
inventory::ItemForm ItemDialog::form() const
{
    return {code_input->text(), name_input->text(), description_input->toPlainText(), price_input->text(),
            account_combo->currentData().toString()};
}
