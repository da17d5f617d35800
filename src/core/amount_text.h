#pragma once

#include <QString>

// The amount with a comma between each group of three integer digits and exactly `decimals`
// decimals after a point, rounded from the exact binary value as fixed-point output of a double
// rounds (1234.567 gives "1,234.57", -5 gives "-5.00", -0.001 gives "0.00"). Never the machine's
// locale.
QString format_amount(double amount, int decimals = 2);

// A number as plain text with a point and at least one decimal, in the fewest digits that read
// back as the same double: 12 gives "12.0", 10.5 gives "10.5".
QString number_text(double value);
