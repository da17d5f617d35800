#pragma once

#include "documents/user_interaction.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class DatabaseService;

// The currencies tab of the settings page: the currencies the books may use and the rate of
// each to the home currency.
namespace currency_settings {

struct ShownRate {
    double rate = 0.0;
    QString effective_date;
};

// The rate the tab shows for a foreign currency: its row with the latest effective date (a
// future one counts), ties to the newest created; none when there is no row or that row's rate
// is null or 0.
std::optional<ShownRate> latest_rate(DatabaseService& db, const QString& code);

// 1.0 for the home currency, else the latest rate above.
std::optional<double> get_exchange_rate_to_default(DatabaseService& db, const QString& currency_code,
                                                   const QString& default_currency);

// "1.0000 (Default)", the rate with four decimals, or "Not set".
QString rate_text(bool is_home, const std::optional<double>& rate);

struct CurrencyRow {
    QString code;
    QString name;
    QString country;
    QString symbol;
    bool is_default = false;
    QString rate;
};

// Every currency, default flag first then by code, with the rate text; two queries whatever
// the number of currencies and rates.
QVector<CurrencyRow> list_currencies(DatabaseService& db);

struct WriteResult {
    bool success = false;
    QString error;
};

// A new currency: the code in upper case, not the default. A code that exists fails.
WriteResult add_currency(DatabaseService& db, const QString& code, const QString& name, const QString& country,
                         const QString& symbol);
WriteResult update_currency(DatabaseService& db, const QString& code, const QString& name, const QString& country,
                            const QString& symbol);

// The tables that still name the currency, as "{table} ({count} record(s))", in a fixed
// order; a table or column that does not exist is skipped.
QStringList usage(DatabaseService& db, const QString& code);

// Why the currency may not be deleted (it is the home currency, or still in use), or none.
std::optional<UserMessage> check_delete(DatabaseService& db, const QString& code);

// The currency and its rates in one transaction: both or neither.
WriteResult delete_currency(DatabaseService& db, const QString& code);

// The report of a rate update: code to whether its rate was stored, and the service's last
// error for the detail when nothing was.
UserMessage summarise_rate_update(const QMap<QString, bool>& stored, const QString& last_error);

}  // namespace currency_settings
