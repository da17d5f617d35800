#pragma once

#include <QString>

#include <optional>
#include <string>

// The amount with a comma between each group of three integer digits and exactly `decimals`
// decimals after a point, rounded from the exact binary value as fixed-point output of a double
// rounds (1234.567 gives "1,234.57", -5 gives "-5.00"); what rounds to zero shows no sign
// ("0.00", never "-0.00"). Never the machine's locale.
QString format_amount(double amount, int decimals = 2);

// A number as plain text with a point and at least one decimal, in the fewest digits that read
// back as the same double, never in exponent form: 12 gives "12.0", 10.5 gives "10.5",
// 100000 gives "100000.0".
QString number_text(double value);

// The same text as bytes, for comparing many numbers without a QString each ("" for a value
// that is not finite).
std::string number_chars(double value);

// The largest amount the money fields take (999,999,999.99): imports are held to it too.
inline constexpr double kLargestAmount = 999999999.99;

// Which amounts an imported cell may hold, as the dialog that stands for it allows.
enum class AmountRule {
    NotNegative,    // 0.00 and more (document totals, debits, credits, prices, credit limits)
    Positive,       // more than 0.00
    Signed,         // either side of zero (an opening balance)
    SignedNotZero,  // either side, never 0.00 (a bank statement's amount)
};

// A cell read as money: the amount in exact pence, or why it is none. `error` names the cell:
// "Total '1O0' is not an amount (...)".
struct AmountReading {
    std::optional<double> value;
    QString error;
};

// Reads money as people and spreadsheets write it: an optional minus or plus sign (or the whole
// amount in brackets, "(8.00)", as negative), an optional currency sign from `currency_signs`
// before the digits, commas (or single spaces) between groups of three integer digits, a point
// and at most two decimals (further ones only when they are zeros). An empty cell is 0.00. Letters
// (1O0, l00, 1e5), other digits than 0-9 and anything else are refused, and so is a size above
// kLargestAmount; then `rule` decides the sign. `cell` is the column's name in messages.
AmountReading read_amount_cell(const QString& cell, const QString& text, AmountRule rule,
                               const QString& currency_signs = QStringLiteral("£"));
