/*
 * Builds the part of the payment-on-account form that both ledgers share, and reads it back. Each
 * ledger has one rules object that supplies the titles, hints, width and number of methods.
 * on_account_bank_accounts gives the account list that _add_form turns into a combo, or warns when
 * there is none. A derived dialog calls _add_form once after construction; bank_account_text and
 * _entry read the widgets it creates, so they may only run after it.
 */
#include "windows/trade_ledgers/on_account_dialog.h"

#include "documents/user_interaction.h"
#include "services/trade_ledgers/settlement.h"
#include "widgets/entry_fields.h"
#include "widgets/readable_combo.h"
#include "windows/trade_ledgers/settlement_dialog.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

OnAccountDialogRules make_sales_rules()
{
    OnAccountDialogRules rules;
    rules.date_title = QStringLiteral("Date");
    rules.method_title = QStringLiteral("Method");
    rules.methods = 5;
    rules.width = 450;
    rules.reference_placeholder = QStringLiteral("e.g., Bank Transfer Ref");
    rules.notes_placeholder = QStringLiteral("Optional notes...");
    rules.no_bank_accounts_text = QStringLiteral("Please create a bank account first in the Banking module.");
    return rules;
}

// Both placeholders stay empty here, and _add_form then leaves the two fields without a hint.
OnAccountDialogRules make_purchase_rules()
{
    OnAccountDialogRules rules;
    rules.date_title = QStringLiteral("Payment Date");
    rules.method_title = QStringLiteral("Payment Method");
    rules.methods = 4;
    rules.width = 400;
    rules.no_bank_accounts_text = QStringLiteral("Please add a bank account first in Settings");
    return rules;
}

// The bank accounts as "{name} ({account number})", "{name} (No A/C)" without one; each
// entry's data is the account's id.
QComboBox* bank_account_choice(const QVector<sales::ReceiptBankAccount>& bank_accounts)
{
    auto* combo = new QComboBox;
    apply_readable_combo_stylesheet(combo);
    for (const sales::ReceiptBankAccount& account : bank_accounts) {
        const QString number = account.account_number.isEmpty() ? QStringLiteral("No A/C") : account.account_number;
        // The id travels as item data, so two accounts whose visible text is the same remain
        // distinct choices.
        combo->addItem(account.name + QStringLiteral(" (") + number + QLatin1Char(')'), account.id);
    }
    return combo;
}

}  // namespace

const OnAccountDialogRules& sales_on_account_dialog()
{
    // Built on the first call and kept until the program ends. OnAccountDialog stores a reference
    // to its rules, so a temporary here would leave it dangling.
    static const OnAccountDialogRules rules = make_sales_rules();
    return rules;
}

const OnAccountDialogRules& purchase_on_account_dialog()
{
    static const OnAccountDialogRules rules = make_purchase_rules();
    return rules;
}

std::optional<QVector<sales::ReceiptBankAccount>> on_account_bank_accounts(QWidget* parent, DatabaseService& db,
                                                                           const OnAccountDialogRules& rules)
{
    const QVector<sales::ReceiptBankAccount> accounts = trade::load_settlement_bank_accounts(db);
    // A returned list therefore has at least one account; nullopt tells the caller that the user
    // has already been warned.
    if (accounts.isEmpty()) {
        user_interaction().warning(parent, QStringLiteral("No Bank Accounts"), rules.no_bank_accounts_text);
        return std::nullopt;
    }
    return accounts;
}

// Keeps `rules` by reference, so it must outlive the dialog. The layout is still empty afterwards:
// _add_form fills it, and buttons added later land below the form.
OnAccountDialog::OnAccountDialog(const OnAccountDialogRules& rules, const QString& party_name, QWidget* parent)
    : QDialog(parent), rules_(rules)
{
    setWindowTitle(QStringLiteral("Record Payment - ") + party_name);
    setModal(true);
    resize(rules_.width, 350);
    layout_ = new QVBoxLayout(this);
}

// The widgets start without a parent; adding the filled form to the dialog's layout makes the
// dialog own them, including the caller's `amount`.
void OnAccountDialog::_add_form(const QVector<sales::ReceiptBankAccount>& bank_accounts, const QString& amount_title,
                                QWidget* amount)
{
    auto* form = new QFormLayout;
    bank_account_combo = bank_account_choice(bank_accounts);
    form->addRow(QStringLiteral("Bank Account:"), bank_account_combo);
    date_input = create_date_input(QDate::currentDate());
    form->addRow(rules_.date_title + QLatin1Char(':'), date_input);
    form->addRow(amount_title, amount);
    reference_input = new QLineEdit;
    if (!rules_.reference_placeholder.isEmpty())
        reference_input->setPlaceholderText(rules_.reference_placeholder);
    form->addRow(QStringLiteral("Reference:"), reference_input);
    method_combo = settlement_method_choice(rules_.methods);
    form->addRow(rules_.method_title + QLatin1Char(':'), method_combo);
    notes_input = new QTextEdit;
    // Pasted text loses its formatting, so what the user sees is what toPlainText returns in
    // _entry.
    notes_input->setAcceptRichText(false);
    notes_input->setMaximumHeight(60);
    if (!rules_.notes_placeholder.isEmpty())
        notes_input->setPlaceholderText(rules_.notes_placeholder);
    form->addRow(QStringLiteral("Notes:"), notes_input);
    // Added once filled: the fields take Tab in the order of the rows.
    layout_->addLayout(form);
}

QString OnAccountDialog::bank_account_text() const { return bank_account_combo->currentText(); }

// Copies the fields without trimming or checking them. The date stays text, so the caller still
// has to parse it and handle a missing account id.
OnAccountDialog::Entry OnAccountDialog::_entry() const
{
    Entry entry;
    entry.bank_account_id = picked_id(bank_account_combo);
    entry.date_text = date_input->text();
    entry.reference = reference_input->text();
    entry.method = method_combo->currentText();
    entry.notes = notes_input->toPlainText();
    return entry;
}
