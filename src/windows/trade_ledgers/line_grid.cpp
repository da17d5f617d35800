/*
 * Builds an editable table of document lines in which each cell is a live widget, and reads the
 * lines back out of those widgets. No separate model of the lines is kept: totals, codes and
 * quantities are read from the cells when asked for. Logical columns are turned into positions
 * through columns_, so a rule can move the item list without touching the other code. An edit
 * travels from the widget's signal to its current row, then to the line total, the column widths
 * and lines_changed. Filling a stored line uses the same cells, but keeps the item's catalogue
 * values from replacing the stored ones.
 */
#include "windows/trade_ledgers/line_grid.h"

#include "core/amount_text.h"
#include "core/document_totals.h"
#include "widgets/column_fit.h"
#include "widgets/entry_fields.h"
#include "widgets/fitted_line_edit.h"
#include "widgets/prefixed_amount_input.h"
#include "widgets/readable_combo.h"
#include "widgets/decimal_spin_box.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>

#include <algorithm>

namespace {

const QString kSelectNominalCode = QStringLiteral("-- Select N/C --");

LineGridRules make_sales_rules()
{
    LineGridRules rules;
    rules.nominal_header = QStringLiteral("N/C");
    rules.quantity_header = QStringLiteral("Qty");
    rules.delete_text_colour = QStringLiteral("black");
    rules.typed_codes_as_typed = true;
    rules.show_codes_from_start = true;
    return rules;
}

LineGridRules make_purchase_rules()
{
    LineGridRules rules;
    rules.nominal_header = QStringLiteral("Nominal Code");
    rules.quantity_header = QStringLiteral("Quantity");
    rules.spin_box_quantities = true;
    rules.delete_text_colour = QStringLiteral("white");
    rules.reshow_prices_on_new_sign = true;
    return rules;
}

// Starts from the sales rules, so a change made there also reaches invoices unless it is
// overridden here. The headers "N/C" and "Qty" and the black "Delete" text are inherited.
LineGridRules make_invoice_rules()
{
    LineGridRules rules = make_sales_rules();
    rules.typed_codes_as_typed = false;
    rules.show_codes_from_start = false;
    rules.reshow_prices_on_new_sign = true;
    rules.item_header = QStringLiteral("From Item");
    rules.item_column_last = true;
    rules.item_prompt = QStringLiteral("-- Or Select Item --");
    rules.description_placeholder = QStringLiteral("Type description...");
    rules.buttons_take_return = true;
    rules.tell_added_lines = false;
    rules.unlisted_codes_show_item_account = false;
    return rules;
}

// A long "{code} - {name}" shows from its code, not scrolled to its end.
void show_from_start(QComboBox* combo)
{
    if (combo->lineEdit())
        combo->lineEdit()->setCursorPosition(0);
}

}  // namespace

const LineGridRules& sales_line_grid_rules()
{
    // The grid keeps a reference to its rules, not a copy. A static object outlives every grid
    // built on it; a temporary would leave that reference dangling.
    static const LineGridRules rules = make_sales_rules();
    return rules;
}

const LineGridRules& purchase_line_grid_rules()
{
    static const LineGridRules rules = make_purchase_rules();
    return rules;
}

const LineGridRules& invoice_line_grid_rules()
{
    static const LineGridRules rules = make_invoice_rules();
    return rules;
}

LineGrid::LineGrid(const LineGridRules& rules, QVector<trade::AccountChoice> accounts, QVector<trade::LineItem> items,
                   const QString& home_sign, QWidget* parent)
    : QTableWidget(0, ColumnCount, parent),
      rules_(rules),
      accounts_(std::move(accounts)),
      items_(std::move(items)),
      home_sign_(home_sign)
{
    for (int logical = 0; logical < ColumnCount; ++logical)
        columns_[logical] = logical;
    // Columns after the item list move one place left and the list takes the last place. With
    // seven columns, Description goes from 2 to 1, Actions from 6 to 5 and Item from 1 to 6;
    // NominalCode stays at 0.
    if (rules_.item_column_last) {
        for (int logical = Item + 1; logical < ColumnCount; ++logical)
            columns_[logical] = logical - 1;
        columns_[Item] = ColumnCount - 1;
    }
    const QString titles[ColumnCount] = {rules_.nominal_header, rules_.item_header, QStringLiteral("Description"),
                                         rules_.quantity_header, QStringLiteral("Unit Price"), QStringLiteral("Total"),
                                         QStringLiteral("Actions")};
    QStringList labels;
    // Runs the mapping backwards: the index at which a position is found in columns_ is the
    // logical column standing there. With the item list last, position 6 is found at index 1,
    // which gives the item title. This works because columns_ holds each position exactly once.
    for (int at = 0; at < ColumnCount; ++at)
        labels << titles[std::find(columns_, columns_ + ColumnCount, at) - columns_];
    setHorizontalHeaderLabels(labels);
    // Account names, prices and seven-digit totals whole; the description takes what the other
    // columns leave, and gives way first when they leave too little.
    fit_columns_in_view(this, {columns_[Description]}, columns_[Description]);
    verticalHeader()->setDefaultSectionSize(36);
}

void LineGrid::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    _fit_columns();
}

void LineGrid::_fit_columns()
{
    // Cells are measured in the styles they are drawn with, which they have once shown; the first
    // showing fits them all.
    if (!isVisible())
        return;
    fit_columns_in_view(this, {columns_[Description]}, columns_[Description]);
    emit contents_width_changed();
}

void LineGrid::set_item_price(std::function<double(double)> item_price) { item_price_ = std::move(item_price); }

// The new sign goes into every price's prefix and every line total, but the amounts are not
// converted; reprice_items is what fetches new item prices. The signal at the end also covers a
// grid with no rows, where no line total is updated to send one.
void LineGrid::set_symbol(const QString& symbol)
{
    symbol_ = symbol;
    for (int row = 0; row < rowCount(); ++row) {
        PrefixedAmountInput* price = _cells(row).unit_price;
        // The prefix has to change before the value is set again and before the field is measured,
        // as both depend on it.
        price->_prefix = symbol_ + QLatin1Char(' ');
        if (rules_.reshow_prices_on_new_sign)
            price->setValue(price->value());
        _fit_price(price);
        _update_line_total(row);
    }
    emit lines_changed();
}

QWidget* LineGrid::_make_quantity()
{
    if (rules_.spin_box_quantities) {
        auto* quantity = new DecimalSpinBox;
        quantity->setRange(0.0, 999999.0);
        quantity->setDecimals(2);
        // Set before the connection below, so that filling in the starting quantity does not set
        // off a total for a cell that is not yet in the grid.
        quantity->setValue(1.0);
        connect(quantity, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                [this, quantity] { _update_line_total(row_of_cell_widget(this, quantity)); });
        return quantity;
    }
    PrefixedAmountInput* quantity =
        create_amount_input(QStringLiteral("0.00"), QStringLiteral("1.00"), 0.0, 999999.0, 2, QString());
    // As wide as the largest quantity it takes, not a line edit's usual width.
    quantity->setMaximumWidth(line_edit_width_for(quantity, QStringLiteral("999,999.00")));
    quantity->setValue(1);
    connect(quantity, &QLineEdit::textChanged, this,
            [this, quantity] { _update_line_total(row_of_cell_widget(this, quantity)); });
    return quantity;
}

// Builds the widgets under their logical columns first, then places them, and only then connects
// the handlers that need a row. A handler that looked up its row before the cell was placed would
// find none. The number returned is valid until a line above is deleted.
int LineGrid::add_line()
{
    const int row = rowCount();
    insertRow(row);
    QWidget* cells[ColumnCount] = {};

    auto* nominal = new QComboBox;
    // The prompt is entry 0 and carries no account code, while each account entry carries its code
    // as data. Lookups by code therefore treat a result of 0 or less as no account.
    nominal->addItem(kSelectNominalCode);
    for (const trade::AccountChoice& account : accounts_)
        nominal->addItem(account.code + QStringLiteral(" - ") + account.name, account.code);
    make_searchable_combo(nominal);
    cells[NominalCode] = nominal;

    auto* items = new QComboBox;
    items->addItem(rules_.item_prompt);
    // The id travels with the entry, so a pick is traced back to the catalogue by id and not by
    // its shown text, which two items could share.
    for (const trade::LineItem& item : items_)
        items->addItem(trade::line_item_text(item, home_sign_), QVariant(item.id));
    apply_readable_combo_stylesheet(items);
    cells[Item] = items;

    // Asks for room for its whole placeholder.
    auto* description = new FittedLineEdit;
    description->setPlaceholderText(rules_.description_placeholder);
    connect(description, &QLineEdit::textChanged, this, &LineGrid::_fit_columns);
    cells[Description] = description;

    cells[Quantity] = _make_quantity();

    PrefixedAmountInput* price = create_amount_input(QStringLiteral("0.00"), QStringLiteral("0.00"), 0.0,
                                                     AmountInput::kDefaultMaximum, 2, symbol_ + QLatin1Char(' '));
    cells[UnitPrice] = price;

    auto* total = new QLabel(symbol_ + QStringLiteral("0.00"));
    total->setTextFormat(Qt::PlainText);
    cells[LineTotal] = total;

    auto* remove = new QPushButton(QStringLiteral("Delete"));
    if (!rules_.buttons_take_return)
        remove->setAutoDefault(false);
    remove->setStyleSheet(QStringLiteral("QPushButton { font-size: 10px; padding: 2px 8px; background-color: #e74c3c; "
                                         "color: %1; }")
                              .arg(rules_.delete_text_colour));
    cells[Actions] = remove;

    // Put in from left to right, which is also the order Tab moves through them.
    for (int at = 0; at < ColumnCount; ++at)
        setCellWidget(row, at, cells[std::find(columns_, columns_ + ColumnCount, at) - columns_]);

    // Each list as wide as what it shows, not as its longest entry: the drop-down shows the
    // entries whole.
    for (QComboBox* combo : {nominal, items}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(0);
        connect(combo, &QComboBox::currentTextChanged, this, [this, combo] { _fit_list(combo); });
        _fit_list(combo);
    }
    _fit_price(price);

    // Each handler finds its row anew: deleting a line above moves it.
    connect(price, &QLineEdit::textChanged, this, [this, price] {
        _fit_price(price);
        _update_line_total(row_of_cell_widget(this, price));
    });
    connect(items, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this, items] { _on_item_picked(row_of_cell_widget(this, items)); });
    connect(remove, &QPushButton::clicked, this, [this, remove] {
        // The row is looked up at the click and is negative if the button is no longer in the
        // grid. The widths are fitted again even so, because the deleted line may have held the
        // widest cell.
        const int at = row_of_cell_widget(this, remove);
        if (at >= 0)
            removeRow(at);
        _fit_columns();
        emit lines_changed();
    });
    if (rules_.tell_added_lines)
        emit lines_changed();
    return row;
}

// Appends a line and fills it in a fixed order: the item first, because the account may have to be
// taken from it, then the account, then the line's own text and numbers. An item that is no longer
// offered leaves the list at its prompt, and the other stored values still go in.
void LineGrid::put_line(const StoredLine& line)
{
    const int row = add_line();
    QComboBox* items = _cells(row).item;
    if (line.item_id) {
        if (const std::optional<int> position = item_position(*line.item_id)) {
            // The stored values below win over what picking the item would put in the line.
            const QSignalBlocker blocker(items);
            // One is added because the prompt takes entry 0: the item at position 2 of items_ is
            // entry 3 of the list.
            items->setCurrentIndex(*position + 1);
        }
    }
    QComboBox* nominal = _cells(row).nominal_code;
    QString code = line.account_code;
    // findData gives -1 for a missing code, and 0 would be the prompt, so both count as unlisted.
    // Only an unlisted code that comes with a label is shown as free text here; a listed one is
    // picked below as a normal entry.
    if (!code.isEmpty() && nominal->findData(code) <= 0 && !line.account_label.isEmpty()) {
        nominal->setEditText(line.account_label);
        // A label naming the account keeps it for the save while it is left as shown.
        if (line.account_label != code) {
            // Both values are kept on the list widget itself, so they go when the line is deleted.
            // resolved_nominal_code compares the text with what is shown then and hands back the
            // code only if they still match.
            nominal->setProperty("kept_account_code", code);
            nominal->setProperty("kept_account_text", line.account_label);
        }
    } else {
        // An empty code falls back on the picked item's account under any rules. An unlisted code
        // without a label does so only where the rules allow it; otherwise the code goes to
        // pick_listed_code as it is.
        if (code.isEmpty() || (nominal->findData(code) <= 0 && rules_.unlisted_codes_show_item_account)) {
            const std::optional<trade::LineItem> item = picked_item(row);
            code = item ? item->account_code : QString();
        }
        pick_listed_code(nominal, code);
    }
    if (!code.isEmpty() && rules_.show_codes_from_start)
        show_from_start(nominal);
    _cells(row).description->setText(line.description);
    _set_quantity(row, line.quantity);
    _cells(row).unit_price->setValue(line.unit_price);
    // Called outright because setting a value equal to the one already there sends no change
    // signal. A stored line with quantity 1 and price 0 matches a fresh line exactly.
    _update_line_total(row);
}

void LineGrid::reprice_items(const std::function<double(double)>& price)
{
    // A function passed in wins over the one set earlier, for this call only. With neither, the
    // item's home price goes in unconverted.
    const std::function<double(double)>& priced = price ? price : item_price_;
    for (int row = 0; row < rowCount(); ++row) {
        // A line without an item keeps its typed price, since there is no catalogue price to take
        // anew. A line with one loses any price typed over it.
        if (const std::optional<trade::LineItem> item = picked_item(row))
            _cells(row).unit_price->setValue(priced ? priced(item->unit_price) : item->unit_price);
        _update_line_total(row);
    }
    emit lines_changed();
}

double LineGrid::total() const
{
    DocumentTotal total;
    for (int row = 0; row < rowCount(); ++row)
        total.add_line(quantity(row), _cells(row).unit_price->value());
    return total.total();
}

QVector<trade::DocumentLineInput> LineGrid::lines() const
{
    QVector<trade::DocumentLineInput> lines;
    // Every row is handed on, an untouched one included; nothing is filtered or checked here. The
    // item's own account goes along beside the line's resolved one, so the receiver can tell them
    // apart.
    for (int row = 0; row < rowCount(); ++row) {
        trade::DocumentLineInput line;
        if (const std::optional<trade::LineItem> item = picked_item(row)) {
            line.inventory_item_id = item->id;
            line.item_account_code = item->account_code;
        }
        line.account_code = resolved_nominal_code(row);
        line.description = _cells(row).description->text();
        line.quantity = quantity(row);
        line.unit_price = _cells(row).unit_price->value();
        lines.append(line);
    }
    return lines;
}

std::optional<int> LineGrid::item_position(qint64 item_id) const
{
    // Items are searched by id from the front, so the first of two entries with the same id is the
    // one found.
    for (int i = 0; i < items_.size(); ++i) {
        if (items_.at(i).id == item_id)
            return i;
    }
    return std::nullopt;
}

QString LineGrid::resolved_nominal_code(int row) const
{
    const QComboBox* nominal = _cells(row).nominal_code;
    const QString code = rules_.typed_codes_as_typed ? picked_or_typed_any_code(nominal) : picked_or_typed_code(nominal);
    if (!code.isEmpty())
        return code;
    // A stored account outside the list stays while its text is left as shown.
    const QString kept_text = nominal->property("kept_account_text").toString();
    // Reached only when the list itself yields no code, so a listed account picked later wins over
    // the kept one. Editing the label drops the kept code, but blanks around it do not.
    if (!kept_text.isEmpty() && nominal->currentText().trimmed() == kept_text)
        return nominal->property("kept_account_code").toString();
    return QString();
}

double LineGrid::quantity(int row) const
{
    // The cast gives null when the cell holds an amount field, so the widget itself decides which
    // branch is taken and the rules need not be asked again. The row must exist, because the
    // second branch uses its cell without a check.
    if (const auto* spin = _cell<QDoubleSpinBox>(row, Quantity))
        return spin->value();
    return _cell<PrefixedAmountInput>(row, Quantity)->value();
}

void LineGrid::_set_quantity(int row, double quantity)
{
    if (auto* spin = _cell<QDoubleSpinBox>(row, Quantity))
        spin->setValue(quantity);
    else
        _cell<PrefixedAmountInput>(row, Quantity)->setValue(quantity);
}

// Looks the widgets up afresh at each call, because rows shift when a line is deleted. For a row
// outside the grid every pointer is null, so callers must pass an existing row or check first.
LineGrid::Cells LineGrid::_cells(int row) const
{
    Cells cells;
    cells.nominal_code = _cell<QComboBox>(row, NominalCode);
    cells.item = _cell<QComboBox>(row, Item);
    // FittedLineEdit has no meta-object of its own for qobject_cast.
    cells.description = dynamic_cast<FittedLineEdit*>(cellWidget(row, columns_[Description]));
    cells.quantity = cellWidget(row, columns_[Quantity]);
    cells.unit_price = _cell<PrefixedAmountInput>(row, UnitPrice);
    cells.line_total = _cell<QLabel>(row, LineTotal);
    cells.remove = _cell<QPushButton>(row, Actions);
    return cells;
}

int LineGrid::width_for_contents() const
{
    // An empty field that is never shown supplies the least width, so a grid without lines still
    // leaves room for the placeholder. Each line can then only raise that figure.
    FittedLineEdit empty;
    empty.setPlaceholderText(rules_.description_placeholder);
    int description = empty.sizeHint().width();
    for (int row = 0; row < rowCount(); ++row) {
        const FittedLineEdit* field = _cells(row).description;
        description = std::max({description, field->sizeHint().width(), field->width_for(field->text())});
    }
    return table_width_for_contents(this, {{columns_[Description], description}});
}

std::optional<trade::LineItem> LineGrid::picked_item(int row) const
{
    const QComboBox* items = _cells(row).item;
    // Index 0 is the prompt and -1 means no entry at all, so both count as nothing picked. The
    // item is returned as a copy, and changing it does not alter the catalogue held by the grid.
    if (!items || items->currentIndex() <= 0)
        return std::nullopt;
    const std::optional<int> position = item_position(items->currentData().toLongLong());
    if (!position)
        return std::nullopt;
    return items_.at(*position);
}

void LineGrid::_on_item_picked(int row)
{
    if (row < 0)
        return;
    const std::optional<trade::LineItem> item = picked_item(row);
    // Going back to the prompt clears the account but leaves the description and price, which may
    // have been typed by hand.
    if (!item) {
        _cells(row).nominal_code->setCurrentIndex(0);
        return;
    }
    _cells(row).description->setText(trade::line_item_description(*item));
    // With a function that multiplies by 1.25, a home price of 10.00 goes in as 12.50. The
    // quantity is left alone.
    _cells(row).unit_price->setValue(item_price_ ? item_price_(item->unit_price) : item->unit_price);
    pick_listed_code(_cells(row).nominal_code, item->account_code);
    if (rules_.show_codes_from_start)
        show_from_start(_cells(row).nominal_code);
    _update_line_total(row);
}

void LineGrid::_update_line_total(int row)
{
    // A widget's handler passes a negative row when its cell is not in the grid, so there is no
    // line to update.
    if (row < 0)
        return;
    QLabel* label = _cells(row).line_total;
    if (!label)
        return;
    label->setText(format_money(_line_amount(row), symbol_));
    // The column follows a longer total at once.
    _fit_columns();
    emit lines_changed();
}

void LineGrid::_fit_list(QComboBox* combo)
{
    const QString shown = combo->currentIndex() >= 0 ? combo->itemText(combo->currentIndex()) : QString();
    // Takes the widest of three texts: the prompt, the current entry and the text in the field.
    // The last two differ while someone types into a searchable list, as the field's text then
    // need not match any entry.
    combo->setMinimumWidth(std::max({combo_width_for(combo, combo->itemText(0)), combo_width_for(combo, shown),
                                     combo_width_for(combo, combo->currentText())}));
    // The scroll bar's width is added so that it does not cover the end of the longest entry. The
    // completer's popup is a separate view and needs the same width set on it.
    const int entries = combo->view()->sizeHintForColumn(0) + combo->view()->verticalScrollBar()->sizeHint().width();
    combo->view()->setMinimumWidth(entries);
    if (QCompleter* completer = combo->completer())
        completer->popup()->setMinimumWidth(entries);
    _fit_columns();
}

void LineGrid::_fit_price(PrefixedAmountInput* price)
{
    // The prefix is measured too, so with "£ " the field has room for "£ 9,999,999.99". A price of
    // 12,345,678.00 is longer than that and raises the limit by its own text.
    price->setMaximumWidth(std::max(line_edit_width_for(price, price->_prefix + QStringLiteral("9,999,999.99")),
                                    line_edit_width_for(price, price->text())));
    _fit_columns();
}

double LineGrid::_line_amount(int row) const
{
    // Reads the same two cells as total(), so a label and the document's total start from the same
    // figures.
    return document_line_total(quantity(row), _cells(row).unit_price->value());
}
