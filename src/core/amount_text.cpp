#include "core/amount_text.h"

#include <QLocale>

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
    QString plain = QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
    // An amount that shows as nothing shows without a sign: -0.001 is "0.00", not "-0.00".
    if (plain.startsWith(QLatin1Char('-')) &&
        std::none_of(plain.cbegin(), plain.cend(), [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); }))
        plain.remove(0, 1);
    const int sign = plain.startsWith(QLatin1Char('-')) ? 1 : 0;
    int point = plain.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = plain.size();
    QString grouped = plain.left(sign);
    const int digits = point - sign;
    for (int i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += plain.at(sign + i);
    }
    return grouped + plain.mid(point);
}

QString number_text(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}
