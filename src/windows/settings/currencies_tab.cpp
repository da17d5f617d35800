/*
 * Shows the currencies in a table and turns button clicks into changes to currencies and rates,
 * made through the currency_settings functions and the exchange rate service. The user's write
 * actions first ask page.ensure_can_modify(), then do their work and report the outcome in a
 * message box. They don't refill the table themselves: they emit currencies_changed and leave the
 * reload to the listener. The service is reached through a reference to a pointer held elsewhere,
 * and both API updates put a new object behind it. Exceptions caught while loading the table or
 * updating at startup go to the console instead of a message box.
 */
#include "windows/settings/currencies_tab.h"

#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "net/exchange_rate_service.h"
#include "services/settings/currencies.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/busy_notice.h"
#include "windows/base_page.h"
#include "windows/settings/currency_dialog.h"
#include "windows/settings/exchange_rate_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match the cells built in load_currencies(), which fills columns by position.
// "Actions" has to stay last, because the buttons go into column size() - 1.
const QStringList kCurrencyColumns = {QStringLiteral("Code"),   QStringLiteral("Name"),
                                      QStringLiteral("Country"), QStringLiteral("Symbol"),
                                      QStringLiteral("Default"), QStringLiteral("Exchange Rate"),
                                      QStringLiteral("Actions")};

// A caller that sets another style sheet replaces this one entirely, so it has to repeat the
// padding, as the Delete button does.
QPushButton* small_button(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setStyleSheet(QStringLiteral("padding: 2px 8px;"));
    return button;
}

}  // namespace

// Builds an empty table and reads nothing from the database; rows appear only once
// load_currencies() is called. The service pointer is kept by reference, so a replacement made
// elsewhere is seen here too, and the pointer must outlive the tab.
CurrenciesTab::CurrenciesTab(BasePage& page, std::unique_ptr<ExchangeRateService>& exchange_rate_service)
    : page(page), exchange_rate_service(exchange_rate_service)
{
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    add_currency_btn = new QPushButton(QStringLiteral("➕ Add Currency"), this);
    update_rates_btn = new QPushButton(QStringLiteral("🔄 Update Exchange Rates from API"), this);
    update_rates_btn->setToolTip(
        QStringLiteral("Fetch latest exchange rates from ExchangeRate-API for all active currencies"));
    buttons->addWidget(add_currency_btn);
    buttons->addWidget(update_rates_btn);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    currency_table = new QTableWidget(0, kCurrencyColumns.size(), this);
    currency_table->setHorizontalHeaderLabels(kCurrencyColumns);
    currency_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    currency_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    currency_table->verticalHeader()->setVisible(false);
    layout->addWidget(currency_table, 1);

    // The lambda drops the button's checked flag and lets the default argument apply, so the
    // dialog opens without a record, in add mode.
    connect(add_currency_btn, &QPushButton::clicked, this, [this] { show_add_currency_dialog(); });
    connect(update_rates_btn, &QPushButton::clicked, this, &CurrenciesTab::update_exchange_rates_from_api);
}

void CurrenciesTab::load_currencies()
{
    if (!currency_table)
        return;
    // The rows are read in full before the table is touched, so a failed read leaves the earlier
    // rows on screen.
    QVector<currency_settings::CurrencyRow> rows;
    try {
        rows = currency_settings::list_currencies(*page.db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading currencies: ") + error_text(error));
        return;
    }
    // Painting is held back until the table is complete. No return may be added between here and
    // the matching call below, or the table would stay frozen.
    currency_table->setUpdatesEnabled(false);
    // Going down to zero rows first discards the old items and button widgets, so no button tied
    // to an earlier currency remains.
    currency_table->setRowCount(0);
    currency_table->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const currency_settings::CurrencyRow& row = rows.at(r);
        const QStringList cells = {row.code,   row.name, row.country, row.symbol,
                                   row.is_default ? QStringLiteral("Yes") : QStringLiteral("No"), row.rate};
        // Six cells fill columns 0 to 5, leaving column 6 for the buttons. The table takes
        // ownership of each item.
        for (int c = 0; c < cells.size(); ++c)
            currency_table->setItem(r, c, new QTableWidgetItem(cells.at(c)));

        auto* actions = new QWidget(currency_table);
        auto* actions_layout = new QHBoxLayout(actions);
        actions_layout->setContentsMargins(2, 2, 2, 2);
        auto* edit = small_button(QStringLiteral("Edit"), actions);
        auto* remove = small_button(QStringLiteral("Delete"), actions);
        remove->setStyleSheet(QStringLiteral("padding: 2px 8px; background-color: #e74c3c; color: white;"));
        auto* rate = small_button(QStringLiteral("💱"), actions);
        rate->setToolTip(QStringLiteral("Set exchange rate"));
        actions_layout->addWidget(edit);
        actions_layout->addWidget(remove);
        actions_layout->addWidget(rate);
        // The click handlers run long after this loop, when `rows` no longer exists, so they
        // capture copies of the record and the code and not the `row` reference. The record holds
        // just the four fields that the dialog edits.
        const Record currency{{QStringLiteral("code"), row.code},
                              {QStringLiteral("name"), row.name},
                              {QStringLiteral("country"), row.country},
                              {QStringLiteral("symbol"), row.symbol}};
        const QString code = row.code;
        connect(edit, &QPushButton::clicked, this, [this, currency] { edit_currency(currency); });
        connect(remove, &QPushButton::clicked, this, [this, code] { delete_currency(code); });
        connect(rate, &QPushButton::clicked, this, [this, code] { set_exchange_rate(code); });
        currency_table->setCellWidget(r, kCurrencyColumns.size() - 1, actions);
    }
    currency_table->resizeColumnsToContents();
    currency_table->setUpdatesEnabled(true);
}

void CurrenciesTab::edit_currency(const Record& currency) { show_add_currency_dialog(currency); }

void CurrenciesTab::show_add_currency_dialog(const std::optional<Record>& currency)
{
    if (!page.ensure_can_modify())
        return;
    // Without a record each field is an empty string, and the empty code is what puts the dialog
    // in add mode.
    auto text = [&currency](const char* column) {
        return currency ? currency->value(QLatin1String(column)).toString() : QString();
    };
    CurrencyDialog dialog(text("code"), text("name"), text("country"), text("symbol"), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog decides the mode, not the presence of a record: a record whose code is empty
    // would count as an addition.
    const bool editing = dialog.is_edit();
    // Both functions must keep the same signature, since one call below serves adding and editing
    // alike.
    const auto write = editing ? &currency_settings::update_currency : &currency_settings::add_currency;
    const CurrencyDialog::Entry entry = dialog.entry();
    const currency_settings::WriteResult result = write(*page.db, entry.code, entry.name, entry.country, entry.symbol);
    if (result.success)
        user_interaction().information(this, QStringLiteral("Success"),
                                       editing ? QStringLiteral("Currency updated!") : QStringLiteral("Currency added!"));
    else
        user_interaction().warning(this, QStringLiteral("Error"),
                                   (editing ? QStringLiteral("Failed to update currency:\n")
                                            : QStringLiteral("Failed to add currency:\n")) +
                                       result.error);
    emit currencies_changed();
}

// Works in the order permission, refusal check, question, delete. The check comes before the
// question so that the user isn't asked to confirm a deletion that would then be refused. The
// signal is sent only after a successful delete.
void CurrenciesTab::delete_currency(const QString& code)
{
    if (!page.ensure_can_modify())
        return;
    try {
        if (const std::optional<UserMessage> refusal = currency_settings::check_delete(*page.db, code)) {
            show_user_message(this, *refusal);
            return;
        }
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Failed to delete currency:\n") +
                                                                     error_text(error));
        return;
    }
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Delete Currency"),
                                       QStringLiteral("Are you sure you want to delete currency ") + code +
                                           QStringLiteral("?\n\nThis will also delete all exchange rates for this "
                                                          "currency.")))
        return;
    // Failure is read from the result here, while the check above reports trouble by exception.
    const currency_settings::WriteResult result = currency_settings::delete_currency(*page.db, code);
    if (!result.success) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to delete currency:\n") + result.error);
        return;
    }
    user_interaction().information(this, QStringLiteral("Success"),
                                   QStringLiteral("Currency ") + code + QStringLiteral(" deleted successfully!"));
    emit currencies_changed();
}

// Passes the lookup's result on unchanged, including an empty one. Nothing is caught here, so
// callers must handle an exception themselves.
std::optional<double> CurrenciesTab::get_exchange_rate_to_default(const QString& currency_code,
                                                                 const QString& default_currency)
{
    return currency_settings::get_exchange_rate_to_default(*page.db, currency_code, default_currency);
}

// Stores a rate entered by hand for the chosen day, then reads the row back before reporting
// success. Every early return leaves currencies_changed unsent.
void CurrenciesTab::set_exchange_rate(const QString& currency_code)
{
    if (!page.ensure_can_modify())
        return;
    try {
        const QString home = home_currency(*page.db);
        // Rates are expressed in the home currency, so its own rate is fixed at 1.0 and no dialog
        // opens for it.
        if (is_home_currency(currency_code, home)) {
            user_interaction().information(this, QStringLiteral("Info"),
                                           QStringLiteral("Default currency always has rate of 1.0"));
            return;
        }
        // The dialog starts from the latest stored rate and its date. With none stored it gets 1.0
        // and a null date.
        const std::optional<currency_settings::ShownRate> shown = currency_settings::latest_rate(*page.db, currency_code);
        ExchangeRateDialog dialog(currency_code, home, shown ? shown->rate : 1.0,
                                  shown ? date_from_text(shown->effective_date) : QDate(), this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const double rate = dialog.rate();
        // The read-back query below compares this text with effective_date, so it must have the
        // same form as the date the service stores.
        const QString day = date_to_text(dialog.effective_date());

        // The code comes from a button made at the last table load, so the currency may have been
        // removed since.
        if (page.db->query(QStringLiteral("SELECT code FROM currencies WHERE code = ?"), {currency_code}).isEmpty()) {
            user_interaction().warning(this, QStringLiteral("Error"),
                                       QStringLiteral("Currency ") + currency_code +
                                           QStringLiteral(" not found in database."));
            return;
        }
        if (!page.db->is_open()) {
            user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Database connection is not available."));
            return;
        }
        // Uses the service as it stands, without making a new one, so the pointer must already be
        // set.
        const ManualRateResult stored =
            exchange_rate_service->manual_override_rate(currency_code, rate, dialog.effective_date());
        if (!stored) {
            user_interaction().warning(this, QStringLiteral("Error"),
                                       QStringLiteral("Failed to set exchange rate:\n") + stored.error +
                                           QStringLiteral("\n\nDatabase: ") + page.db->db_path());
            return;
        }
        // Confirms that a row exists for this currency and day; it doesn't compare the stored rate
        // with the one entered.
        if (page.db->query(QStringLiteral("SELECT id FROM exchange_rates WHERE currency_code = ? AND effective_date = ?"),
                      {currency_code, day})
                .isEmpty()) {
            user_interaction().warning(this, QStringLiteral("Error"),
                                       QStringLiteral("Exchange rate was not saved. Database: ") + page.db->db_path());
            return;
        }
        // Only the message is rounded: a rate of 0.123456 is shown as 0.1235, while the service
        // was given the full value.
        user_interaction().information(this, QStringLiteral("Success"),
                                       QStringLiteral("Exchange rate set: 1 ") + currency_code + QStringLiteral(" = ") +
                                           QString::number(rate, 'f', 4) + QLatin1Char(' ') + home);
        emit currencies_changed();
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Failed to set exchange rate:\n") +
                                                                     error_text(error) + QStringLiteral("\n\nDatabase: ") +
                                                                     page.db->db_path());
    }
}

void CurrenciesTab::update_exchange_rates_from_api()
{
    if (!page.ensure_can_modify())
        return;
    if (!user_interaction().ask_yes_no(
            this, QStringLiteral("Update Exchange Rates"),
            QStringLiteral("This will fetch the latest exchange rates from ExchangeRate-API for all active "
                           "currencies.\n\nExisting rates for today will be updated. Manual overrides will be "
                           "preserved.\n\nContinue?")))
        return;
    try {
        // A fresh service takes the company's current home currency.
        exchange_rate_service = std::make_unique<ExchangeRateService>(page.db);
        QMap<QString, bool> stored;
        {
            // The inner block ends the notice's life before the summary opens, so the two are not
            // on screen together. `stored` is declared outside it to survive.
            const BusyNotice notice(this, QStringLiteral("Exchange Rates"), QStringLiteral("Updating exchange rates..."));
            stored = exchange_rate_service->update_rates_for_date();
        }
        // last_error() must come from the same service object that ran the update, so the service
        // can't be replaced before this line.
        show_user_message(this, currency_settings::summarise_rate_update(stored, exchange_rate_service->last_error()));
        emit currencies_changed();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("An error occurred while updating exchange rates:\n") +
                                        error_text(error));
    }
}

// Runs without a permission check, a question or a message box. It emits no signal either, so a
// table that is already filled shows new rates only after the next load_currencies().
void CurrenciesTab::_auto_update_exchange_rates_on_startup()
{
    try {
        exchange_rate_service = std::make_unique<ExchangeRateService>(page.db);
        page.db->connection();
        const QMap<QString, bool> result = exchange_rate_service->check_and_update_today_rates();
        if (result.isEmpty())
            return;
        int updated = 0;
        // Each true entry counts as one stored rate: with three currencies of which two are true,
        // the line reads "Updated 2/3 currencies on startup".
        for (const bool stored : result)
            updated += stored ? 1 : 0;
        if (updated > 0)
            console::print(QStringLiteral("Auto-update exchange rates: Updated %1/%2 currencies on startup")
                               .arg(updated)
                               .arg(result.size()));
        else
            console::print(QStringLiteral("Auto-update exchange rates: No updates needed (rates are current)"));
    } catch (const std::exception& error) {
        // The exception stops here as a console line, so the caller carries on without new rates.
        console::print(QStringLiteral("Auto-update exchange rates on startup failed: ") + error_text(error));
    }
}
