#include "windows/sales_ledger/receipt_dialogs.h"

#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "storage/money.h"
#include "widgets/entry_fields.h"
#include "widgets/prefixed_amount_input.h"
#include "widgets/readable_combo.h"

#include "core/amount_text.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

QComboBox* bank_account_choice(const QVector<sales::ReceiptBankAccount>& bank_accounts)
{
    auto* combo = new QComboBox;
    apply_readable_combo_stylesheet(combo);
    for (const sales::ReceiptBankAccount& account : bank_accounts) {
        const QString number = account.account_number.isEmpty() ? QStringLiteral("No A/C") : account.account_number;
        combo->addItem(account.name + QStringLiteral(" (") + number + QLatin1Char(')'), account.id);
    }
    return combo;
}

namespace {

QComboBox* method_box()
{
    auto* combo = new QComboBox;
    apply_readable_combo_stylesheet(combo);
    for (const QString& method : sales::payment_methods)
        combo->addItem(method);
    return combo;
}

void add_ok_cancel(QDialog* dialog, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

std::optional<qint64> chosen_id(const QComboBox* combo)
{
    const QVariant id = combo->currentData();
    return id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
}

}  // namespace

PaymentOnAccountDialog::PaymentOnAccountDialog(const QString& customer_name,
                                               const QVector<sales::ReceiptBankAccount>& bank_accounts,
                                               const QString& home_sign, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Record Payment - ") + customer_name);
    setModal(true);
    resize(450, 350);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    bank_account_combo = bank_account_choice(bank_accounts);
    form->addRow(QStringLiteral("Bank Account:"), bank_account_combo);
    date_input = create_date_input(QDate::currentDate());
    form->addRow(QStringLiteral("Date:"), date_input);
    amount_input = new QLineEdit(QStringLiteral("0.00"));
    amount_input->setPlaceholderText(QStringLiteral("0.00"));
    form->addRow(QStringLiteral("Amount (") + home_sign.trimmed() + QStringLiteral("):"), amount_input);
    reference_input = new QLineEdit;
    reference_input->setPlaceholderText(QStringLiteral("e.g., Bank Transfer Ref"));
    form->addRow(QStringLiteral("Reference:"), reference_input);
    method_combo = method_box();
    form->addRow(QStringLiteral("Method:"), method_combo);
    notes_input = new QTextEdit;
    notes_input->setAcceptRichText(false);
    notes_input->setMaximumHeight(60);
    notes_input->setPlaceholderText(QStringLiteral("Optional notes..."));
    form->addRow(QStringLiteral("Notes:"), notes_input);
    layout->addLayout(form);
    add_ok_cancel(this, layout);
}

sales::PaymentOnAccountInput PaymentOnAccountDialog::input(qint64 customer_id) const
{
    sales::PaymentOnAccountInput in;
    in.customer_id = customer_id;
    in.bank_account_id = chosen_id(bank_account_combo).value_or(0);
    in.date_text = date_input->text();
    in.amount_text = amount_input->text();
    in.reference = reference_input->text();
    in.method = method_combo->currentText();
    in.notes = notes_input->toPlainText();
    return in;
}

AddReceiptDialog::AddReceiptDialog(DatabaseService& db, QWidget* parent)
    : QDialog(parent), db_(db), home_sign_(home_currency_symbol(db))
{
    setWindowTitle(QStringLiteral("Add Receipt"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    customer_combo = new QComboBox;
    apply_readable_combo_stylesheet(customer_combo);
    customer_combo->addItem(QStringLiteral("-- Select Customer --"));
    for (const sales::CustomerChoice& customer : sales::load_invoice_customers(db_))
        customer_combo->addItem(customer.code + QStringLiteral(" - ") + customer.name, customer.id);
    form->addRow(QStringLiteral("Customer:"), customer_combo);
    invoice_combo = new QComboBox;
    apply_readable_combo_stylesheet(invoice_combo);
    form->addRow(QStringLiteral("Invoice:"), invoice_combo);
    date_input = create_date_input(QDate::currentDate());
    form->addRow(QStringLiteral("Date:"), date_input);
    amount_input = create_amount_input(QStringLiteral("0.00"), QStringLiteral("0.00"), 0.0,
                                       AmountInput::kDefaultMaximum, 2, home_sign_.trimmed() + QLatin1Char(' '));
    form->addRow(QStringLiteral("Amount:"), amount_input);
    method_combo = method_box();
    form->addRow(QStringLiteral("Payment Method:"), method_combo);
    bank_account_combo = new QComboBox;
    apply_readable_combo_stylesheet(bank_account_combo);
    bank_account_combo->addItem(QStringLiteral("-- Select Bank Account --"));
    for (const sales::ReceiptBankAccount& account : sales::load_receipt_bank_accounts(db_))
        bank_account_combo->addItem(account.name, account.id);
    form->addRow(QStringLiteral("Bank Account:"), bank_account_combo);
    reference_input = new QLineEdit;
    form->addRow(QStringLiteral("Reference:"), reference_input);
    layout->addLayout(form);
    add_ok_cancel(this, layout);

    connect(customer_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { _load_invoices(); });
    _load_invoices();
}

void AddReceiptDialog::_load_invoices()
{
    invoice_combo->clear();
    invoice_combo->addItem(QStringLiteral("-- None --"));
    const std::optional<qint64> customer = chosen_id(customer_combo);
    if (!customer)
        return;
    try {
        for (const Record& invoice : sales::receivable_invoices_of(db_, *customer))
            invoice_combo->addItem(invoice.value(QStringLiteral("invoice_number")).toString() + QStringLiteral(" - ") +
                                       format_date_for_display(invoice.value(QStringLiteral("invoice_date"))) +
                                       QStringLiteral(" - ") +
                                       format_money(invoice.value(QStringLiteral("total")).toDouble(), home_sign_),
                                   invoice.value(QStringLiteral("id")));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading invoices: ") + error_text(error));
    }
}

sales::GeneralReceiptInput AddReceiptDialog::input() const
{
    sales::GeneralReceiptInput in;
    in.customer_id = chosen_id(customer_combo);
    in.invoice_id = chosen_id(invoice_combo);
    in.date_text = date_input->text();
    in.amount = amount_input->value();
    in.method = method_combo->currentText();
    in.bank_account_id = chosen_id(bank_account_combo);
    in.reference = reference_input->text();
    return in;
}

InvoiceReceiptDialog::InvoiceReceiptDialog(const sales::InvoiceReceiptForm& form,
                                           const QVector<sales::ReceiptBankAccount>& bank_accounts,
                                           std::function<double(const QDate&)> propose_rate, QWidget* parent)
    : QDialog(parent), form_(form), propose_rate_(std::move(propose_rate))
{
    setWindowTitle(QStringLiteral("Record Receipt for Invoice ") + form.invoice_number);
    setModal(true);
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    auto* form_layout = new QFormLayout;
    const auto info = [&](const QString& text) {
        auto* label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        form_layout->addRow(label);
    };
    info(QStringLiteral("Customer: ") + form.customer_name);
    info(QStringLiteral("Invoice: ") + form.invoice_number + QStringLiteral(" - ") +
         format_money(form.total, form.symbol));
    info(QStringLiteral("Outstanding: ") + format_money(form.outstanding, form.symbol));

    if (form.foreign) {
        rate_note = new QLabel(QStringLiteral("Invoice date rate: 1 ") + form.currency + QStringLiteral(" = ") +
                               format_amount(form.invoice_rate, 4) + QLatin1Char(' ') + form.home_currency);
        rate_note->setTextFormat(Qt::PlainText);
        rate_note->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 10px;"));
        form_layout->addRow(rate_note);
        rate_input = new QLineEdit;
        rate_input->setPlaceholderText(QStringLiteral("Auto-fetching..."));
        auto* validator = new QDoubleValidator(0.0001, 999999.0, 4, rate_input);
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setLocale(QLocale::c());
        rate_input->setValidator(validator);
        form_layout->addRow(QStringLiteral("Exchange Rate (1 ") + form.currency + QStringLiteral(" = ? ") +
                                form.home_currency + QStringLiteral("):"),
                            rate_input);
    }

    date_input = create_date_input(QDate::currentDate());
    form_layout->addRow(QStringLiteral("Date:"), date_input);
    amount_input = create_amount_input(QStringLiteral("0.00"), QString::number(form.outstanding, 'f', 2), 0.01,
                                       form.outstanding, 2, form.symbol + QLatin1Char(' '));
    form_layout->addRow(QStringLiteral("Amount:"), amount_input);
    method_combo = method_box();
    form_layout->addRow(QStringLiteral("Payment Method:"), method_combo);
    bank_account_combo = new QComboBox;
    apply_readable_combo_stylesheet(bank_account_combo);
    bank_account_combo->addItem(QStringLiteral("-- Select Bank Account --"));
    for (const sales::ReceiptBankAccount& account : bank_accounts) {
        QString shown = account.name;
        if (!account.account_number.isEmpty())
            shown += QStringLiteral(" (") + account.account_number + QLatin1Char(')');
        if (!account.currency.isEmpty())
            shown += QStringLiteral(" - ") + account.currency;
        bank_account_combo->addItem(shown, account.id);
    }
    form_layout->addRow(QStringLiteral("Bank Account:"), bank_account_combo);
    reference_input = new QLineEdit;
    form_layout->addRow(QStringLiteral("Reference:"), reference_input);
    layout->addLayout(form_layout);
    add_ok_cancel(this, layout);

    if (rate_input) {
        rate_timer = new QTimer(this);
        rate_timer->setSingleShot(true);
        rate_timer->setInterval(100);
        connect(rate_timer, &QTimer::timeout, this, &InvoiceReceiptDialog::update_exchange_rate);
        rate_timer->start();
        connect(date_input, &QLineEdit::textChanged, this, &InvoiceReceiptDialog::update_exchange_rate);
    }
}

void InvoiceReceiptDialog::update_exchange_rate()
{
    if (!rate_input || date_input->text().size() != 10)
        return;
    const QDate date = QDate::fromString(date_input->text(), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return;
    try {
        rate_input->setText(QString::number(propose_rate_(date), 'f', 4));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error updating exchange rate: ") + error_text(error));
    }
}

sales::InvoiceReceiptInput InvoiceReceiptDialog::input() const
{
    sales::InvoiceReceiptInput in;
    in.invoice_id = form_.invoice_id;
    in.bank_account_id = chosen_id(bank_account_combo);
    in.date_text = date_input->text();
    in.amount = amount_input->value();
    in.method = method_combo->currentText();
    in.reference = reference_input->text();
    if (rate_input)
        in.rate_text = rate_input->text();
    return in;
}
