#pragma once

#include "net/tls_options.h"
#include "storage/sqlite_connection.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DatabaseService;
struct HttpsResponse;

// The outcome of storing a rate typed by hand; true when it was stored.
struct ManualRateResult {
    bool success = false;
    QString error;
    explicit operator bool() const { return success; }
};

// Exchange rates from a public web service, kept in `exchange_rates` as home-currency units
// for one unit of a foreign currency. Never raises on a network or service failure: fetches
// give an empty result, keep the error text in `_last_error` and tell the user once through
// rate_fetch_notice.
class ExchangeRateService {
public:
    static QString default_api_base();
    static QString user_agent();

    // Reads the company settings, the home currency and the service address
    // (app setting "exchange_rate_api_base") once.
    explicit ExchangeRateService(std::shared_ptr<DatabaseService> db_service, const TlsOptions& tls = TlsOptions());

    // Currency code to stored-form rate (1 / quoted), from the service's latest rates.
    QMap<QString, double> fetch_latest_rates(const std::optional<QStringList>& target_currencies = std::nullopt,
                                             const std::optional<QString>& base_currency = std::nullopt);
    std::optional<double> fetch_historical_rate(const QString& currency_code, const QDate& target_date,
                                                const std::optional<QString>& base_currency = std::nullopt);
    // Fetches and stores the rates of a date (today by default) for the currencies (every
    // foreign one by default): code to whether its row was stored. A rate typed by hand is
    // kept and reported as stored.
    QMap<QString, bool> update_rates_for_date(const std::optional<QDate>& target_date = std::nullopt,
                                              const std::optional<QStringList>& currencies = std::nullopt);
    std::optional<double> get_rate_for_transaction(const QString& currency_code, const QDate& transaction_date,
                                                   bool auto_fetch = true);
    QMap<QString, bool> check_and_update_today_rates();
    // Stores the rate of a date as typed by hand (one row per currency and date); the error's
    // text on failure.
    ManualRateResult manual_override_rate(const QString& currency_code, double rate, const QDate& effective_date);

    const QString& default_currency() const { return default_currency_; }
    const std::optional<Record>& settings() const { return settings_; }
    const QString& api_base() const { return api_base_; }
    // The text of the last failed request; null when the last request did not fail.
    const QString& last_error() const { return _last_error; }
    DatabaseService& db() { return *db_; }

private:
    // Why a request for this base and date may not be made; empty when it may.
    QString _refusal(const QString& base, const std::optional<QDate>& date) const;
    HttpsResponse _get(const QString& path);
    // True for an answer with status 200; otherwise keeps the error and tells the user once.
    bool _answered(const HttpsResponse& response);
    QStringList _foreign_currencies();

    std::shared_ptr<DatabaseService> db_;
    std::optional<Record> settings_;
    QString default_currency_;
    QString api_base_;
    TlsOptions tls_;
    QString _last_error;
};
