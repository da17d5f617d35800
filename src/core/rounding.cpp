#include "core/rounding.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The exact rule: glibc formats from the exact binary value and breaks exact ties to even.
double round_money_exactly(double amount)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.2f", amount);
    return std::strtod(buffer, nullptr);
}

}  // namespace

double round_money(double amount)
{
    if (!std::isfinite(amount))
        return amount;
    // Formatting is slow and the ledger rounds every converted bank line, so the usual case
    // takes a short cut: away from a half cent, the nearest whole number of cents follows from
    // amount * 100 despite that product's own rounding, and cents / 100 is the double nearest
    // that decimal, which is what parsing the formatted text gives. Near a half, the exact rule.
    double rounded = 0.0;
    const double scaled = amount * 100.0;
    const double floor_scaled = std::floor(scaled);
    const double fraction = scaled - floor_scaled;
    if (std::fabs(scaled) < 1e15 && std::fabs(fraction - 0.5) > 1e-6 + std::fabs(scaled) * 1e-15)
        rounded = (fraction < 0.5 ? floor_scaled : floor_scaled + 1.0) / 100.0;
    else
        rounded = round_money_exactly(amount);
    return rounded == 0.0 ? 0.0 : rounded;  // no negative zero
}

bool same_money(double a, double b) { return std::fabs(a - b) < 0.005; }

bool is_settled_balance(double balance) { return round_money(balance) <= 0.01; }

bool is_negligible_amount(double amount) { return std::fabs(amount) < 1e-9; }
