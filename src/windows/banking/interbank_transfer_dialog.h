#pragma once

#include "services/banking/bank_transfer.h"

#include <QDialog>

#include <functional>
#include <optional>

class AmountInput;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTextEdit;

namespace testing_support {
class BankingDialogsDriver;
}

// "Interbank Transfer": date, the two accounts, amount, rate, charges, description and
// reference. Across currencies it proposes a rate (through `suggest_rate`) until the user types
// one. OK closes it; the page then hands input() to the transfer service.
class InterbankTransferDialog : public QDialog {
    Q_OBJECT
public:
    using RateSuggestion =
        std::function<std::optional<double>(const QString& from, const QString& to, const QDate& date)>;

    InterbankTransferDialog(const QVector<banking::TransferAccount>& accounts, RateSuggestion suggest_rate,
                            QWidget* parent = nullptr);

    banking::TransferInput input() const;
    void update_currency_info();
    void on_exchange_rate_edited();

private:
    friend class testing_support::BankingDialogsDriver;

    QLineEdit* date_input = nullptr;
    QComboBox* from_combo = nullptr;
    QComboBox* to_combo = nullptr;
    AmountInput* amount_input = nullptr;
    QLineEdit* rate_input = nullptr;
    QLabel* gain_loss_label = nullptr;
    AmountInput* charges_input = nullptr;
    QTextEdit* description_input = nullptr;
    QLineEdit* reference_input = nullptr;
    QLabel* info_label = nullptr;
    QDialogButtonBox* buttons = nullptr;

    bool exchange_rate_manually_edited = false;
    bool is_updating_rate = false;

    std::optional<banking::TransferAccount> _account(const QComboBox* combo) const;
    void _set_rate_text(const QString& text);

    QVector<banking::TransferAccount> accounts_;
    RateSuggestion suggest_rate_;
};
