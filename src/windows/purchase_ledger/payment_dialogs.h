#pragma once

#include "services/purchase/supplier_payments.h"
#include "services/sales/customer_receipts.h"
#include "windows/trade_ledgers/on_account_dialog.h"
#include "windows/trade_ledgers/settlement_dialog.h"

#include <QDialog>

#include <functional>

class DecimalSpinBox;

namespace testing_support {
class PurchaseDialogsDriver;
}

// "Record Payment for Bill {number}": the settlement dialog of a bill, which also offers to
// e-mail the supplier a receipt.
class BillPaymentDialog : public SettlementDialog {
    Q_OBJECT
public:
    BillPaymentDialog(const purchase::BillPaymentContext& bill, const QVector<sales::ReceiptBankAccount>& bank_accounts,
                      RateProposal propose_rate, QWidget* parent = nullptr);

    purchase::BillPaymentInput input() const;

private:
    qint64 bill_id_ = 0;
};

// "Record Payment - {supplier}": a payment on account. Save hands the input to `save`, which
// records it and says whether it succeeded; a refusal keeps the dialog open.
class PrepaymentDialog : public OnAccountDialog {
    Q_OBJECT
public:
    using Save = std::function<bool(const purchase::PrepaymentInput&)>;

    PrepaymentDialog(qint64 supplier_id, const QString& supplier_name, const QString& currency_symbol,
                     const QVector<sales::ReceiptBankAccount>& bank_accounts, Save save, QWidget* parent = nullptr);

    purchase::PrepaymentInput input() const;

private:
    friend class testing_support::PurchaseDialogsDriver;

    DecimalSpinBox* amount_input = nullptr;
    qint64 supplier_id_ = 0;
    Save save_;
};
