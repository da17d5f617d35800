#pragma once

#include "storage/sqlite_connection.h"

#include <QWidget>

#include <optional>

class BasePage;
class QLineEdit;
class QTableWidget;

// The purchase page's "Suppliers" tab: the supplier register with its search, and adding,
// editing and deleting a supplier, the reserved accountant supplier locked. A row's "Statement"
// and "Payment" go to the page, which owns the statement and the payments.
class SuppliersTab : public QWidget {
    Q_OBJECT
public:
    explicit SuppliersTab(BasePage& page);

    void load_suppliers();
    void filter_suppliers();
    // Add (no record) or edit (a supplier record).
    void show_add_supplier_dialog(const std::optional<Record>& supplier = std::nullopt);
    void edit_supplier(const Record& supplier);
    void delete_supplier(qint64 supplier_id);

    Records all_suppliers;
    QLineEdit* supplier_search_input = nullptr;
    QTableWidget* suppliers_table = nullptr;

signals:
    void statement_requested(const Record& supplier);
    void payment_requested(const Record& supplier);
    // After each fill: whether any supplier shows (the page's exports need one).
    void rows_shown(bool any);

private:
    // The actions cell of one supplier row.
    QWidget* _supplier_actions(const Record& supplier, bool locked);

    BasePage& page;
};
