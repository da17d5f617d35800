// Times the admin tools: the archive preview of 10,000 invoices filling the page's table, the
// ghost report over 100,000 four-line journals and 50,000 bank lines, and the import of a
// 20,000-row demo snapshot. Run: build/bench/bench_admin_tools
#include "bench_main.h"
#include "services/admin/chart_tools.h"
#include "services/demo_snapshot/demo_snapshot.h"
#include "storage/database.h"
#include "support/admin_page_driver.h"
#include "windows/admin/admin_page.h"
#include "windows/admin/archiving_tab.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QJsonObject>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <memory>

using testing_support::drive;

namespace {

// The folder of the program's database, where each benchmark keeps a book of its own.
QString home_path;

// Offsets wrap at 700, so dates run from 2024-01-01 to 2025-11-30 and offset 700 is 2024-01-01
// again. ISO text also sorts in date order.
QString day(int offset) { return QDate(2024, 1, 1).addDays(offset % 700).toString(QStringLiteral("yyyy-MM-dd")); }

// Reads home_path at the call, so the callback in main must have filled it before any benchmark
// opens its book.
std::shared_ptr<DatabaseService> open_book(const QString& name) { return open_mode_database(name, home_path); }

// Adds one customer, then for each invoice a header and a single line: a count of 10,000 gives
// 20,000 invoice rows.
void add_invoices(DatabaseService& db, int count)
{
    // One transaction holds all the inserts; otherwise SQLite would commit each statement by
    // itself, which would make the setup far slower.
    TransactionScope scope(db);
    const qint64 customer =
        db.execute_return_id(QStringLiteral("INSERT INTO customers (code, name) VALUES ('C001', 'Ann Ltd')"));
    for (int i = 0; i < count; ++i) {
        // The number is padded to five digits: i = 42 gives INV-00042 with a total of 142. The
        // returned id ties the line below to its invoice.
        const qint64 invoice = db.execute_return_id(
            QStringLiteral("INSERT INTO sales_invoices (invoice_number, customer_id, invoice_date, due_date, total, "
                           "status) VALUES (?, ?, ?, ?, ?, 'Invoiced')"),
            {QStringLiteral("INV-%1").arg(i, 5, 10, QLatin1Char('0')), customer, day(i), day(i + 30), 100.0 + i});
        db.execute(QStringLiteral("INSERT INTO sales_invoice_lines (invoice_id, description, quantity, unit_price, total) "
                                  "VALUES (?, 'Work', 1, 100, 100)"),
                   {invoice});
    }
    scope.commit();
}

void BM_ArchivePreviewOf10000Invoices(benchmark::State& state)
{
    // Google Benchmark calls this more than once: the book and the page are made once.
    static const auto db = [] {
        auto book = open_book(QStringLiteral("bench_archive.db"));
        add_invoices(*book, 10000);
        return book;
    }();
    // Static, and declared after the book it is given, so building the widgets stays out of the
    // timed loop.
    static AdminPage page(db, nullptr);
    // 2020 to 2030 encloses every date day() can give, so the range leaves out no invoice.
    drive(page.archiving_tab()).archive_from_date()->setDate(QDate(2020, 1, 1));
    drive(page.archiving_tab()).archive_to_date()->setDate(QDate(2030, 1, 1));
    for (auto _ : state) {
        page.archiving_tab().preview_invoices_to_archive();
        benchmark::DoNotOptimize(drive(page.archiving_tab()).archive_preview_table()->rowCount());
    }
    // Reported beside the time, so that a preview that filled fewer rows than expected is not
    // taken for a faster one.
    state.counters["rows"] = drive(page.archiving_tab()).archive_preview_table()->rowCount();
}
BENCHMARK(BM_ArchivePreviewOf10000Invoices)->Unit(benchmark::kMillisecond);

void BM_GhostReport(benchmark::State& state)
{
    static const auto db = open_book(QStringLiteral("bench_ghosts.db"));
    static bool built = false;
    // The library may call this function again with more iterations; the flag keeps the journals
    // and bank lines from being added twice.
    if (!built) {
        built = true;
        TransactionScope scope(*db);
        const QStringList codes = {"1000", "1500", "2000", "3000", "5500", "6000"};
        for (const QString& code : codes) {
            // OR IGNORE leaves a code the chart already holds as it is; a new one takes its code
            // as its name.
            db->execute(QStringLiteral("INSERT OR IGNORE INTO chart_of_accounts (code, name, category) VALUES (?, ?, ?)"),
                        {code, code, QStringLiteral("Admin Expenses")});
        }
        db->execute(QStringLiteral("INSERT OR IGNORE INTO chart_of_accounts (code, name, category) "
                                   "VALUES ('5010', 'Current', 'Bank & Cash')"));
        const qint64 bank = db->execute_return_id(
            QStringLiteral("INSERT INTO bank_accounts (name, coa_code, currency) VALUES ('Current', '5010', 'GBP')"));
        for (int j = 0; j < 100000; ++j) {
            const qint64 entry = db->execute_return_id(
                QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description) VALUES (?, ?, 'J')"),
                {day(j), QStringLiteral("J%1").arg(j)});
            // Even lines debit 10 and odd lines credit 10, so each journal balances at 20 on both
            // sides.
            for (int l = 0; l < 4; ++l) {
                // The starting code moves on with each journal: j = 5 takes 6000, 1000, 1500 and
                // 2000, wrapping round the list of six.
                db->execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                                           "VALUES (?, ?, ?, ?)"),
                            {entry, codes.at((j + l) % codes.size()), l % 2 ? 0.0 : 10.0, l % 2 ? 10.0 : 0.0});
            }
        }
        for (int b = 0; b < 50000; ++b) {
            // Bank lines go round the same six codes: b = 7 takes 1500.
            db->execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, amount, "
                                       "nominal_code) VALUES (?, ?, ?, ?)"),
                        {bank, day(b), 5.0, codes.at(b % codes.size())});
        }
        // Committed before the loop, so the timing covers the report alone.
        scope.commit();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(admin_chart_tools::find_ghost_accounts(*db));
}
BENCHMARK(BM_GhostReport)->Unit(benchmark::kMillisecond);

void BM_SnapshotImportOf20000Rows(benchmark::State& state)
{
    static const auto db = [] {
        auto book = open_book(QStringLiteral("bench_snapshot.db"));
        add_invoices(*book, 10000);  // 10,000 invoices and 10,000 lines
        return book;
    }();
    // Exported once, after the invoices are in, so neither the export nor the filling of the book
    // is timed.
    static const QJsonObject snapshot = demo_snapshot::export_demo_data(*db);
    // Every pass imports the same snapshot into the book it was exported from.
    for (auto _ : state)
        benchmark::DoNotOptimize(demo_snapshot::import_demo_data(*db, snapshot));
}
BENCHMARK(BM_SnapshotImportOf20000Rows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The archive preview fills the page's own table, which needs the widgets' application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable has to be set
    // above it. A value the user gave is kept, and offscreen needs no display.
    QApplication app(argc, argv);
    return run_benchmarks(argc, argv, QStringLiteral("bench_admin_tools.db"), [](DatabaseService& db) {
        // Only the folder of this database is used here: the benchmarks put their own books next
        // to it.
        home_path = QFileInfo(db.db_path()).absolutePath();
    });
}
