#pragma once

#include <QDate>
#include <QString>

class DatabaseService;
class ExchangeRateService;

namespace sales {

// The rate the sales entry dialogs show and save for a currency on a date, in home-currency
// units per foreign unit; the first answer wins: 1.0 for the home currency (or no code); the
// newest stored rate on or before the date; the exchange-rate web service (which stores what it
// fetches; a failure is told once, by rate_fetch_notice, and the search goes on); the newest
// stored rate of any date; 1.0. Without a rate service the web step is skipped.
double exchange_rate_for_date(DatabaseService& db, ExchangeRateService* rate_service, const QString& currency_code,
                              const QDate& date);

// A catalogue price (home currency) in a customer's currency at `rate`, to two decimals; a
// missing, zero or negative rate counts as 1.
double price_in_currency(double home_price, double rate);

}  // namespace sales
