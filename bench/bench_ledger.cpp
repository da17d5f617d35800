// Times the ledger engine on the benchmarks' book (bench_book.h). Beside the engine, a plain
// streamed sum over the same rows shows the floor: one join per table read with sqlite3_step
// into an array keyed by account code, without conversion or exclusion.
// Run: build/bench/bench_ledger --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench_book.h"

#include "ledger/ledger.h"
#include "ledger/sliced_trial_balances.h"
#include "storage/database.h"
#include "support/generated_book.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

using testing_support::GeneratedBookCodes;

DatabaseService& book() { return bench_book::book(); }

using bench_book::timed;

const QString kYearFrom = QStringLiteral("2025-01-01");
const QString kYearTo = QStringLiteral("2025-12-31");

// Debits and credits by the account code read as a number: the least work that still reads
// every row the trial balance reads.
struct PlainSums {
    std::array<double, 10000> debit{};
    std::array<double, 10000> credit{};
};

int code_index(const unsigned char* text) { return text ? std::atoi(reinterpret_cast<const char*>(text)) % 10000 : 0; }

// The faster of two plain plans for each period: for a year SQLite's own (the journals by the
// date index, each one's lines by the index on journal_entry_id); for everything a scan of the
// lines table fetching each one's journal by its id, which SQLite would not choose by itself
// (it would walk the covering account index, whose order fetches the journals at random).
void plain_sum(const char* from, const char* to, bool scan, PlainSums& sums)
{
    sqlite3* handle = book().connection().handle();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(handle,
                       scan ? "SELECT l.account_code, l.debit, l.credit FROM journal_entry_lines l NOT INDEXED "
                              "CROSS JOIN journal_entries e ON e.id = l.journal_entry_id "
                              "WHERE +e.entry_date >= ?1 AND +e.entry_date <= ?2 AND e.is_year_end = 0"
                            : "SELECT l.account_code, l.debit, l.credit FROM journal_entry_lines l "
                              "JOIN journal_entries e ON e.id = l.journal_entry_id "
                              "WHERE e.entry_date >= ?1 AND e.entry_date <= ?2 AND e.is_year_end = 0",
                       -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, from, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, to, -1, SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const int code = code_index(sqlite3_column_text(stmt, 0));
        sums.debit[code] += sqlite3_column_double(stmt, 1);
        sums.credit[code] += sqlite3_column_double(stmt, 2);
    }
    sqlite3_finalize(stmt);

    sqlite3_prepare_v2(handle,
                       scan ? "SELECT a.coa_code, t.nominal_code, t.amount FROM bank_transactions t "
                              "JOIN bank_accounts a ON a.id = t.bank_account_id "
                              "WHERE +t.transaction_date >= ?1 AND +t.transaction_date <= ?2 AND t.nominal_code <> '5001'"
                            : "SELECT a.coa_code, t.nominal_code, t.amount FROM bank_transactions t "
                              "JOIN bank_accounts a ON a.id = t.bank_account_id "
                              "WHERE t.transaction_date >= ?1 AND t.transaction_date <= ?2 AND t.nominal_code <> '5001'",
                       -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, from, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, to, -1, SQLITE_STATIC);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const double amount = sqlite3_column_double(stmt, 2);
        const int bank = code_index(sqlite3_column_text(stmt, 0));
        const int nominal = code_index(sqlite3_column_text(stmt, 1));
        (amount > 0 ? sums.debit[bank] : sums.credit[bank]) += std::abs(amount);
        (amount > 0 ? sums.credit[nominal] : sums.debit[nominal]) += std::abs(amount);
    }
    sqlite3_finalize(stmt);
}

void BM_PlainSumCumulative(benchmark::State& state)
{
    for (auto _ : state) {
        PlainSums sums;
        plain_sum("0001-01-01", "2025-12-31", true, sums);
        benchmark::DoNotOptimize(sums);
    }
}
BENCHMARK(BM_PlainSumCumulative)->Apply(timed);

void BM_TrialBalanceCumulative(benchmark::State& state)
{
    bench_book::reset_peak_memory();
    for (auto _ : state)
        benchmark::DoNotOptimize(book().get_trial_balance(kYearFrom, kYearTo, false));
    // The whole process at its peak while the trial balances ran: the book's pages read
    // through the map count as well as the heap.
    state.counters["peak_mib"] = bench_book::peak_memory_mib();
}
BENCHMARK(BM_TrialBalanceCumulative)->Apply(timed);

// The first trial balance on a connection just opened: its page cache starts empty.
void BM_TrialBalanceCumulativeFirstOnAConnection(benchmark::State& state)
{
    const QFileInfo file(book().db_path());
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<DatabaseService>(file.fileName(), file.absolutePath());
        state.ResumeTiming();
        benchmark::DoNotOptimize(db->get_trial_balance(kYearFrom, kYearTo, false));
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TrialBalanceCumulativeFirstOnAConnection)->Apply(timed)->Iterations(1);

// The book as it stands after the year-end closing of its last year: the closing journals
// (flagged, counted by no trial balance) hold the highest ids. Taken out again afterwards.
class ClosingsLast {
public:
    ClosingsLast()
    {
        book().connection();  // the book is closed after it is built; new ids need it open
        for (const char* year : {"2024", "2025"}) {
            const qint64 id = book().execute_return_id(
                QStringLiteral("INSERT INTO journal_entries (entry_date, reference, description, is_system, is_year_end) "
                               "VALUES (?, 'YEAR-END-CLOSING', 'Year-End Closing', 0, 1)"),
                {QStringLiteral("%1-12-31").arg(QLatin1String(year))});
            for (const char* code : {"1000", "1500", "2000", "7001"})
                book().execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                                              "VALUES (?, ?, 100, 100)"),
                               {id, QString::fromLatin1(code)});
            ids_.push_back(id);
        }
    }
    ~ClosingsLast()
    {
        for (const qint64 id : ids_) {
            book().execute(QStringLiteral("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?"), {id});
            book().execute(QStringLiteral("DELETE FROM journal_entries WHERE id = ?"), {id});
        }
    }

private:
    std::vector<qint64> ids_;
};

double thread_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The cumulative trial balance beside the plain streamed sum on that book, taken in turns in
// one run so that the machine's load weighs on both alike: `ratio` is the engine's least CPU
// time over the plain sum's least.
void BM_TrialBalanceCumulativeOverPlainSumClosingsLast(benchmark::State& state)
{
    const ClosingsLast closings;
    double engine_ms = 1e300;
    double plain_ms = 1e300;
    for (auto _ : state) {
        double start = thread_cpu_ms();
        PlainSums sums;
        plain_sum("0001-01-01", "2025-12-31", true, sums);
        benchmark::DoNotOptimize(sums);
        plain_ms = std::min(plain_ms, thread_cpu_ms() - start);
        start = thread_cpu_ms();
        benchmark::DoNotOptimize(book().get_trial_balance(kYearFrom, kYearTo, false));
        engine_ms = std::min(engine_ms, thread_cpu_ms() - start);
    }
    state.counters["engine_cpu_ms"] = engine_ms;
    state.counters["plain_cpu_ms"] = plain_ms;
    state.counters["ratio"] = engine_ms / plain_ms;
}
BENCHMARK(BM_TrialBalanceCumulativeOverPlainSumClosingsLast)->Apply(timed)->Iterations(10);

// The dashboard's four trial balances (the year and the year before without closings, the
// cumulative ones with and without) read in `range(0)` slices at once; 1 is one pass.
void BM_TrialBalancesInSlices(benchmark::State& state)
{
    const std::vector<TrialBalanceWindow> windows = {{kYearFrom, kYearTo, true, true},
                                                     {QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), true, true},
                                                     {QString(), kYearTo, false, false},
                                                     {QString(), kYearTo, false, true}};
    for (auto _ : state)
        benchmark::DoNotOptimize(get_trial_balances_in_slices(book(), windows, static_cast<int>(state.range(0))));
}
BENCHMARK(BM_TrialBalancesInSlices)->Apply(timed)->DenseRange(1, 4)->UseRealTime();

// The same in one pass on a reader of the book, as the dashboard reads a large book on a thread
// of its own.
void BM_TrialBalancesOnAReader(benchmark::State& state)
{
    const std::vector<TrialBalanceWindow> windows = {{kYearFrom, kYearTo, true, true},
                                                     {QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"), true, true},
                                                     {QString(), kYearTo, false, false},
                                                     {QString(), kYearTo, false, true}};
    const std::unique_ptr<DatabaseService> reader = book().open_reader();
    for (auto _ : state)
        benchmark::DoNotOptimize(LedgerEngine(*reader).get_trial_balances(windows));
}
BENCHMARK(BM_TrialBalancesOnAReader)->Apply(timed);

void BM_PlainSumYear(benchmark::State& state)
{
    for (auto _ : state) {
        PlainSums sums;
        plain_sum("2025-01-01", "2025-12-31", false, sums);
        benchmark::DoNotOptimize(sums);
    }
}
BENCHMARK(BM_PlainSumYear)->Apply(timed);

void BM_TrialBalanceYear(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(book().get_trial_balance(kYearFrom, kYearTo));
}
BENCHMARK(BM_TrialBalanceYear)->Apply(timed);

void BM_NetIncomeYear(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(book().calculate_net_income(kYearFrom, kYearTo));
}
BENCHMARK(BM_NetIncomeYear)->Apply(timed);

// The busiest dollar account: every dollar bank line and the dollar receipts and payments.
void BM_AccountBalanceDollarBank(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(book().get_account_balance(GeneratedBookCodes::dollar_bank(), kYearTo));
}
BENCHMARK(BM_AccountBalanceDollarBank)->Apply(timed);

void BM_AccountBalanceNominal(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(book().get_account_balance(QStringLiteral("1000"), kYearTo));
}
BENCHMARK(BM_AccountBalanceNominal)->Apply(timed);

}  // namespace

int main(int argc, char** argv)
{
    return bench_book::run(argc, argv);
}
