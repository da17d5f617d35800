/*
 * Shows one form for adding and for editing a customer or supplier, and hands the typed values
 * back as a PartyInput. The constructor builds and fills the fields, choosing the mode by whether
 * a record was given; the caller runs the dialog and then calls input(). The database is only read
 * here, for the currency list and the home currency.
 */
#include "windows/trade_ledgers/party_dialog.h"

#include "storage/database.h"
#include "storage/money.h"
#include "widgets/prefixed_amount_input.h"
#include "widgets/readable_combo.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

PartyDialog::PartyDialog(DatabaseService& db, const trade::PartyRegister& reg, const std::optional<Record>& party,
                         QWidget* parent)
    : QDialog(parent)
{
    const bool editing = party.has_value();
    setWindowTitle((editing ? QStringLiteral("Edit ") : QStringLiteral("Add ")) + reg.ledger.party_noun);
    resize(450, 400);
    // Gives empty text for a new party, so each field below is created by the same line in both
    // modes.
    auto field = [&](const char* column) { return editing ? party->value(QLatin1String(column)).toString() : QString(); };

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    code_input = new QLineEdit(field("code"));
    // Read-only rather than disabled: the code can still be selected and copied, and input()
    // returns it unchanged.
    code_input->setReadOnly(editing);
    form->addRow(QStringLiteral("Code:"), code_input);
    name_input = new QLineEdit(field("name"));
    form->addRow(QStringLiteral("Name:"), name_input);
    contact_input = new QLineEdit(field("contact_name"));
    form->addRow(QStringLiteral("Contact Name:"), contact_input);
    email_input = new QLineEdit(field("email"));
    form->addRow(QStringLiteral("Email:"), email_input);
    phone_input = new QLineEdit(field("phone"));
    form->addRow(QStringLiteral("Phone:"), phone_input);
    address_input = new QTextEdit;
    address_input->setAcceptRichText(false);
    // Set as plain text so that characters such as < in an address appear as typed instead of
    // being taken for markup.
    address_input->setPlainText(field("address"));
    address_input->setMaximumHeight(60);
    form->addRow(QStringLiteral("Address:"), address_input);

    // Without a credit limit in the register the pointer stays null, which input() tests for.
    if (reg.has_credit_limit) {
        credit_limit_input = create_amount_input(QStringLiteral("0.00"), QStringLiteral("0.00"), 0.0,
                                                 AmountInput::kDefaultMaximum, 2, QStringLiteral("£ "));
        if (editing)
            credit_limit_input->setValue(party->value(QStringLiteral("credit_limit")).toDouble());
        form->addRow(QStringLiteral("Credit Limit:"), credit_limit_input);
    }

    currency_combo = new QComboBox;
    apply_readable_combo_stylesheet(currency_combo);
    for (const Record& currency : trade::load_currencies(db)) {
        const QString code = currency.value(QStringLiteral("code")).toString();
        // The label is for reading and the bare code is the data: "EUR - Euro" carries "EUR",
        // which findData below and input() use.
        currency_combo->addItem(code + QStringLiteral(" - ") + currency.value(QStringLiteral("name")).toString(), code);
    }
    const int index = currency_combo->findData(editing ? field("currency") : home_currency(db));
    // findData gives -1 for a code that is not in the list. Passing that on would clear the
    // selection and make input() return an empty currency.
    if (index >= 0)
        currency_combo->setCurrentIndex(index);
    // A disabled combo still answers currentData, so input() includes the currency when editing
    // too.
    currency_combo->setEnabled(!editing);
    form->addRow(QStringLiteral("Currency:"), currency_combo);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // OK closes the dialog without checking anything, so empty or untrimmed values reach the
    // caller.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

trade::PartyInput PartyDialog::input() const
{
    trade::PartyInput in;
    in.code = code_input->text();
    in.name = name_input->text();
    in.contact_name = contact_input->text();
    in.email = email_input->text();
    in.phone = phone_input->text();
    in.address = address_input->toPlainText();
    // When there is no such field, credit_limit keeps the value PartyInput starts with.
    if (credit_limit_input)
        in.credit_limit = credit_limit_input->value();
    in.currency = currency_combo->currentData().toString();
    return in;
}
