/*
 * Shows a sales document's lines as a table whose cells are live input widgets, and reads them
 * back as line inputs. The widgets are the only store of a line's values: add_line builds and
 * connects a row, put_line fills one from stored data, and lines() collects them all. Edits to
 * quantity or price run through _update_line_total, which rewrites the row's total and emits
 * lines_changed so that the owner can refresh its own totals. The closing function places such a
 * grid in a dialog with its buttons.
 */
#include "windows/sales_ledger/sales_line_grid.h"

#include "core/rounding.h"
#include "storage/money.h"
#include "widgets/entry_fields.h"
#include "widgets/prefixed_amount_input.h"
#include "widgets/readable_combo.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Both placeholders are added first and without data, so index 0 means nothing chosen. The code
// below relies on this with its tests for an index above 0.
const QString kSelectNominalCode = QStringLiteral("-- Select N/C --");
const QString kSelectItem = QStringLiteral("-- Select Item --");

}  // namespace

SalesLineGrid::SalesLineGrid(QVector<sales::AccountChoice> accounts, QVector<sales::LineItem> items,
                             const QString& home_sign, std::function<double(double)> item_price, QWidget* parent)
    : QTableWidget(0, ColumnCount, parent),
      accounts_(std::move(accounts)),
      items_(std::move(items)),
      home_sign_(home_sign),
      item_price_(std::move(item_price))
{
    setHorizontalHeaderLabels({QStringLiteral("N/C"), QStringLiteral("Item"), QStringLiteral("Description"),
                               QStringLiteral("Qty"), QStringLiteral("Unit Price"), QStringLiteral("Total"),
                               QStringLiteral("Actions")});
    QHeaderView* header = horizontalHeader();
    // A width of 0 means that no fixed size is set; that column, Description, stretches over the
    // space the others leave.
    const int widths[ColumnCount] = {105, 130, 0, 55, 90, 75, 55};
    for (int column = 0; column < ColumnCount; ++column) {
        if (widths[column] > 0)
            header->resizeSection(column, widths[column]);
    }
    header->setSectionResizeMode(Description, QHeaderView::Stretch);
    verticalHeader()->setDefaultSectionSize(36);
}

namespace {

// A long "{code} - {name}" shows from its code, not scrolled to its end.
void show_from_start(QComboBox* combo)
{
    // lineEdit() is null for a combo that is not editable.
    if (combo->lineEdit())
        combo->lineEdit()->setCursorPosition(0);
}

}  // namespace

void SalesLineGrid::set_symbol(const QString& symbol)
{
    // Stored before the loop because _update_line_total formats with symbol_, as do rows added
    // later. Each existing row emits lines_changed; an empty grid emits nothing.
    symbol_ = symbol;
    for (int row = 0; row < rowCount(); ++row) {
        unit_price_input(row)->_prefix = symbol + QLatin1Char(' ');
        _update_line_total(row);
    }
}

int SalesLineGrid::add_line()
{
    const int row = rowCount();
    insertRow(row);

    auto* nominal = new QComboBox;
    nominal->addItem(kSelectNominalCode);
    for (const sales::AccountChoice& account : accounts_)
        nominal->addItem(account.code + QStringLiteral(" - ") + account.name, account.code);
    make_searchable_combo(nominal);
    setCellWidget(row, NominalCode, nominal);

    auto* items = new QComboBox;
    items->addItem(kSelectItem);
    // Each entry's data is the item's position in items_, one less than its combo index because of
    // the placeholder: position 2 sits at index 3.
    for (int i = 0; i < items_.size(); ++i)
        items->addItem(sales::line_item_text(items_.at(i), home_sign_), i);
    apply_readable_combo_stylesheet(items);
    setCellWidget(row, Item, items);

    auto* description = new QLineEdit;
    description->setPlaceholderText(QStringLiteral("Description (auto-filled from item)"));
    setCellWidget(row, Description, description);

    PrefixedAmountInput* quantity =
        create_amount_input(QStringLiteral("0.00"), QStringLiteral("1.00"), 0.0, 999999.0, 2, QString());
    // Set before the signals are connected, so it triggers no recalculation. The label's starting
    // 0.00 is already right, since 1 times a price of 0 is 0.
    quantity->setValue(1);
    setCellWidget(row, Quantity, quantity);

    PrefixedAmountInput* price = create_amount_input(QStringLiteral("0.00"), QStringLiteral("0.00"), 0.0,
                                                     AmountInput::kDefaultMaximum, 2, symbol_ + QLatin1Char(' '));
    setCellWidget(row, UnitPrice, price);

    auto* total = new QLabel(symbol_ + QStringLiteral("0.00"));
    total->setTextFormat(Qt::PlainText);
    setCellWidget(row, LineTotal, total);

    auto* remove = new QPushButton(QStringLiteral("Delete"));
    // Without this, Enter in a dialog's input field could press this button and delete the line.
    remove->setAutoDefault(false);
    remove->setStyleSheet(
        QStringLiteral("QPushButton { font-size: 10px; padding: 2px 8px; background-color: #e74c3c; color: black; }"));
    setCellWidget(row, Actions, remove);

    // Each handler finds its row anew: deleting a line above moves it.
    connect(quantity, &QLineEdit::textChanged, this,
            [this, quantity] { _update_line_total(row_of_cell_widget(this, quantity)); });
    connect(price, &QLineEdit::textChanged, this, [this, price] { _update_line_total(row_of_cell_widget(this, price)); });
    connect(items, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this, items] { _on_item_picked(row_of_cell_widget(this, items)); });
    connect(remove, &QPushButton::clicked, this, [this, remove] {
        const int at = row_of_cell_widget(this, remove);
        if (at >= 0)
            removeRow(at);
        // Removing a row does not pass through _update_line_total, so the change has to be
        // announced here.
        emit lines_changed();
    });
    // Emitted once all the cells are in place, so a listener may call lines() straight away.
    emit lines_changed();
    return row;
}

void SalesLineGrid::put_line(const StoredLine& line)
{
    const int row = add_line();
    QComboBox* items = item_combo(row);
    // A missing or out-of-range position leaves the placeholder selected; the line's other stored
    // values are still filled in.
    if (line.item_position && *line.item_position >= 0 && *line.item_position < items_.size()) {
        // The stored values below win over what picking the item would put in the line.
        const QSignalBlocker blocker(items);
        items->setCurrentIndex(*line.item_position + 1);
    }
    QComboBox* nominal = nominal_code_combo(row);
    // The line's own code comes first, and the picked item's code is used only when the line has
    // none.
    QString code = line.account_code;
    if (code.isEmpty())
        if (const std::optional<sales::LineItem> item = picked_item(row))
            code = item->account_code;
    if (!code.isEmpty()) {
        // findData gives -1 for an unlisted code. The line's own unlisted code is then shown as
        // typed text, so it is not lost, while an unlisted code taken from the item leaves the
        // placeholder.
        const int listed = nominal->findData(code);
        if (listed > 0)
            nominal->setCurrentIndex(listed);
        else if (!line.account_code.isEmpty())
            nominal->setEditText(line.account_label.isEmpty() ? line.account_code : line.account_label);
        show_from_start(nominal);
    }
    description_input(row)->setText(line.description);
    quantity_input(row)->setValue(line.quantity);
    unit_price_input(row)->setValue(line.unit_price);
    _update_line_total(row);
}

// Starts from the item's own unit price and not from the price shown, so repeated calls do not
// compound: if item_price_ doubles, an item at 10 shows 20 each time, never 40. A price typed over
// an item's is replaced; lines without an item keep theirs.
void SalesLineGrid::reprice_item_lines()
{
    for (int row = 0; row < rowCount(); ++row) {
        if (const std::optional<sales::LineItem> item = picked_item(row))
            unit_price_input(row)->setValue(item_price_(item->unit_price));
        _update_line_total(row);
    }
}

double SalesLineGrid::total() const { return sales::document_lines_total(lines()); }

// Includes untouched rows, with quantity 1, price 0 and an empty description. The chosen account
// code and the item's own code are kept apart, because the user may have changed the first.
QVector<sales::DocumentLineInput> SalesLineGrid::lines() const
{
    QVector<sales::DocumentLineInput> lines;
    for (int row = 0; row < rowCount(); ++row) {
        sales::DocumentLineInput line;
        if (const std::optional<sales::LineItem> item = picked_item(row)) {
            line.inventory_item_id = item->id;
            line.item_account_code = item->account_code;
        }
        line.account_code = picked_or_typed_any_code(nominal_code_combo(row));
        line.description = description_input(row)->text();
        line.quantity = quantity_input(row)->value();
        line.unit_price = unit_price_input(row)->value();
        lines.append(line);
    }
    return lines;
}

QComboBox* SalesLineGrid::nominal_code_combo(int row) const { return _cell<QComboBox>(row, NominalCode); }
QComboBox* SalesLineGrid::item_combo(int row) const { return _cell<QComboBox>(row, Item); }
QLineEdit* SalesLineGrid::description_input(int row) const { return _cell<QLineEdit>(row, Description); }
PrefixedAmountInput* SalesLineGrid::quantity_input(int row) const { return _cell<PrefixedAmountInput>(row, Quantity); }
PrefixedAmountInput* SalesLineGrid::unit_price_input(int row) const
{
    return _cell<PrefixedAmountInput>(row, UnitPrice);
}
QLabel* SalesLineGrid::line_total_label(int row) const { return _cell<QLabel>(row, LineTotal); }
QPushButton* SalesLineGrid::delete_button(int row) const { return _cell<QPushButton>(row, Actions); }

std::optional<sales::LineItem> SalesLineGrid::picked_item(int row) const
{
    const QComboBox* items = item_combo(row);
    // Covers the placeholder at 0 and the -1 of a combo with no selection.
    if (!items || items->currentIndex() <= 0)
        return std::nullopt;
    const int position = items->currentData().toInt();
    if (position < 0 || position >= items_.size())
        return std::nullopt;
    return items_.at(position);
}

void SalesLineGrid::_on_item_picked(int row)
{
    if (row < 0)
        return;
    const std::optional<sales::LineItem> item = picked_item(row);
    // Going back to the placeholder clears just the nominal code; the description and price stay
    // as they were.
    if (!item) {
        nominal_code_combo(row)->setCurrentIndex(0);
        return;
    }
    description_input(row)->setText(sales::line_item_description(*item));
    unit_price_input(row)->setValue(item_price_(item->unit_price));
    pick_listed_code(nominal_code_combo(row), item->account_code);
    show_from_start(nominal_code_combo(row));
    _update_line_total(row);
}

void SalesLineGrid::_update_line_total(int row)
{
    // A negative row means that the sending widget was not found in the table.
    if (row < 0)
        return;
    QLabel* label = line_total_label(row);
    if (!label)
        return;
    // For example, quantity 3 at 2.50 shows 7.50 after the symbol.
    label->setText(format_money(quantity_input(row)->value() * unit_price_input(row)->value(), symbol_));
    emit lines_changed();
}

// The returned pointers are for the caller to use, not to delete: the widgets go to the layout and
// its parent. The totals label starts empty and nothing here fills it, so the caller has to, for
// instance on lines_changed.
LineGridSection add_line_grid_section(QDialog* dialog, QVBoxLayout* layout, const QString& title, SalesLineGrid* grid)
{
    LineGridSection section;
    auto* heading = new QLabel(title);
    heading->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(heading);
    layout->addWidget(grid);
    section.add_line = new QPushButton(QStringLiteral("Add Line"));
    section.add_line->setAutoDefault(false);
    QObject::connect(section.add_line, &QPushButton::clicked, grid, [grid] { grid->add_line(); });
    layout->addWidget(section.add_line, 0, Qt::AlignLeft);
    section.totals = new QLabel;
    section.totals->setTextFormat(Qt::PlainText);
    section.totals->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(section.totals);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    section.ok = buttons->button(QDialogButtonBox::Ok);
    // accept() is the dialog's own: it checks and saves before closing.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog] { dialog->accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return section;
}
