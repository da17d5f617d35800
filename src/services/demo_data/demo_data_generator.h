#pragma once

#include "core/service_result.h"

#include <QDate>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <optional>

class DatabaseService;

// The outcome of one generator operation: on success how many records were made and the text
// for the user, on failure the error's text.
struct DemoGenerationResult : ServiceResult {
    int created = 0;

    static DemoGenerationResult done(int created, const QString& message)
    {
        DemoGenerationResult result;
        result.ok = true;
        result.created = created;
        result.message = message;
        return result;
    }
    static DemoGenerationResult failed(const QString& error)
    {
        DemoGenerationResult result;
        result.message = error;
        return result;
    }
};

// Sample data module by module, for the developer page's demo-data tools: each operation adds a
// chosen number of records of one kind over the date range given to `initialize`. Operations
// never throw: they return their result. Each document (with its lines, journal, settlement row,
// bank line and status) is written in one transaction, so a failure keeps the documents made
// before it and never part of one. Documents, receipts, payments and notes go through the
// ledgers' own writers.
class AdvancedDemoDataGenerator {
public:
    explicit AdvancedDemoDataGenerator(DatabaseService& db,
                                       QRandomGenerator random = QRandomGenerator::securelySeeded());

    // Dates as dd/mm/yyyy, in either order. Throws std::invalid_argument for a text that is no
    // such date. Reads the home currency and the currencies to draw from.
    void initialize(const QString& start_date, const QString& end_date);

    // Throws std::runtime_error when there is no currency to draw from (before `initialize`).
    QString get_random_currency();
    // "YYYY-MM-DD": a day of the range, today before `initialize`.
    QString get_random_date();
    QString generate_code(const QString& prefix, int length = 4);
    double calculate_vat(double amount) const;

    DemoGenerationResult generate_inventory(int num_products, int num_services,
                                            const QStringList& products_nominal_codes = {},
                                            const QStringList& services_nominal_codes = {});
    DemoGenerationResult generate_customers(int num_customers);
    DemoGenerationResult generate_suppliers(int num_suppliers);
    DemoGenerationResult generate_sales_estimates(int num_estimates);
    DemoGenerationResult generate_sales_invoices(int num_invoices);
    DemoGenerationResult generate_purchase_orders(int num_orders);
    DemoGenerationResult generate_bills(int num_bills);

    DemoGenerationResult generate_sales_receipts(int num_receipts);
    DemoGenerationResult generate_credit_notes(int num_credit_notes);
    DemoGenerationResult generate_purchase_payments(int num_payments);
    DemoGenerationResult generate_debit_notes(int num_debit_notes);
    DemoGenerationResult generate_adjusting_journals(int num_journals);
    DemoGenerationResult generate_bank_accounts(const QString& currency, int quantity);
    DemoGenerationResult generate_bank_transactions(qint64 bank_account_id, const QStringList& nominal_codes,
                                                    const QString& transaction_type, int num_transactions);
    // Rewrites the account's running balances; an error is printed, never thrown.
    void _recalculate_bank_balances(qint64 bank_account_id);

    DatabaseService& db;
    std::optional<QDate> start_date;
    std::optional<QDate> end_date;
    QString default_currency = QStringLiteral("GBP");
    QStringList active_currencies;

private:
    enum class DocumentKind { Estimate, Invoice, PurchaseOrder, Bill };
    DemoGenerationResult _generate_documents(DocumentKind kind, int count);
    struct DocumentSources;
    // A refusal naming what the book lacks to draw documents of `kind` from; none when `sources`
    // holds it all.
    std::optional<QString> _read_document_sources(DocumentKind kind, DocumentSources& sources);
    // One document with its lines, totals and journal, in the caller's transaction.
    void _write_document(DocumentKind kind, const DocumentSources& sources);
    // The code, or the code with "-1", "-2", ... while an item, customer or supplier has it.
    QString _free_code(const QString& table, const QString& code);
    // "YYYY-MM-DD": a day of the range on or after `from` ("YYYY-MM-DD"), for what settles or
    // corrects a document; `from` itself when it lies after the range.
    QString _random_date_from(const QString& from);
    // Home-currency units per unit of `currency` on `date`; none when none is stored.
    std::optional<double> _rate(const QString& currency, const QString& date);

    QRandomGenerator random_;
};
