/*
 * Reads and writes the currencies and exchange_rates tables through DatabaseService and turns the
 * results into display rows, messages and success flags. The single rate lookup and the full list
 * share one sort order and one conversion, so they agree on which rate is shown. Standard
 * exceptions in the three writes come back as a WriteResult with text, while those in the list and
 * rate reads reach the caller. A deletion takes two calls: check_delete gives the reason to
 * refuse, if there is one, and delete_currency then removes the rows without asking again.
 */
#include "services/settings/currencies.h"

#include "core/error_text.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QHash>

namespace currency_settings {
namespace {

// The tables whose `currency` column may name a currency, in the order the refusal lists them.
const char* const kTablesWithCurrency[] = {
    "customers",      "suppliers",       "bank_accounts",  "sales_invoices",      "sales_estimates",
    "sales_credit_notes", "purchase_bills", "purchase_orders", "purchase_debit_notes",
};

std::optional<ShownRate> rate_of(const Record& row)
{
    const QVariant rate = row.value(QStringLiteral("rate_to_default"));
    if (rate.isNull() || rate.toDouble() == 0.0)
        return std::nullopt;
    return ShownRate{rate.toDouble(), row.value(QStringLiteral("effective_date")).toString()};
}

// The currency comes first so that its rows sit together when the whole table is read; for a
// single currency it changes nothing. Rows with the same effective date are settled by creation
// time, then by the higher id.
const QString kNewestFirst = QStringLiteral(" ORDER BY currency_code, effective_date DESC, created_at DESC, id DESC");

}  // namespace

std::optional<ShownRate> latest_rate(DatabaseService& db, const QString& code)
{
    // LIMIT 1 picks the row before its rate is looked at. If the newest row holds 0 and an older
    // one 1.25, the answer is none, not 1.25.
    const Records rows = db.query(QStringLiteral("SELECT rate_to_default, effective_date FROM exchange_rates "
                                                 "WHERE currency_code = ?") +
                                      kNewestFirst + QStringLiteral(" LIMIT 1"),
                                  {code});
    return rows.isEmpty() ? std::nullopt : rate_of(rows.first());
}

std::optional<double> get_exchange_rate_to_default(DatabaseService& db, const QString& currency_code,
                                                   const QString& default_currency)
{
    // Answered without reading exchange_rates, so a row stored there for the home currency has no
    // effect.
    if (is_home_currency(currency_code, default_currency))
        return 1.0;
    if (const std::optional<ShownRate> shown = latest_rate(db, currency_code))
        return shown->rate;
    return std::nullopt;
}

// The home flag wins over whatever rate is passed. Otherwise 1.23456 becomes "1.2346", and a very
// small rate such as 0.00004 shows as "0.0000".
QString rate_text(bool is_home, const std::optional<double>& rate)
{
    if (is_home)
        return QStringLiteral("1.0000 (Default)");
    return rate ? QString::number(*rate, 'f', 4) : QStringLiteral("Not set");
}

QVector<CurrencyRow> list_currencies(DatabaseService& db)
{
    const QString home = home_currency(db);
    // The first row of each currency in this order is its newest.
    QHash<QString, std::optional<ShownRate>> newest;
    for (const Record& row : db.query(QStringLiteral("SELECT currency_code, rate_to_default, effective_date "
                                                     "FROM exchange_rates") +
                                      kNewestFirst)) {
        const QString code = row.value(QStringLiteral("currency_code")).toString();
        // Later rows of a currency already in the map are older and are passed over. An empty
        // result is stored too: with a newest rate of 0 and an older one of 1.25, the 0 row takes
        // the place and the text is "Not set".
        if (!newest.contains(code))
            newest.insert(code, rate_of(row));
    }

    QVector<CurrencyRow> rows;
    for (const Record& row : db.query(QStringLiteral("SELECT code, name, country, symbol, is_default FROM currencies "
                                                     "ORDER BY is_default DESC, code"))) {
        CurrencyRow currency;
        currency.code = row.value(QStringLiteral("code")).toString();
        currency.name = row.value(QStringLiteral("name")).toString();
        currency.country = row.value(QStringLiteral("country")).toString();
        currency.symbol = row.value(QStringLiteral("symbol")).toString();
        currency.is_default = row.value(QStringLiteral("is_default")).toInt() != 0;
        // The rate text follows home_currency, as check_delete does, and not the is_default flag
        // read from this row.
        const bool is_home = is_home_currency(currency.code, home);
        // A currency without a rate row is absent from the map; value() then returns an empty
        // optional, which reads the same as an unusable rate.
        const std::optional<ShownRate> shown = newest.value(currency.code);
        currency.rate = rate_text(is_home, shown ? std::optional<double>(shown->rate) : std::nullopt);
        rows.append(currency);
    }
    return rows;
}

WriteResult add_currency(DatabaseService& db, const QString& code, const QString& name, const QString& country,
                         const QString& symbol)
{
    try {
        // The flag is fixed at 0, so adding a currency does not mark it as the default. "eur" is
        // stored as "EUR", while the update, usage and delete queries bind the code as given, so
        // callers pass it there in its stored form.
        db.execute(QStringLiteral("INSERT INTO currencies (code, name, country, symbol, is_default) "
                                  "VALUES (?, ?, ?, ?, 0)"),
                   {code.toUpper(), name, country, symbol});
        return {true, QString()};
    } catch (const std::exception& error) {
        return {false, error_text(error)};
    }
}

WriteResult update_currency(DatabaseService& db, const QString& code, const QString& name, const QString& country,
                            const QString& symbol)
{
    try {
        // The code only selects the row. It cannot be changed here, so rates and documents that
        // name it still match.
        db.execute(QStringLiteral("UPDATE currencies SET name = ?, country = ?, symbol = ? WHERE code = ?"),
                   {name, country, symbol, code});
        return {true, QString()};
    } catch (const std::exception& error) {
        return {false, error_text(error)};
    }
}

QStringList usage(DatabaseService& db, const QString& code)
{
    QStringList items;
    for (const char* table : kTablesWithCurrency) {
        const QString name = QString::fromLatin1(table);
        // The try sits inside the loop so that a failed query costs only its own table and the
        // rest are still counted. Exceptions other than DatabaseError leave the method.
        try {
            // The table name is one of ours, never the user's.
            const Records rows = db.query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + name +
                                              QStringLiteral(" WHERE currency = ?"),
                                          {code});
            const qint64 count = rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("n")).toLongLong();
            // Tables without a match are left out, which lets check_delete take an empty list as
            // "not in use". Three matching customers give "customers (3 record(s))".
            if (count > 0)
                items.append(name + QStringLiteral(" (") + QString::number(count) + QStringLiteral(" record(s))"));
        } catch (const DatabaseError&) {
            // An older database without this table or column.
        }
    }
    return items;
}

std::optional<UserMessage> check_delete(DatabaseService& db, const QString& code)
{
    // Tested first, so the home currency is refused even when no table names it, and the counts
    // are not run.
    if (is_home_currency(code, home_currency(db)))
        return UserMessage{UserInteraction::MessageKind::Warning, QStringLiteral("Error"),
                           QStringLiteral("Cannot delete default currency (") + code + QLatin1Char(')')};
    const QStringList items = usage(db, code);
    if (items.isEmpty())
        return std::nullopt;
    QStringList lines;
    for (const QString& item : items)
        lines.append(QStringLiteral("  • ") + item);
    return UserMessage{UserInteraction::MessageKind::Warning, QStringLiteral("Cannot Delete Currency"),
                       QStringLiteral("Cannot delete currency ") + code +
                           QStringLiteral(" because it is being used in:\n\n") + lines.join(QLatin1Char('\n')) +
                           QStringLiteral("\n\nPlease remove or change all references to this currency before "
                                          "deleting it.")};
}

WriteResult delete_currency(DatabaseService& db, const QString& code)
{
    try {
        // An exception from either DELETE skips commit(), so a failure in the second also takes
        // back the first. Rates go first, so at no step does a rate name a currency that is
        // already gone.
        TransactionScope scope(db);
        db.execute(QStringLiteral("DELETE FROM exchange_rates WHERE currency_code = ?"), {code});
        db.execute(QStringLiteral("DELETE FROM currencies WHERE code = ?"), {code});
        scope.commit();
        return {true, QString()};
    } catch (const std::exception& error) {
        return {false, error_text(error)};
    }
}

UserMessage summarise_rate_update(const QMap<QString, bool>& stored, const QString& last_error)
{
    // QMap runs through its keys in ascending order, so the failed codes come out sorted. With EUR
    // and JPY stored and GBP not, the text says 2 out of 3 and names GBP.
    QStringList failed;
    int success_count = 0;
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        if (it.value())
            ++success_count;
        else
            failed.append(it.key());
    }
    if (success_count > 0 && failed.isEmpty())
        return {UserInteraction::MessageKind::Information, QStringLiteral("Success"),
                QStringLiteral("Successfully updated exchange rates for %1 currency/currencies.").arg(success_count)};
    if (success_count > 0)
        return {UserInteraction::MessageKind::Warning, QStringLiteral("Partial Success"),
                QStringLiteral("Updated %1 out of %2 currencies.\n\nFailed currencies: %3")
                    .arg(success_count)
                    .arg(stored.size())
                    .arg(failed.join(QStringLiteral(", ")))};
    // Reached when nothing was stored, which includes an empty map. last_error is used only here;
    // a partial success names the failed codes without a reason.
    QString text = QStringLiteral("Failed to update exchange rates. Please check your internet connection and try again.");
    if (!last_error.isEmpty())
        text += QStringLiteral("\n\nDetail: ") + last_error;
    return {UserInteraction::MessageKind::Warning, QStringLiteral("Error"), text};
}

}  // namespace currency_settings
