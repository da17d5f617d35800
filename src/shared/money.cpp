#include "shared/money.h"

#include "shared/database.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

double round_money(double amount)
{
    if (!std::isfinite(amount))
        return amount;
    // glibc formats from the exact binary value and breaks exact ties to even.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.2f", amount);
    const double rounded = std::strtod(buffer, nullptr);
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
    return currency_code.trimmed().compare(home_currency(db), Qt::CaseInsensitive) == 0;
}
