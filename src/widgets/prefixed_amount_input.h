#pragma once

#include "widgets/amount_input.h"

#include <QString>

// An amount field that shows a currency sign before the amount ("£1,234.50") once the program
// sets a value; typing goes through the field's own live formatting, which writes the amount
// without the sign. The owner may change `_prefix` later (a newly chosen currency), and the
// field always uses the prefix it holds at that moment.
class PrefixedAmountInput : public AmountInput {
    Q_OBJECT
public:
    PrefixedAmountInput(const QString& placeholder, const QString& initial_value, double min_val, double max_val,
                        int decimals, const QString& prefix, QWidget* parent = nullptr);

    // The amount without the prefix, any "£", "$", "€", "¥", blanks and commas; 0.0 for empty
    // text or text that is no number.
    double value() const override;
    // With a prefix: the prefix and the amount grouped in threes, not clamped to the limits (a
    // value that is no number shows 0). Without one: the field's own setting, which clamps.
    void setValue(const QVariant& value) override;

    QString _prefix;
};

// A new amount field for the ledgers' dialogs and filters: `prefix` empty gives a plain amount
// field; with a prefix and an initial value the field starts showing both ("£0.00").
PrefixedAmountInput* create_amount_input(const QString& placeholder = QStringLiteral("0.00"),
                                         const QString& initial_value = QStringLiteral("0.00"), double min_val = 0.0,
                                         double max_val = AmountInput::kDefaultMaximum, int decimals = 2,
                                         const QString& prefix = QString(), QWidget* parent = nullptr);
