/*
 * Fetches exchange rates over HTTPS, inverts the quotes and keeps them in `exchange_rates`. A
 * fetch runs _refusal, _get, _answered and read_rates in that order, gives an empty result at the
 * first that fails, and then converts quotes with stored_rate. update_rates_for_date and
 * get_rate_for_transaction store what the fetches return, while manual_override_rate writes rows
 * that later updates leave alone. The home currency and the service address are read in the
 * constructor only, so a changed setting needs a new object.
 */
#include "net/exchange_rate_service.h"

#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "net/https_client.h"
#include "net/rate_fetch_notice.h"
#include "storage/database.h"
#include "storage/money.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

namespace {

const QString api_base_setting = QStringLiteral("exchange_rate_api_base");

// The stored form of a quoted rate (home-currency units per foreign unit). A quote of zero,
// below zero, not a number or not finite gives nothing rather than a made-up rate.
std::optional<double> stored_rate(const QJsonValue& quoted)
{
    // Quotes arrive as foreign units per home unit, so the reciprocal is taken: 0.8 is stored as 1
    // / 0.8 = 1.25. A number sent as a JSON string is refused, as is the undefined value of a
    // missing code.
    if (!quoted.isDouble())
        return std::nullopt;
    const double value = quoted.toDouble();
    if (!std::isfinite(value) || value <= 0.0)
        return std::nullopt;
    const double rate = 1.0 / value;
    // A valid but tiny quote can still overflow: 1 / 1e-310 is infinity.
    if (!std::isfinite(rate) || rate <= 0.0)
        return std::nullopt;
    return rate;
}

QString quoted_text(const QJsonValue& quoted)
{
    if (quoted.isDouble())
        return QString::number(quoted.toDouble());
    if (quoted.isString())
        return quoted.toString();
    return QStringLiteral("null");
}

// The `rates` member of an answer, or why the answer cannot be read.
std::optional<QJsonObject> read_rates(const QByteArray& body, QString* error)
{
    QJsonParseError parse_error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parse_error);
    if (parse_error.error != QJsonParseError::NoError || !document.isObject()) {
        *error = QStringLiteral("The answer is not a JSON object: ")
                 + (parse_error.error != QJsonParseError::NoError ? parse_error.errorString()
                                                                  : QStringLiteral("unexpected JSON value"));
        return std::nullopt;
    }
    // A missing or null member counts as an answer without rates, so the callers note a success
    // and find nothing. `error` is written only when nullopt is returned.
    const QJsonValue rates = document.object().value(QStringLiteral("rates"));
    if (rates.isUndefined() || rates.isNull())
        return QJsonObject();
    if (!rates.isObject()) {
        *error = QStringLiteral("The answer's rates are not a JSON object");
        return std::nullopt;
    }
    return rates.toObject();
}

// Either mark is enough: a row with just the source or just the flag is also kept by
// update_rates_for_date. A null flag reads as 0.
bool is_manual_row(const Record& row)
{
    return row.value(QStringLiteral("source")).toString() == QLatin1String("MANUAL")
           || row.value(QStringLiteral("is_manual_override")).toLongLong() == 1;
}

}  // namespace

QString ExchangeRateService::default_api_base() { return QStringLiteral("https://api.exchangerate-api.com/v4"); }

QString ExchangeRateService::user_agent() { return QStringLiteral("QuillonBookkeeping/1.0 (Desktop)"); }

ExchangeRateService::ExchangeRateService(std::shared_ptr<DatabaseService> db_service, const TlsOptions& tls)
    : db_(std::move(db_service)), tls_(tls)
{
    settings_ = db_->get_company_settings();
    default_currency_ = home_currency(*db_);
    api_base_ = db_->get_app_setting(api_base_setting, default_api_base()).trimmed();
    // _get appends paths that begin with a slash, so an address ending in v4// is cut to v4 to
    // avoid doubled slashes.
    while (api_base_.endsWith(QLatin1Char('/')))
        api_base_.chop(1);
}

QString ExchangeRateService::_refusal(const QString& base, const std::optional<QDate>& date) const
{
    // Only the base currency and the date go into the address: nothing else can change it.
    static const QRegularExpression currency_code(QStringLiteral("^[A-Z]{3}$"));
    // Lower case is refused, not converted: usd fails. The foreign code needs no check here, as
    // fetch_historical_rate uses it only as a key into the answer.
    if (!currency_code.match(base).hasMatch())
        return QStringLiteral("Invalid base currency code '") + base + QStringLiteral("': expected three capital letters");
    if (date && !date->isValid())
        return QStringLiteral("Invalid date: expected YYYY-MM-DD");
    return QString();
}

bool ExchangeRateService::_answered(const HttpsResponse& response)
{
    // The console hears of an outage once, in the user's words, with the stored rates used.
    if (!response.completed) {
        // Only this branch sets _last_error. For a status other than 200 it stays null, since the
        // fetch methods cleared it before the request.
        _last_error = response.error;
        rate_fetch_notice::note_failure(*db_, rate_fetch_notice::reason_for_unreached_service());
        return false;
    }
    if (response.status != 200) {
        // An answer, if not the one asked for: no error of the request itself.
        rate_fetch_notice::note_failure(*db_, rate_fetch_notice::reason_for_status(response.status));
        return false;
    }
    return true;
}

HttpsResponse ExchangeRateService::_get(const QString& path)
{
    HttpsRequest request;
    request.url = api_base_ + path;
    request.headers.append(qMakePair(QByteArray("User-Agent"), user_agent().toUtf8()));
    request.tls = tls_;
    // In seconds. CurlHttpsClient applies all three afresh to each redirect, so a redirected
    // request may take longer than 60 in total.
    request.connect_timeout = 15;
    request.stall_timeout = 15;
    request.total_timeout = 60;
    return HttpsClient::instance()->get(request);
}

// Makes one request whatever the number of targets and filters the answer here. No list means
// every quoted currency, whereas an empty list lets none through. The rates are in units of
// `base`, the home currency unless the caller names another.
QMap<QString, double> ExchangeRateService::fetch_latest_rates(const std::optional<QStringList>& target_currencies,
                                                              const std::optional<QString>& base_currency)
{
    QMap<QString, double> result;
    _last_error = QString();
    const QString base = base_currency.value_or(default_currency_);
    if (const QString refusal = _refusal(base, std::nullopt); !refusal.isEmpty()) {
        _last_error = refusal;
        console::print(QStringLiteral("Error fetching exchange rates: ") + refusal);
        return result;
    }

    const HttpsResponse response = _get(QStringLiteral("/latest/") + base);
    if (!_answered(response))
        return result;
    QString error;
    const std::optional<QJsonObject> rates = read_rates(response.body, &error);
    if (!rates) {
        _last_error = error;
        rate_fetch_notice::note_failure(*db_, rate_fetch_notice::reason_for_unreadable_answer());
        return result;
    }
    rate_fetch_notice::note_success();
    for (auto it = rates->constBegin(); it != rates->constEnd(); ++it) {
        if (target_currencies && !target_currencies->contains(it.key()))
            continue;
        // A bad quote costs only its own currency, which the caller sees as a missing key, not as
        // a zero.
        if (const std::optional<double> rate = stored_rate(it.value()))
            result.insert(it.key(), *rate);
        else
            console::print(QStringLiteral("Warning: exchange rate for ") + it.key() + QStringLiteral(" ignored: ")
                           + quoted_text(it.value()));
    }
    return result;
}

std::optional<double> ExchangeRateService::fetch_historical_rate(const QString& currency_code,
                                                                 const QDate& target_date,
                                                                 const std::optional<QString>& base_currency)
{
    const QString base = base_currency.value_or(default_currency_);
    // Compared with `base`, not the home currency, since the rate is relative to it. No request is
    // made on this path, so _last_error keeps its earlier text.
    if (is_home_currency(currency_code, base))
        return 1.0;
    _last_error = QString();
    if (const QString refusal = _refusal(base, target_date); !refusal.isEmpty()) {
        _last_error = refusal;
        console::print(QStringLiteral("Error fetching historical rate: ") + refusal);
        return std::nullopt;
    }

    const QString day = date_to_text(target_date);
    const HttpsResponse response = _get(QStringLiteral("/history/") + base + QLatin1Char('/') + day);
    if (!_answered(response))
        return std::nullopt;
    QString error;
    const std::optional<QJsonObject> rates = read_rates(response.body, &error);
    if (!rates) {
        _last_error = error;
        rate_fetch_notice::note_failure(*db_, rate_fetch_notice::reason_for_unreadable_answer());
        return std::nullopt;
    }
    rate_fetch_notice::note_success();
    // A code absent from the answer yields an undefined value, which stored_rate turns into
    // nullopt. _last_error stays null then, as the request itself succeeded.
    const std::optional<double> rate = stored_rate(rates->value(currency_code));
    if (!rate)
        console::print(QStringLiteral("Rate not found for ") + currency_code + QStringLiteral(" on ") + day);
    return rate;
}

QStringList ExchangeRateService::_foreign_currencies()
{
    QStringList codes;
    for (const Record& row : db_->query(QStringLiteral("SELECT code FROM currencies ORDER BY code"))) {
        const QString code = row.value(QStringLiteral("code")).toString();
        if (!is_home_currency(code, default_currency_))
            codes.append(code);
    }
    return codes;
}

// Collects the rates first and stores them afterwards, so the transactions opened here do not span
// the wait for the network. A currency whose rate could not be fetched has no key in the result;
// false means that storing its row failed.
QMap<QString, bool> ExchangeRateService::update_rates_for_date(const std::optional<QDate>& target_date,
                                                               const std::optional<QStringList>& currencies)
{
    const QDate today = QDate::currentDate();
    const QDate date = target_date.value_or(today);
    QStringList codes;
    for (const QString& code : currencies ? *currencies : _foreign_currencies()) {
        if (!is_home_currency(code, default_currency_))
            codes.append(code);
    }

    QMap<QString, double> rates;
    if (codes.isEmpty()) {
        // Nothing to ask for.
    } else if (date == today) {
        // One request serves all codes for today; another date costs one request per code, so 20
        // currencies mean 20 requests.
        rates = fetch_latest_rates(codes);
    } else {
        for (const QString& code : codes) {
            if (const std::optional<double> rate = fetch_historical_rate(code, date))
                rates.insert(code, *rate);
        }
    }

    const QString day = date_to_text(date);
    QMap<QString, bool> stored;
    for (auto it = rates.constBegin(); it != rates.constEnd(); ++it) {
        if (is_home_currency(it.key(), default_currency_))
            continue;
        // Each currency has its own transaction and catch, so a failure on one leaves the rows
        // already committed for others and the loop goes on.
        try {
            TransactionScope scope(*db_);
            const Records existing = db_->query(
                QStringLiteral("SELECT id, source, is_manual_override FROM exchange_rates "
                               "WHERE currency_code = ? AND effective_date = ?"),
                {it.key(), day});
            if (existing.isEmpty()) {
                db_->execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, "
                                            "effective_date, source) VALUES (?, ?, ?, 'API')"),
                             {it.key(), it.value(), day});
            } else if (!is_manual_row(existing.first())) {
                // updated_at is set explicitly because check_and_update_today_rates judges the age
                // of a rate by it.
                db_->execute(QStringLiteral("UPDATE exchange_rates SET rate_to_default = ?, source = 'API', "
                                            "updated_at = CURRENT_TIMESTAMP WHERE id = ?"),
                             {it.value(), existing.first().value(QStringLiteral("id"))});
            }
            // A rate typed by hand is kept as it is: the user chose it over the service's.
            scope.commit();
            stored.insert(it.key(), true);
        } catch (const std::exception& e) {
            console::print(QStringLiteral("Error storing rate for ") + it.key() + QStringLiteral(": ")
                           + error_text(e));
            stored.insert(it.key(), false);
        }
    }
    return stored;
}

// Tries the fixed 1.0 of the home currency, then the stored rate, and goes to the network last.
// With auto_fetch off, nullopt means only that the lookup found no stored rate.
std::optional<double> ExchangeRateService::get_rate_for_transaction(const QString& currency_code,
                                                                    const QDate& transaction_date, bool auto_fetch)
{
    if (is_home_currency(currency_code, default_currency_))
        return 1.0;
    // The stored rate follows the ledger's one lookup rule.
    if (const std::optional<double> stored = db_->get_exchange_rate_to_default(currency_code, date_to_text(transaction_date)))
        return stored;
    if (!auto_fetch)
        return std::nullopt;
    const std::optional<double> fetched = fetch_historical_rate(currency_code, transaction_date);
    if (fetched) {
        try {
            db_->execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date, "
                                        "source) VALUES (?, ?, ?, 'API')"),
                         {currency_code, *fetched, date_to_text(transaction_date)});
        } catch (const DatabaseError&) {
            // The rate still applies to this transaction; the next one asks again.
        }
    }
    return fetched;
}

// Asks the service only if a rate for today is lacking or over a day old. On the fresh path
// nothing is written, and true means that the rate was already there.
QMap<QString, bool> ExchangeRateService::check_and_update_today_rates()
{
    const QString today = date_to_text(QDate::currentDate());
    const Records rows = db_->query(
        QStringLiteral("SELECT currency_code, updated_at FROM exchange_rates WHERE effective_date = ? AND source = 'API'"),
        {today});
    const QStringList currencies = _foreign_currencies();

    // Two rows for three foreign currencies ask for an update; rows typed by hand are not among
    // those selected. With no foreign currency and no rows, update_rates_for_date returns an empty
    // map without a request.
    bool needed = rows.isEmpty() || rows.size() < currencies.size();
    // SQLite writes CURRENT_TIMESTAMP in UTC.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const Record& row : rows) {
        if (needed)
            break;
        const QString updated = row.value(QStringLiteral("updated_at")).toString().trimmed();
        if (updated.isEmpty())
            continue;
        QDateTime at = QDateTime::fromString(updated, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The age of a stamp in another form is unknown, so the rates are fetched again; a row
        // with an empty stamp was passed over above as fresh.
        if (!at.isValid()) {
            needed = true;
            break;
        }
        // fromString gives local time, and this relabels the same clock reading as UTC without
        // shifting it. Otherwise, two hours ahead of UTC, a stamp of 10:00 would count as 08:00
        // UTC and look two hours too old.
        at.setTimeSpec(Qt::UTC);
        // Exactly 86400 seconds is still fresh, 86401 is not.
        needed = at.secsTo(now) > 24 * 60 * 60;
    }
    if (needed)
        return update_rates_for_date(QDate::currentDate());

    QMap<QString, bool> fresh;
    for (const QString& code : currencies)
        fresh.insert(code, true);
    return fresh;
}

// `rate` is already in the stored form, home-currency units per foreign unit, and is written
// without inversion.
ManualRateResult ExchangeRateService::manual_override_rate(const QString& currency_code, double rate, const QDate& effective_date)
{
    const QString day = date_to_text(effective_date);
    try {
        TransactionScope scope(*db_);
        // Inserting only when no row was updated avoids a second row for the same currency and
        // date. Both marks read by is_manual_row are set, so later API updates pass over the row.
        const qint64 updated = db_->execute(
            QStringLiteral("UPDATE exchange_rates SET rate_to_default = ?, source = 'MANUAL', is_manual_override = 1, "
                           "updated_at = CURRENT_TIMESTAMP WHERE currency_code = ? AND effective_date = ?"),
            {rate, currency_code, day});
        if (updated == 0)
            db_->execute(QStringLiteral("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date, "
                                        "source, is_manual_override) VALUES (?, ?, ?, 'MANUAL', 1)"),
                         {currency_code, rate, day});
        scope.commit();
        return {true, QString()};
    } catch (const std::exception& e) {
        console::print(QStringLiteral("Error storing manual rate: ") + error_text(e));
        return {false, error_text(e)};
    }
}
