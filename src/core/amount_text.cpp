#include "core/amount_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

QString format_amount(double amount, int decimals)
{
    if (!std::isfinite(amount))
        return QString::number(amount);
    decimals = qBound(0, decimals, 15);
    // to_chars is exact and ignores LC_NUMERIC, which QApplication sets from the environment.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::fixed, decimals);
    const QString plain = QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
    // A small negative amount that rounds to zero shows no sign: "-0.00" would read as a debt.
    const bool nonzero = std::any_of(buffer, result.ptr, [](char c) { return c >= '1' && c <= '9'; });
    const int sign = plain.startsWith(QLatin1Char('-')) ? 1 : 0;
    int point = plain.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = plain.size();
    QString grouped = nonzero ? plain.left(sign) : QString();
    const int digits = point - sign;
    for (int i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += plain.at(sign + i);
    }
    return grouped + plain.mid(point);
}

QString format_money(double amount, const QString& symbol, int decimals)
{
    const QString digits = format_amount(amount, decimals);
    if (digits.startsWith(QLatin1Char('-')))
        return QLatin1Char('-') + symbol + digits.mid(1);
    return symbol + digits;
}

std::string number_chars(double value)
{
    if (!std::isfinite(value))
        return std::string();
    // Fixed notation: shortest digits that read back as the same double, never "1e+05". The
    // largest double has 309 integer digits.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

QString number_text(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    return QString::fromStdString(number_chars(value));
}
