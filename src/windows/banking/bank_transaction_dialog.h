#pragma once

#include "services/bank_transactions/bank_transaction_save.h"
#include "services/banking/bank_transaction_form.h"

#include <QDialog>

#include <functional>
#include <optional>

class AmountInput;
class QDialogButtonBox;
class QFormLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

namespace testing_support {
class BankingDialogsDriver;
}

// "Add Transaction" or "Edit Transaction": one bank line of the account in the grey box. OK (or a
// double click in the nominal list) hands the fields to `save`, which writes them and says
// whether the dialog may close; a refusal keeps it open.
class BankTransactionDialog : public QDialog {
    Q_OBJECT
public:
    using SaveFunction = std::function<bool(const banking::BankTransactionInput&)>;

    BankTransactionDialog(const banking::BankAccountHeader& account, const QVector<NominalAccount>& nominal_accounts,
                          const std::optional<Record>& transaction, const QString& rate_note, SaveFunction save,
                          QWidget* parent = nullptr);

    // The fields as they stand; the caller names the bank account.
    banking::BankTransactionInput input() const;
    // The code of the entry selected in the list when it is shown, else the last one chosen.
    QString chosen_code() const;
    void apply_search(const QString& text);

private:
    friend class testing_support::BankingDialogsDriver;

    QLineEdit* date_input = nullptr;
    QLineEdit* description_input = nullptr;
    AmountInput* amount_input = nullptr;
    QRadioButton* money_in_radio = nullptr;
    QRadioButton* money_out_radio = nullptr;
    QLineEdit* attachment_input = nullptr;
    QPushButton* browse_btn = nullptr;
    QPushButton* clear_attachment_btn = nullptr;
    QLineEdit* search_input = nullptr;
    QPushButton* clear_search_btn = nullptr;
    QListWidget* nominal_list = nullptr;
    QLabel* rate_note_label = nullptr;
    QDialogButtonBox* buttons = nullptr;

    QFrame* _build_account_box(const banking::BankAccountHeader& account);
    void _build_entry_rows(QFormLayout* form);
    void _build_attachment_row(QFormLayout* form);
    void _build_nominal_search_row(QFormLayout* form);
    void _connect_signals();
    void _fill(const Record& transaction);
    void _select_line_code();
    void _browse_attachment();
    void _save();

    SaveFunction save_;
    std::optional<Record> transaction_;
    QString line_code_;
    QString chosen_code_;
};
