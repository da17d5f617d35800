#pragma once

#include "services/banking/bank_accounts.h"
#include "services/banking/bank_cards.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;

namespace testing_support {
class BankingDialogsDriver;
}

// "Add Bank Account" or "Edit Account": name, number, bank and currency (a new account starts on
// `new_account_currency`, the home currency). OK hands the fields to
// `save`; a refusal or failure shows "Error" with its reason and keeps the dialog open, success
// closes it.
class BankAccountDialog : public QDialog {
    Q_OBJECT
public:
    using SaveFunction = std::function<BankAccountOutcome(const BankAccountFields&)>;

    BankAccountDialog(const QVector<CurrencyChoice>& currencies, const std::optional<BankAccountCard>& account,
                      const QString& new_account_currency, SaveFunction save, QWidget* parent = nullptr);

    BankAccountFields fields() const;
    // The outcome of the save that closed the dialog.
    const BankAccountOutcome& outcome() const { return outcome_; }

private:
    friend class testing_support::BankingDialogsDriver;

    QLineEdit* name_input = nullptr;
    QLineEdit* number_input = nullptr;
    QLineEdit* bank_input = nullptr;
    QComboBox* currency_combo = nullptr;
    QDialogButtonBox* buttons = nullptr;

    void _save();

    SaveFunction save_;
    BankAccountOutcome outcome_;
};
