#pragma once

#include "storage/sqlite_connection.h"

#include <QWidget>

#include <memory>
#include <optional>

class BasePage;
class ExchangeRateService;
class QPushButton;
class QTableWidget;

namespace testing_support {
class SettingsPageDriver;
}

// The settings page's "Currencies" tab: the currencies the books may use and their rates to the
// home currency.
class CurrenciesTab : public QWidget {
    Q_OBJECT
public:
    // `exchange_rate_service`: the page's service, which the shell replaces on a mode switch; the
    // tab makes it anew where a rate update needs the current home currency.
    CurrenciesTab(BasePage& page, std::unique_ptr<ExchangeRateService>& exchange_rate_service);

    void load_currencies();
    // Adds a currency without a row, edits the row's currency with one.
    void show_add_currency_dialog(const std::optional<Record>& currency = std::nullopt);
    void edit_currency(const Record& currency);
    void delete_currency(const QString& code);
    void set_exchange_rate(const QString& currency_code);
    void update_exchange_rates_from_api();
    void _auto_update_exchange_rates_on_startup();
    std::optional<double> get_exchange_rate_to_default(const QString& currency_code, const QString& default_currency);

signals:
    // A write changed the currencies or their rates; the page reloads the table.
    void currencies_changed();

private:
    friend class testing_support::SettingsPageDriver;

    BasePage& page;
    std::unique_ptr<ExchangeRateService>& exchange_rate_service;

    QPushButton* add_currency_btn = nullptr;
    QPushButton* update_rates_btn = nullptr;
    QTableWidget* currency_table = nullptr;
};
