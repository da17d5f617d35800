/*
 * Answers rate and conversion questions from rates read once per currency and then kept in memory.
 * Text lookups go through `stored_rate`, which searches the date-ordered rows of `_rates_of`;
 * `day_rates` turns those same rows into parallel integer and rate arrays for bulk conversion.
 * Both paths must agree on which rate applies and on leaving an amount unconverted when there is
 * none.
 */
#include "ledger/currency_converter.h"

#include "storage/database.h"
#include "storage/money.h"

#include <algorithm>

CurrencyConverter::CurrencyConverter(DatabaseService& db) : db_(&db), home_(home_currency(db)) {}

CurrencyConverter::CurrencyConverter(SqliteConnection& connection)
    : connection_(&connection), home_(home_currency(connection))
{
}

SqliteConnection& CurrencyConverter::_connection() { return db_ ? db_->connection() : *connection_; }

bool CurrencyConverter::is_home(const QString& currency_code) const
{
    return currency_code.trimmed().isEmpty() || is_home_currency(currency_code, home_);
}

const QVector<CurrencyConverter::RateRow>& CurrencyConverter::_rates_of(const QString& currency_code)
{
    auto found = rates_.find(currency_code);
    if (found != rates_.end())
        return found.value();
    // Ordered so that of several rows of one date the latest created comes last and wins.
    QVector<RateRow> rows;
    // MAX with two arguments is SQLite's per-row maximum, not an aggregate, and would give null if
    // either were null, hence the IFNULLs.
    _connection().query_each(QStringLiteral("SELECT effective_date, rate_to_default, "
                                            "MAX(IFNULL(created_at, ''), IFNULL(updated_at, '')) FROM exchange_rates "
                                            "WHERE currency_code = ? ORDER BY effective_date, created_at, id"),
                             {currency_code}, [&rows](const RowView& row) {
                                 RateRow rate_row{row.text(0), std::nullopt, row.text(2)};
                                 if (!row.is_null(1))
                                     rate_row.rate = row.real(1);
                                 rows.append(rate_row);
                             });
    // A currency without rates is stored as an empty list too, so it is not queried again.
    return rates_.insert(currency_code, rows).value();
}

std::optional<double> CurrencyConverter::rate(const QString& currency_code, const QString& date)
{
    if (is_home(currency_code))
        return 1.0;
    const std::optional<StoredRate> stored = stored_rate(currency_code, date);
    if (!stored)
        return std::nullopt;
    return stored->rate;
}

std::optional<CurrencyConverter::StoredRate> CurrencyConverter::stored_rate(const QString& currency_code,
                                                                            const QString& date)
{
    if (is_home(currency_code))
        return std::nullopt;
    const QVector<RateRow>& rows = _rates_of(currency_code);
    // Starting at the end makes an empty date pick the last row, the latest rate of all.
    auto after = rows.cend();
    if (!date.isEmpty()) {
        // Finds the first row dated after `date`; the row before it applies. With rates dated
        // 2024-01-01 and 2024-02-01, 2024-01-15 stops at the second and uses January's, while
        // 2024-02-01 itself uses February's.
        after = std::upper_bound(rows.cbegin(), rows.cend(), date,
                                 [](const QString& day, const RateRow& row) { return day < row.effective_date; });
    }
    // Covers both a currency with no rates and a date before its first one; stepping back from
    // here would leave the list.
    if (after == rows.cbegin())
        return std::nullopt;
    const RateRow& row = *(after - 1);
    if (!row.rate || *row.rate == 0.0)
        return std::nullopt;
    return StoredRate{*row.rate, row.effective_date, row.stored_at};
}

double CurrencyConverter::convert(double amount, const QString& currency_code, const QString& date)
{
    if (is_home(currency_code))
        return round_money(amount);
    const std::optional<double> found = rate(currency_code, date);
    return round_money(found ? amount * *found : amount);
}

const CurrencyConverter::DayRates& CurrencyConverter::day_rates(const QString& currency_code)
{
    auto found = day_rates_.find(currency_code);
    if (found != day_rates_.end())
        return found->second;
    DayRates day_rates;
    day_rates.currency_code = currency_code;
    day_rates.is_home = is_home(currency_code);
    if (!day_rates.is_home) {
        for (const RateRow& row : _rates_of(currency_code)) {
            const QByteArray date = row.effective_date.toUtf8();
            const int day = day_number(std::string_view(date.constData(), static_cast<size_t>(date.size())));
            // One unreadable date turns this off for good, yet its row is still added so that
            // `days` and `rates` keep matching indexes.
            day_rates.by_day = day_rates.by_day && day >= 0;
            day_rates.days.push_back(day);
            day_rates.rates.push_back(row.rate.value_or(0.0));
        }
    }
    // References to elements of an unordered_map survive later inserts, so a caller may hold
    // several currencies' rates at once.
    return day_rates_.emplace(currency_code, std::move(day_rates)).first->second;
}
