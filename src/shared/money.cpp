#include "shared/money.h"

#include "shared/database.h"

#include <QLocale>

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

QString home_currency_symbol(DatabaseService& db)
{
    const QString code = home_currency(db);
    const Records rows =
        db.query(QStringLiteral("SELECT symbol FROM currencies WHERE UPPER(code) = UPPER(?)"), {code});
    const QString symbol = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("symbol")).toString().trimmed();
    return symbol.isEmpty() ? code + QLatin1Char(' ') : symbol;
}

QString format_amount(double amount)
{
    static const QLocale grouped(QLocale::English, QLocale::UnitedKingdom);
    return grouped.toString(round_money(amount), 'f', 2);
}
