// Times the demo data tools: a snapshot export and import of a book of 10,000 journals (40,000
// lines) and 50,000 bank lines, and the normalisation of 10,000 invoices with their journals.
// Run: build/bench/bench_demo_data
#include "bench_main.h"
#include "services/demo_snapshot/demo_snapshot.h"
#include "services/developer/data_maintenance.h"
#include "storage/database.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Fills databases in one temporary folder through plain inserts, then times the demo data tools on
// them. main stores the folder in home_path before any benchmark opens a database there. Each
// benchmark keeps its database in a function static, because the library may call the function
// several times while it settles the number of iterations, and the filling should not be repeated
// or timed.
QString home_path;

// Dates run from 2024-01-01 to 2025-11-30, then start again: offset 700 is the first day once
// more.
QString day(int offset) { return QDate(2024, 1, 1).addDays(offset % 700).toString(QStringLiteral("yyyy-MM-dd")); }

std::shared_ptr<DatabaseService> journals_and_bank_lines()
{
    auto db = open_mode_database(QStringLiteral("bench_snapshot_book.db"), home_path);
    // One transaction holds the roughly 100,000 inserts that follow; without it each would be
    // committed on its own and the filling would take far longer.
    TransactionScope scope(*db);
    const QStringList codes = {"1000", "1500", "2000", "5500"};
    for (int j = 0; j < 10000; ++j) {
        const qint64 entry = db->execute_return_id(
            QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description) VALUES (?, ?, 'Adjusting')"),
            {day(j), QStringLiteral("AJE-%1").arg(j)});
        // Lines alternate between a debit and a credit of 10, so accounts 1000 and 2000 are
        // debited, 1500 and 5500 credited, and each journal balances at 20.
        for (int l = 0; l < 4; ++l) {
            db->execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, "
                                       "description) VALUES (?, ?, ?, ?, 'Line')"),
                        {entry, codes.at(l), l % 2 ? 0.0 : 10.0, l % 2 ? 10.0 : 0.0});
        }
    }
    const qint64 bank = db->execute_return_id(
        QStringLiteral("INSERT INTO bank_accounts (name, coa_code, currency) VALUES ('Current', '5490', 'GBP')"));
    for (int b = 0; b < 50000; ++b) {
        db->execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, amount, balance, "
                                   "nominal_code, description) VALUES (?, ?, ?, ?, '1000', 'Receipt')"),
                    {bank, day(b), 5.0, 5.0 * (b + 1)});
    }
    scope.commit();
    return db;
}

void BM_SnapshotExport(benchmark::State& state)
{
    static const auto db = journals_and_bank_lines();
    for (auto _ : state)
        benchmark::DoNotOptimize(demo_snapshot::export_demo_data(*db));
}
BENCHMARK(BM_SnapshotExport)->Unit(benchmark::kMillisecond);

void BM_SnapshotImport(benchmark::State& state)
{
    static const auto db = journals_and_bank_lines();
    // Taken once, outside the loop, so that only the import is timed; every iteration restores the
    // same snapshot into the database it came from.
    static const QJsonObject snapshot = demo_snapshot::export_demo_data(*db);
    for (auto _ : state) {
        const auto result = demo_snapshot::import_demo_data(*db, snapshot);
        // A table that failed to restore turns the result into an error, since the time of a
        // partial import would mislead.
        if (!result.failed.isEmpty())
            state.SkipWithError("a table was not restored");
    }
}
BENCHMARK(BM_SnapshotImport)->Unit(benchmark::kMillisecond);

// Each round renumbers 10,000 invoices whose numbers are out of form, with their journals.
void BM_NormaliseTenThousandInvoices(benchmark::State& state)
{
    static const auto db = open_mode_database(QStringLiteral("bench_normalise.db"), home_path);
    // Inserted once and kept: the deletions in each round leave customers alone, so this id stays
    // valid.
    static const qint64 customer =
        db->execute_return_id(QStringLiteral("INSERT INTO customers (code, name) VALUES ('C001', 'Ann Ltd')"));
    for (auto _ : state) {
        state.PauseTiming();
        {
            TransactionScope scope(*db);
            // Last round's renumbered rows are cleared, since renumbering them again would find
            // nothing out of form. Lines go before the entries they point to.
            db->execute(QStringLiteral("DELETE FROM journal_entry_lines"));
            db->execute(QStringLiteral("DELETE FROM journal_entries"));
            db->execute(QStringLiteral("DELETE FROM sales_invoices"));
            for (int i = 0; i < 10000; ++i) {
                // Numbers fall as dates and ids rise: the first invoice is INV-10000 and the last
                // INV-1.
                const QString number = QStringLiteral("INV-%1").arg(10000 - i);
                db->execute(QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, "
                                           "due_date, total, status) VALUES (?, ?, ?, ?, 100, 'Invoiced')"),
                            {number, customer, day(i), day(i + 30)});
                // The journal carries the invoice's number in its reference, its description and
                // its lines' descriptions.
                const qint64 entry = db->execute_return_id(
                    QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description, is_system) "
                                   "VALUES (?, ?, ?, 1)"),
                    {day(i), number, QString(QStringLiteral("[System] Sales Invoice ") + number)});
                db->execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, "
                                           "description) VALUES (?, '5500', 100, 0, ?), (?, '1000', 0, 100, ?)"),
                            {entry, number, entry, number});
            }
            // Committed, and the scope closed by the brace below, before the clock restarts, so
            // the tool starts with no transaction of the setup still open.
            scope.commit();
        }
        state.ResumeTiming();
        const auto results = data_maintenance::normalize_document_numbers(*db);
        // The first result must report all 10,000 invoices, or the time would be for less work
        // than the benchmark's name promises.
        if (results.isEmpty() || results.first().count != 10000)
            state.SkipWithError("the invoices were not renumbered");
    }
}
// The count is fixed because the library judges by timed work alone and could otherwise ask for
// many rounds of the slow, untimed refilling.
BENCHMARK(BM_NormaliseTenThousandInvoices)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    // The database handed over here serves only to tell the folder; the benchmarks open their own
    // files beside it.
    return run_benchmarks(argc, argv, QStringLiteral("bench_demo_data.db"), [](DatabaseService& db) {
        home_path = QFileInfo(db.db_path()).absolutePath();
    });
}
