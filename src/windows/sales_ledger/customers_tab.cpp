/*
 * Lists the customers in a searchable table and lets the user add, edit and delete them.
 * load_customers reads the register into all_customers, and filter_customers rebuilds the table
 * from that copy, so typing in the search box does not read the customers again. Each row gets its
 * own buttons: Statement and Payment leave the tab as signals, while Edit and Delete are handled
 * here. Changes go through the sales services after ensure_can_modify, and the list is then loaded
 * again.
 */
#include "windows/sales_ledger/customers_tab.h"

#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/sales/customers.h"
#include "storage/database.h"
#include "storage/money.h"
#include "windows/base_page.h"
#include "windows/page_style.h"
#include "windows/sales_ledger/customer_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Builds the controls but loads nothing, so the table stays empty until load_customers runs. The
// search box is connected before the table exists, so its text must not be set in between:
// filter_customers would use a table that is not there yet.
CustomersTab::CustomersTab(BasePage& page) : page(page)
{
    QVBoxLayout* layout = tab_layout(this);
    connect(add_button_row(layout, QStringLiteral("Add Customer")), &QPushButton::clicked, this,
            [this] { show_add_customer_dialog(); });
    customer_search_input = search_row(layout, QStringLiteral("Search by code, name, email, or phone..."));
    connect(customer_search_input, &QLineEdit::textChanged, this, [this] { filter_customers(); });
    customers_table = new QTableWidget;
    // Seven text columns and, at index 7, the buttons; filter_customers relies on this order.
    customers_table->setColumnCount(8);
    customers_table->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Name"),
                                                QStringLiteral("Contact"), QStringLiteral("Email"),
                                                QStringLiteral("Phone"), QStringLiteral("Credit Limit"),
                                                QStringLiteral("Currency"), QStringLiteral("Actions")});
    customers_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    customers_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    make_table_responsive(customers_table);
    layout->addWidget(customers_table);
}

void CustomersTab::load_customers()
{
    all_customers = sales::load_customers(*page.db);
    filter_customers();
}

void CustomersTab::filter_customers()
{
    const Records shown = sales::parties_matching(all_customers, customer_search_input->text());
    const QString symbol = home_currency_symbol(*page.db);
    // Keeps the table from repainting while its rows are rebuilt. It has to be switched on again
    // at the end, or the table would stay frozen on screen.
    customers_table->setUpdatesEnabled(false);
    // Going through zero rows drops the old items and button cells, so nothing from the previous
    // search is left in a row that is used again.
    customers_table->setRowCount(0);
    customers_table->setRowCount(shown.size());
    for (int row = 0; row < shown.size(); ++row) {
        const Record& customer = shown.at(row);
        // A text's position in this list is its column, so the order must match the headers. A
        // missing credit limit converts to 0 and is shown as a zero amount.
        const QStringList texts = {customer.value(QStringLiteral("code")).toString(),
                                   customer.value(QStringLiteral("name")).toString(),
                                   customer.value(QStringLiteral("contact_name")).toString(),
                                   customer.value(QStringLiteral("email")).toString(),
                                   customer.value(QStringLiteral("phone")).toString(),
                                   format_money(customer.value(QStringLiteral("credit_limit")).toDouble(), symbol),
                                   customer.value(QStringLiteral("currency")).toString()};
        for (int column = 0; column < texts.size(); ++column)
            customers_table->setItem(row, column, new QTableWidgetItem(texts.at(column)));
        customers_table->setCellWidget(row, 7, _customer_actions(customer));
    }
    customers_table->resizeColumnsToContents();
    customers_table->resizeRowsToContents();
    customers_table->setUpdatesEnabled(true);
    // False both for an empty register and for a search that matches nobody.
    emit rows_shown(!shown.isEmpty());
}

// The cell is created without a parent; setCellWidget in filter_customers hands it to the table,
// which then owns it together with its buttons.
QWidget* CustomersTab::_customer_actions(const Record& customer)
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
    // Adds a button to the row and returns it for connecting. With #16a085 the style gains
    // "background-color: #16a085;" before the closing brace; with an empty colour, as for Edit,
    // that rule is left out and the button keeps its usual background.
    auto button = [&](const QString& text, const QString& colour) {
        auto* b = new QPushButton(text);
        QString style = QStringLiteral("QPushButton { font-size: 10px; padding: 2px 6px;");
        if (!colour.isEmpty())
            style += QStringLiteral(" background-color: ") + colour + QStringLiteral(";");
        b->setStyleSheet(style + QStringLiteral(" }"));
        layout->addWidget(b);
        return b;
    };
    const qint64 id = customer.value(QStringLiteral("id")).toLongLong();
    // The record is copied into the handler because `customer` refers to an element of a list
    // local to filter_customers, gone by the time of a click.
    connect(button(QStringLiteral("Statement"), QStringLiteral("#9b59b6")), &QPushButton::clicked, this,
            [this, customer] { emit statement_requested(customer); });
    connect(button(QStringLiteral("Payment"), QStringLiteral("#16a085")), &QPushButton::clicked, this,
            [this, customer] { emit payment_requested(customer); });
    connect(button(QStringLiteral("Edit"), QString()), &QPushButton::clicked, this,
            [this, customer] { edit_customer(customer); });
    // Deleting needs no more than the id, so the record is not copied.
    connect(button(QStringLiteral("Delete"), QStringLiteral("#e74c3c")), &QPushButton::clicked, this,
            [this, id] { delete_customer(id); });
    return cell;
}

// Serves both adding and editing: a record opens the dialog on that customer and leads to an
// update, while none leads to an insert.
void CustomersTab::show_add_customer_dialog(const std::optional<Record>& customer)
{
    if (!page.ensure_can_modify())
        return;
    DatabaseService& db = *page.db;
    try {
        CustomerDialog dialog(db, customer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const sales::CustomerInput input = dialog.input();
        if (customer) {
            // The id comes from the record the dialog was opened with; the new values come only
            // from the input.
            const sales::CustomerWriteResult result =
                sales::update_customer(db, customer->value(QStringLiteral("id")).toLongLong(), input);
            // There are three outcomes: success, a refusal with its own ready message, or an error
            // text. The refusal is tested before the error text is used.
            if (result.ok)
                user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Customer updated!"));
            else if (result.refusal)
                show_user_message(this, *result.refusal);
            else
                user_interaction().warning(this, QStringLiteral("Error"),
                                           QStringLiteral("Failed to update customer:\n") + result.error);
        } else {
            const sales::CustomerWriteResult result = sales::add_customer(db, input);
            if (result.ok)
                user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Customer added!"));
            else if (result.refusal)
                show_user_message(this, *result.refusal);
            else
                user_interaction().warning(this, QStringLiteral("Error"),
                                           QStringLiteral("Failed to add customer:\n") + result.error);
        }
        // Runs after a refused or failed write too, so the table shows what is stored. An
        // exception skips it.
        load_customers();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"), error_text(error));
    }
}

// The record becomes a filled optional, which selects the update branch.
void CustomersTab::edit_customer(const Record& customer) { show_add_customer_dialog(customer); }

void CustomersTab::delete_customer(qint64 customer_id)
{
    if (!page.ensure_can_modify())
        return;
    DatabaseService& db = *page.db;
    try {
        // Asked before the confirmation, so the user is not invited to confirm a deletion that
        // cannot happen. An empty text means there is no objection.
        const QString refusal = sales::customer_deletion_refusal(db, customer_id);
        if (!refusal.isEmpty()) {
            user_interaction().warning(this, QStringLiteral("Cannot Delete"), refusal);
            return;
        }
        if (!user_interaction().ask_yes_no(this, QStringLiteral("Delete Customer"),
                                           QStringLiteral("Are you sure you want to delete this customer?")))
            return;
        sales::delete_customer(db, customer_id);
        user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Customer deleted!"));
        load_customers();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete customer:\n") + error_text(error));
    }
}
