/*
 * Finds an exchange rate by falling through stored, fetched and default sources, and converts a
 * home-currency price by dividing by such a rate.
 */
#include "services/sales/entry_rates.h"

#include "storage/database.h"
#include "core/dates.h"
#include "net/exchange_rate_service.h"
#include "storage/money.h"

namespace sales {

double exchange_rate_for_date(DatabaseService& db, ExchangeRateService* rate_service, const QString& currency_code,
                              const QDate& date)
{
    const QString code = currency_code.trimmed();
    if (code.isEmpty() || is_home_currency(db, code))
        return 1.0;
    if (const std::optional<double> stored = db.get_exchange_rate_to_default(code, date_to_text(date)))
        return *stored;
    if (rate_service) {
        // A failed fetch has told the user already (rate_fetch_notice).
        if (const std::optional<double> fetched = rate_service->get_rate_for_transaction(code, date, true))
            return *fetched;
    }
    // The empty date text lifts the date limit, so even a rate stored for a later day is preferred
    // to the bare 1.0.
    if (const std::optional<double> newest = db.get_exchange_rate_to_default(code, QString()))
        return *newest;
    return 1.0;
}

double price_in_currency(double home_price, double rate)
{
    // Written as a negation so that NaN, which fails the comparison, also becomes 1.
    if (!(rate > 0.0))
        rate = 1.0;
    // At 1.25 home units per foreign unit, 100 becomes 80.00.
    return round_money(home_price / rate);
}

}  // namespace sales
