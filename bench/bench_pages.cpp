// Times what a user waits for in the main window on the benchmarks' book with its documents
// (bench_book.h: customers, invoices, bills, receipts and payments behind the journals), opened
// as the demo database: the start-up until the window is on screen (offscreen) and until the
// dashboard holds its figures, on a copy no window opened before and on a restart, each page's
// first open, each page's open again with nothing changed in between, the Bills tab's first
// showing, and on the journals page a search keystroke and Ctrl+End. Each case starts a fresh
// window outside the timing. The banking page's cards are also timed alone, beside the same
// balances through the engine.
// Run: build/bench/bench_pages --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
// On a smaller book of the same mix: add --book-journals=10000.
#include "bench_book.h"

#include "core/dates.h"
#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "ledger/ledger.h"
#include "net/network_policy.h"
#include "services/banking/bank_cards.h"
#include "storage/database.h"
#include "support/dashboard_page_driver.h"
#include "support/journals_page_driver.h"
#include "windows/dashboard/dashboard_page.h"
#include "windows/journals/journals_page.h"
#include "windows/main_window.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

using bench_book::timed;

const char* const kPageIds[] = {"dashboard", "settings", "banking", "coa",     "journals",
                                "sales",     "purchase", "inventory", "reports", "admin"};

QString demo_database_path()
{
    const QString folder = mode_database_folder(QStringLiteral("bookkeeping_demo.db"));
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("bookkeeping_demo.db"));
}

// The book as it was made, before any window opened it.
QString pristine_book_path() { return demo_database_path() + QStringLiteral(".pristine"); }

// The book becomes the demo database the main window opens, once.
void place_book_as_demo_database()
{
    static bool placed = false;
    if (placed)
        return;
    const QString path = demo_database_path();
    QFile::remove(pristine_book_path());
    bench_book::book().execute(QStringLiteral("VACUUM INTO ?"), {pristine_book_path()});
    QFile::remove(path);
    QFile::copy(pristine_book_path(), path);
    placed = true;
}

// A copy of the book the program has never opened, as after an installation or a copy from
// another machine: its first opening writes to it.
void place_unopened_book()
{
    place_book_as_demo_database();
    const QString path = demo_database_path();
    for (const QString& companion : database_companion_paths(path))
        QFile::remove(companion);
    QFile::remove(path);
    QFile::copy(pristine_book_path(), path);
}

// A new process remembers nothing of the file: its times move, so this process reads it again too.
void forget_book()
{
    QFile file(demo_database_path());
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTime().addSecs(1), QFileDevice::FileModificationTime);
}

// The window's own deferred work of the first pass of the event loop.
void settle() { QCoreApplication::processEvents(); }

std::unique_ptr<MainWindow> open_window()
{
    place_book_as_demo_database();
    auto window = std::make_unique<MainWindow>();
    window->show();
    settle();
    return window;
}

// Passes of the event loop until `done`, each waiting for the next event (a timer, or the end
// of a reading on another thread); false when it never came.
bool settle_until(const std::function<bool()>& done)
{
    for (int pass = 0; pass < 10000; ++pass) {
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

bool on_screen(MainWindow& window) { return window.windowHandle() && window.windowHandle()->isExposed(); }

bool dashboard_filled(MainWindow& window)
{
    auto* dashboard = window.pages.get<DashboardPage>(QStringLiteral("dashboard"));
    return dashboard && testing_support::DashboardPageDriver(*dashboard).summary_label()->text() != QLatin1String("Loading...");
}

// A fresh window each iteration, timed from its making until `ready`: on a copy of the book no
// window has opened (range 0, "first start") or on the book a window opened before (range 1,
// "restart").
void time_start_up(benchmark::State& state, const std::function<bool(MainWindow&)>& ready)
{
    const bool restart = state.range(0) == 1;
    state.SetLabel(restart ? "restart" : "first start");
    place_book_as_demo_database();
    if (restart) {
        auto earlier = std::make_unique<MainWindow>();
        earlier.reset();
        settle();
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (restart)
            forget_book();
        else
            place_unopened_book();
        state.ResumeTiming();
        auto window = std::make_unique<MainWindow>();
        window->show();
        const bool reached = settle_until([&] { return ready(*window); });
        state.PauseTiming();
        window.reset();
        settle();
        state.ResumeTiming();
        if (!reached) {
            state.SkipWithError("the window never got ready");
            break;
        }
    }
}

// Until the window is on screen: what the user waits for before the program answers.
void BM_StartUp(benchmark::State& state) { time_start_up(state, on_screen); }
BENCHMARK(BM_StartUp)->Apply(timed)->DenseRange(0, 1)->Iterations(1);

// Until the dashboard's cards hold the book's figures as well.
void BM_StartUpDashboardFilled(benchmark::State& state)
{
    time_start_up(state, [](MainWindow& window) { return on_screen(window) && dashboard_filled(window); });
}
BENCHMARK(BM_StartUpDashboardFilled)->Apply(timed)->DenseRange(0, 1)->Iterations(1);

// Each iteration times `action` in a fresh window, made ready by `prepare` outside the timing,
// until the window's deferred work of that pass of the event loop has run.
void time_in_a_window(benchmark::State& state, const std::function<void(MainWindow&)>& prepare,
                      const std::function<void(MainWindow&)>& action)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        prepare(*window);
        settle();
        state.ResumeTiming();
        action(*window);
        settle();
        state.PauseTiming();
        window.reset();
        settle();
        state.ResumeTiming();
    }
}

QString page_of(benchmark::State& state)
{
    const QString page_id = QString::fromLatin1(kPageIds[state.range(0)]);
    state.SetLabel(page_id.toStdString());
    return page_id;
}

void BM_FirstOpen(benchmark::State& state)
{
    const QString page_id = page_of(state);
    time_in_a_window(
        state, [](MainWindow&) {}, [&page_id](MainWindow& window) { window.show_page(page_id); });
}
BENCHMARK(BM_FirstOpen)->Apply(timed)->DenseRange(0, 9)->Iterations(1);

void BM_OpenAgain(benchmark::State& state)
{
    const QString page_id = page_of(state);
    time_in_a_window(
        state,
        [&page_id](MainWindow& window) {
            window.show_page(page_id);
            settle();
            window.show_page(page_id == QLatin1String("dashboard") ? QStringLiteral("coa") : QStringLiteral("dashboard"));
        },
        [&page_id](MainWindow& window) { window.show_page(page_id); });
}
BENCHMARK(BM_OpenAgain)->Apply(timed)->DenseRange(0, 9)->Iterations(1);

// The purchase page open on its Suppliers tab; the user picks Bills.
void BM_BillsTabFirstShow(benchmark::State& state)
{
    time_in_a_window(
        state, [](MainWindow& window) { window.show_page(QStringLiteral("purchase")); },
        [](MainWindow& window) {
            window.pages.get<PurchaseLedgerPage>(QStringLiteral("purchase"))->show_tab(1);
        });
}
BENCHMARK(BM_BillsTabFirstShow)->Apply(timed)->Iterations(1);

// The purchase page opened again on its Bills tab, nothing changed in between.
void BM_BillsTabOpenAgain(benchmark::State& state)
{
    time_in_a_window(
        state,
        [](MainWindow& window) {
            window.show_page(QStringLiteral("purchase"));
            window.pages.get<PurchaseLedgerPage>(QStringLiteral("purchase"))->show_tab(1);
            window.show_page(QStringLiteral("dashboard"));
        },
        [](MainWindow& window) { window.show_page(QStringLiteral("purchase")); });
}
BENCHMARK(BM_BillsTabOpenAgain)->Apply(timed)->Iterations(1);

// The journals page on show, its hide switch as the case's argument says (1: on, as it starts).
testing_support::JournalsPageDriver open_journals(MainWindow& window, benchmark::State& state)
{
    window.show_page(QStringLiteral("journals"));
    auto* page = window.pages.get<JournalsPage>(QStringLiteral("journals"));
    const testing_support::JournalsPageDriver journals(*page);
    journals.hide_system_journals_checkbox()->setChecked(state.range(0) == 1);
    state.SetLabel(state.range(0) == 1 ? "hiding the program's own" : "every journal");
    settle();
    return journals;
}

// The last keystroke of "Adjustment 1" in the journals search: the window's own work only, the
// key and the pause's end (the search handed to its thread) and the answer's showing; the wait for
// the search's thread is left out and given as search_ms.
void BM_JournalsSearchKeystroke(benchmark::State& state)
{
    double searching_ms = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        const testing_support::JournalsPageDriver journals = open_journals(*window, state);
        QTest::keyClicks(journals.search_input(), QStringLiteral("Adjustment "));
        journals.finish_search();
        settle();
        state.ResumeTiming();
        QTest::keyClick(journals.search_input(), '1');
        settle();
        journals.end_search_pause();
        state.PauseTiming();
        QElapsedTimer waiting;
        waiting.start();
        journals.journal_search()->wait_until_answered();
        searching_ms += waiting.nsecsElapsed() / 1e6;
        state.ResumeTiming();
        journals.deliver_search_answer();
        settle();
        state.PauseTiming();
        if (journals.journal_model()->rowCount() == 0)
            state.SkipWithError("the search found nothing");
        window.reset();
        settle();
        state.ResumeTiming();
    }
    state.counters["search_ms"] = searching_ms / state.iterations();
}
BENCHMARK(BM_JournalsSearchKeystroke)->Apply(timed)->Arg(1)->Arg(0)->Iterations(1);

// Ctrl+End in the journals list, from its first row, until the last rows are painted.
void BM_JournalsCtrlEnd(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        const testing_support::JournalsPageDriver journals = open_journals(*window, state);
        QTableView* table = journals.journals_table();
        table->setCurrentIndex(table->model()->index(0, JournalsPage::DateColumn));
        settle();
        state.ResumeTiming();
        QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
        settle();
        state.PauseTiming();
        if (table->currentIndex().row() != table->model()->rowCount() - 1)
            state.SkipWithError("the list did not reach its end");
        window.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JournalsCtrlEnd)->Apply(timed)->Arg(1)->Arg(0)->Iterations(1);

// A click on the hide switch, turning it on (1) or off (0), until the list is painted anew.
void BM_JournalsHideSwitch(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        window->show_page(QStringLiteral("journals"));
        const testing_support::JournalsPageDriver journals(*window->pages.get<JournalsPage>(QStringLiteral("journals")));
        QCheckBox* hide = journals.hide_system_journals_checkbox();
        hide->setChecked(state.range(0) == 0);
        state.SetLabel(state.range(0) == 1 ? "on" : "off");
        settle();
        state.ResumeTiming();
        hide->click();
        settle();
        state.PauseTiming();
        window.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JournalsHideSwitch)->Apply(timed)->Arg(1)->Arg(0)->Iterations(1);

// "Select All" in the journals list, with the hide switch as the argument says.
void BM_JournalsSelectAll(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        const testing_support::JournalsPageDriver journals = open_journals(*window, state);
        state.ResumeTiming();
        journals.select_all_btn()->click();
        settle();
        state.PauseTiming();
        window.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JournalsSelectAll)->Apply(timed)->Arg(1)->Arg(0)->Iterations(1);

// The banking page's cards alone: every bank account with its balance, the Bank & Cash
// accounts' balances read from what the indexes hold.
void BM_BankCards(benchmark::State& state)
{
    const QString today = date_to_text(QDate::currentDate());
    for (auto _ : state)
        benchmark::DoNotOptimize(load_bank_account_cards(bench_book::book(), today));
}
BENCHMARK(BM_BankCards)->Apply(timed);

// The same accounts' balances through the engine, which walks their lines one by one.
void BM_BankCodeBalancesThroughTheEngine(benchmark::State& state)
{
    const QString today = date_to_text(QDate::currentDate());
    QSet<QString> codes;
    for (const Record& row : bench_book::book().query(
             QStringLiteral("SELECT code FROM chart_of_accounts WHERE category = 'Bank & Cash' AND is_active = 1 "
                            "AND code <> '5001'")))
        codes.insert(row.value(QStringLiteral("code")).toString().trimmed());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LedgerEngine(bench_book::book()).get_trial_balance_of(codes, LedgerEngine::beginning_of_books(), today, false));
}
BENCHMARK(BM_BankCodeBalancesThroughTheEngine)->Apply(timed);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The window's exchange-rate fetches are refused at once: nothing leaves the machine, and
    // the internet's answer times are no part of the figures.
    network_policy::set_loopback_only(true);
    return bench_book::run(argc, argv, true);
}
