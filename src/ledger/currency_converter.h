#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;

// Converts amounts to the home currency at the stored rates. Made for one computation: it reads
// the home currency once and each currency's rates once (one query per currency), then answers
// every lookup from memory, so a trial balance over thousands of foreign bank lines makes no
// query per line. Rates stored after it was made are not seen.
class CurrencyConverter {
public:
    explicit CurrencyConverter(DatabaseService& db);

    const QString& home() const { return home_; }
    // An empty code stands for the home currency.
    bool is_home(const QString& currency_code) const;

    // Home-currency units for one unit of the currency: 1.0 for the home currency; otherwise the
    // rate with the latest effective date on or before `date` (the latest of all without a
    // date), the latest created on a tie; absent when there is none or it is stored as 0 or
    // null. A later rate is never used.
    std::optional<double> rate(const QString& currency_code, const QString& date = QString());

    // The amount in the home currency, rounded to two decimals; without a usable rate the amount
    // stays in its own currency, rounded.
    double convert(double amount, const QString& currency_code, const QString& date = QString());

private:
    struct RateRow {
        QString effective_date;
        std::optional<double> rate;
    };
    const QVector<RateRow>& _rates_of(const QString& currency_code);

    DatabaseService& db_;
    QString home_;
    QHash<QString, QVector<RateRow>> rates_;
};
