#pragma once

#include "core/amount_text.h"
#include "core/rounding.h"

#include <QHash>
#include <QSet>
#include <QString>

class DatabaseService;
class SqliteConnection;

// The home currency: default_currency of the newest company_settings row, "GBP" when there is
// none or it is empty.
QString home_currency(DatabaseService& db);
QString home_currency(SqliteConnection& connection);
bool is_home_currency(DatabaseService& db, const QString& currency_code);
// The same test against a home currency already read, for work that compares many codes.
bool is_home_currency(const QString& currency_code, const QString& home);

// The codes of every currency of `currencies`, read in one query, for work that checks many.
QSet<QString> known_currencies(DatabaseService& db);

// The home currency's sign from `currencies`; its code and a space when it has none.
QString home_currency_symbol(DatabaseService& db);

// The sign documents and lists put before an amount: "£" for "GBP" (and for an empty code),
// otherwise the currency's symbol from `currencies`, or the code itself when it has none.
QString currency_symbol(DatabaseService& db, const QString& currency_code);

// The banking pages' symbol of a currency: a fixed table (GBP "£", USD "$", EUR "€", JPY "¥",
// AUD "A$", CAD "C$", CHF "CHF", CNY "¥", INR "₹", NZD "NZ$", SGD "S$", HKD "HK$"), not the
// symbols stored with the currencies; any other code is shown as the code itself.
QString get_currency_symbol(const QString& currency_code);

// The signs of every currency by the rule of `currency_symbol`, read in one query, for lists
// that show many documents.
class CurrencySymbols {
public:
    explicit CurrencySymbols(DatabaseService& db);
    QString of(const QString& currency_code) const;

private:
    QHash<QString, QString> stored_;
};
