// Times the developer tools' data audit on the benchmarks' book (bench_book.h): every check of
// a year, and of the book's three years; and the visual check's figures of a year.
#include "bench_book.h"
#include "services/developer/data_audit.h"
#include "services/developer/visual_check.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

using bench_book::timed;

void BM_DataAuditYear(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(data_audit::run_data_audit(bench_book::book(), QStringLiteral("2025-01-01"),
                                                            QStringLiteral("2025-12-31"), QStringLiteral("GBP")));
}
BENCHMARK(BM_DataAuditYear)->Apply(timed);

void BM_DataAuditWholeBook(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(data_audit::run_data_audit(bench_book::book(), QStringLiteral("2023-01-01"),
                                                            QStringLiteral("2025-12-31"), QStringLiteral("GBP")));
}
BENCHMARK(BM_DataAuditWholeBook)->Apply(timed);

void BM_VisualCheckYear(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(visual_check::compute_figures(bench_book::book(), QStringLiteral("2025-01-01"),
                                                               QStringLiteral("2025-12-31")));
}
BENCHMARK(BM_VisualCheckYear)->Apply(timed);

}  // namespace

int main(int argc, char** argv) { return bench_book::run(argc, argv); }
