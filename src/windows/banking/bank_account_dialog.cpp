/*
 * Builds a modal form for one bank account and hands the entries to a callback the caller
 * supplies. Given an account, it pre-fills the boxes for editing; without one they start empty.
 * Pressing OK runs the callback on fields(), and the dialog accepts itself only once that reports
 * ok, so an accepted result means outcome() holds a successful save.
 */
#include "windows/banking/bank_account_dialog.h"

#include "documents/user_interaction.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

BankAccountDialog::BankAccountDialog(const QVector<CurrencyChoice>& currencies,
                                     const std::optional<BankAccountCard>& account,
                                     const QString& new_account_currency, SaveFunction save, QWidget* parent)
    : QDialog(parent), save_(std::move(save))
{
    setWindowTitle(account ? QStringLiteral("Edit Account") : QStringLiteral("Add Bank Account"));
    setModal(true);
    resize(400, 300);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    name_input = new QLineEdit(this);
    number_input = new QLineEdit(this);
    bank_input = new QLineEdit(this);
    currency_combo = new QComboBox(this);
    // The code is stored as item data behind the visible text: the user sees "EUR - Euro", while
    // findData and fields() work with "EUR".
    for (const CurrencyChoice& currency : currencies)
        currency_combo->addItem(currency.code + QStringLiteral(" - ") + currency.name, currency.code);
    form->addRow(QStringLiteral("Account Name:"), name_input);
    form->addRow(QStringLiteral("Account Number:"), number_input);
    form->addRow(QStringLiteral("Bank Name:"), bank_input);
    form->addRow(QStringLiteral("Currency:"), currency_combo);
    layout->addLayout(form);
    layout->addStretch(1);

    if (account) {
        name_input->setText(account->name);
        number_input->setText(account->account_number);
        bank_input->setText(account->bank_name);
    }
    // Otherwise the first entry stays selected.
    const int at = currency_combo->findData(account ? account->currency : new_account_currency);
    // findData gives -1 for a code that is not in the list, and setting index -1 would clear the
    // selection.
    if (at >= 0)
        currency_combo->setCurrentIndex(at);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &BankAccountDialog::_save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

BankAccountFields BankAccountDialog::fields() const
{
    return {name_input->text(), number_input->text(), bank_input->text(), currency_combo->currentData().toString()};
}

void BankAccountDialog::_save()
{
    // Replaced on each try, so after a refusal followed by Cancel outcome() still holds the
    // refusal.
    outcome_ = save_(fields());
    if (!outcome_.ok) {
        user_interaction().warning(this, QStringLiteral("Error"), outcome_.message);
        return;
    }
    accept();
}
