/*
 * Keeps document lines as rows of live widgets, so the cells themselves hold the data and totals
 * are worked out from them on demand. Accounts and catalogue items are read once when the grid is
 * made, and new rows fill their combos from that copy. An edit or an item pick finds its row,
 * refreshes that row's total label and sends total_changed. A stored line goes through the same
 * item pick and then overwrites what the catalogue filled in. A new rate reaches existing rows
 * through reprice_items, a new sign through set_symbol.
 */
#include "windows/purchase_ledger/purchase_line_grid.h"

#include "services/sales/entry_rates.h"
#include "storage/money.h"
#include "documents/user_interaction.h"
#include "widgets/entry_fields.h"
#include "widgets/prefixed_amount_input.h"
#include "widgets/readable_combo.h"
#include "windows/purchase_ledger/purchase_spin_box.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Both prompts sit at index 0 of their combo and carry no data, which is why the code below takes
// an index above 0 as a real choice.
const QString kSelectNominalCode = QStringLiteral("-- Select N/C --");
const QString kSelectItem = QStringLiteral("-- Select Item --");

}  // namespace

PurchaseLineGrid::PurchaseLineGrid(DatabaseService& db, QWidget* parent) : QTableWidget(0, ColumnCount, parent), db_(db)
{
    setHorizontalHeaderLabels({QStringLiteral("Nominal Code"), QStringLiteral("Item"), QStringLiteral("Description"),
                               QStringLiteral("Quantity"), QStringLiteral("Unit Price"), QStringLiteral("Total"),
                               QStringLiteral("Actions")});
    // The description takes what the fixed-width columns leave.
    const int widths[ColumnCount] = {115, 130, 0, 55, 90, 75, 55};
    // The widths follow the order of Column, so a new column needs its entry here at the same
    // position. A width of 0 leaves the section alone.
    for (int column = 0; column < ColumnCount; ++column) {
        if (widths[column] > 0)
            horizontalHeader()->resizeSection(column, widths[column]);
    }
    horizontalHeader()->setSectionResizeMode(Description, QHeaderView::Stretch);
    verticalHeader()->setDefaultSectionSize(36);

    accounts_ = purchase::load_expense_accounts(db_);
    // Products are read before services, and item_order_ records that sequence because a QHash
    // keeps none. Both the combo's order and the first match by name in put_line depend on it.
    for (const inventory::ItemKind kind : {inventory::ItemKind::Product, inventory::ItemKind::Service}) {
        for (const inventory::Item& item : inventory::load_items(db_, kind)) {
            items_.insert(item.id, item);
            item_kinds_.insert(item.id, kind == inventory::ItemKind::Product ? QStringLiteral("PROD: ")
                                                                              : QStringLiteral("SERV: "));
            item_order_.append(item.id);
        }
    }
}

// Changes the sign without converting any amount: 10.00 stays 10.00 under the new sign. Callers
// that also change currency follow it with reprice_items.
void PurchaseLineGrid::set_symbol(const QString& symbol)
{
    symbol_ = symbol;
    for (int row = 0; row < rowCount(); ++row) {
        PrefixedAmountInput* price = unit_price_input(row);
        price->_prefix = symbol_ + QLatin1Char(' ');
        // Setting the value to itself makes the input write its text again, now with the new
        // prefix.
        price->setValue(price->value());
        _update_line_total(row);
    }
    emit total_changed(total());
}

void PurchaseLineGrid::set_rate_source(std::function<double()> rate_source) { rate_source_ = std::move(rate_source); }

void PurchaseLineGrid::reprice_items()
{
    // total_changed goes out while rows are still being repriced, so a listener can see a mix of
    // old and new prices. The emission after the loop carries the final sum.
    for (int row = 0; row < rowCount(); ++row) {
        const QComboBox* items = item_combo(row);
        if (items->currentIndex() <= 0)
            continue;
        unit_price_input(row)->setValue(_catalogue_price_in_currency(items->currentData().toLongLong()));
        _update_line_total(row);
    }
    emit total_changed(total());
}

double PurchaseLineGrid::_catalogue_price_in_currency(qint64 item_id) const
{
    // The rate is asked for at each call and not stored, so a changed date or currency counts from
    // the next pick or reprice.
    const double rate = rate_source_ ? rate_source_() : 1.0;
    return sales::price_in_currency(items_.value(item_id).unit_price, rate);
}

int PurchaseLineGrid::add_line()
{
    const int row = rowCount();
    // Until the cells are filled the row has no widgets, and total() reads quantity and price
    // without a null check. Nothing may emit total_changed or call total() before the widgets are
    // in place.
    insertRow(row);

    auto* nominal = new QComboBox;
    nominal->addItem(kSelectNominalCode);
    for (const purchase::AccountChoice& account : accounts_)
        nominal->addItem(account.code + QStringLiteral(" - ") + account.name, account.code);
    make_searchable_combo(nominal);
    setCellWidget(row, NominalCode, nominal);

    auto* items = new QComboBox;
    items->addItem(kSelectItem);
    // The list shows catalogue prices in the home currency, whatever the document's currency;
    // conversion happens when an item is picked.
    const QString home_symbol = home_currency_symbol(db_);
    for (const qint64 id : item_order_) {
        const inventory::Item& item = items_.value(id);
        items->addItem(item_kinds_.value(id) + item.code + QStringLiteral(" - ") + item.name + QStringLiteral(" (") +
                           format_money(item.unit_price, home_symbol) + QLatin1Char(')'),
                       id);
    }
    apply_readable_combo_stylesheet(items);
    setCellWidget(row, Item, items);

    auto* description = new QLineEdit;
    description->setPlaceholderText(QStringLiteral("Description (auto-filled from item)"));
    setCellWidget(row, Description, description);

    auto* quantity = new PurchaseSpinBox;
    // The spin box clamps to this range and rounds to its two decimals, also for values set from
    // code, so a stored quantity of 1.256 would show as 1.26.
    quantity->setRange(0.0, 999999.0);
    quantity->setDecimals(2);
    quantity->setValue(1.0);
    setCellWidget(row, Quantity, quantity);

    PrefixedAmountInput* price = create_amount_input(QStringLiteral("0.00"), QStringLiteral("0.00"), 0.0,
                                                     AmountInput::kDefaultMaximum, 2, symbol_ + QLatin1Char(' '));
    setCellWidget(row, UnitPrice, price);

    auto* line_total = new QLabel(symbol_ + QStringLiteral("0.00"));
    // Plain text keeps QLabel from reading a currency sign as markup.
    line_total->setTextFormat(Qt::PlainText);
    setCellWidget(row, LineTotal, line_total);

    auto* remove = new QPushButton(QStringLiteral("Delete"));
    // In a dialog, a push button is auto-default unless told otherwise, and Enter in a field could
    // then press Delete.
    remove->setAutoDefault(false);
    remove->setStyleSheet(
        QStringLiteral("QPushButton { font-size: 10px; padding: 2px 8px; background-color: #e74c3c; color: white; }"));
    setCellWidget(row, Actions, remove);

    // Each handler finds its row anew: deleting a row above moves it.
    connect(quantity, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this, quantity] { _update_line_total(row_of_cell_widget(this, quantity)); });
    connect(price, &QLineEdit::textChanged, this,
            [this, price] { _update_line_total(row_of_cell_widget(this, price)); });
    connect(items, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this, items] { _on_item_selected(row_of_cell_widget(this, items)); });
    connect(remove, &QPushButton::clicked, this, [this, remove] {
        const int at = row_of_cell_widget(this, remove);
        // The total is sent after the row is gone, so it no longer counts it. Deleting the last
        // row leaves an empty grid with a total of 0.
        if (at >= 0)
            removeRow(at);
        emit total_changed(total());
    });
    emit total_changed(total());
    return row;
}

void PurchaseLineGrid::put_line(const Record& line, const StoredLineRules& rules)
{
    const int row = add_line();
    QComboBox* items = item_combo(row);
    const QVariant item_id = line.value(QStringLiteral("inventory_item_id"));
    const QString description = line.value(QStringLiteral("description")).toString();
    // A missing key and a stored null both give a null QVariant here, and both mean that the line
    // has no item. findData gives -1 for an item no longer listed.
    int item_index = item_id.isNull() ? -1 : items->findData(QVariant(item_id.toLongLong()));
    if (item_id.isNull() && rules.link_item_by_name) {
        for (const qint64 id : item_order_) {
            // The comparison is exact, including case. If a product and a service share the name,
            // the product wins because it comes first.
            if (items_.value(id).name == description) {
                item_index = items->findData(QVariant(id));
                break;
            }
        }
    }
    // Picking the item runs _on_item_selected at once, so it has to come before the stored values
    // are written. With a catalogue price of 12.00 and a stored price of 10.50, the row briefly
    // holds 12.00 and ends at 10.50.
    if (item_index > 0)
        items->setCurrentIndex(item_index);
    description_input(row)->setText(description);
    const QString account = line.value(QStringLiteral("account_code")).toString().trimmed();
    QComboBox* nominal = nominal_code_combo(row);
    pick_listed_code(nominal, account);
    if (rules.keep_chart_account && !account.isEmpty() && nominal->findData(account) <= 0) {
        const std::optional<QString> name = purchase::chart_account_name(db_, account);
        // Drops a nominal code the item pick may have chosen. It must precede setEditText, because
        // changing the index replaces the edit text.
        nominal->setCurrentIndex(0);
        if (!name) {
            nominal->setEditText(account);
        } else {
            const QString text = account + QStringLiteral(" - ") + *name;
            nominal->setEditText(text);
            // The code and the exact text shown are kept together on the combo, so that
            // resolved_nominal_code can tell whether the user has changed the text since.
            nominal->setProperty("kept_account_code", account);
            nominal->setProperty("kept_account_text", text);
        }
    }
    quantity_input(row)->setValue(line.value(QStringLiteral("quantity")).toDouble());
    unit_price_input(row)->setValue(line.value(QStringLiteral("unit_price")).toDouble());
    _update_line_total(row);
}

// Fills the row from the catalogue. Going back to the prompt clears the nominal code but leaves
// description and price as they are.
void PurchaseLineGrid::_on_item_selected(int row)
{
    if (row < 0)
        return;
    const QComboBox* items = item_combo(row);
    if (items->currentIndex() <= 0) {
        nominal_code_combo(row)->setCurrentIndex(0);
        return;
    }
    const qint64 id = items->currentData().toLongLong();
    const inventory::Item item = items_.value(id);
    description_input(row)->setText(item.description.isEmpty() ? item.name : item.description);
    unit_price_input(row)->setValue(_catalogue_price_in_currency(id));
    pick_listed_code(nominal_code_combo(row), item.account_code);
    _update_line_total(row);
}


void PurchaseLineGrid::_update_line_total(int row)
{
    // The row is negative when the sending widget is no longer found in the grid.
    if (row < 0)
        return;
    QLabel* label = line_total_label(row);
    if (!label)
        return;
    label->setText(format_money(round_money(quantity_input(row)->value() * unit_price_input(row)->value()), symbol_));
    emit total_changed(total());
}

// Blank rows are returned too; nothing is filtered or checked here.
QVector<purchase::LineInput> PurchaseLineGrid::lines() const
{
    QVector<purchase::LineInput> lines;
    for (int row = 0; row < rowCount(); ++row) {
        purchase::LineInput line;
        const QComboBox* items = item_combo(row);
        if (items->currentIndex() > 0)
            line.inventory_item_id = items->currentData().toLongLong();
        // The code may be empty, which confirm_missing_nominal_codes asks about.
        line.account_code = resolved_nominal_code(row);
        line.description = description_input(row)->text();
        line.quantity = quantity_input(row)->value();
        line.unit_price = unit_price_input(row)->value();
        lines.append(line);
    }
    return lines;
}

// Rounds per row so that the sum agrees with the totals shown. With rounding to two decimals,
// three rows of 0.33 at 0.10 give 0.03 each and 0.09 together, where the unrounded sum 0.099 would
// give 0.10. The last rounding removes the residue of adding doubles.
double PurchaseLineGrid::total() const
{
    double sum = 0.0;
    for (int row = 0; row < rowCount(); ++row)
        sum += round_money(quantity_input(row)->value() * unit_price_input(row)->value());
    return round_money(sum);
}

QString PurchaseLineGrid::resolved_nominal_code(int row) const
{
    const QComboBox* nominal = nominal_code_combo(row);
    // A listed code comes first; the kept account is a fallback for when the combo yields none.
    const QString code = picked_or_typed_code(nominal);
    if (!code.isEmpty())
        return code;
    // A stored account outside the list stays while its text is left as shown.
    const QString kept_text = nominal->property("kept_account_text").toString();
    if (!kept_text.isEmpty() && nominal->currentText().trimmed() == kept_text)
        return nominal->property("kept_account_code").toString();
    return QString();
}

// With no question to ask it returns true without a dialog. The default answer is No, so a hasty
// Enter does not accept missing codes.
bool PurchaseLineGrid::confirm_missing_nominal_codes(QWidget* parent) const
{
    const QString question = purchase::nominal_code_required_text(db_, lines());
    if (question.isEmpty())
        return true;
    return user_interaction().ask_yes_no(parent, purchase::nominal_code_required_title, question,
                                         UserInteraction::Answer::No);
}

// These accessors return null for a row that does not exist or a cell without the expected widget.
// Most callers here use the result unchecked, so they must pass a complete row.
QComboBox* PurchaseLineGrid::nominal_code_combo(int row) const { return _cell<QComboBox>(row, NominalCode); }
QComboBox* PurchaseLineGrid::item_combo(int row) const { return _cell<QComboBox>(row, Item); }
QLineEdit* PurchaseLineGrid::description_input(int row) const { return _cell<QLineEdit>(row, Description); }
PurchaseSpinBox* PurchaseLineGrid::quantity_input(int row) const { return _cell<PurchaseSpinBox>(row, Quantity); }
PrefixedAmountInput* PurchaseLineGrid::unit_price_input(int row) const
{
    return _cell<PrefixedAmountInput>(row, UnitPrice);
}
QLabel* PurchaseLineGrid::line_total_label(int row) const { return _cell<QLabel>(row, LineTotal); }
QPushButton* PurchaseLineGrid::delete_button(int row) const { return _cell<QPushButton>(row, Actions); }
