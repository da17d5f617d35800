#pragma once

#include <QString>

#include <string>

// The amount with a comma between each group of three integer digits and exactly `decimals`
// decimals after a point, rounded from the exact binary value as fixed-point output of a double
// rounds (1234.567 gives "1,234.57", -5 gives "-5.00"); what rounds to zero shows no sign
// ("0.00", never "-0.00"). Never the machine's locale.
QString format_amount(double amount, int decimals = 2);

// Money as every screen, document and e-mail shows it: the minus of a negative amount first, then
// the currency's symbol, then the digits of format_amount ("-£2,501.19", "£0.00" for what rounds
// to zero). The one place that decides where the sign goes.
QString format_money(double amount, const QString& symbol, int decimals = 2);

// A number as plain text with a point and at least one decimal, in the fewest digits that read
// back as the same double, never in exponent form: 12 gives "12.0", 10.5 gives "10.5",
// 100000 gives "100000.0".
QString number_text(double value);

// The same text as bytes, for comparing many numbers without a QString each ("" for a value
// that is not finite).
std::string number_chars(double value);
