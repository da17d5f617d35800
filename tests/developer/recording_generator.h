/*
 * Replaces real data generation with a written record of the calls, so a test can check which
 * modules were asked for, in what order and with what arguments. The generate methods format their
 * arguments into one line and hand it to note(), which appends it to the caller's list and picks
 * success or failure from its beginning. With a database, the bank transactions call also inserts
 * rows before it reports.
 */
#pragma once

#include "services/developer/demo_reset.h"
#include "storage/database.h"

#include <QStringList>

// Stands in for the demo data generator: logs each call as "{module} {arguments}" and reports
// success, or failure for the modules whose call begins with `failing`. Given a database, its
// bank lines are written with stale balances, as a generator that leaves the running balances
// to its caller would.
class RecordingGenerator : public demo_reset::ModuleGenerator {
public:
    // The log is held by reference and the database by plain pointer, so both must outlive this
    // object. A null `db` means no rows are written.
    explicit RecordingGenerator(QStringList& log, DatabaseService* db = nullptr, QString failing = QString())
        : log_(log), db_(db), failing_(std::move(failing))
    {
    }

    // Logged directly instead of through note(), so `failing` has no effect on it.
    void initialize(const QString& start, const QString& end) override { log_ << "initialize " + start + " " + end; }
    demo_reset::GenerationResult generate_inventory(int p, int s, const QStringList& pc, const QStringList& sc) override
    {
        // The lists are logged by length only: 5, 2, a list of two and an empty list give
        // "inventory 5 2 2 0".
        return note(QStringLiteral("inventory %1 %2 %3 %4").arg(p).arg(s).arg(pc.size()).arg(sc.size()));
    }
    demo_reset::GenerationResult generate_customers(int n) override { return note(QStringLiteral("customers %1").arg(n)); }
    demo_reset::GenerationResult generate_suppliers(int n) override { return note(QStringLiteral("suppliers %1").arg(n)); }
    demo_reset::GenerationResult generate_sales_estimates(int n) override { return note(QStringLiteral("estimates %1").arg(n)); }
    demo_reset::GenerationResult generate_sales_invoices(int n) override { return note(QStringLiteral("invoices %1").arg(n)); }
    demo_reset::GenerationResult generate_sales_receipts(int n) override { return note(QStringLiteral("receipts %1").arg(n)); }
    demo_reset::GenerationResult generate_credit_notes(int n) override { return note(QStringLiteral("credit_notes %1").arg(n)); }
    demo_reset::GenerationResult generate_purchase_orders(int n) override { return note(QStringLiteral("po %1").arg(n)); }
    demo_reset::GenerationResult generate_bills(int n) override { return note(QStringLiteral("bills %1").arg(n)); }
    demo_reset::GenerationResult generate_purchase_payments(int n) override { return note(QStringLiteral("payments %1").arg(n)); }
    demo_reset::GenerationResult generate_debit_notes(int n) override { return note(QStringLiteral("debit_notes %1").arg(n)); }
    demo_reset::GenerationResult generate_adjusting_journals(int n) override { return note(QStringLiteral("journals %1").arg(n)); }
    demo_reset::GenerationResult generate_bank_accounts(const QString& currency, int n) override
    {
        return note(QStringLiteral("bank_accounts %1 %2").arg(currency).arg(n));
    }
    demo_reset::GenerationResult generate_bank_transactions(qint64 id, const QStringList& codes, const QString& type,
                                                            int n) override
    {
        // The dates run backwards from September to January and then repeat: i = 0 gives
        // 2024-09-01 with amount 10, i = 8 gives 2024-01-01 with 90, i = 9 is September again with
        // 100. Insertion order therefore differs from date order. `codes` must not be empty when
        // rows are written. The rows go in even if note() then reports a failure.
        for (int i = 0; db_ && i < n; ++i) {
            db_->execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, amount, "
                                        "balance, nominal_code) VALUES (?, ?, ?, -1, ?)"),
                         {id, QStringLiteral("2024-0%1-01").arg(9 - i % 9), 10.0 * (i + 1), codes.first()});
        }
        return note(QStringLiteral("bank_transactions %1 %2 %3 %4").arg(id).arg(codes.join(','), type).arg(n));
    }

private:
    demo_reset::GenerationResult note(const QString& call)
    {
        log_ << call;
        // Every string starts with the empty string, so without the first check a generator with
        // no `failing` would fail each call. The match is a plain prefix: "bank" fails both bank
        // accounts and bank transactions.
        if (!failing_.isEmpty() && call.startsWith(failing_))
            return demo_reset::GenerationResult::failed(QStringLiteral("No unpaid invoices found. Generate invoices first."));
        // The count is 1 whatever was asked for; "customers 25" gives "Created 1 customers".
        return demo_reset::GenerationResult::done(1, QStringLiteral("Created 1 ") + call.section(' ', 0, 0));
    }

    QStringList& log_;
    DatabaseService* db_;
    QString failing_;
};
