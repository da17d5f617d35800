#include "storage/money.h"

#include "storage/database.h"

#include <QHash>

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
    const Records rows = db.query(QStringLiteral("SELECT symbol FROM currencies WHERE code = ?"), {code});
    const QString symbol = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("symbol")).toString().trimmed();
    return symbol.isEmpty() ? code + QLatin1Char(' ') : symbol;
}

QString currency_symbol(DatabaseService& db, const QString& currency_code)
{
    const QString code = currency_code.trimmed().toUpper();
    if (code.isEmpty() || code == QLatin1String("GBP"))
        return QStringLiteral("£");
    const Records rows = db.query(QStringLiteral("SELECT symbol FROM currencies WHERE code = ?"), {code});
    const QString symbol = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("symbol")).toString().trimmed();
    return symbol.isEmpty() ? code : symbol;
}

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
    return symbols.value(currency_code, currency_code);
}
