// Times the reports on the benchmarks' book (bench_book.h), each beside the ledger engine calls
// it makes: the Trial Balance tab of a year with and without comparatives (service and item
// model), the Profit & Loss tab of a year, and the drill-down of the busiest account (trade
// debtors: every invoice and receipt) over a year, the General Ledger of a year (its postings,
// the cumulative trial balances, the rows and model, the page's whole load, "◀ Previous Year"
// and "Expand All"),
// and the Balance Sheet of a year with
// comparatives (its one engine pass, then the rows). The page's first open (the financial year
// that holds today, after the book's last day on the benchmarks' book) and its general-ledger
// loads also give the process's peak memory while they ran and its resident memory after.
// Run: build/bench/bench_reports --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "bench_book.h"

#include "services/reports/balance_sheet_check.h"
#include "services/reports/balance_sheet_report.h"
#include "services/reports/drill_down.h"
#include "services/reports/general_ledger_report.h"
#include "services/reports/report_period.h"
#include "services/reports/profit_loss_report.h"
#include "services/reports/trial_balance_report.h"
#include "storage/database.h"
#include "ledger/ledger.h"
#include "widgets/report_tree_model.h"
#include "windows/reports/drill_down_dialog.h"
#include "windows/reports/reports_page.h"
#include "support/reports_page_driver.h"

#include <QApplication>
#include <QDateEdit>
#include <QSignalBlocker>
#include <QTreeView>

#include <memory>

namespace {

using bench_book::timed;

const QString kFrom = QStringLiteral("2025-01-01");
const QString kTo = QStringLiteral("2025-12-31");
const QString kCompareFrom = QStringLiteral("2024-01-01");
const QString kCompareTo = QStringLiteral("2024-12-31");

// What the trial balance asks of the engine: the period's trial balance (its journal lines from
// their day totals) and the revaluation.
void BM_TrialBalanceYearEngineCalls(benchmark::State& state)
{
    LedgerEngine engine(bench_book::book());
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.get_trial_balances({{kFrom, kTo, true, false}}));
        benchmark::DoNotOptimize(engine.calculate_unrealized_fx_adjustments(kTo));
    }
}
BENCHMARK(BM_TrialBalanceYearEngineCalls)->Apply(timed);

void BM_TrialBalanceYearReport(benchmark::State& state)
{
    ReportTreeModel model(QStringList{});
    for (auto _ : state)
        model.set_tree(reports::build_trial_balance(bench_book::book(), kFrom, kTo, true, false).tree);
}
BENCHMARK(BM_TrialBalanceYearReport)->Apply(timed);

// With comparatives as two separate trial balances, the way the engine offered them before.
void BM_TrialBalanceComparativesEngineCalls(benchmark::State& state)
{
    LedgerEngine engine(bench_book::book());
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.get_trial_balance(kFrom, kTo));
        benchmark::DoNotOptimize(engine.get_trial_balance(kCompareFrom, kCompareTo, true, true));
        benchmark::DoNotOptimize(engine.calculate_unrealized_fx_adjustments(kTo));
    }
}
BENCHMARK(BM_TrialBalanceComparativesEngineCalls)->Apply(timed);

void BM_TrialBalanceComparativesReport(benchmark::State& state)
{
    ReportTreeModel model(QStringList{});
    for (auto _ : state)
        model.set_tree(reports::build_trial_balance(bench_book::book(), kFrom, kTo, true, true).tree);
}
BENCHMARK(BM_TrialBalanceComparativesReport)->Apply(timed);

void BM_TrialBalanceCumulativeEngine(benchmark::State& state)
{
    LedgerEngine engine(bench_book::book());
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.get_trial_balance(kFrom, kTo, false));
}
BENCHMARK(BM_TrialBalanceCumulativeEngine)->Apply(timed);

void BM_ProfitLossYearEngineCalls(benchmark::State& state)
{
    LedgerEngine engine(bench_book::book());
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.get_trial_balance(kFrom, kTo, true, true));
        benchmark::DoNotOptimize(engine.calculate_net_income(kFrom, kTo));
    }
}
BENCHMARK(BM_ProfitLossYearEngineCalls)->Apply(timed);

void BM_ProfitLossYearReport(benchmark::State& state)
{
    ReportTreeModel model(QStringList{});
    for (auto _ : state)
        model.set_tree(reports::build_profit_loss(bench_book::book(), kFrom, kTo, false));
}
BENCHMARK(BM_ProfitLossYearReport)->Apply(timed);

void BM_DrillDownDebtorsYear(benchmark::State& state)
{
    std::size_t lines = 0;
    for (auto _ : state) {
        DrillDownModel model(reports::load_drill_down(bench_book::book(), QStringLiteral("5500"), kFrom, kTo),
                             QStringLiteral("£"));
        lines = model.lines().size();
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_DrillDownDebtorsYear)->Apply(timed);

// What the General Ledger asks of the engine: each account's cumulative balances the day before
// From and at To, and its movements in the year with the number of its postings.
void BM_GeneralLedgerYearEngineCalls(benchmark::State& state)
{
    LedgerEngine engine(bench_book::book());
    std::size_t postings = 0;
    for (auto _ : state) {
        const std::vector<AccountMovements> movements = engine.get_account_movements(
            {{QString(), QStringLiteral("2024-12-31"), false, false}, {QString(), kTo, false, false}, {kFrom, kTo, true, false}});
        postings = 0;
        for (const AccountMovement& movement : movements[2])
            postings += static_cast<std::size_t>(movement.postings);
    }
    state.counters["postings"] = static_cast<double>(postings);
}
BENCHMARK(BM_GeneralLedgerYearEngineCalls)->Apply(timed);

void BM_GeneralLedgerYearReport(benchmark::State& state)
{
    ReportTreeModel model(QStringList{});
    for (auto _ : state)
        model.set_tree(reports::build_general_ledger(bench_book::book(), kFrom, kTo, false).tree);
}
BENCHMARK(BM_GeneralLedgerYearReport)->Apply(timed);

// A write and its undoing: the books' state moves on, so the page builds its tab again.
void touch_book()
{
    bench_book::book().execute(
        QStringLiteral("INSERT INTO app_settings (setting_key, setting_value) VALUES ('bench_touch', '1')"));
    bench_book::book().execute(QStringLiteral("DELETE FROM app_settings WHERE setting_key = 'bench_touch'"));
}

// The reports page on the book's year, nothing built yet.
std::unique_ptr<ReportsPage> year_page()
{
    // The page shares the book without owning it.
    auto page = std::make_unique<ReportsPage>(
        std::shared_ptr<DatabaseService>(&bench_book::book(), [](DatabaseService*) {}), nullptr);
    page->resize(1100, 800);
    const testing_support::ReportsPageDriver ui(*page);
    const QSignalBlocker from_blocker(ui.from_date());
    const QSignalBlocker to_blocker(ui.to_date());
    ui.from_date()->setDate(QDate::fromString(kFrom, Qt::ISODate));
    ui.to_date()->setDate(QDate::fromString(kTo, Qt::ISODate));
    return page;
}

void count_memory(benchmark::State& state)
{
    state.counters["peak_mib"] = bench_book::peak_memory_mib();
    state.counters["rss_mib"] = bench_book::resident_memory_mib();
}

// The page as the user first opens it: shown and refreshed as the shell does at a page switch,
// which builds its current tab, the General Ledger of the financial year holding today, and
// paints it. The page itself is made with the main window, outside the timing.
void BM_ReportsPageFirstOpen(benchmark::State& state)
{
    bench_book::book().connection();
    bench_book::reset_peak_memory();
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<ReportsPage>(
            std::shared_ptr<DatabaseService>(&bench_book::book(), [](DatabaseService*) {}), nullptr);
        page->resize(1100, 800);
        state.ResumeTiming();
        page->show();
        page->refresh_all();
        QCoreApplication::processEvents();
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
    count_memory(state);
}
BENCHMARK(BM_ReportsPageFirstOpen)->Apply(timed);

// What the user waits for: the page's load of the tab, the tree filled, fitted and closed.
void BM_GeneralLedgerYearPage(benchmark::State& state)
{
    const auto page = year_page();
    bench_book::reset_peak_memory();
    for (auto _ : state) {
        state.PauseTiming();
        touch_book();
        state.ResumeTiming();
        page->load_general_ledger();
    }
    count_memory(state);
}
BENCHMARK(BM_GeneralLedgerYearPage)->Apply(timed);

// "◀ Previous Year" from the year after: both dates move and the tab is built once, as the user
// waits for it. The year after is built outside the timing.
void BM_GeneralLedgerPreviousYear(benchmark::State& state)
{
    const auto page = year_page();
    page->show();
    testing_support::ReportsPageDriver(*page).set_current_year(QDate::fromString(kTo, Qt::ISODate).year());
    bench_book::reset_peak_memory();
    for (auto _ : state) {
        state.PauseTiming();
        page->next_year();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        page->previous_year();
    }
    count_memory(state);
}
BENCHMARK(BM_GeneralLedgerPreviousYear)->Apply(timed);

// "Expand All" on the loaded year: every account's rows made and laid out.
void BM_GeneralLedgerYearExpandAll(benchmark::State& state)
{
    const auto page = year_page();
    page->show();
    for (auto _ : state) {
        state.PauseTiming();
        touch_book();
        page->load_general_ledger();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        testing_support::ReportsPageDriver(*page).table("gl")->expandAll();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_GeneralLedgerYearExpandAll)->Apply(timed);

// The Balance Sheet's six trial balances (current, retained earnings, profit; the same a year
// back) in the one reading of the day totals and bank lines it makes.
void BM_BalanceSheetComparativesEngineCalls(benchmark::State& state)
{
    LedgerEngine engine(bench_book::book());
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine.get_trial_balances(
            {{kFrom, kTo, false, false},
             reports::retained_earnings_window(kFrom),
             reports::period_profit_window(kFrom, kTo),
             {kCompareFrom, kCompareTo, false, true},
             reports::retained_earnings_window(kCompareFrom),
             reports::period_profit_window(kCompareFrom, kCompareTo)}));
    }
}
BENCHMARK(BM_BalanceSheetComparativesEngineCalls)->Apply(timed);

void BM_BalanceSheetComparativesReport(benchmark::State& state)
{
    ReportTreeModel model(QStringList{});
    for (auto _ : state)
        model.set_tree(reports::build_balance_sheet(bench_book::book(), kFrom, kTo, false, true).tree);
}
BENCHMARK(BM_BalanceSheetComparativesReport)->Apply(timed);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench_book::run(argc, argv);
}
