#pragma once

#include <QString>

#include <optional>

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
// 999,999,999.99, the money fields' largest; then `rule` decides the sign. `cell` is the column's name in messages.
AmountReading read_amount_cell(const QString& cell, const QString& text, AmountRule rule,
                               const QString& currency_signs = QStringLiteral("£"));
