/*
 * Turns amounts into display text: round_money settles the pennies, format_amount groups the
 * digits, and format_money puts the caller's sign in front as it stands, with no blank between.
 */
#include "shared/money_text.h"

#include "shared/money.h"

#include <QHash>

QString get_currency_symbol(const QString& currency_code)
{
    static const QHash<QString, QString> symbols = {
        {QStringLiteral("GBP"), QStringLiteral("£")},   {QStringLiteral("USD"), QStringLiteral("$")},
        {QStringLiteral("EUR"), QStringLiteral("€")},   {QStringLiteral("JPY"), QStringLiteral("¥")},
        {QStringLiteral("AUD"), QStringLiteral("A$")},  {QStringLiteral("CAD"), QStringLiteral("C$")},
        {QStringLiteral("CHF"), QStringLiteral("CHF")}, {QStringLiteral("CNY"), QStringLiteral("¥")},
        {QStringLiteral("INR"), QStringLiteral("₹")},   {QStringLiteral("NZD"), QStringLiteral("NZ$")},
        {QStringLiteral("SGD"), QStringLiteral("S$")},  {QStringLiteral("HKD"), QStringLiteral("HK$")},
    };
    // A code outside the table comes back unchanged, so an empty code gives an empty sign.
    return symbols.value(currency_code, currency_code);
}

QString format_amount(double amount)
{
    const double rounded = round_money(amount);
    // QString::number always uses the C locale: a point and no separators.
    QString text = QString::number(rounded < 0 ? -rounded : rounded, 'f', 2);
    // Working leftwards keeps the positions still to come valid: "1234567.00" takes commas at 4
    // and 1. "123.00" starts at 0 and takes none.
    for (int at = text.indexOf(QLatin1Char('.')) - 3; at > 0; at -= 3)
        text.insert(at, QLatin1Char(','));
    return rounded < 0 ? QLatin1Char('-') + text : text;
}

QString format_money(const QString& symbol, double amount) { return symbol + format_amount(amount); }
