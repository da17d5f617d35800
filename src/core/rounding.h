#pragma once

// Rounds to two decimals, to the nearest, an exact half to the even neighbour, on the binary
// value of the double (1.005 gives 1.0 and 2.675 gives 2.67, because neither is an exact half in
// binary; 0.125 gives 0.12). SQLite's round() and std::round(x * 100) / 100 both differ.
double round_money(double amount);

// Two amounts are the same money when they differ by less than half a penny.
bool same_money(double a, double b);

// A document whose balance is 0.01 or less is settled (the balance is rounded to pennies first,
// so binary noise such as 100 - 99.99 does not count as more).
bool is_settled_balance(double balance);

// An amount below 1e-9 either way is nothing at all, not a tiny amount of money.
bool is_negligible_amount(double amount);
