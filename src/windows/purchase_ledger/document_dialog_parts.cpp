/*
 * Creates the line grid of a purchase document and puts stored lines back into it. The new grid
 * gets its accounts, its items and a pricing callback. Afterwards put_purchase_line turns one
 * record at a time into a LineGrid::StoredLine, searching the grid's own item list when a line has
 * to be linked by name.
 */
#include "windows/purchase_ledger/document_dialog_parts.h"

#include "services/sales/entry_rates.h"
#include "documents/user_interaction.h"
#include "storage/money.h"
#include "windows/trade_ledgers/line_grid.h"

#include <QLineEdit>

LineGrid* create_purchase_line_grid(DatabaseService& db, std::function<QString()> currency,
                                    const QLineEdit* date_input)
{
    auto* grid = new LineGrid(purchase_line_grid_rules(), purchase::load_expense_accounts(db),
                              trade::load_line_items(db, trade::ItemsOffered::ActiveOnly), home_currency_symbol(db));
    // Currency and date are read at each call, so a price follows what the dialog holds at that
    // moment. db and date_input are only borrowed and must outlive the callback.
    grid->set_item_price([&db, currency = std::move(currency), date_input](double home_price) {
        return sales::price_in_currency(home_price, purchase::pricing_rate(db, currency(), date_input->text()));
    });
    return grid;
}

void put_purchase_line(DatabaseService& db, LineGrid* grid, const Record& line, const PurchaseStoredLineRules& rules)
{
    LineGrid::StoredLine stored;
    stored.description = line.value(QStringLiteral("description")).toString();
    const QVariant item_id = line.value(QStringLiteral("inventory_item_id"));
    if (!item_id.isNull()) {
        stored.item_id = item_id.toLongLong();
    } else if (rules.link_item_by_name) {
        // The comparison is exact, including case; among items of the same name the first wins,
        // and without a match item_id stays unset.
        for (const trade::LineItem& item : grid->items()) {
            if (item.name == stored.description) {
                stored.item_id = item.id;
                break;
            }
        }
    }
    stored.account_code = line.value(QStringLiteral("account_code")).toString().trimmed();
    if (rules.keep_chart_account && !stored.account_code.isEmpty()) {
        const std::optional<QString> name = purchase::chart_account_name(db, stored.account_code);
        stored.account_label = name ? stored.account_code + QStringLiteral(" - ") + *name : stored.account_code;
    }
    stored.quantity = line.value(QStringLiteral("quantity")).toDouble();
    stored.unit_price = line.value(QStringLiteral("unit_price")).toDouble();
    grid->put_line(stored);
}
