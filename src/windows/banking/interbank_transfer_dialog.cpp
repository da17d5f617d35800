/*
 * Builds the transfer form and keeps its exchange rate in step with the two chosen accounts.
 * Changes to either account or the amount run update_currency_info, which locks the rate at 1.0000
 * when no conversion is needed and otherwise suggests one or leaves the typed one alone. Two flags
 * steer this: one marks text the dialog itself writes into the rate field, the other records that
 * the user has typed a rate. Nothing is calculated or posted here; input() gathers the fields as
 * they stand.
 */
#include "windows/banking/interbank_transfer_dialog.h"

#include "core/app_clock.h"
#include "core/dates.h"
#include "widgets/amount_input.h"
#include "widgets/entry_fields.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString kNoGainLoss = QStringLiteral("£0.00");

// Gives no value for text that is not a number, including empty text. Commas are dropped as
// thousands separators, so "1,234.5" reads as 1234.5. Zero is returned as a number, so callers
// test for a positive rate themselves.
std::optional<double> rate_number(QString text)
{
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double rate = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return rate;
}

}  // namespace

// The accounts are copied into accounts_, since _account looks them up long after the constructor
// returns. The signals are connected last, so filling the fields triggers no update.
InterbankTransferDialog::InterbankTransferDialog(const QVector<banking::TransferAccount>& accounts,
                                                 RateSuggestion suggest_rate, QWidget* parent)
    : QDialog(parent), accounts_(accounts), suggest_rate_(std::move(suggest_rate))
{
    setWindowTitle(QStringLiteral("Interbank Transfer"));
    setModal(true);
    resize(500, 450);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    date_input = create_date_input(app_clock::now().date(), 0, this);
    form->addRow(QStringLiteral("Transfer Date:"), date_input);
    from_combo = new QComboBox(this);
    to_combo = new QComboBox(this);
    for (QComboBox* combo : {from_combo, to_combo}) {
        // The placeholder carries an invalid QVariant, which is how _account tells "nothing
        // chosen" from a real account id.
        combo->addItem(QStringLiteral("-- Select Account --"), QVariant());
        for (const banking::TransferAccount& account : accounts)
            combo->addItem(account.shown(), account.id);
    }
    form->addRow(QStringLiteral("From Account:"), from_combo);
    form->addRow(QStringLiteral("To Account:"), to_combo);
    amount_input = new AmountInput(QStringLiteral("0.00"), QStringLiteral("0.01"), 0.01, 999999999.0, 2, this);
    form->addRow(QStringLiteral("Transfer Amount:"), amount_input);
    rate_input = new QLineEdit(QStringLiteral("1.0000"), this);
    auto* validator = new QDoubleValidator(0.0001, 999999.0, 4, rate_input);
    // Standard notation keeps exponent forms such as 1e3 out of the field.
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    rate_input->setValidator(validator);
    // Stays locked until update_currency_info finds two accounts in different currencies.
    rate_input->setEnabled(false);
    form->addRow(QStringLiteral("Exchange Rate:"), rate_input);
    gain_loss_label = new QLabel(kNoGainLoss, this);
    gain_loss_label->setTextFormat(Qt::PlainText);
    gain_loss_label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    form->addRow(QStringLiteral("Currency Gain/Loss:"), gain_loss_label);
    charges_input = new AmountInput(QStringLiteral("0.00"), QStringLiteral("0.00"), 0.0, 999999.0, 2, this);
    form->addRow(QStringLiteral("Bank Charges:"), charges_input);
    description_input = new QTextEdit(this);
    description_input->setAcceptRichText(false);
    description_input->setMaximumHeight(60);
    description_input->setPlaceholderText(QStringLiteral("Transfer description..."));
    form->addRow(QStringLiteral("Description:"), description_input);
    reference_input = new QLineEdit(this);
    form->addRow(QStringLiteral("Reference:"), reference_input);
    layout->addLayout(form);

    info_label = new QLabel(this);
    // Account currencies go into this text, and plain text format keeps Qt from reading them as
    // markup.
    info_label->setTextFormat(Qt::PlainText);
    info_label->setWordWrap(true);
    info_label->setStyleSheet(QStringLiteral("background-color: #e8f5e9; color: #1b5e20; padding: 6px; "
                                             "border-radius: 4px;"));
    layout->addWidget(info_label);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // OK accepts without checking the fields, so input() can still hold a missing account or an
    // empty rate.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(from_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &InterbankTransferDialog::update_currency_info);
    connect(to_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &InterbankTransferDialog::update_currency_info);
    connect(amount_input, &QLineEdit::textChanged, this, &InterbankTransferDialog::update_currency_info);
    connect(rate_input, &QLineEdit::textChanged, this, &InterbankTransferDialog::on_exchange_rate_edited);
}

// Finds the account by the id stored in the combo entry, not by its position, which is shifted by
// the placeholder. Empty for the placeholder or an id not in accounts_.
std::optional<banking::TransferAccount> InterbankTransferDialog::_account(const QComboBox* combo) const
{
    const QVariant id = combo->currentData();
    if (!id.isValid())
        return std::nullopt;
    for (const banking::TransferAccount& account : accounts_) {
        if (account.id == id.toLongLong())
            return account;
    }
    return std::nullopt;
}

// The way for the dialog to change the rate field. setText emits textChanged just as typing does,
// and the flag is up while that signal runs, so on_exchange_rate_edited does not take a suggested
// rate for a typed one.
void InterbankTransferDialog::_set_rate_text(const QString& text)
{
    is_updating_rate = true;
    rate_input->setText(text);
    is_updating_rate = false;
}

void InterbankTransferDialog::on_exchange_rate_edited()
{
    if (is_updating_rate)
        return;
    // From here on update_currency_info keeps the typed rate instead of asking for a suggestion.
    exchange_rate_manually_edited = true;
    update_currency_info();
}

// Brings the rate field, the info line and the gain/loss label in line with the current accounts.
// It also runs on every change of the amount, so a rate not typed by hand is asked for again each
// time.
void InterbankTransferDialog::update_currency_info()
{
    const std::optional<banking::TransferAccount> from = _account(from_combo);
    const std::optional<banking::TransferAccount> to = _account(to_combo);
    // No conversion is needed unless two different accounts in different currencies are chosen.
    // The "Same currency" text appears only for two distinct accounts; with one missing, or the
    // same account twice, the info line is blank.
    if (!from || !to || from->id == to->id || from->currency == to->currency) {
        rate_input->setEnabled(false);
        _set_rate_text(QStringLiteral("1.0000"));
        gain_loss_label->setText(kNoGainLoss);
        info_label->setText(from && to && from->id != to->id
                                ? QStringLiteral("Same currency (") + from->currency +
                                      QStringLiteral(") - no exchange rate needed")
                                : QString());
        // Forgets the typed rate, so the next pair of differing currencies starts with a
        // suggestion again.
        exchange_rate_manually_edited = false;
        return;
    }
    rate_input->setEnabled(true);
    if (exchange_rate_manually_edited) {
        const std::optional<double> typed = rate_number(rate_input->text());
        // While the typed text is empty, unreadable or zero, the info line keeps its previous
        // wording.
        if (typed && *typed > 0)
            info_label->setText(QStringLiteral("Exchange rate: 1 ") + from->currency + QStringLiteral(" = ") +
                                QString::number(*typed, 'f', 4) + QLatin1Char(' ') + to->currency +
                                QStringLiteral(" (manual)"));
    } else {
        // The suggestion is for the transfer date; a date that cannot be read falls back to today.
        QDate date = date_from_display_text(date_input->text());
        if (!date.isValid())
            date = app_clock::now().date();
        // An empty std::function would throw if called, so a dialog built without a rate source is
        // treated as having found no rate.
        const std::optional<double> rate =
            suggest_rate_ ? suggest_rate_(from->currency, to->currency, date) : std::nullopt;
        if (rate) {
            // The field holds four decimals, and input() passes on that text: a suggested 1.16789
            // is handed over as 1.1679.
            _set_rate_text(QString::number(*rate, 'f', 4));
            info_label->setText(QStringLiteral("Exchange rate: 1 ") + from->currency + QStringLiteral(" = ") +
                                QString::number(*rate, 'f', 4) + QLatin1Char(' ') + to->currency +
                                QStringLiteral(" (you can edit this)"));
        } else {
            // The field is cleared so that an old rate is not carried over. As this goes through
            // _set_rate_text it does not count as typing, and the next update looks for a rate
            // again.
            _set_rate_text(QString());
            info_label->setText(QStringLiteral("⚠️ No exchange rate found. Please enter manually.\n1 ") +
                                from->currency + QStringLiteral(" = ? ") + to->currency);
        }
    }
    // Read back from the field, so it covers both a typed and a suggested rate. The label never
    // shows a computed figure, only a note that the transfer works it out.
    const std::optional<double> shown = rate_number(rate_input->text());
    if (!shown || (*shown > 0 && amount_input->value() > 0))
        gain_loss_label->setText(kNoGainLoss + QStringLiteral(" (calculated on transfer)"));
}

// Collects the fields without judging them. An account left on the placeholder keeps the default
// of TransferInput, and the rate goes over as text, so an empty one stays distinguishable from a
// number.
banking::TransferInput InterbankTransferDialog::input() const
{
    banking::TransferInput input;
    if (const auto from = _account(from_combo))
        input.from_account = from->id;
    if (const auto to = _account(to_combo))
        input.to_account = to->id;
    input.date_text = date_input->text();
    input.amount = amount_input->value();
    input.charges = charges_input->value();
    input.rate_text = rate_input->text();
    input.description = description_input->toPlainText();
    input.reference = reference_input->text();
    return input;
}
