#pragma once

#include "storage/sqlite_connection.h"

#include <QWidget>

#include <optional>

class BasePage;
class QLineEdit;
class QTableWidget;

// The sales page's "Customers" tab: the customer register with its search, and adding, editing
// and deleting a customer. A row's "Statement" and "Payment" go to the page, which owns the
// statement and the receipts.
class CustomersTab : public QWidget {
    Q_OBJECT
public:
    explicit CustomersTab(BasePage& page);

    void load_customers();
    void filter_customers();
    // Add (no record) or edit (a customer record).
    void show_add_customer_dialog(const std::optional<Record>& customer = std::nullopt);
    void edit_customer(const Record& customer);
    void delete_customer(qint64 customer_id);

    Records all_customers;
    QTableWidget* customers_table = nullptr;
    QLineEdit* customer_search_input = nullptr;

signals:
    void statement_requested(const Record& customer);
    void payment_requested(const Record& customer);
    // After each fill: whether any customer shows (the page's exports need one).
    void rows_shown(bool any);

private:
    // The actions cell of one customer row.
    QWidget* _customer_actions(const Record& customer);

    BasePage& page;
};
