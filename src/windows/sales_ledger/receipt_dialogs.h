#pragma once

#include "services/sales/customer_receipts.h"
#include "services/sales/invoice_entry.h"
#include "services/sales/invoice_receipt.h"
#include "windows/trade_ledgers/on_account_dialog.h"
#include "windows/trade_ledgers/settlement_dialog.h"

#include <QDialog>

#include <functional>

class DatabaseService;
class PrefixedAmountInput;
class QComboBox;
class QLineEdit;

namespace testing_support {
class SalesDialogsDriver;
}

// "Record Payment - {customer}": money a customer paid on account, tied to no invoice, the
// amount typed in the home currency. It only collects; the page checks and records after it
// closed.
class PaymentOnAccountDialog : public OnAccountDialog {
    Q_OBJECT
public:
    // `home_sign` labels the amount, which is in the home currency.
    PaymentOnAccountDialog(const QString& customer_name, const QVector<sales::ReceiptBankAccount>& bank_accounts,
                           const QString& home_sign, QWidget* parent = nullptr);

    // What the dialog holds, for `customer_id`.
    sales::PaymentOnAccountInput input(qint64 customer_id) const;

private:
    friend class testing_support::SalesDialogsDriver;

    QLineEdit* amount_input = nullptr;
};

// "Add Receipt": a receipt of a customer, for one of its unpaid invoices or none.
class AddReceiptDialog : public QDialog {
    Q_OBJECT
public:
    AddReceiptDialog(DatabaseService& db, QWidget* parent = nullptr);

    sales::GeneralReceiptInput input() const;

private:
    friend class testing_support::SalesDialogsDriver;

    QComboBox* customer_combo = nullptr;
    QComboBox* invoice_combo = nullptr;
    QLineEdit* date_input = nullptr;
    PrefixedAmountInput* amount_input = nullptr;
    QComboBox* method_combo = nullptr;
    QComboBox* bank_account_combo = nullptr;
    QLineEdit* reference_input = nullptr;

    void _load_invoices();

    DatabaseService& db_;
    QString home_sign_;
};

// "Record Receipt for Invoice {number}": the settlement dialog of an invoice.
class InvoiceReceiptDialog : public SettlementDialog {
    Q_OBJECT
public:
    InvoiceReceiptDialog(const sales::InvoiceReceiptForm& form, const QVector<sales::ReceiptBankAccount>& bank_accounts,
                         std::function<double(const QDate&)> propose_rate, QWidget* parent = nullptr);

    sales::InvoiceReceiptInput input() const;

private:
    qint64 invoice_id_ = 0;
};
