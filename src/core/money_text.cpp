/*
 * Looks up the display symbol for a currency code and puts a symbol directly before an amount's
 * formatted text.
 */
#include "core/money_text.h"

#include "core/amount_text.h"

#include <QHash>

QString get_currency_symbol(const QString& currency_code)
{
    // Built once, on the first call, and only read afterwards.
    static const QHash<QString, QString> symbols = {
        {QStringLiteral("GBP"), QStringLiteral("£")},   {QStringLiteral("USD"), QStringLiteral("$")},
        {QStringLiteral("EUR"), QStringLiteral("€")},   {QStringLiteral("JPY"), QStringLiteral("¥")},
        {QStringLiteral("AUD"), QStringLiteral("A$")},  {QStringLiteral("CAD"), QStringLiteral("C$")},
        {QStringLiteral("CHF"), QStringLiteral("CHF")}, {QStringLiteral("CNY"), QStringLiteral("¥")},
        {QStringLiteral("INR"), QStringLiteral("₹")},   {QStringLiteral("NZD"), QStringLiteral("NZ$")},
        {QStringLiteral("SGD"), QStringLiteral("S$")},  {QStringLiteral("HKD"), QStringLiteral("HK$")},
    };
    // The lookup is exact: "gbp" misses the table and comes back as "gbp", and an empty code gives
    // empty text.
    return symbols.value(currency_code, currency_code);
}

QString format_money(const QString& symbol, double amount) { return symbol + format_amount(amount); }
