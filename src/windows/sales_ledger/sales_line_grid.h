#pragma once

#include "services/sales/document_lines.h"

#include <QTableWidget>

#include <functional>
#include <optional>

class PrefixedAmountInput;
class QComboBox;
class QDialog;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The line grid of the credit-note and estimate dialogs: "N/C", "Item", "Description", "Qty",
// "Unit Price", "Total", "Actions". Picking an item fills the line from the catalogue at the
// price the dialog's `item_price` gives; "Delete" removes the line it stands in at the time of
// the click. Every change of the lines is told through lines_changed.
class SalesLineGrid : public QTableWidget {
    Q_OBJECT
public:
    enum Column { NominalCode, Item, Description, Quantity, UnitPrice, LineTotal, Actions, ColumnCount };

    // `item_price` turns an item's home price into the dialog's currency at the dialog's date.
    SalesLineGrid(QVector<sales::AccountChoice> accounts, QVector<sales::LineItem> items, const QString& home_sign,
                  std::function<double(double)> item_price, QWidget* parent = nullptr);

    // The currency sign of the price prefixes and totals; a price shows a new prefix from its
    // next value.
    void set_symbol(const QString& symbol);
    // Appends an empty line; returns its row.
    int add_line();

    // A stored line put back: its item selected without its effects, then its own account (or
    // the item's when it has none), description, quantity and price.
    struct StoredLine {
        std::optional<int> item_position;
        QString account_code;
        // How an account the N/C list does not offer shows.
        QString account_label;
        QString description;
        double quantity = 1.0;
        double unit_price = 0.0;
    };
    void put_line(const StoredLine& line);

    // The lines with an item take its price again (a new currency).
    void reprice_item_lines();

    // The line amounts to two decimals, summed, as the totals show them.
    double total() const;
    QVector<sales::DocumentLineInput> lines() const;
    const QVector<sales::LineItem>& items() const { return items_; }

    QComboBox* nominal_code_combo(int row) const;
    QComboBox* item_combo(int row) const;
    QLineEdit* description_input(int row) const;
    PrefixedAmountInput* quantity_input(int row) const;
    PrefixedAmountInput* unit_price_input(int row) const;
    QLabel* line_total_label(int row) const;
    QPushButton* delete_button(int row) const;
    // The catalogue item a row has picked, or none.
    std::optional<sales::LineItem> picked_item(int row) const;

signals:
    void lines_changed();

private:
    template <typename Widget>
    Widget* _cell(int row, Column column) const
    {
        return qobject_cast<Widget*>(cellWidget(row, column));
    }
    void _on_item_picked(int row);
    void _update_line_total(int row);

    QVector<sales::AccountChoice> accounts_;
    QVector<sales::LineItem> items_;
    QString home_sign_;
    std::function<double(double)> item_price_;
    QString symbol_ = QStringLiteral("£");
};

// The lower part of the credit-note and estimate dialogs, added to `layout`: the bold `title`,
// the grid, "Add Line", the bold totals label, and OK (the dialog's accept) and Cancel.
struct LineGridSection {
    QPushButton* add_line = nullptr;
    QLabel* totals = nullptr;
    QPushButton* ok = nullptr;
};
LineGridSection add_line_grid_section(QDialog* dialog, QVBoxLayout* layout, const QString& title, SalesLineGrid* grid);
