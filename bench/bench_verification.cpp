// Times the dashboard's figures and the "Verify System" checks on the benchmarks' book
// (bench_book.h) with 10,000 receipts, 10,000 supplier payments and 2,000 inter-bank transfers
// added, each with its journal and bank lines; beside them the engine's cumulative trial
// balance alone. The statement counts of a verification on books of 10 and of 1,000 receipts
// are reported as counters: they must be equal.
// Run: build/bench/bench_verification --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench_book.h"

#include "installation/database_opener.h"
#include "ledger/account_lookups.h"
#include "ledger/ledger.h"
#include "services/dashboard/dashboard_summary.h"
#include "services/reports/ledger_repairs.h"
#include "services/reports/system_verification.h"
#include "storage/database.h"

#include <QTemporaryDir>

#include <algorithm>

#include <sqlite3.h>

namespace {

using bench_book::timed;

const QDate kFrom(2025, 1, 1);
const QDate kTo(2025, 12, 31);

// Receipts, payments and transfers written as the ledgers write them, in a few statements.
void add_settlements(DatabaseService& db, int receipts, int payments, int transfers)
{
    const QString debtors = find_debtors_account(db);
    const QString creditors = find_creditors_account(db);
    TransactionScope scope(db);
    db.execute("INSERT INTO customers (code, name) VALUES ('BENCH-C', 'Bench customer')");
    db.execute("INSERT INTO suppliers (code, name) VALUES ('BENCH-S', 'Bench supplier')");
    const QString days = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
    db.execute(days + "INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, currency, "
                      "bank_account_id) SELECT printf('RCP-B%05d', i), (SELECT id FROM customers WHERE code = 'BENCH-C'), "
                      "date('2025-01-01', '+' || (i % 365) || ' days'), 100 + i % 50, 'GBP', "
                      "(SELECT id FROM bank_accounts WHERE coa_code = '5010') FROM n",
               {receipts});
    db.execute(days + "INSERT INTO purchase_payments (payment_number, supplier_id, payment_date, amount, currency, "
                      "bank_account_id) SELECT printf('PAY-B%05d', i), (SELECT id FROM suppliers WHERE code = 'BENCH-S'), "
                      "date('2025-01-01', '+' || (i % 365) || ' days'), 80 + i % 40, 'GBP', "
                      "(SELECT id FROM bank_accounts WHERE coa_code = '5010') FROM n",
               {payments});
    for (const char* kind : {"RCP", "PAY"}) {
        const bool receipt = QLatin1String(kind) == QLatin1String("RCP");
        const QString table = receipt ? "sales_receipts r" : "purchase_payments r";
        const QString number = receipt ? "r.receipt_number" : "r.payment_number";
        const QString date = receipt ? "r.receipt_date" : "r.payment_date";
        const QString word = receipt ? "Receipt " : "Payment ";
        db.execute("INSERT INTO journal_entries (entry_date, reference, description) SELECT " + date + ", '" + kind +
                   "-' || " + number + ", '" + word + "' || " + number + " FROM " + table + " WHERE " + number +
                   " LIKE '" + kind + "-B%'");
        const QString join = " FROM " + table + " JOIN journal_entries e ON e.reference = '" + kind + "-' || " + number;
        db.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, description) "
                   "SELECT e.id, '5010', " + QString(receipt ? "r.amount, 0" : "0, r.amount") + ", '" + word + "'" + join);
        db.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, description) "
                   "SELECT e.id, ?, " + QString(receipt ? "0, r.amount" : "r.amount, 0") + ", 'against'" + join,
                   {receipt ? debtors : creditors});
        db.execute("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, nominal_code) "
                   "SELECT r.bank_account_id, " + date + ", '" + word + "' || " + number + " || ' - " +
                   (receipt ? "Invoice" : "Bill") + " N/A', " + (receipt ? "r.amount" : "-r.amount") + ", ? FROM " +
                   table + " WHERE " + number + " LIKE '" + kind + "-B%'",
                   {receipt ? debtors : creditors});
    }
    db.execute(days + "INSERT INTO journal_entries (entry_date, reference, description) SELECT "
                      "date('2025-01-01', '+' || (i % 365) || ' days'), printf('TRF-B%05d', i), printf('Transfer %d', i) "
                      "FROM n",
               {transfers});
    db.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, description) "
               "SELECT id, '5030', 25, 0, 'Transfer received from Current' FROM journal_entries "
               "WHERE reference LIKE 'TRF-B%' UNION ALL "
               "SELECT id, '5010', 0, 25, 'Transfer to Dollars' FROM journal_entries WHERE reference LIKE 'TRF-B%'");
    // Linked to their journal, as a transfer is once the book has opened.
    db.execute("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, nominal_code, "
               "transfer_journal_id) "
               "SELECT (SELECT id FROM bank_accounts WHERE coa_code = '5030'), entry_date, description, 25, '5001', id "
               "FROM journal_entries WHERE reference LIKE 'TRF-B%' UNION ALL "
               "SELECT (SELECT id FROM bank_accounts WHERE coa_code = '5010'), entry_date, description, -25, '5001', id "
               "FROM journal_entries WHERE reference LIKE 'TRF-B%'");
    scope.commit();
}

DatabaseService& book()
{
    static bool extended = false;
    if (!extended) {
        add_settlements(bench_book::book(), 10000, 10000, 2000);
        // Opened again on the larger file, so its page cache is sized to it as the program's would be.
        bench_book::book().close();
        extended = true;
    }
    return bench_book::book();
}

int statement_count(DatabaseService& db, const std::function<void()>& work)
{
    int count = 0;
    sqlite3* handle = db.connection().handle();
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void* text) {
            // Statements inside triggers come as comments; only the program's own count.
            if (text && static_cast<const char*>(text)[0] != '-')
                ++*static_cast<int*>(context);
            return 0;
        },
        &count);
    work();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    return count;
}

void BM_DashboardUpdateSummary(benchmark::State& state)
{
    DatabaseService& db = book();
    for (auto _ : state) {
        benchmark::DoNotOptimize(dashboard::compute_summary(db, kFrom, kTo));
        benchmark::DoNotOptimize(dashboard::compute_quick_summary(db));
    }
}
BENCHMARK(BM_DashboardUpdateSummary)->Apply(timed);

void BM_EngineCumulativeTrialBalance(benchmark::State& state)
{
    LedgerEngine engine(book());
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.get_trial_balance(QString(), "2025-12-31", false));
}
BENCHMARK(BM_EngineCumulativeTrialBalance)->Apply(timed);

void BM_VerifySystemYear(benchmark::State& state)
{
    DatabaseService& db = book();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            reports::verification_report_text(reports::verify_system(db, "2025-01-01", "2025-12-31")));
}
BENCHMARK(BM_VerifySystemYear)->Apply(timed);

// Statements of one verification on small books of 10 and of 1,000 receipts (and as many
// payments and a tenth as many transfers).
void BM_VerifySystemStatements(benchmark::State& state)
{
    QTemporaryDir folder;
    std::map<int, int> counts;
    for (const int receipts : {10, 1000}) {
        const auto db = open_mode_database(QStringLiteral("count_%1.db").arg(receipts), folder.path());
        db->execute("INSERT OR IGNORE INTO chart_of_accounts (code, name, type, category) VALUES "
                    "('5010', 'Current Account', 'Asset', 'Bank & Cash'), ('5030', 'Savings Account', 'Asset', 'Bank & Cash')");
        db->execute("INSERT INTO bank_accounts (name, coa_code, currency) VALUES ('Current', '5010', 'GBP'), "
                    "('Savings', '5030', 'GBP')");
        add_settlements(*db, receipts, receipts, receipts / 10);
        // A tenth without their journal, so the search for them has work.
        db->execute("DELETE FROM journal_entry_lines WHERE journal_entry_id IN (SELECT id FROM journal_entries "
                    "WHERE reference LIKE 'RCP-%' AND id % 10 = 0)");
        db->execute("DELETE FROM journal_entries WHERE reference LIKE 'RCP-%' AND id % 10 = 0");
        counts[receipts] = statement_count(*db, [&] { reports::verify_system(*db, "2025-01-01", "2025-12-31"); });
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(counts);
    state.counters["statements_10_receipts"] = counts[10];
    state.counters["statements_1000_receipts"] = counts[1000];
}
BENCHMARK(BM_VerifySystemStatements)->Iterations(1);

// The orphan search on an older book whose transfers (state.range(0) of them) carry no links, a
// twentieth of them without their lines: three amounts over a year, all described alike, between
// the current, the savings and a euro account, so that each leg has hundreds or thousands of
// lines of its figure. Besides the time, the process's peak memory while the search ran
// ("peak_mib", the book's pages read included) and above what it held before it
// ("peak_mib_more"): both must grow with the book, not with the square of its lines.
void BM_OrphanSearchUnlinkedTransfers(benchmark::State& state)
{
    QTemporaryDir folder;
    const auto db = open_mode_database(QStringLiteral("unlinked.db"), folder.path());
    db->execute("INSERT OR IGNORE INTO chart_of_accounts (code, name, type, category) VALUES "
                "('5010', 'Current Account', 'Asset', 'Bank & Cash'), ('5030', 'Savings Account', 'Asset', 'Bank & Cash'), "
                "('5040', 'Euro Account', 'Asset', 'Bank & Cash')");
    db->execute("INSERT INTO bank_accounts (name, coa_code, currency) VALUES ('Current', '5010', 'GBP'), "
                "('Savings', '5030', 'GBP'), ('Euros', '5040', 'EUR')");
    db->execute("INSERT OR IGNORE INTO currencies (code, name, symbol) VALUES ('EUR', 'Euro', 'EUR')");
    db->execute("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) VALUES ('EUR', 0.85, '2024-12-31')");
    TransactionScope scope(*db);
    // Transfer i: kind i % 3 (current to savings, current to euros, euros to current), 100, 55 or
    // 20 of the sending currency; the journal in pounds at 0.85 to the euro.
    const QString transfers = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1), "
        "t AS (SELECT i, i % 3 AS kind, CASE (i / 3) % 3 WHEN 0 THEN 100.0 WHEN 1 THEN 55.0 ELSE 20.0 END AS amount, "
        "date('2025-01-01', '+' || (i % 365) || ' days') AS day FROM n) ").arg(state.range(0));
    db->execute(transfers + "INSERT INTO journal_entries (entry_date, reference, description) "
                            "SELECT day, printf('TRF-U%05d', i), 'Sweep' FROM t");
    const QString journal = " FROM t JOIN journal_entries e ON e.reference = printf('TRF-U%05d', t.i)";
    const QString pounds = "round(CASE kind WHEN 2 THEN amount * 0.85 ELSE amount END, 2)";
    db->execute(transfers + "INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                            "SELECT e.id, CASE kind WHEN 0 THEN '5030' WHEN 1 THEN '5040' ELSE '5010' END, " +
                pounds + ", 0" + journal + " UNION ALL SELECT e.id, CASE kind WHEN 2 THEN '5040' ELSE '5010' END, 0, " +
                pounds + journal);
    const QString line = "INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, "
                         "nominal_code) SELECT (SELECT id FROM bank_accounts WHERE coa_code = ";
    db->execute(transfers + line + "CASE kind WHEN 2 THEN '5040' ELSE '5010' END), day, 'Sweep', -amount, '5001' "
                                   "FROM t WHERE i % 20 <> 0");
    db->execute(transfers + line + "CASE kind WHEN 0 THEN '5030' WHEN 1 THEN '5040' ELSE '5010' END), day, 'Sweep', "
                                   "CASE kind WHEN 0 THEN amount WHEN 1 THEN round(amount / 0.85, 2) "
                                   "ELSE round(amount * 0.85, 2) END, '5001' FROM t WHERE i % 20 <> 0");
    scope.commit();
    reports::RepairSearch found;
    double peak = 0.0;
    double peak_more = 0.0;
    for (auto _ : state) {
        const double before = bench_book::resident_memory_mib();
        bench_book::reset_peak_memory();
        found = reports::find_orphan_interbank_journals(*db);
        peak = std::max(peak, bench_book::peak_memory_mib());
        peak_more = std::max(peak_more, bench_book::peak_memory_mib() - before);
    }
    state.counters["orphans"] = found.ids.size();
    state.counters["left_alone"] = found.refused.size();
    state.counters["peak_mib"] = peak;
    state.counters["peak_mib_more"] = peak_more;
}
BENCHMARK(BM_OrphanSearchUnlinkedTransfers)->Arg(2000)->Arg(16000)->Apply(timed);

}  // namespace

int main(int argc, char** argv) { return bench_book::run(argc, argv); }
