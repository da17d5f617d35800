#include "windows/purchase_ledger/payment_dialogs.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "widgets/entry_fields.h"
#include "widgets/prefixed_amount_input.h"
#include "widgets/readable_combo.h"
#include "windows/purchase_ledger/purchase_spin_box.h"
#include "windows/sales_ledger/receipt_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QComboBox* method_box(int count)
{
    auto* combo = new QComboBox;
    apply_readable_combo_stylesheet(combo);
    for (int i = 0; i < count; ++i)
        combo->addItem(purchase::bill_payment_methods.at(i));
    return combo;
}

QString rate_text(double rate) { return QString::number(rate, 'f', 4); }

}  // namespace

BillPaymentDialog::BillPaymentDialog(const purchase::BillPaymentContext& bill,
                                     const QVector<sales::ReceiptBankAccount>& bank_accounts, RateProposal propose_rate,
                                     QWidget* parent)
    : QDialog(parent), bill_(bill), propose_rate_(std::move(propose_rate))
{
    const QString number = bill.bill_number.isEmpty() ? QStringLiteral("N/A") : bill.bill_number;
    setWindowTitle(QStringLiteral("Record Payment for Bill ") + number);
    setModal(true);
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    supplier_label = new QLabel(QStringLiteral("Supplier: ") +
                                (bill.supplier_name.isEmpty() ? QStringLiteral("Unknown supplier") : bill.supplier_name));
    supplier_label->setTextFormat(Qt::PlainText);
    form->addRow(supplier_label);
    bill_label =
        new QLabel(QStringLiteral("Bill: ") + number + QStringLiteral(" - ") + format_money(bill.total, bill.symbol));
    bill_label->setTextFormat(Qt::PlainText);
    form->addRow(bill_label);
    outstanding_label = new QLabel(QStringLiteral("Outstanding: ") + format_money(bill.outstanding, bill.symbol));
    outstanding_label->setTextFormat(Qt::PlainText);
    form->addRow(outstanding_label);

    date_input = create_date_input(QDate::currentDate());
    if (bill.foreign) {
        bill_rate_label = new QLabel(QStringLiteral("Bill date rate: 1 ") + bill.currency + QStringLiteral(" = ") +
                                     rate_text(bill.bill_rate) + QLatin1Char(' ') + bill.home_currency);
        bill_rate_label->setTextFormat(Qt::PlainText);
        bill_rate_label->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 10px;"));
        form->addRow(bill_rate_label);
        rate_input = new QLineEdit;
        rate_input->setPlaceholderText(QStringLiteral("Auto-fetching..."));
        auto* validator = new QDoubleValidator(0.0001, 999999.0, 4, rate_input);
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setLocale(QLocale::c());
        rate_input->setValidator(validator);
        form->addRow(QStringLiteral("Exchange Rate (1 ") + bill.currency + QStringLiteral(" = ? ") +
                         bill.home_currency + QStringLiteral("):"),
                     rate_input);
        rate_timer = new QTimer(this);
        rate_timer->setSingleShot(true);
        rate_timer->setInterval(100);
        connect(rate_timer, &QTimer::timeout, this, &BillPaymentDialog::update_exchange_rate);
        rate_timer->start();
        connect(date_input, &QLineEdit::textChanged, this, &BillPaymentDialog::update_exchange_rate);
    }

    form->addRow(QStringLiteral("Date:"), date_input);
    const double maximum = std::max({bill.outstanding, bill.total, 999999999.99});
    amount_input = create_amount_input(QStringLiteral("0.00"), QString::number(bill.outstanding, 'f', 2), 0.01, maximum,
                                       2, bill.symbol + QLatin1Char(' '));
    form->addRow(QStringLiteral("Amount:"), amount_input);
    method_combo = method_box(purchase::bill_payment_methods.size());
    form->addRow(QStringLiteral("Payment Method:"), method_combo);
    bank_account_combo = new QComboBox;
    apply_readable_combo_stylesheet(bank_account_combo);
    bank_account_combo->addItem(QStringLiteral("-- Select Bank Account --"));
    for (const sales::ReceiptBankAccount& account : bank_accounts) {
        QString text = account.name;
        if (!account.account_number.isEmpty())
            text += QStringLiteral(" (") + account.account_number + QLatin1Char(')');
        if (!account.currency.isEmpty())
            text += QStringLiteral(" - ") + account.currency;
        bank_account_combo->addItem(text, account.id);
    }
    form->addRow(QStringLiteral("Bank Account:"), bank_account_combo);
    reference_input = new QLineEdit;
    form->addRow(QStringLiteral("Reference:"), reference_input);
    email_checkbox = new QCheckBox(QStringLiteral("Email receipt to supplier"));
    form->addRow(email_checkbox);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void BillPaymentDialog::update_exchange_rate()
{
    if (!rate_input || !propose_rate_)
        return;
    const QString text = date_input->text().trimmed();
    if (text.size() != 10)
        return;
    const std::optional<QString> date = parse_date_input(text);
    if (!date)
        return;
    try {
        rate_input->setText(rate_text(propose_rate_(QDate::fromString(*date, Qt::ISODate))));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error updating exchange rate: ") + error_text(error));
    }
}

purchase::BillPaymentInput BillPaymentDialog::input() const
{
    purchase::BillPaymentInput input;
    input.bill_id = bill_.bill_id;
    input.date_text = date_input->text();
    input.amount = amount_input->value();
    input.method = method_combo->currentText();
    const QVariant bank = bank_account_combo->currentData();
    if (bank.isValid())
        input.bank_account_id = bank.toLongLong();
    input.reference = reference_input->text().trimmed();
    if (rate_input)
        input.rate_text = rate_input->text();
    return input;
}

PrepaymentDialog::PrepaymentDialog(qint64 supplier_id, const QString& supplier_name, const QString& currency_symbol,
                                   const QVector<sales::ReceiptBankAccount>& bank_accounts, Save save, QWidget* parent)
    : QDialog(parent), supplier_id_(supplier_id), save_(std::move(save))
{
    setWindowTitle(QStringLiteral("Record Payment - ") + supplier_name);
    setModal(true);
    resize(400, 350);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    bank_account_combo = bank_account_choice(bank_accounts);
    form->addRow(QStringLiteral("Bank Account:"), bank_account_combo);
    date_input = create_date_input(QDate::currentDate());
    form->addRow(QStringLiteral("Payment Date:"), date_input);
    amount_input = new PurchaseSpinBox;
    amount_input->setRange(0.0, 999999999.99);
    amount_input->setDecimals(2);
    amount_input->setPrefix(currency_symbol);
    form->addRow(QStringLiteral("Amount:"), amount_input);
    reference_input = new QLineEdit;
    form->addRow(QStringLiteral("Reference:"), reference_input);
    method_combo = method_box(4);
    form->addRow(QStringLiteral("Payment Method:"), method_combo);
    notes_input = new QTextEdit;
    notes_input->setAcceptRichText(false);
    notes_input->setMaximumHeight(60);
    form->addRow(QStringLiteral("Notes:"), notes_input);
    layout->addLayout(form);

    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* save_button = new QPushButton(QStringLiteral("Save"));
    auto* cancel_button = new QPushButton(QStringLiteral("Cancel"));
    row->addWidget(save_button);
    row->addWidget(cancel_button);
    layout->addLayout(row);
    connect(save_button, &QPushButton::clicked, this, [this] {
        if (save_ && save_(input()))
            accept();
    });
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
}

purchase::PrepaymentInput PrepaymentDialog::input() const
{
    purchase::PrepaymentInput input;
    input.supplier_id = supplier_id_;
    const QVariant bank = bank_account_combo->currentData();
    if (bank.isValid())
        input.bank_account_id = bank.toLongLong();
    input.date_text = date_input->text();
    input.amount = amount_input->value();
    input.reference = reference_input->text().trimmed();
    input.method = method_combo->currentText();
    input.notes = notes_input->toPlainText().trimmed();
    return input;
}
