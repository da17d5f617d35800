/*
 * Shows an amount behind a currency prefix and reads it back out of the text. This class keeps no
 * number of its own: value() strips the text on each call, using the prefix held at that moment. A
 * start value given with a prefix goes through setValue, so it is written in the same form as a
 * later one.
 */
#include "widgets/prefixed_amount_input.h"

#include "storage/money.h"

PrefixedAmountInput::PrefixedAmountInput(const QString& placeholder, const QString& initial_value, double min_val,
                                         double max_val, int decimals, const QString& prefix, QWidget* parent)
    : AmountInput(placeholder, initial_value, min_val, max_val, decimals, parent), _prefix(prefix)
{
    if (_prefix.isEmpty() || initial_value.isEmpty())
        return;
    QString initial = initial_value;
    initial.remove(QLatin1Char(','));
    initial.remove(_prefix);
    bool number = false;
    const double amount = initial.trimmed().toDouble(&number);
    if (number)
        setValue(amount);
}

double PrefixedAmountInput::value() const
{
    QString amount = text();
    if (!_prefix.isEmpty() && amount.startsWith(_prefix))
        amount.remove(0, _prefix.size());
    // Other signs go too, so text written under an earlier prefix still reads: with "€" now held,
    // "£5.00" gives 5.
    for (const QChar sign :
         {QChar(0x00A3), QChar(QLatin1Char('$')), QChar(0x20AC), QChar(0x00A5), QChar(QLatin1Char(' '))})
        amount.remove(sign);
    amount.remove(QLatin1Char(','));
    amount = amount.trimmed();
    if (amount.isEmpty())
        return 0.0;
    if (const std::optional<double> parsed = read_amount(amount))
        return *parsed;
    return AmountInput::value();
}

void PrefixedAmountInput::setValue(const QVariant& value)
{
    if (_prefix.isEmpty()) {
        AmountInput::setValue(value);
        return;
    }
    bool number = false;
    double amount = value.isValid() ? value.toDouble(&number) : 0.0;
    if (!number)
        amount = 0.0;
    set_text_unformatted(_prefix + format_amount(amount, decimals()));
}

PrefixedAmountInput* create_amount_input(const QString& placeholder, const QString& initial_value, double min_val,
                                         double max_val, int decimals, const QString& prefix, QWidget* parent)
{
    return new PrefixedAmountInput(placeholder, initial_value, min_val, max_val, decimals, prefix, parent);
}
