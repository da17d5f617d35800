#pragma once

#include <QDate>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVector>

class DatabaseService;

// The one-shot sample company: about a year of books written into the open database in a
// single call (currencies and rates, the year end, bank accounts and their lines, sample
// journals, customers, suppliers, the catalogue, invoices with their receipts, bills with their
// payments, estimates, credit notes, purchase orders and debit notes). The demo reset calls it
// when no saved default dataset exists; the demo book tool calls it on a new file.
//
// Documents go through the ledgers' own writers (invoice and bill journals, receipts and
// payments with their bank lines, credit and debit notes applied to their documents), each
// document in one transaction, so the sample book reads like one kept with the program.
class DemoDataGenerator {
public:
    static constexpr quint32 default_seed = 20261215;

    // Draws come from `random`: a fixed seed gives the same book every time.
    explicit DemoDataGenerator(DatabaseService& db, QRandomGenerator random = QRandomGenerator::securelySeeded());

    // Dates are "YYYY-MM-DD"; an empty start is 365 days before today, an empty end today.
    // Prints "Generating demo data...", runs the seventeen steps in order and prints "Demo data
    // generation complete!". On an error it prints "Error during demo data generation: ..." and
    // throws it again; what the finished steps and documents wrote stays.
    void generate_all_demo_data(const QString& start_date = QString(), const QString& end_date = QString(),
                                int num_customers = 10, int num_suppliers = 10, int num_bank_accounts = 3,
                                int transactions_per_account = 50, int invoices_per_customer = 5,
                                int bills_per_supplier = 5, int num_journal_entries = 20);

    void generate_currencies();
    void generate_company_settings();
    void generate_chart_of_accounts();
    void generate_bank_accounts();
    void generate_customers();
    void generate_suppliers();
    void generate_inventory_items();
    void generate_bank_transactions();
    void generate_journal_entries();
    void generate_sales_invoices();
    void generate_sales_receipts();
    void generate_purchase_bills();
    void generate_purchase_payments();
    void generate_sales_estimates();
    void generate_credit_notes();
    void generate_purchase_orders();
    void generate_debit_notes();

    DatabaseService& db;
    QString start_date;
    QString end_date;
    int num_customers = 10;
    int num_suppliers = 10;
    int num_bank_accounts = 3;
    int transactions_per_account = 50;
    int invoices_per_customer = 5;
    int bills_per_supplier = 5;
    int num_journal_entries = 20;

private:
    QDate _random_day();
    QDate _start() const;
    QDate _end() const;
    // The first bank account in `currency`, else the first bank account, with its chart code;
    // "Main Bank Account" is made when there is none.
    qint64 _settlement_bank_account(const QString& currency);
    // Active revenue or expense accounts, in stored order.
    QStringList _revenue_accounts();
    QStringList _expense_accounts();
    QString _debtors_account();
    QString _creditors_account();

    QRandomGenerator random_;
    // The documents of this run drawn as paid, settled by the receipt and payment steps.
    QVector<qint64> invoices_to_settle_;
    QVector<qint64> bills_to_settle_;
};
