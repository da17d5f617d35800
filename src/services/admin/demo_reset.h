#pragma once

#include <QRandomGenerator>
#include <QStringList>

#include <functional>

class DatabaseService;

// The demo reset without a saved default dataset: the business tables emptied and a new year of
// sample data generated in their place.
namespace admin_demo_reset {

// Emptied in this order, children before their parents.
inline const QStringList tables_emptied = {
    QStringLiteral("sales_receipts"),         QStringLiteral("sales_credit_note_lines"),
    QStringLiteral("sales_credit_notes"),     QStringLiteral("sales_estimate_lines"),
    QStringLiteral("sales_estimates"),        QStringLiteral("sales_invoice_lines"),
    QStringLiteral("sales_invoices"),         QStringLiteral("purchase_payments"),
    QStringLiteral("purchase_debit_note_lines"), QStringLiteral("purchase_debit_notes"),
    QStringLiteral("purchase_order_lines"),   QStringLiteral("purchase_orders"),
    QStringLiteral("purchase_bill_lines"),    QStringLiteral("purchase_bills"),
    QStringLiteral("journal_entry_lines"),    QStringLiteral("journal_entries"),
    QStringLiteral("bank_transactions"),      QStringLiteral("customers"),
    QStringLiteral("suppliers"),              QStringLiteral("inventory_items")};

// Empties the year-end closings and the tables above, sets every bank account's opening balance
// to 0 and runs the one-shot generator over the 365 days up to today with the reset's fixed
// counts. The chart, the currencies, the bank accounts and the company row stay (the year end
// becomes today). One transaction: a failure throws and leaves the demo book as it was.
// `after_each_table` runs after each table is emptied (the page keeps its window painted there).
void reset_with_new_data(DatabaseService& db, QRandomGenerator random = QRandomGenerator::securelySeeded(),
                         const std::function<void()>& after_each_table = {});

}  // namespace admin_demo_reset
