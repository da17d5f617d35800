/*
 * Asks for the rate of one currency in units of another and the date it takes effect. The
 * constructor fills both inputs from its arguments, and rate() and effective_date() read them
 * back. Cancel does not reset the inputs, so a caller must look at the dialog's result before
 * using them.
 */
#include "windows/settings/exchange_rate_dialog.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

ExchangeRateDialog::ExchangeRateDialog(const QString& currency_code, const QString& default_currency, double rate,
                                       const QDate& effective_date, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Set Exchange Rate: ") + currency_code + QStringLiteral(" to ") + default_currency);
    setModal(true);
    resize(400, 200);

    auto* layout = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Enter exchange rate: 1 ") + currency_code + QStringLiteral(" = ? ") +
                                  default_currency,
                              this);
    // Plain text keeps a currency code containing markup characters from being read as HTML.
    prompt->setTextFormat(Qt::PlainText);
    layout->addWidget(prompt);

    auto* form = new QFormLayout;
    rate_input = new QDoubleSpinBox(this);
    // Typed amounts never follow the machine's locale.
    rate_input->setLocale(QLocale::c());
    // Set before the range and value, which are rounded to the current decimals: with the default
    // two, the minimum 0.0001 would become 0. A rate of 1.23456 shows as 1.2346, and a rate of 0
    // is raised to 0.0001.
    rate_input->setDecimals(4);
    rate_input->setRange(0.0001, 999999.0);
    rate_input->setValue(rate);
    form->addRow(QStringLiteral("Exchange Rate:"), rate_input);
    date_input = new QDateEdit(this);
    date_input->setCalendarPopup(true);
    date_input->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // An invalid date, such as a default QDate, becomes today.
    date_input->setDate(effective_date.isValid() ? effective_date : QDate::currentDate());
    form->addRow(QStringLiteral("Effective Date:"), date_input);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

double ExchangeRateDialog::rate() const { return rate_input->value(); }

QDate ExchangeRateDialog::effective_date() const { return date_input->date(); }
