/*
 * Builds the form that collects one receipt or payment against a document and hands the input back
 * as a SettlementEntry. A SettlementDialogDescription, one for sales and one for purchases,
 * decides the wording, the limit on the amount and the optional e-mail box. For a foreign document
 * the dialog also has a rate field, which update_exchange_rate() fills shortly after opening and
 * again when the date changes. The caller reads entry() and email_chosen() once the dialog is
 * accepted; nothing is stored here.
 */
#include "windows/trade_ledgers/settlement_dialog.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "widgets/entry_fields.h"
#include "widgets/prefixed_amount_input.h"
#include "widgets/readable_combo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// Offers the first `count` methods; a count above the length of the list gives the whole list
// instead of reading past its end.
QComboBox* settlement_method_choice(int count)
{
    auto* combo = new QComboBox;
    apply_readable_combo_stylesheet(combo);
    for (int i = 0; i < count && i < trade::settlement_methods.size(); ++i)
        combo->addItem(trade::settlement_methods.at(i));
    return combo;
}

QComboBox* settlement_bank_choice(const QVector<sales::ReceiptBankAccount>& bank_accounts,
                                  const std::function<QString(const sales::ReceiptBankAccount&)>& shown)
{
    auto* combo = new QComboBox;
    apply_readable_combo_stylesheet(combo);
    // This entry carries no id as its data, unlike the accounts below, so leaving it selected
    // means no account was picked.
    combo->addItem(QStringLiteral("-- Select Bank Account --"));
    for (const sales::ReceiptBankAccount& account : bank_accounts)
        combo->addItem(shown(account), account.id);
    return combo;
}

// An account "Main" with number 123 in EUR gives "Main (123) - EUR"; without the number it gives
// "Main - EUR".
QString settlement_bank_text(const sales::ReceiptBankAccount& account)
{
    QString text = account.name;
    if (!account.account_number.isEmpty())
        text += QStringLiteral(" (") + account.account_number + QLatin1Char(')');
    if (!account.currency.isEmpty())
        text += QStringLiteral(" - ") + account.currency;
    return text;
}

namespace {

// Sets only the cap and keeps the other defaults: missing names show empty, there is no e-mail
// box, and the reference is passed on untrimmed.
SettlementDialogDescription make_sales()
{
    SettlementDialogDescription d(trade::sales_ledger());
    d.amount_capped_at_outstanding = true;
    return d;
}

SettlementDialogDescription make_purchase()
{
    SettlementDialogDescription d(trade::purchase_ledger());
    d.missing_number = QStringLiteral("N/A");
    d.missing_party = QStringLiteral("Unknown supplier");
    d.amount_capped_at_outstanding = false;
    d.email_choice = QStringLiteral("Email receipt to supplier");
    d.trim_reference = true;
    return d;
}

QString or_missing(const QString& text, const QString& missing) { return text.isEmpty() ? missing : text; }

// Four decimals, as many as the rate field's validator admits: 1.1 becomes "1.1000".
// QString::number() writes a point whatever the system's locale, which agrees with the validator's
// C locale.
QString rate_text(double rate) { return QString::number(rate, 'f', 4); }

}  // namespace

// Built once, on the first call; later calls return the same object.
const SettlementDialogDescription& sales_settlement_dialog()
{
    static const SettlementDialogDescription description = make_sales();
    return description;
}

const SettlementDialogDescription& purchase_settlement_dialog()
{
    static const SettlementDialogDescription description = make_purchase();
    return description;
}

SettlementDialog::SettlementDialog(const SettlementDialogDescription& description,
                                   const trade::SettlementDocument& document, const QString& number,
                                   const QString& party_name, double rate,
                                   const QVector<sales::ReceiptBankAccount>& bank_accounts, RateProposal propose_rate,
                                   QWidget* parent)
    : QDialog(parent), trim_reference_(description.trim_reference), propose_rate_(std::move(propose_rate))
{
    const trade::TradeLedger& ledger = description.ledger;
    const QString noun = ledger.document.noun;
    const QString shown_number = or_missing(number, description.missing_number);
    setWindowTitle(QStringLiteral("Record ") + ledger.settlement.noun + QStringLiteral(" for ") + noun +
                   QLatin1Char(' ') + shown_number);
    setModal(true);
    resize(400, 300);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Adds a label across the whole form row. Plain text keeps a party name that contains markup
    // from being rendered as rich text.
    const auto info = [&](const QString& text) {
        auto* label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        form->addRow(label);
        return label;
    };
    party_label =
        info(ledger.party_noun + QStringLiteral(": ") + or_missing(party_name, description.missing_party));
    document_label = info(noun + QStringLiteral(": ") + shown_number + QStringLiteral(" - ") +
                          format_money(document.total, document.symbol));
    outstanding_label = info(QStringLiteral("Outstanding: ") + format_money(document.outstanding, document.symbol));

    // Created before the foreign block, which connects to its signal, but added to the form after
    // it, so the rate stands above the date.
    date_input = create_date_input(QDate::currentDate());
    // The rate widgets exist only inside this block. For a home-currency document their pointers
    // stay null, which update_exchange_rate() and entry() test for.
    if (document.foreign) {
        rate_note = new QLabel(noun + QStringLiteral(" date rate: 1 ") + document.currency + QStringLiteral(" = ") +
                               rate_text(rate) + QLatin1Char(' ') + document.home_currency);
        rate_note->setTextFormat(Qt::PlainText);
        rate_note->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 10px;"));
        form->addRow(rate_note);
        rate_input = new QLineEdit;
        rate_input->setPlaceholderText(QStringLiteral("Auto-fetching..."));
        auto* validator = new QDoubleValidator(0.0001, 999999.0, 4, rate_input);
        validator->setNotation(QDoubleValidator::StandardNotation);
        validator->setLocale(QLocale::c());
        rate_input->setValidator(validator);
        form->addRow(QStringLiteral("Exchange Rate (1 ") + document.currency + QStringLiteral(" = ? ") +
                         document.home_currency + QStringLiteral("):"),
                     rate_input);
        // The first proposal waits 100 ms on a single-shot timer, so that the rate lookup runs
        // from the event loop and does not hold up the constructor.
        rate_timer = new QTimer(this);
        rate_timer->setSingleShot(true);
        rate_timer->setInterval(100);
        connect(rate_timer, &QTimer::timeout, this, &SettlementDialog::update_exchange_rate);
        rate_timer->start();
        connect(date_input, &QLineEdit::textChanged, this, &SettlementDialog::update_exchange_rate);
    }

    form->addRow(QStringLiteral("Date:"), date_input);
    // With 80.00 outstanding on a total of 120.00, the capped dialog allows up to 80.00 and the
    // other up to 999,999,999.99. The total and the outstanding sum matter in the second case only
    // when they are larger still.
    const double maximum = description.amount_capped_at_outstanding
                               ? document.outstanding
                               : std::max({document.outstanding, document.total, 999999999.99});
    amount_input = create_amount_input(QStringLiteral("0.00"), QString::number(document.outstanding, 'f', 2), 0.01,
                                       maximum, 2, document.symbol + QLatin1Char(' '));
    form->addRow(QStringLiteral("Amount:"), amount_input);
    method_combo = settlement_method_choice();
    form->addRow(QStringLiteral("Payment Method:"), method_combo);
    bank_account_combo = settlement_bank_choice(bank_accounts, settlement_bank_text);
    form->addRow(QStringLiteral("Bank Account:"), bank_account_combo);
    reference_input = new QLineEdit;
    form->addRow(QStringLiteral("Reference:"), reference_input);
    // Without a text no box is made and email_checkbox stays null.
    if (!description.email_choice.isEmpty()) {
        email_checkbox = new QCheckBox(description.email_choice);
        form->addRow(email_checkbox);
    }
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Runs from the timer and on each change of the date text. A proposal that succeeds replaces
// whatever is in the rate field, including a rate typed by hand.
void SettlementDialog::update_exchange_rate()
{
    // The proposal function may be empty, and calling an empty std::function throws.
    if (!rate_input || !propose_rate_)
        return;
    const QString text = date_input->text().trimmed();
    // A date still being typed is passed over, which spares a lookup per keystroke. "1/2/2024" has
    // 8 characters and is passed over as well; "01/02/2024" has 10 and goes on to the parser.
    if (text.size() != 10)
        return;
    const std::optional<QString> date = parse_date_input(text);
    if (!date)
        return;
    try {
        rate_input->setText(rate_text(propose_rate_(QDate::fromString(*date, Qt::ISODate))));
    } catch (const std::exception& error) {
        // Written to the console and not shown in a message box, because this runs while the user
        // is typing; the rate can still be entered by hand.
        console::print(QStringLiteral("Error updating exchange rate: ") + error_text(error));
    }
}

bool SettlementDialog::email_chosen() const { return email_checkbox && email_checkbox->isChecked(); }

// Takes the fields as they stand: date and rate stay text, for the receiver to interpret. For a
// home-currency document rate_text keeps its default.
trade::SettlementEntry SettlementDialog::entry() const
{
    trade::SettlementEntry entry;
    entry.bank_account_id = picked_id(bank_account_combo);
    entry.date_text = date_input->text();
    entry.amount = amount_input->value();
    entry.method = method_combo->currentText();
    entry.reference = trim_reference_ ? reference_input->text().trimmed() : reference_input->text();
    if (rate_input)
        entry.rate_text = rate_input->text();
    return entry;
}
