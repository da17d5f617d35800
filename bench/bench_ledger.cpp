// Times the ledger engine on a generated book of 100,000 journals (about 400,000 lines) and
// 50,000 bank lines over three years, a third of the bank lines in dollars with a rate for every
// day and the receipt-and-payment exclusion at work on every day. The book is built at the start
// of each run. Beside the engine, a plain streamed sum over the same rows shows the floor: one
// join per table read with sqlite3_step into an array keyed by account code, without conversion
// or exclusion. Run: build/bench/bench_ledger
#include "shared/database.h"
#include "shared/ledger.h"
#include "support/generated_book.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace {

using testing_support::GeneratedBookCodes;

DatabaseService* book = nullptr;

const QString kYearFrom = QStringLiteral("2025-01-01");

// Milliseconds; with --benchmark_repetitions the least of the repetitions is reported too, the
// figure least disturbed by other work on a shared machine.
void timed(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->ComputeStatistics("min", [](const std::vector<double>& times) {
        return *std::min_element(times.begin(), times.end());
    });
}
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
// lines fetching each one's journal by its id, which SQLite would not choose by itself.
void plain_sum(const char* from, const char* to, bool scan, PlainSums& sums)
{
    sqlite3* handle = book->connection().handle();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(handle,
                       scan ? "SELECT l.account_code, l.debit, l.credit FROM journal_entry_lines l "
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
    for (auto _ : state)
        benchmark::DoNotOptimize(book->get_trial_balance(kYearFrom, kYearTo, false));
}
BENCHMARK(BM_TrialBalanceCumulative)->Apply(timed);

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
        benchmark::DoNotOptimize(book->get_trial_balance(kYearFrom, kYearTo));
}
BENCHMARK(BM_TrialBalanceYear)->Apply(timed);

void BM_NetIncomeYear(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(book->calculate_net_income(kYearFrom, kYearTo));
}
BENCHMARK(BM_NetIncomeYear)->Apply(timed);

// The busiest dollar account: every dollar bank line and the dollar receipts and payments.
void BM_AccountBalanceDollarBank(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(book->get_account_balance(GeneratedBookCodes::dollar_bank(), kYearTo));
}
BENCHMARK(BM_AccountBalanceDollarBank)->Apply(timed);

void BM_AccountBalanceNominal(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(book->get_account_balance(QStringLiteral("1000"), kYearTo));
}
BENCHMARK(BM_AccountBalanceNominal)->Apply(timed);

qint64 count(const QString& sql)
{
    return book->query(sql).first().first().toLongLong();
}

void describe_book(const testing_support::GeneratedBookCounts& counts, qint64 build_ms)
{
    const auto add = [](const char* key, qint64 value) { benchmark::AddCustomContext(key, std::to_string(value)); };
    add("book_build_ms", build_ms);
    add("journals", counts.journals);
    add("journal_lines", counts.journal_lines);
    add("bank_lines", counts.bank_lines);
    add("dollar_bank_lines", counts.dollar_bank_lines);
    add("covered_bank_lines", counts.covered_bank_lines);
    add("dollar_rates", counts.rates);
    add("year_journal_lines", count(QStringLiteral("SELECT COUNT(*) FROM journal_entry_lines l JOIN journal_entries e "
                                                   "ON e.id = l.journal_entry_id WHERE e.entry_date >= '2025-01-01'")));
    add("year_bank_lines",
        count(QStringLiteral("SELECT COUNT(*) FROM bank_transactions WHERE transaction_date >= '2025-01-01'")));
    add("days_with_receipts", count(QStringLiteral("SELECT COUNT(DISTINCT transaction_date) FROM bank_transactions "
                                                   "WHERE description LIKE 'Receipt %'")));
    const qint64 bytes = count(QStringLiteral("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size"));
    add("file_kib", bytes / 1024);
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    // Keep the program's data folders away from the user's own.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);

    auto db = std::make_unique<DatabaseService>(QStringLiteral("bench_ledger.db"), home.path());
    testing_support::GeneratedBookShape shape;
    shape.journals = 100000;
    shape.bank_lines = 50000;
    QElapsedTimer timer;
    timer.start();
    const testing_support::GeneratedBookCounts counts = testing_support::generate_book(*db, shape);
    book = db.get();
    describe_book(counts, timer.elapsed());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
