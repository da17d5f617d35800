#pragma once

#include "services/purchase/supplier_payments.h"
#include "services/sales/customer_receipts.h"

#include <QDialog>

#include <functional>

class PrefixedAmountInput;
class PurchaseSpinBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QTimer;

// "Record Payment for Bill {number}": collects one payment of a bill. It only collects; the page
// records once it has closed.
class BillPaymentDialog : public QDialog {
    Q_OBJECT
public:
    // The rate proposed for a date; may throw, which leaves the field as it is.
    using RateProposal = std::function<double(const QDate&)>;

    BillPaymentDialog(const purchase::BillPaymentContext& bill, const QVector<sales::ReceiptBankAccount>& bank_accounts,
                      RateProposal propose_rate, QWidget* parent = nullptr);

    purchase::BillPaymentInput input() const;
    // Fills the rate field for the date typed, when it is a whole dd/mm/yyyy date (foreign bills).
    void update_exchange_rate();

    QLabel* supplier_label = nullptr;
    QLabel* bill_label = nullptr;
    QLabel* outstanding_label = nullptr;
    QLabel* bill_rate_label = nullptr;   // foreign bills only
    QLineEdit* rate_input = nullptr;     // foreign bills only
    QLineEdit* date_input = nullptr;
    PrefixedAmountInput* amount_input = nullptr;
    QComboBox* method_combo = nullptr;
    QComboBox* bank_account_combo = nullptr;
    QLineEdit* reference_input = nullptr;
    QCheckBox* email_checkbox = nullptr;
    // Fills the rate field once, shortly after the dialog opens.
    QTimer* rate_timer = nullptr;

private:
    purchase::BillPaymentContext bill_;
    RateProposal propose_rate_;
};

// "Record Payment - {supplier}": a payment on account. Save hands the input to `save`, which
// records it and says whether it succeeded; a refusal keeps the dialog open.
class PrepaymentDialog : public QDialog {
    Q_OBJECT
public:
    using Save = std::function<bool(const purchase::PrepaymentInput&)>;

    PrepaymentDialog(qint64 supplier_id, const QString& supplier_name, const QString& currency_symbol,
                     const QVector<sales::ReceiptBankAccount>& bank_accounts, Save save, QWidget* parent = nullptr);

    purchase::PrepaymentInput input() const;

    QComboBox* bank_account_combo = nullptr;
    QLineEdit* date_input = nullptr;
    PurchaseSpinBox* amount_input = nullptr;
    QLineEdit* reference_input = nullptr;
    QComboBox* method_combo = nullptr;
    QTextEdit* notes_input = nullptr;

private:
    qint64 supplier_id_ = 0;
    Save save_;
};
