#pragma once

#include "services/sales/customer_receipts.h"

#include <QDialog>

#include <optional>

class DatabaseService;
class QComboBox;
class QLineEdit;
class QTextEdit;
class QVBoxLayout;

namespace testing_support {
class TradeDialogsDriver;
}

// How the two ledgers' payment-on-account forms differ.
struct OnAccountDialogRules {
    QString date_title;    // "Date", "Payment Date"
    QString method_title;  // "Method", "Payment Method"
    // How many of the settlement methods are offered.
    int methods = 5;
    int width = 450;
    QString reference_placeholder;
    QString notes_placeholder;
    // The warning that no bank account exists, before money on account is taken.
    QString no_bank_accounts_text;
};
const OnAccountDialogRules& sales_on_account_dialog();
const OnAccountDialogRules& purchase_on_account_dialog();

// The bank accounts money on account may use; none, after the ledger's "No Bank Accounts"
// warning, when there is no bank account.
std::optional<QVector<sales::ReceiptBankAccount>> on_account_bank_accounts(QWidget* parent, DatabaseService& db,
                                                                           const OnAccountDialogRules& rules);

// "Record Payment - {party}": money paid on account, tied to no document. The form: "Bank
// Account:", the date (today), the amount in the dialog's own kind of field, "Reference:", the
// method and "Notes:"; each ledger's dialog adds its buttons below.
class OnAccountDialog : public QDialog {
    Q_OBJECT
public:
    // The bank account chosen, as the form shows it, for the message after recording.
    QString bank_account_text() const;

protected:
    OnAccountDialog(const OnAccountDialogRules& rules, const QString& party_name, QWidget* parent);

    // Builds the form around `amount` and puts it into the dialog.
    void _add_form(const QVector<sales::ReceiptBankAccount>& bank_accounts, const QString& amount_title,
                   QWidget* amount);

    // The shared fields as typed; each ledger trims what it trims and adds its amount.
    struct Entry {
        std::optional<qint64> bank_account_id;
        QString date_text;  // dd/mm/yyyy
        QString reference;
        QString method;
        QString notes;
    };
    Entry _entry() const;

    QVBoxLayout* layout_ = nullptr;

private:
    friend class testing_support::TradeDialogsDriver;

    QComboBox* bank_account_combo = nullptr;
    QLineEdit* date_input = nullptr;
    QLineEdit* reference_input = nullptr;
    QComboBox* method_combo = nullptr;
    QTextEdit* notes_input = nullptr;

    const OnAccountDialogRules& rules_;
};
