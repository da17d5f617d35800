#pragma once

#include <QString>

class DatabaseService;

// Rounds to two decimals, to the nearest, an exact half to the even neighbour, on the binary
// value of the double (1.005 gives 1.0 and 2.675 gives 2.67, because neither is an exact half in
// binary; 0.125 gives 0.12). SQLite's round() and std::round(x * 100) / 100 both differ.
double round_money(double amount);

// Two amounts are the same money when they differ by less than half a penny.
bool same_money(double a, double b);

// The home currency: default_currency of the newest company_settings row, "GBP" when there is
// none or it is empty.
QString home_currency(DatabaseService& db);
bool is_home_currency(DatabaseService& db, const QString& currency_code);
// The same test against a home currency already read, for work that compares many codes.
bool is_home_currency(const QString& currency_code, const QString& home);
// The sign amounts in the home currency are shown with: its `currencies.symbol`, else its code
// and a space.
QString home_currency_symbol(DatabaseService& db);

// An amount as money is shown, rounded to two decimals with thousands separators and never the
// machine's locale: "1,234.50", "-0.75".
QString format_amount(double amount);
