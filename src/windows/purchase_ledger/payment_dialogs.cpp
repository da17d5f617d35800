/*
 * Turns what the user enters for a supplier payment into the input structs of the purchase
 * services. Each dialog adds the id it was constructed with to the entries its base class
 * collects. The prepayment dialog also builds its own amount field and buttons, and runs its save
 * callback itself.
 */
#include "windows/purchase_ledger/payment_dialogs.h"

#include "widgets/entry_fields.h"
#include "widgets/decimal_spin_box.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

BillPaymentDialog::BillPaymentDialog(const purchase::BillPaymentContext& bill,
                                     const QVector<sales::ReceiptBankAccount>& bank_accounts, RateProposal propose_rate,
                                     QWidget* parent)
    : SettlementDialog(purchase_settlement_dialog(), bill, bill.bill_number, bill.supplier_name, bill.bill_rate,
                       bank_accounts, std::move(propose_rate), parent),
      bill_id_(bill.bill_id)
{
}

purchase::BillPaymentInput BillPaymentDialog::input() const
{
    purchase::BillPaymentInput input;
    // This assigns only the SettlementEntry part of the input, so the bill id has to be set
    // separately.
    static_cast<trade::SettlementEntry&>(input) = entry();
    input.bill_id = bill_id_;
    return input;
}

PrepaymentDialog::PrepaymentDialog(qint64 supplier_id, const QString& supplier_name, const QString& currency_symbol,
                                   const QVector<sales::ReceiptBankAccount>& bank_accounts, Save save, QWidget* parent)
    : OnAccountDialog(purchase_on_account_dialog(), supplier_name, parent),
      supplier_id_(supplier_id),
      save_(std::move(save))
{
    amount_input = new DecimalSpinBox;
    // Zero lies within the range, so an amount of 0.00 reaches the callback like other amounts and
    // its answer decides.
    amount_input->setRange(0.0, 999999999.99);
    amount_input->setDecimals(2);
    amount_input->setPrefix(currency_symbol);
    _add_form(bank_accounts, QStringLiteral("Amount:"), amount_input);

    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* save_button = new QPushButton(QStringLiteral("Save"));
    auto* cancel_button = new QPushButton(QStringLiteral("Cancel"));
    row->addWidget(save_button);
    row->addWidget(cancel_button);
    layout_->addLayout(row);
    connect(save_button, &QPushButton::clicked, this, [this] {
        // A missing callback counts as a refusal. input() is read again at each click, so a second
        // attempt after a refusal passes the corrected entries.
        if (save_ && save_(input()))
            accept();
    });
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

purchase::PrepaymentInput PrepaymentDialog::input() const
{
    const Entry entry = _entry();
    purchase::PrepaymentInput input;
    input.supplier_id = supplier_id_;
    input.bank_account_id = entry.bank_account_id;
    input.date_text = entry.date_text;
    input.amount = amount_input->value();
    input.reference = entry.reference.trimmed();
    input.method = entry.method;
    input.notes = entry.notes.trimmed();
    return input;
}
