/*
 * Works out the home currency and the sign shown before an amount. The home code comes from the
 * company settings and falls back to GBP; signs come from the `currencies` table, except in
 * get_currency_symbol, which has a fixed list. currency_symbol and CurrencySymbols both normalise
 * the code and finish in document_sign, so the single lookup and the preloaded one follow one
 * rule.
 */
#include "storage/money.h"

#include "storage/database.h"

#include <QHash>

QString home_currency(DatabaseService& db) { return home_currency(db.connection()); }

QString home_currency(SqliteConnection& connection)
{
    const auto settings = read_company_settings(connection);
    // A missing row, a NULL and a value of blanks alone all become an empty string here, so one
    // test below covers them.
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
    // The code is trimmed but `home` is taken as given: " usd " matches "USD".
    return currency_code.trimmed().compare(home, Qt::CaseInsensitive) == 0;
}

QString home_currency_symbol(DatabaseService& db)
{
    const QString code = home_currency(db);
    const Records rows = db.query(QStringLiteral("SELECT symbol FROM currencies WHERE code = ?"), {code});
    const QString symbol = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("symbol")).toString().trimmed();
    // With no stored symbol USD gives "USD ", so the amount after it does not run into the code.
    return symbol.isEmpty() ? code + QLatin1Char(' ') : symbol;
}

namespace {

// `stored` is the currency's `symbol` column, empty when it has none or is unknown.
QString document_sign(const QString& code, const QString& stored)
{
    // Expects a code already trimmed and in upper case; "gbp" would not match.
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
        // Keyed by the same trimmed, upper-case form that of() looks up; the symbol stays raw
        // because document_sign trims it.
        stored_.insert(row.text(0).trimmed().toUpper(), row.text(1));
    });
}

QString CurrencySymbols::of(const QString& currency_code) const
{
    const QString code = currency_code.trimmed().toUpper();
    return document_sign(code, stored_.value(code));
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
    // The match is exact: "USD" gives "$", while "usd" is not found and comes back as "usd".
    return symbols.value(currency_code, currency_code);
}

QSet<QString> known_currencies(DatabaseService& db)
{
    QSet<QString> codes;
    // Codes are kept just as stored, so a lookup in the set needs the same case and spacing.
    db.query_each(QStringLiteral("SELECT code FROM currencies"), {},
                  [&codes](const RowView& row) { codes.insert(row.text(0)); });
    return codes;
}
