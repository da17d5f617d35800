#pragma once

#include <QHash>
#include <QString>

class DatabaseService;

// Rounds to two decimals, to the nearest, an exact half to the even neighbour, on the binary
// value of the double (1.005 gives 1.0 and 2.675 gives 2.67, because neither is an exact half in
// binary; 0.125 gives 0.12). SQLite's round() and std::round(x * 100) / 100 both differ.
double round_money(double amount);

// The amount with a comma between each group of three integer digits and exactly `decimals`
// decimals after a point, rounded from the exact binary value as fixed-point output of a double
// rounds (1234.567 gives "1,234.57", -5 gives "-5.00", -0.001 gives "0.00"). Never the machine's
// locale.
QString format_amount(double amount, int decimals = 2);

// A number as plain text with a point and at least one decimal, in the fewest digits that read
// back as the same double: 12 gives "12.0", 10.5 gives "10.5".
QString number_text(double value);

// Two amounts are the same money when they differ by less than half a penny.
bool same_money(double a, double b);

// A document whose balance is 0.01 or less is settled (the balance is rounded to pennies first,
// so binary noise such as 100 - 99.99 does not count as more).
bool is_settled_balance(double balance);

// An amount below 1e-9 either way is nothing at all, not a tiny amount of money.
bool is_negligible_amount(double amount);

// The home currency: default_currency of the newest company_settings row, "GBP" when there is
// none or it is empty.
QString home_currency(DatabaseService& db);
bool is_home_currency(DatabaseService& db, const QString& currency_code);
// The sign amounts in the home currency are shown with: the `currencies` symbol of the home
// currency, else its code and a blank ("CHF ").
QString home_currency_symbol(DatabaseService& db);
// The same test against a home currency already read, for work that compares many codes.
bool is_home_currency(const QString& currency_code, const QString& home);

// The sign documents and lists put before an amount: "£" for "GBP" (and for an empty code),
// otherwise the currency's symbol from `currencies`, or the code itself when it has none.
QString currency_symbol(DatabaseService& db, const QString& currency_code);

// The signs of every currency by the rule of `currency_symbol`, read in one query, for lists
// that show many documents.
class CurrencySymbols {
public:
    explicit CurrencySymbols(DatabaseService& db);
    QString of(const QString& currency_code) const;

private:
    QHash<QString, QString> stored_;
};
