/*
 * Extends the shared party form with a credit limit, filled from the stored customer when there is
 * one, and reads the whole form back as one customer input.
 */
#include "windows/sales_ledger/customer_dialog.h"

#include "widgets/prefixed_amount_input.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>

CustomerDialog::CustomerDialog(DatabaseService& db, const std::optional<Record>& customer, QWidget* parent)
    : PartyDialog(db, customer, QStringLiteral("Customer"), parent)
{
    credit_limit_input = create_amount_input(QStringLiteral("0.00"), QStringLiteral("0.00"), 0.0,
                                             AmountInput::kDefaultMaximum, 2, QStringLiteral("£ "));
    // A record without a credit limit reads as 0.
    if (customer)
        credit_limit_input->setValue(customer->value(QStringLiteral("credit_limit")).toDouble());
    add_row_before_currency(QStringLiteral("Credit Limit:"), credit_limit_input);
}

// Texts are passed on as typed, without trimming. The currency comes from the data behind the
// chosen entry, not from its shown text. The input carries no customer id, so the caller must know
// which customer is being edited.
sales::CustomerInput CustomerDialog::input() const
{
    sales::CustomerInput in;
    in.code = code_input->text();
    in.name = name_input->text();
    in.contact_name = contact_input->text();
    in.email = email_input->text();
    in.phone = phone_input->text();
    in.address = address_input->toPlainText();
    in.credit_limit = credit_limit_input->value();
    in.currency = currency_combo->currentData().toString();
    return in;
}
