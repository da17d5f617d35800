#pragma once

#include "services/trade_ledgers/document_entry.h"
#include "widgets/fitted_line_edit.h"

#include <QTableWidget>

#include <functional>
#include <optional>

class PrefixedAmountInput;
class QComboBox;
class QLabel;
class QPushButton;
class QShowEvent;

namespace testing_support {
class LineGridDriver;
}

// How a ledger's line grid differs from the other's; everything else is the same grid.
struct LineGridRules {
    QString nominal_header;  // "N/C", "Nominal Code"
    QString quantity_header;  // "Qty", "Quantity"
    // Quantities in a decimal spin box without buttons (purchase), else in an amount field.
    bool spin_box_quantities = false;
    QString delete_text_colour;  // of the red "Delete" button
    // A new currency sign re-shows the prices at once (purchase); else from their next value.
    bool reshow_prices_on_new_sign = false;
    // A typed code that no entry carries is handed on as typed, for the save to check against the
    // chart (sales); else only a listed code, or a stored line's kept account, counts.
    bool typed_codes_as_typed = false;
    // A long "{code} - {name}" shows from its code once filled in (sales).
    bool show_codes_from_start = false;
    // The invoice's own grid: the item list stands last as "From Item".
    QString item_header = QStringLiteral("Item");
    bool item_column_last = false;
    QString item_prompt = QStringLiteral("-- Select Item --");
    QString description_placeholder = QStringLiteral("Description (auto-filled from item)");
    // "Add Line" and "Delete" take Return while focused, as a dialog's buttons do by default; else
    // Return goes to OK.
    bool buttons_take_return = false;
    // Appending an empty line is told through lines_changed.
    bool tell_added_lines = true;
    // A stored line whose code the list lacks shows its item's account; else none.
    bool unlisted_codes_show_item_account = true;
};
const LineGridRules& sales_line_grid_rules();
const LineGridRules& purchase_line_grid_rules();
const LineGridRules& invoice_line_grid_rules();

// The line grid of the trade documents: one row a line, the nominal code, "Item", "Description",
// the quantity, "Unit Price", "Total", "Actions" (the item list last where the rules say so). Picking an item fills the line from the
// catalogue at the price `item_price` gives for the item's home price; "Delete" removes the line
// it stands in at the time of the click. Every change of the lines is told through lines_changed.
// Every column follows its title and its widest cell (an account, a seven-digit total), and the
// description takes what is left; short of room, the description alone gives way, down to its
// title. The columns follow every change of a cell, as they do when the grid is first shown.
class LineGrid : public QTableWidget {
    Q_OBJECT
public:
    enum Column { NominalCode, Item, Description, Quantity, UnitPrice, LineTotal, Actions, ColumnCount };

    LineGrid(const LineGridRules& rules, QVector<trade::AccountChoice> accounts, QVector<trade::LineItem> items,
             const QString& home_sign, QWidget* parent = nullptr);

    // Turns an item's home price into the document's currency; the home price until set.
    void set_item_price(std::function<double(double)> item_price);
    // The sign of the document's currency, shown before prices (with a blank) and totals.
    void set_symbol(const QString& symbol);
    const QString& symbol() const { return symbol_; }
    // Appends an empty line; returns its row.
    int add_line();

    // A stored or copied line put back: its item picked without filling the line, then its own
    // account (the item's when it has none), description, quantity and price.
    struct StoredLine {
        std::optional<qint64> item_id;
        QString account_code;
        // How an account the list does not offer shows ("{code} - {name}", or the bare code when
        // the chart lacks it); empty leaves such an account out, the item's showing instead.
        QString account_label;
        QString description;
        double quantity = 1.0;
        double unit_price = 0.0;
    };
    void put_line(const StoredLine& line);

    // The lines with an item take its price anew (a new currency or rate): from `price` of the
    // item's home price when given, else from the item price set.
    void reprice_items(const std::function<double(double)>& price = {});

    // The document's total as the save stores it: the lines' totals, each to pennies, summed.
    double total() const;
    QVector<trade::DocumentLineInput> lines() const;
    const QVector<trade::LineItem>& items() const { return items_; }
    // The position in items() of the item with that id; none when it is not offered.
    std::optional<int> item_position(qint64 item_id) const;

    // A row's nominal code as the save takes it; empty when none.
    QString resolved_nominal_code(int row) const;
    double quantity(int row) const;

    // The catalogue item a row has picked, or none.
    std::optional<trade::LineItem> picked_item(int row) const;

    const LineGridRules& rules() const { return rules_; }
    // Where a column stands in this grid.
    int column(Column column) const { return columns_[column]; }
    // The outer width that shows every column and every line's whole description (its
    // placeholder when empty).
    int width_for_contents() const;

signals:
    void lines_changed();
    // A cell's text or a line came or went, so width_for_contents() may be larger; the columns
    // have been fitted to the grid's width again.
    void contents_width_changed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class testing_support::LineGridDriver;

    // The widgets of one line of the grid.
    struct Cells {
        QComboBox* nominal_code = nullptr;
        QComboBox* item = nullptr;
        FittedLineEdit* description = nullptr;
        // An amount field, or a spin box where the ledger's rules say so.
        QWidget* quantity = nullptr;
        PrefixedAmountInput* unit_price = nullptr;
        QLabel* line_total = nullptr;
        QPushButton* remove = nullptr;
    };
    Cells _cells(int row) const;
    template <typename Widget>
    Widget* _cell(int row, Column column) const
    {
        return qobject_cast<Widget*>(cellWidget(row, columns_[column]));
    }
    QWidget* _make_quantity();
    void _set_quantity(int row, double quantity);
    void _on_item_picked(int row);
    void _update_line_total(int row);
    double _line_amount(int row) const;
    // A list as wide as the entry it shows (never narrower than its prompt's), its drop-down as
    // wide as its longest entry; its column follows.
    void _fit_list(QComboBox* combo);
    // A price field as wide as a seven-digit price or its own text, whichever is wider.
    void _fit_price(PrefixedAmountInput* price);
    // The grid's one sizing rule, applied again after a cell changed.
    void _fit_columns();

    const LineGridRules& rules_;
    int columns_[ColumnCount];
    QVector<trade::AccountChoice> accounts_;
    QVector<trade::LineItem> items_;
    QString home_sign_;
    std::function<double(double)> item_price_;
    QString symbol_ = QStringLiteral("£");
};
