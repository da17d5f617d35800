#pragma once

#include "storage/money.h"
#include "ledger/scan_keys.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

class DatabaseService;
class SqliteConnection;

// Converts amounts to the home currency at the stored rates. Made for one computation: it reads
// the home currency once and each currency's rates once (one query per currency), then answers
// every lookup from memory, so a trial balance over thousands of foreign bank lines makes no
// query per line. Rates stored after it was made are not seen.
class CurrencyConverter {
public:
    explicit CurrencyConverter(DatabaseService& db);
    // On a file opened without the data store, such as a copy about to be restored.
    explicit CurrencyConverter(SqliteConnection& connection);

    const QString& home() const { return home_; }
    // An empty code stands for the home currency.
    bool is_home(const QString& currency_code) const;

    // Home-currency units for one unit of the currency: 1.0 for the home currency; otherwise the
    // rate with the latest effective date on or before `date` (the latest of all without a
    // date), the latest created on a tie; absent when there is none or it is stored as 0 or
    // null. A later rate is never used.
    std::optional<double> rate(const QString& currency_code, const QString& date = QString());

    // The stored row `rate` answers from, with its effective date ("YYYY-MM-DD") and when it was
    // last stored (the later of its created_at and updated_at, "YYYY-MM-DD HH:MM:SS"; empty when
    // unknown); none for the home currency and when `rate` has no answer.
    struct StoredRate {
        double rate = 0.0;
        QString effective_date;
        QString stored_at;
    };
    std::optional<StoredRate> stored_rate(const QString& currency_code, const QString& date = QString());

    // The amount in the home currency, rounded to two decimals; without a usable rate the amount
    // stays in its own currency, rounded.
    double convert(double amount, const QString& currency_code, const QString& date = QString());

    // One currency's rates by day number, for computations that convert many rows: looked up
    // once per currency, then each conversion is a binary search over integers.
    struct DayRates {
        QString currency_code;
        bool is_home = false;
        // False when some effective date is not "YYYY-MM-DD": then every lookup goes by text.
        bool by_day = true;
        std::vector<int> days;
        std::vector<double> rates;  // 0 where the stored rate is null or 0
    };
    const DayRates& day_rates(const QString& currency_code);
    // The same as convert(amount, currency, date) for a date given as UTF-8 text.
    double convert(double amount, const DayRates& rates, std::string_view date)
    {
        if (rates.is_home)
            return round_money(amount);
        const int day = rates.by_day ? day_number(date) : -1;
        if (day < 0)
            return convert(amount, rates.currency_code,
                           QString::fromUtf8(date.data(), static_cast<int>(date.size())));
        const auto after = std::upper_bound(rates.days.cbegin(), rates.days.cend(), day);
        if (after == rates.days.cbegin())
            return round_money(amount);
        const double rate = rates.rates[static_cast<size_t>(after - rates.days.cbegin() - 1)];
        return round_money(rate != 0.0 ? amount * rate : amount);
    }

private:
    struct RateRow {
        QString effective_date;
        std::optional<double> rate;
        QString stored_at;
    };
    const QVector<RateRow>& _rates_of(const QString& currency_code);
    SqliteConnection& _connection();

    DatabaseService* db_ = nullptr;
    SqliteConnection* connection_ = nullptr;
    QString home_;
    QHash<QString, QVector<RateRow>> rates_;
    std::unordered_map<QString, DayRates> day_rates_;
};
