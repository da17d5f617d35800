/*
 * Collects what the user types about money received from customers and hands it over as plain
 * input structures; nothing is recorded here. Two of the dialogs take most of their fields from
 * base classes shared with other ledgers and add what is particular to sales, while the general
 * receipt dialog builds its own form and reads customers, invoices and bank accounts from the
 * database. The caller runs a dialog and then calls input(), which reads the widgets as they
 * stand, so the dialog must still exist at that point.
 */
#include "windows/sales_ledger/receipt_dialogs.h"

#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "storage/money.h"
#include "widgets/entry_fields.h"
#include "widgets/prefixed_amount_input.h"
#include "widgets/readable_combo.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// OK only accepts the dialog: no field is checked here, so an incomplete form closes too and its
// input has to be checked by whoever reads it.
void add_ok_cancel(QDialog* dialog, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace

PaymentOnAccountDialog::PaymentOnAccountDialog(const QString& customer_name,
                                               const QVector<sales::ReceiptBankAccount>& bank_accounts,
                                               const QString& home_sign, QWidget* parent)
    : OnAccountDialog(sales_on_account_dialog(), customer_name, parent)
{
    amount_input = new QLineEdit(QStringLiteral("0.00"));
    amount_input->setPlaceholderText(QStringLiteral("0.00"));
    // The sign is trimmed to sit tight in the brackets: " £ " gives "Amount (£):".
    _add_form(bank_accounts, QStringLiteral("Amount (") + home_sign.trimmed() + QStringLiteral("):"), amount_input);
    add_ok_cancel(this, layout_);
}

// The customer is not kept by the dialog, which knows only the name, so the caller passes the id.
sales::PaymentOnAccountInput PaymentOnAccountDialog::input(qint64 customer_id) const
{
    const Entry entry = _entry();
    sales::PaymentOnAccountInput in;
    in.customer_id = customer_id;
    // With no bank account picked the id becomes 0, since this input has no empty state for it as
    // the general receipt has.
    in.bank_account_id = entry.bank_account_id.value_or(0);
    in.date_text = entry.date_text;
    // Handed over as typed, without being parsed, so text that is no number reaches the caller
    // unchanged.
    in.amount_text = amount_input->text();
    in.reference = entry.reference;
    in.method = entry.method;
    in.notes = entry.notes;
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
    // This entry carries no id, unlike the customers after it, whose ids are stored as item data.
    customer_combo->addItem(QStringLiteral("-- Select Customer --"));
    for (const sales::CustomerChoice& customer : sales::load_invoice_customers(db_))
        customer_combo->addItem(customer.code + QStringLiteral(" - ") + customer.name, customer.id);
    form->addRow(QStringLiteral("Customer:"), customer_combo);
    invoice_combo = new QComboBox;
    apply_readable_combo_stylesheet(invoice_combo);
    form->addRow(QStringLiteral("Invoice:"), invoice_combo);
    date_input = create_date_input(QDate::currentDate());
    form->addRow(QStringLiteral("Date:"), date_input);
    // Trimming and then adding one space gives the same prefix whether or not the stored symbol
    // has spaces: "£" and "£ " both become "£ ".
    amount_input = create_amount_input(QStringLiteral("0.00"), QStringLiteral("0.00"), 0.0,
                                       AmountInput::kDefaultMaximum, 2, home_sign_.trimmed() + QLatin1Char(' '));
    form->addRow(QStringLiteral("Amount:"), amount_input);
    method_combo = settlement_method_choice();
    form->addRow(QStringLiteral("Payment Method:"), method_combo);
    bank_account_combo = settlement_bank_choice(sales::load_receipt_bank_accounts(db_),
                                                [](const sales::ReceiptBankAccount& account) { return account.name; });
    form->addRow(QStringLiteral("Bank Account:"), bank_account_combo);
    reference_input = new QLineEdit;
    form->addRow(QStringLiteral("Reference:"), reference_input);
    layout->addLayout(form);
    add_ok_cancel(this, layout);

    // Connected only after the customers are filled in, because adding the first item to an empty
    // combo already changes its index. The direct call below then fills the invoice list for the
    // opening state.
    connect(customer_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { _load_invoices(); });
    _load_invoices();
}

// Rebuilds the invoice choice from the customer picked. It is cleared first, so an invoice of the
// customer picked before cannot stay selected.
void AddReceiptDialog::_load_invoices()
{
    invoice_combo->clear();
    invoice_combo->addItem(QStringLiteral("-- None --"));
    const std::optional<qint64> customer = picked_id(customer_combo);
    if (!customer)
        return;
    // The invoices are fetched before the first is added, so a failed query leaves just "-- None
    // --" and the receipt can still be entered without an invoice.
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

// Customer, invoice and bank account stay empty when their placeholder is picked; unlike the
// on-account input, the amount is already a number.
sales::GeneralReceiptInput AddReceiptDialog::input() const
{
    sales::GeneralReceiptInput in;
    in.customer_id = picked_id(customer_combo);
    in.invoice_id = picked_id(invoice_combo);
    in.date_text = date_input->text();
    in.amount = amount_input->value();
    in.method = method_combo->currentText();
    in.bank_account_id = picked_id(bank_account_combo);
    in.reference = reference_input->text();
    return in;
}

InvoiceReceiptDialog::InvoiceReceiptDialog(const sales::InvoiceReceiptForm& form,
                                           const QVector<sales::ReceiptBankAccount>& bank_accounts,
                                           std::function<double(const QDate&)> propose_rate, QWidget* parent)
    : SettlementDialog(sales_settlement_dialog(), form, form.invoice_number, form.customer_name, form.invoice_rate,
                       bank_accounts, std::move(propose_rate), parent),
      invoice_id_(form.invoice_id)
{
}

sales::InvoiceReceiptInput InvoiceReceiptDialog::input() const
{
    sales::InvoiceReceiptInput in;
    // Assigns only the base part, the settlement fields that the shared dialog collected; the
    // invoice id belongs to the derived input and is set separately.
    static_cast<trade::SettlementEntry&>(in) = entry();
    in.invoice_id = invoice_id_;
    return in;
}
