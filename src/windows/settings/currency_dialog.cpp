/*
 * A modal form for the four text fields of one currency, used for both adding and editing. An
 * empty code passed to the constructor means adding. The caller runs the dialog and reads entry()
 * after it is accepted.
 */
#include "windows/settings/currency_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

CurrencyDialog::CurrencyDialog(const QString& code, const QString& name, const QString& country,
                               const QString& symbol, QWidget* parent)
    : QDialog(parent), editing_(!code.isEmpty())
{
    setWindowTitle(editing_ ? QStringLiteral("Edit Currency") : QStringLiteral("Add Currency"));
    setModal(true);
    resize(400, 200);

    auto* form = new QFormLayout(this);
    code_input = new QLineEdit(code, this);
    // When editing, the caller hands this code back to say which currency to update, so it must
    // not change.
    code_input->setReadOnly(editing_);
    name_input = new QLineEdit(name, this);
    country_input = new QLineEdit(country, this);
    symbol_input = new QLineEdit(symbol, this);
    form->addRow(QStringLiteral("Code:"), code_input);
    form->addRow(QStringLiteral("Name:"), name_input);
    form->addRow(QStringLiteral("Country:"), country_input);
    form->addRow(QStringLiteral("Symbol:"), symbol_input);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

CurrencyDialog::Entry CurrencyDialog::entry() const
{
    // The values fill Entry by position, so their order must follow its fields. Text is returned
    // exactly as typed.
    return {code_input->text(), name_input->text(), country_input->text(), symbol_input->text()};
}
