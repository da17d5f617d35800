#pragma once

#include "services/inventory/items.h"
#include "services/purchase/purchase_lines.h"
#include "storage/sqlite_connection.h"

#include <QHash>
#include <QTableWidget>

#include <functional>

class DatabaseService;
class PrefixedAmountInput;
class PurchaseSpinBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The line grid of the purchase documents (bills, purchase orders, debit notes): one row a line,
// "Nominal Code", "Item", "Description", "Quantity", "Unit Price", "Total", "Actions". The
// document's dialog tells it the currency sign and how to reach the rate catalogue prices are
// converted at; the grid keeps the row totals and says when the total changes.
class PurchaseLineGrid : public QTableWidget {
    Q_OBJECT
public:
    enum Column { NominalCode, Item, Description, Quantity, UnitPrice, LineTotal, Actions, ColumnCount };

    explicit PurchaseLineGrid(DatabaseService& db, QWidget* parent = nullptr);

    // The sign of the document's currency, shown before prices (with a blank) and totals.
    void set_symbol(const QString& symbol);
    const QString& symbol() const { return symbol_; }
    // Home-currency units per unit of the document's currency, asked whenever a catalogue price is
    // put into a row; 1.0 until set.
    void set_rate_source(std::function<double()> rate_source);
    // Every row that carries an item gets the item's catalogue price anew at the current rate;
    // rows without an item keep their price.
    void reprice_items();

    // Appends an empty row; returns its index.
    int add_line();
    // How a stored line's row is filled beyond what every document does.
    struct StoredLineRules {
        // An account outside the list but in the chart is shown "{code} - {name}" and kept by the
        // save; one not in the chart is shown as its bare code and resolved anew.
        bool keep_chart_account = false;
        // A line without an item takes the first catalogue item named as its description.
        bool link_item_by_name = false;
    };
    // Appends a row holding a stored or copied line: its item picked when it is still listed
    // (filling the row from the catalogue), then its own description, account (when listed),
    // quantity and price, which win.
    void put_line(const Record& line, const StoredLineRules& rules);
    void put_line(const Record& line) { put_line(line, StoredLineRules()); }

    // The rows as the save takes them.
    QVector<purchase::LineInput> lines() const;
    // The sum of the rows' rounded totals.
    double total() const;
    // The rows' nominal code: the picked entry, a listed code typed before " - ", or the kept
    // account of a stored line while its text is shown; empty when none.
    QString resolved_nominal_code(int row) const;
    // Asks "Nominal Code Required" when rows resolved no code; true when there are none or the
    // answer is Yes.
    bool confirm_missing_nominal_codes(QWidget* parent) const;

    QComboBox* nominal_code_combo(int row) const;
    QComboBox* item_combo(int row) const;
    QLineEdit* description_input(int row) const;
    PurchaseSpinBox* quantity_input(int row) const;
    PrefixedAmountInput* unit_price_input(int row) const;
    QLabel* line_total_label(int row) const;
    QPushButton* delete_button(int row) const;

signals:
    // A row's total changed, or a row came or went.
    void total_changed(double total);

private:
    template <typename Widget>
    Widget* _cell(int row, Column column) const
    {
        return qobject_cast<Widget*>(cellWidget(row, column));
    }
    double _catalogue_price_in_currency(qint64 item_id) const;
    void _on_item_selected(int row);
    void _update_line_total(int row);

    DatabaseService& db_;
    QString symbol_ = QStringLiteral("£");
    std::function<double()> rate_source_;
    QVector<purchase::AccountChoice> accounts_;
    QHash<qint64, inventory::Item> items_;
    QVector<qint64> item_order_;
    QHash<qint64, QString> item_kinds_;
};
