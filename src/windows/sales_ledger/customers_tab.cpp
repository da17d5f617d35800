// The customer register of the sales page: list, search, add, edit and delete.
#include "windows/sales_ledger/sales_ledger_page.h"

#include "services/sales/customers.h"
#include "storage/database.h"
#include "core/error_text.h"
#include "storage/money.h"
#include "documents/user_interaction.h"
#include "windows/sales_ledger/customer_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

void SalesLedgerPage::load_customers()
{
    all_customers = sales::load_customers(*db);
    filter_customers();
}

void SalesLedgerPage::filter_customers()
{
    const Records shown = sales::parties_matching(all_customers, customer_search_input->text());
    const QString symbol = home_currency_symbol(*db);
    customers_table->setUpdatesEnabled(false);
    customers_table->setRowCount(0);
    customers_table->setRowCount(shown.size());
    for (int row = 0; row < shown.size(); ++row) {
        const Record& customer = shown.at(row);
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
    export_btn->setEnabled(!shown.isEmpty());
    export_pdf_btn->setEnabled(!shown.isEmpty());
}

QWidget* SalesLedgerPage::_customer_actions(const Record& customer)
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(3);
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
    connect(button(QStringLiteral("Statement"), QStringLiteral("#9b59b6")), &QPushButton::clicked, this,
            [this, customer] { show_customer_statement(customer); });
    connect(button(QStringLiteral("Payment"), QStringLiteral("#16a085")), &QPushButton::clicked, this,
            [this, customer] { record_customer_payment(customer); });
    connect(button(QStringLiteral("Edit"), QString()), &QPushButton::clicked, this,
            [this, customer] { edit_customer(customer); });
    connect(button(QStringLiteral("Delete"), QStringLiteral("#e74c3c")), &QPushButton::clicked, this,
            [this, id] { delete_customer(id); });
    return cell;
}

void SalesLedgerPage::show_add_customer_dialog(const std::optional<Record>& customer)
{
    if (!ensure_can_modify())
        return;
    try {
        CustomerDialog dialog(*db, customer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const sales::CustomerInput input = dialog.input();
        if (customer) {
            const sales::CustomerWriteResult result =
                sales::update_customer(*db, customer->value(QStringLiteral("id")).toLongLong(), input);
            if (result.ok)
                user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Customer updated!"));
            else if (result.refusal)
                show_user_message(this, *result.refusal);
            else
                user_interaction().warning(this, QStringLiteral("Error"),
                                           QStringLiteral("Failed to update customer:\n") + result.error);
        } else {
            const sales::CustomerWriteResult result = sales::add_customer(*db, input);
            if (result.ok)
                user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Customer added!"));
            else if (result.refusal)
                show_user_message(this, *result.refusal);
            else
                user_interaction().warning(this, QStringLiteral("Error"),
                                           QStringLiteral("Failed to add customer:\n") + result.error);
        }
        load_customers();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"), error_text(error));
    }
}

void SalesLedgerPage::edit_customer(const Record& customer) { show_add_customer_dialog(customer); }

void SalesLedgerPage::delete_customer(qint64 customer_id)
{
    if (!ensure_can_modify())
        return;
    try {
        const QString refusal = sales::customer_deletion_refusal(*db, customer_id);
        if (!refusal.isEmpty()) {
            user_interaction().warning(this, QStringLiteral("Cannot Delete"), refusal);
            return;
        }
        if (!user_interaction().ask_yes_no(this, QStringLiteral("Delete Customer"),
                                           QStringLiteral("Are you sure you want to delete this customer?")))
            return;
        sales::delete_customer(*db, customer_id);
        user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Customer deleted!"));
        load_customers();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete customer:\n") + error_text(error));
    }
}
