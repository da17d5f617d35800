#include "shared/money.h"

#include "shared/database.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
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

QString home_currency(DatabaseService& db)
{
    const auto settings = db.get_company_settings();
    const QString code =
        settings ? settings->value(QStringLiteral("default_currency")).toString().trimmed() : QString();
    return code.isEmpty() ? QStringLiteral("GBP") : code;
}

bool is_home_currency(DatabaseService& db, const QString& currency_code)
{
    return is_home_currency(currency_code, home_currency(db));
}

bool is_home_currency(const QString& currency_code, const QString& home)
{
    return currency_code.trimmed().compare(home, Qt::CaseInsensitive) == 0;
}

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
    if (plain.startsWith(QLatin1Char('-')) && !plain.contains(QRegularExpression(QStringLiteral("[1-9]"))))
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

QString home_currency_symbol(DatabaseService& db)
{
    const QString code = home_currency(db);
    const Records rows = db.query(QStringLiteral("SELECT symbol FROM currencies WHERE code = ?"), {code});
    const QString symbol = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("symbol")).toString().trimmed();
    return symbol.isEmpty() ? code + QLatin1Char(' ') : symbol;
}

namespace {

// `stored` is the currency's `symbol` column, empty when it has none or is unknown.
QString document_sign(const QString& code, const QString& stored)
{
    if (code.isEmpty() || code == QLatin1String("GBP"))
        return QStringLiteral("£");
    const QString symbol = stored.trimmed();
    return symbol.isEmpty() ? code : symbol;
}

}  // namespace

QString currency_symbol(DatabaseService& db, const QString& currency_code)
{
    const QString code = currency_code.trimmed().toUpper();
    if (code.isEmpty() || code == QLatin1String("GBP"))
        return document_sign(code, QString());
    const Records rows = db.query(QStringLiteral("SELECT symbol FROM currencies WHERE code = ?"), {code});
    return document_sign(code, rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("symbol")).toString());
}

CurrencySymbols::CurrencySymbols(DatabaseService& db)
{
    db.query_each(QStringLiteral("SELECT code, symbol FROM currencies"), {}, [this](const RowView& row) {
        stored_.insert(row.text(0).trimmed().toUpper(), row.text(1));
    });
}

QString CurrencySymbols::of(const QString& currency_code) const
{
    const QString code = currency_code.trimmed().toUpper();
    return document_sign(code, stored_.value(code));
}
