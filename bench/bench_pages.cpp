// Times what a user waits for in the main window on the benchmarks' book with its documents
// (bench_book.h: customers, invoices, bills, receipts and payments behind the journals), opened
// as the demo database: the start-up until the window is on screen (offscreen) and until the
// dashboard holds its figures, on a copy no window opened before (its transfer lines never read
// for links) and on a restart, each page's
// first open, each page's open again with nothing changed in between, the first showing of each
// tab of the pages with tabs (the Bills tab's also on its own), the clicks that move around a page
// (a tick on an invoice, a bank account's card, the reports' and the dashboard's year buttons, a
// category of the chart of accounts), and on the journals page a search keystroke and Ctrl+End. Each case starts a fresh
// window outside the timing. The banking page's cards are also timed alone, beside the same
// balances through the engine, and its register searched under another connection's steady
// writes to the account, for the processor time it takes.
// Run: build/bench/bench_pages --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
// On a smaller book of the same mix: add --book-journals=10000.
#include "bench_book.h"

#include "core/dates.h"
#include "core/latest_job_runner.h"
#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "ledger/ledger.h"
#include "net/network_policy.h"
#include "services/bank_transactions/bank_transaction_save.h"
#include "services/banking/bank_cards.h"
#include "services/banking/bank_register.h"
#include "services/purchase/bill_register.h"
#include "services/chart_of_accounts/accounts.h"
#include "services/journals/journal_list.h"
#include "storage/database.h"
#include "storage/database_schema.h"
#include "storage/sqlite_connection.h"
#include "support/banking_page_driver.h"
#include "support/chart_of_accounts_driver.h"
#include "support/dashboard_page_driver.h"
#include "support/journals_page_driver.h"
#include "support/ledger_tab_drivers.h"
#include "support/reports_page_driver.h"
#include "windows/banking/bank_register_model.h"
#include "windows/dashboard/dashboard_page.h"
#include "windows/journals/journals_page.h"
#include "windows/main_window.h"
#include "windows/purchase_ledger/bill_list_model.h"
#include "windows/purchase_ledger/bills_tab.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"
#include "windows/trade_ledgers/document_tab_parts.h"
#include "windows/sales_ledger/invoice_list_model.h"
#include "windows/sales_ledger/sales_ledger_page.h"
#include "windows/sales_ledger/debtors_reports_tab.h"
#include "windows/purchase_ledger/creditors_reports_tab.h"
#include "widgets/aged_report.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <ctime>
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
    // Its making opened it once, which read its transfer lines for links; a first start reads
    // them, as it does in a book an older version kept.
    SqliteConnection(pristine_book_path(), SqliteConnection::OpenMode::ReadWrite)
        .execute(QStringLiteral("DELETE FROM app_settings WHERE setting_key = ?"), {schema::transfers_linked_key()});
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
    double resident_mib = 0.0;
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
        resident_mib = std::max(resident_mib, bench_book::resident_memory_mib());
        window.reset();
        settle();
        state.ResumeTiming();
        if (!reached) {
            state.SkipWithError("the window never got ready");
            break;
        }
    }
    // What the process holds once the window is ready: the book's pages it read count too.
    state.counters["resident_mib"] = resident_mib;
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

// The work a page left running on threads of its own when it showed: the purchase page's
// searches for the bill repairs.
void finish_page_work(MainWindow& window, const QString& page_id)
{
    if (page_id == QLatin1String("purchase"))
        testing_support::drive(window.pages.get<PurchaseLedgerPage>(page_id)->bills_tab()).repair_check().wait();
}

// The page's own tab widget: the outermost of its tab widgets (a tab may hold tabs of its own).
QTabWidget* page_tabs(QWidget* page)
{
    for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
        QWidget* above = tabs->parentWidget();
        while (above && above != page && !qobject_cast<QTabWidget*>(above))
            above = above->parentWidget();
        if (above == page)
            return tabs;
    }
    return nullptr;
}

// Every tab a user can pick on the pages that have tabs, but the first, which shows with its page
// (BM_FirstOpen): the page as the first argument (an index of kPageIds), the tab's index as the
// second.
void tab_arguments(benchmark::internal::Benchmark* benchmark)
{
    const struct {
        int page;
        int tabs;
    } pages[] = {{5, 7}, {6, 7}, {8, 4}, {9, 7}, {1, 4}};  // sales, purchase, reports, admin, settings
    for (const auto& page : pages) {
        for (int tab = 1; tab < page.tabs; ++tab)
            benchmark->Args({page.page, tab});
    }
}

// The page open on its first tab, its deferred work done (finish_page_work); the user picks another
// tab. Timed until the window's deferred work of that pass has run (a reading handed to a thread
// is not waited for).
void BM_TabFirstShow(benchmark::State& state)
{
    const QString page_id = page_of(state);
    const int tab = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        window->show_page(page_id);
        settle();
        finish_page_work(*window, page_id);
        QTabWidget* tabs = page_tabs(window->pages.ensure(page_id));
        if (!tabs || tab >= tabs->count()) {
            state.SkipWithError("the page has no such tab");
            break;
        }
        state.SetLabel(QString(page_id + QStringLiteral(": ") + tabs->tabText(tab)).toStdString());
        settle();
        state.ResumeTiming();
        tabs->setCurrentIndex(tab);
        settle();
        state.PauseTiming();
        window.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TabFirstShow)->Apply(timed)->Apply(tab_arguments)->Iterations(1);

// The process's memory around the timed part of a banking case: before it (the window and the
// benchmarks' own book open) and its peak meanwhile, the largest of the iterations.
struct MemoryFigures {
    double start_mib = 0.0;
    double peak_mib = 0.0;

    void start()
    {
        bench_book::reset_peak_memory();
        start_mib = std::max(start_mib, bench_book::peak_memory_mib());
    }
    void stop() { peak_mib = std::max(peak_mib, bench_book::peak_memory_mib()); }
    void report(benchmark::State& state) const
    {
        state.counters["start_mib"] = start_mib;
        state.counters["peak_mib"] = peak_mib;
    }
};

// The banking page on show in a fresh window.
testing_support::BankingPageDriver open_banking(MainWindow& window)
{
    window.show_page(QStringLiteral("banking"));
    settle();
    return testing_support::BankingPageDriver(*window.pages.get<BankingPage>(QStringLiteral("banking")));
}

// The banking page of `window` on show with the first card's register (the largest
// account of the benchmarks' book), `typed` typed into its search and read.
testing_support::BankingPageDriver open_first_register(MainWindow& window, const QString& typed)
{
    const testing_support::BankingPageDriver banking = open_banking(window);
    QTest::mouseClick(banking.account_cards().at(0), Qt::LeftButton);
    settle();
    QTest::keyClicks(banking.search_input(), typed);
    banking.finish_register_reads();
    settle();
    return banking;
}

// The memory's peak and the rows the register shows, then the window closed: outside the
// timing. False when it shows none, the case then skipped.
bool close_register_case(benchmark::State& state, const testing_support::BankingPageDriver& banking,
                         std::unique_ptr<MainWindow>& window, MemoryFigures& memory)
{
    memory.stop();
    const int rows = banking.register_model()->rowCount();
    state.counters["rows"] = rows;
    window.reset();
    settle();
    if (rows == 0)
        state.SkipWithError("the register shows nothing");
    return rows > 0;
}

// A customer whose receipt the first bank account's newest receipt line names, as a search types
// it: "customer 127 ltd".
QString named_customer()
{
    DatabaseService& db = bench_book::book();
    const Records lines = db.query(QStringLiteral(
        "SELECT description FROM bank_transactions WHERE bank_account_id = (SELECT id FROM bank_accounts ORDER BY "
        "name LIMIT 1) AND description LIKE 'Receipt RCP%' ORDER BY transaction_date DESC, id DESC LIMIT 50"));
    QVector<RegisterLine> named;
    for (const Record& line : lines) {
        named.append(RegisterLine());
        named.last().description = line.value(QStringLiteral("description")).toString();
    }
    look_up_party_labels(db, named);
    for (const RegisterLine& line : named) {
        const int name = line.party_label.indexOf(QStringLiteral(" - "));
        if (name >= 0)
            return line.party_label.mid(name + 3).toLower();
    }
    return QString();
}

// A click on a bank account's card (the argument: the card's place), until its register is shown,
// with the memory figures.
void BM_BankRegisterSelect(benchmark::State& state)
{
    MemoryFigures memory;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        const testing_support::BankingPageDriver banking = open_banking(*window);
        if (state.range(0) >= banking.account_cards().size()) {
            state.SkipWithError("the book has no such bank account");
            break;
        }
        ClickableCard* card = banking.account_cards().at(static_cast<int>(state.range(0)));
        state.SetLabel(banking.account_records().at(static_cast<int>(state.range(0))).name.toStdString());
        memory.start();
        state.ResumeTiming();
        QTest::mouseClick(card, Qt::LeftButton);
        settle();
        state.PauseTiming();
        if (!close_register_case(state, banking, window, memory))
            break;
        state.ResumeTiming();
    }
    memory.report(state);
}
BENCHMARK(BM_BankRegisterSelect)->Apply(timed)->DenseRange(0, 2)->Iterations(1);

// On the first card's register (the largest account of the benchmarks' book), the last key of a
// search for a customer's name (argument 0, named_customer), a sort by the Description (1) or
// Balance (2) header, the first key of that search typed into the empty box (3), or the search's
// "Clear" once it is read (4): the window's own work timed (the key, the sort or the click, and
// the answer's showing), the wait for the reading thread left out and given as reading_ms; the
// memory figures.
void BM_BankRegisterReading(benchmark::State& state)
{
    const QString search = named_customer();
    if (search.isEmpty()) {
        state.SkipWithError("no receipt line names a customer");
        return;
    }
    const int column = state.range(0) == 1 ? BankRegisterModel::Description : BankRegisterModel::Balance;
    const char* const labels[] = {"search", "sort by description", "sort by balance", "first key", "clear search"};
    state.SetLabel(labels[state.range(0)]);
    // What is typed before the timing: all but the last key, nothing, or the whole search.
    const QString typed = state.range(0) == 0 ? search.chopped(1) : state.range(0) == 4 ? search : QString();
    double reading_ms = 0.0;
    MemoryFigures memory;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        const testing_support::BankingPageDriver banking = open_first_register(*window, typed);
        memory.start();
        state.ResumeTiming();
        switch (state.range(0)) {
        case 0:
            QTest::keyClick(banking.search_input(), search.back().toLatin1());
            break;
        case 3:
            QTest::keyClick(banking.search_input(), search.front().toLatin1());
            break;
        case 4:
            QTest::mouseClick(banking.clear_search_btn(), Qt::LeftButton);
            break;
        default:
            banking.transactions_table()->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
            break;
        }
        settle();
        state.PauseTiming();
        QElapsedTimer waiting;
        waiting.start();
        banking.register_model()->reader()->wait_until_answered();
        reading_ms += waiting.nsecsElapsed() / 1e6;
        state.ResumeTiming();
        banking.finish_register_reads();
        settle();
        state.PauseTiming();
        if (!close_register_case(state, banking, window, memory))
            break;
        state.ResumeTiming();
    }
    state.counters["reading_ms"] = reading_ms / state.iterations();
    memory.report(state);
}
BENCHMARK(BM_BankRegisterReading)->Apply(timed)->DenseRange(0, 4)->Iterations(1);

// The process's processor time so far, every thread's, in seconds.
double process_cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// On the first card's register, the last key of a search for a customer's name (named_customer)
// while another connection to the book adds a line to that account every `range(0)`
// milliseconds, as another program would, for 20 seconds of the event loop (the time reported):
// the process's processor time over them as a share of one core (cpu_share; the writes
// themselves take a few milliseconds of it), the answers the register showed meanwhile
// (answers) and the rows it showed at the end (rows).
void BM_BankRegisterUnderSteadyWrites(benchmark::State& state)
{
    constexpr int kWriteSeconds = 20;
    const QString search = named_customer();
    if (search.isEmpty()) {
        state.SkipWithError("no receipt line names a customer");
        return;
    }
    double cpu_share = 0.0;
    int answers = 0;
    int writes = 0;
    MemoryFigures memory;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        const testing_support::BankingPageDriver banking = open_first_register(*window, search.chopped(1));
        const qint64 account = banking.account_records().at(0).id;
        SqliteConnection other(demo_database_path(), SqliteConnection::OpenMode::ReadWrite);
        const QString last_day = other.query(QStringLiteral("SELECT MAX(transaction_date) AS d FROM bank_transactions "
                                                            "WHERE bank_account_id = ?"),
                                             {account})
                                     .first()
                                     .value(QStringLiteral("d"))
                                     .toString();
        QTimer write_timer;
        write_timer.setInterval(static_cast<int>(state.range(0)));
        QObject::connect(&write_timer, &QTimer::timeout, [&] {
            other.execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, "
                                         "description, amount, nominal_code) VALUES (?, ?, 'Card payment', -1.5, '2000')"),
                          {account, last_day});
            ++writes;
        });
        const QMetaObject::Connection counting =
            QObject::connect(banking.register_model(), &BankRegisterModel::filled, [&answers] { ++answers; });
        QEventLoop loop;
        QTimer::singleShot(kWriteSeconds * 1000, &loop, &QEventLoop::quit);
        memory.start();
        const double cpu_before = process_cpu_seconds();
        state.ResumeTiming();
        write_timer.start();
        QTest::keyClick(banking.search_input(), search.back().toLatin1());
        loop.exec();
        state.PauseTiming();
        cpu_share = (process_cpu_seconds() - cpu_before) / kWriteSeconds;
        write_timer.stop();
        QObject::disconnect(counting);
        if (!close_register_case(state, banking, window, memory))
            break;
        state.ResumeTiming();
    }
    state.counters["cpu_share"] = cpu_share;
    state.counters["answers"] = answers;
    state.counters["writes"] = writes;
    memory.report(state);
}
BENCHMARK(BM_BankRegisterUnderSteadyWrites)->Apply(timed)->Arg(1000)->Arg(250)->Iterations(1);

// A year button of the reports page ("◀ Previous Year", "Next Year ▶"), its General Ledger
// built for the year holding today first.
void BM_ReportsYearButton(benchmark::State& state)
{
    const bool previous = state.range(0) == 0;
    state.SetLabel(previous ? "Previous Year" : "Next Year");
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        window->show_page(QStringLiteral("reports"));
        settle();
        settle();
        const testing_support::ReportsPageDriver reports(*window->pages.get<ReportsPage>(QStringLiteral("reports")));
        QPushButton* button = previous ? reports.previous_year_btn() : reports.next_year_btn();
        state.ResumeTiming();
        button->click();
        settle();
        state.PauseTiming();
        window.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReportsYearButton)->Apply(timed)->DenseRange(0, 1)->Iterations(1);

// A year button of the dashboard ("Previous Year", "Year End", "Next Year"), its figures shown
// first. The time is the window's own; the wait until the cards hold the new year's figures (read
// on threads of their own on a large book) is given as ready_ms.
void BM_DashboardYearButton(benchmark::State& state)
{
    const char* const names[] = {"Previous Year", "Year End", "Next Year"};
    state.SetLabel(names[state.range(0)]);
    double ready_ms = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        if (!settle_until([&] { return dashboard_filled(*window); })) {
            state.SkipWithError("the dashboard never filled");
            break;
        }
        const testing_support::DashboardPageDriver dashboard(
            *window->pages.get<DashboardPage>(QStringLiteral("dashboard")));
        QPushButton* buttons[] = {dashboard.previous_year_btn(), dashboard.year_end_btn(), dashboard.next_year_btn()};
        QElapsedTimer until_ready;
        until_ready.start();
        state.ResumeTiming();
        buttons[state.range(0)]->click();
        settle();
        state.PauseTiming();
        settle_until([&] { return !dashboard.reading() && dashboard_filled(*window); });
        ready_ms += until_ready.nsecsElapsed() / 1e6;
        window.reset();
        settle();
        state.ResumeTiming();
    }
    state.counters["ready_ms"] = ready_ms / std::max<benchmark::IterationCount>(1, state.iterations());
}
BENCHMARK(BM_DashboardYearButton)->Apply(timed)->DenseRange(0, 2)->Iterations(1);

// A click on a category of the chart of accounts (the argument: its row in the balance-sheet list).
void BM_ChartCategoryClick(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        window->show_page(QStringLiteral("coa"));
        settle();
        const testing_support::ChartOfAccountsPageDriver chart(
            *window->pages.get<ChartOfAccountsPage>(QStringLiteral("coa")));
        QListWidget* list = chart.bs_list();
        if (state.range(0) >= list->count()) {
            state.SkipWithError("the list has no such category");
            break;
        }
        QListWidgetItem* item = list->item(static_cast<int>(state.range(0)));
        state.SetLabel(item->text().toStdString());
        state.ResumeTiming();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        settle();
        state.PauseTiming();
        window.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChartCategoryClick)->Apply(timed)->Arg(0)->Iterations(1);

// The chart of accounts' figures alone (every account's balance and the codes in use), as the
// page reads them at each load.
void BM_ChartFigures(benchmark::State& state)
{
    DatabaseService& db = bench_book::book();
    for (auto _ : state)
        benchmark::DoNotOptimize(chart_of_accounts::chart_figures(db));
}
BENCHMARK(BM_ChartFigures)->Apply(timed);

// A chart of 13,000 accounts (those of a large book and more, in one category) on a page of its
// own: its load (the argument 0) and a click on that category (1), until the table is drawn.
void BM_ChartManyAccounts(benchmark::State& state)
{
    const bool click = state.range(0) == 1;
    state.SetLabel(click ? "category click" : "load");
    static const std::shared_ptr<DatabaseService> book = [] {
        static QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bench_chart.db"));
        QFile::copy(bench_book::book().db_path(), path);
        auto made = std::make_shared<DatabaseService>(QStringLiteral("bench_chart.db"), folder.path());
        TransactionScope scope(*made);
        for (int code = 0; code < 13000; ++code) {
            made->execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name, category) VALUES (?, ?, ?)"),
                          {QStringLiteral("X%1").arg(code, 5, 10, QLatin1Char('0')),
                           QStringLiteral("Account %1").arg(code), QStringLiteral("Admin Expenses")});
        }
        scope.commit();
        return made;
    }();
    for (auto _ : state) {
        state.PauseTiming();
        ChartOfAccountsPage page(book, nullptr);
        page.resize(1200, 800);
        page.show();
        settle();
        const testing_support::ChartOfAccountsPageDriver chart(page);
        QListWidget* list = chart.pl_list();
        QListWidgetItem* item = nullptr;
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->data(Qt::UserRole).toString() == QLatin1String("Admin Expenses"))
                item = list->item(row);
        }
        if (!item) {
            state.SkipWithError("no Admin Expenses category");
            break;
        }
        state.ResumeTiming();
        if (click)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        else
            page.load_accounts();
        settle();
    }
}
BENCHMARK(BM_ChartManyAccounts)->Apply(timed)->DenseRange(0, 1)->Iterations(1);

// The purchase page open on its Suppliers tab; the user picks Bills, at once (0: the tab's load
// waits for the rest of the bill repairs' searches that the page started) or once they have
// answered (1).
void BM_BillsTabFirstShow(benchmark::State& state)
{
    const bool answered = state.range(0) == 1;
    state.SetLabel(answered ? "after the repairs' searches" : "at once");
    time_in_a_window(
        state,
        [answered](MainWindow& window) {
            window.show_page(QStringLiteral("purchase"));
            if (answered)
                finish_page_work(window, QStringLiteral("purchase"));
        },
        [](MainWindow& window) {
            window.pages.get<PurchaseLedgerPage>(QStringLiteral("purchase"))->show_tab(1);
        });
}
BENCHMARK(BM_BillsTabFirstShow)->Apply(timed)->DenseRange(0, 1)->Iterations(1);

// The Bills tab picked at once, before the bill repairs' searches answered; timed, the pass of the
// event loop that takes their answer: the repairs' writes, and the list's own answer when it came
// meanwhile.
void BM_BillsTabRepairsAnswer(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        window->show_page(QStringLiteral("purchase"));
        auto* page = window->pages.get<PurchaseLedgerPage>(QStringLiteral("purchase"));
        page->show_tab(1);
        testing_support::drive(page->bills_tab()).repair_check().wait();
        state.ResumeTiming();
        settle();
        state.PauseTiming();
        window.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BillsTabRepairsAnswer)->Apply(timed)->Iterations(1);

// The purchase page's Bills tab picked once the repairs' searches answered, the list's own answer
// left waiting for the event loop.
testing_support::BillsTabDriver bills_tab_answered(MainWindow& window)
{
    window.show_page(QStringLiteral("purchase"));
    auto* page = window.pages.get<PurchaseLedgerPage>(QStringLiteral("purchase"));
    const testing_support::BillsTabDriver bills = testing_support::drive(page->bills_tab());
    bills.repair_check().wait();
    settle();
    page->show_tab(1);
    bills.wait_for_list_answer();
    return bills;
}

// The Bills tab picked after the repairs' searches answered; timed, the pass of the event loop that
// takes the list's answer and shows every bill (1: then a key typed in the search box, which
// filters them all again).
void BM_BillsTabListAnswer(benchmark::State& state)
{
    const bool keystroke = state.range(0) == 1;
    state.SetLabel(keystroke ? "a search keystroke" : "the list shown");
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        const testing_support::BillsTabDriver bills = bills_tab_answered(*window);
        if (keystroke) {
            settle();
            settle_until([&] { return bills.bill_model()->rowCount() > 0; });
        }
        state.ResumeTiming();
        if (keystroke)
            QTest::keyClick(bills.bill_search_input(), Qt::Key_1);
        else
            settle();
        state.PauseTiming();
        state.counters["rows"] = bills.bill_model()->rowCount();
        window.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BillsTabListAnswer)->Apply(timed)->DenseRange(0, 1)->Iterations(1);

// The Bills tab showing every bill; timed, a click on the select-all box until every bill is
// ticked and the window is free again (a large book's running total of them all is worked out on
// a thread: its wait, as "total_ms", untimed).
void BM_BillsTabSelectAll(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        const testing_support::BillsTabDriver bills = bills_tab_answered(*window);
        settle();
        settle_until([&] { return bills.bill_model()->rowCount() > 0; });
        settle();
        QCheckBox* select_all = bills.bill_select_all_checkbox();
        state.ResumeTiming();
        QElapsedTimer until_total;
        until_total.start();
        QTest::mouseClick(select_all, Qt::LeftButton);
        settle();
        state.PauseTiming();
        if (!settle_until([&] { return bills.bill_running_total_label()->isVisibleTo(window.get()); })) {
            state.SkipWithError("no running total shown");
            break;
        }
        state.counters["total_ms"] = static_cast<double>(until_total.elapsed());
        state.counters["rows"] = bills.bill_model()->rowCount();
        window.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BillsTabSelectAll)->Apply(timed)->Iterations(1);

// The sales or the purchase page on its Reports tab, its own work done and the aged report's
// first answer shown.
TradeReportsTab& open_reports_tab(MainWindow& window, bool purchase)
{
    const QString page_id = purchase ? QStringLiteral("purchase") : QStringLiteral("sales");
    window.show_page(page_id);
    settle();
    finish_page_work(window, page_id);
    QTabWidget* tabs = page_tabs(window.pages.ensure(page_id));
    tabs->setCurrentIndex(tabs->count() - 1);
    TradeReportsTab& reports =
        purchase ? static_cast<TradeReportsTab&>(window.pages.get<PurchaseLedgerPage>(page_id)->reports_tab())
                 : window.pages.get<SalesLedgerPage>(page_id)->reports_tab();
    testing_support::TradeReportsTabDriver(reports).wait_for_answers();
    settle();
    return reports;
}

// A ledger page's Reports tab (0: sales, 1: purchase) on its aged (0) or historic (1) sub-tab, as
// of today; timed, the pass of the event loop that takes the figures worked out on the thread
// and fills the table (2: then a click on the historic table's first header, which sorts every
// row by the party).
void BM_AgedReportsAnswer(benchmark::State& state)
{
    const bool purchase = state.range(0) == 1;
    const bool sort_click = state.range(1) == 2;
    const int sub_tab = sort_click ? 1 : static_cast<int>(state.range(1));
    const QString page_id = purchase ? QStringLiteral("purchase") : QStringLiteral("sales");
    state.SetLabel(QString(page_id + (sub_tab == 0    ? QStringLiteral(": aged")
                                      : sort_click ? QStringLiteral(": historic sorted by a click")
                                                   : QStringLiteral(": historic")))
                       .toStdString());
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        const testing_support::TradeReportsTabDriver driver(open_reports_tab(*window, purchase));
        driver.reports_sub_tabs()->setCurrentIndex(sub_tab);
        driver.wait_for_answers();
        if (sort_click) {
            settle();
            QHeaderView* header = driver.historic_table()->horizontalHeader();
            state.ResumeTiming();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2,
                                     header->height() / 2));
        } else {
            state.ResumeTiming();
        }
        settle();
        state.PauseTiming();
        state.counters["rows"] = sub_tab == 0 ? driver.aging_table()->rowCount()
                                              : driver.historic_table()->model()->rowCount();
        window.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AgedReportsAnswer)->Apply(timed)->ArgsProduct({{0, 1}, {0, 1, 2}})->Iterations(1);

// A ledger page's aged report shown (0: sales, 1: purchase); timed, a double-click on the TOTAL
// row's Total cell until the drill-down listing every outstanding document is up (closed outside
// the timing).
void BM_AgedTotalDrillDown(benchmark::State& state)
{
    const bool purchase = state.range(0) == 1;
    const QString page_id = purchase ? QStringLiteral("purchase") : QStringLiteral("sales");
    state.SetLabel(page_id.toStdString());
    for (auto _ : state) {
        state.PauseTiming();
        auto window = open_window();
        const testing_support::TradeReportsTabDriver driver(open_reports_tab(*window, purchase));
        QTableWidget* table = driver.aging_table();
        const QModelIndex total = table->model()->index(table->rowCount() - 1, table->columnCount() - 1);
        table->scrollTo(total);
        const QPoint point = table->visualRect(total).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, point);
        settle();
        int rows = -1;
        // Inside the dialog's own loop: once it is up and drawn, the clock stops and it closes.
        std::function<void()> close_when_up = [&] {
            auto* dialog = qobject_cast<AgedDrillDownDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(0, close_when_up);
                return;
            }
            QCoreApplication::processEvents();
            state.PauseTiming();
            rows = dialog->table->model()->rowCount();
            dialog->reject();
        };
        QTimer::singleShot(0, close_when_up);
        state.ResumeTiming();
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, point);
        if (rows < 0) {
            state.SkipWithError("no drill-down opened");
            break;
        }
        state.counters["rows"] = rows;
        window.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AgedTotalDrillDown)->Apply(timed)->DenseRange(0, 1)->Iterations(1);

// The sales page on its Invoices tab; the user ticks the first invoice, until the running total
// with its ledger figures is shown.
void BM_InvoiceTick(benchmark::State& state)
{
    time_in_a_window(
        state,
        [](MainWindow& window) {
            window.show_page(QStringLiteral("sales"));
            window.pages.get<SalesLedgerPage>(QStringLiteral("sales"))->show_tab(1);
            // A large book's list is read on a thread: the tick waits for it.
            testing_support::drive(window.pages.get<SalesLedgerPage>(QStringLiteral("sales"))->invoices_tab())
                .wait_for_list();
        },
        [&state](MainWindow& window) {
            const testing_support::InvoicesTabDriver invoices(
                window.pages.get<SalesLedgerPage>(QStringLiteral("sales"))->invoices_tab());
            InvoiceListModel* model = invoices.invoice_model();
            if (model->rowCount() == 0) {
                state.SkipWithError("the book has no invoice");
                return;
            }
            model->setData(model->index(0, InvoiceListModel::Tick), Qt::Checked, Qt::CheckStateRole);
            if (!invoices.running_total_widget()->isVisibleTo(&window))
                state.SkipWithError("no running total shown");
        });
}
BENCHMARK(BM_InvoiceTick)->Apply(timed)->Iterations(1);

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

// The journals search's answer to each key of "Adjustment 1" (the argument: how many characters
// are typed), with the hide switch on as the page starts: the search alone, on a connection of
// its own as its thread makes it.
void BM_JournalsSearchAnswer(benchmark::State& state)
{
    const QString typed = QStringLiteral("Adjustment 1").left(static_cast<int>(state.range(0)));
    state.SetLabel(QString(QLatin1Char('"') + typed + QLatin1Char('"')).toStdString());
    qint64 found = 0;
    for (auto _ : state) {
        SqliteConnection connection(bench_book::book().db_path(), SqliteConnection::OpenMode::ReadOnly);
        const auto ids = journals::search_journal_list(connection, true, typed, [] { return false; });
        found = ids ? ids->size() : -1;
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_JournalsSearchAnswer)->Apply(timed)->DenseRange(1, 12);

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

// Saving one new bank line dated the book's last day through the banking service, as the
// transaction dialog does, on the account with the most lines (0) and the one with the fewest (1).
// Each save is rolled back outside the timing.
void BM_BankLineSave(benchmark::State& state)
{
    DatabaseService& db = bench_book::book();
    const Record account =
        db.query(QStringLiteral("SELECT bank_account_id, COUNT(*) AS lines FROM bank_transactions GROUP BY 1 "
                                "ORDER BY 2 %1 LIMIT 1")
                     .arg(state.range(0) == 0 ? QStringLiteral("DESC") : QStringLiteral("ASC")))
            .first();
    state.SetLabel(std::to_string(account.value(QStringLiteral("lines")).toLongLong()) + " lines");
    banking::BankTransactionInput input;
    input.bank_account_id = account.value(QStringLiteral("bank_account_id")).toLongLong();
    input.date_text = QStringLiteral("31/12/2025");
    input.description = QStringLiteral("Counter takings");
    input.amount = 125.0;
    input.money_in = true;
    input.chosen_code = QStringLiteral("1000");
    for (auto _ : state) {
        state.PauseTiming();
        {
            TransactionScope undone(db);
            state.ResumeTiming();
            const banking::BankTransactionPlan plan = banking::plan_bank_transaction(db, input);
            const banking::BankTransactionOutcome outcome = banking::save_bank_transaction(db, plan);
            state.PauseTiming();
            if (plan.refusal || !outcome)
                state.SkipWithError("the line was not saved");
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BankLineSave)->Apply(timed)->DenseRange(0, 1);

// The banking page's cards alone: every bank account with its balance, the Bank & Cash
// accounts' balances read from what the indexes hold.
void BM_BankCards(benchmark::State& state)
{
    const QString today = date_to_text(QDate::currentDate());
    for (auto _ : state)
        benchmark::DoNotOptimize(load_bank_account_cards(bench_book::book(), today));
}
BENCHMARK(BM_BankCards)->Apply(timed);

// The cards after a bank line of each account changed, before the next opening works the
// changed days' figures out: those days are read from their lines. The change is rolled back.
void BM_BankCardsAfterLinesChanged(benchmark::State& state)
{
    const QString today = date_to_text(QDate::currentDate());
    DatabaseService& db = bench_book::book();
    for (auto _ : state) {
        state.PauseTiming();
        {
            TransactionScope scope(db);
            db.execute(QStringLiteral("UPDATE bank_transactions SET amount = amount + 1 WHERE id IN "
                                      "(SELECT MAX(id) FROM bank_transactions GROUP BY bank_account_id)"));
            state.ResumeTiming();
            benchmark::DoNotOptimize(load_bank_account_cards(db, today));
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BankCardsAfterLinesChanged)->Apply(timed);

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

// The bill repairs a load of the Bills tab runs, on the window's connection: their searches alone
// (0) and the whole pass (1), searches and writes. A book with bills no journal carries (its
// drafts) has them posted 50 at a time, so every load runs them.
void BM_BillRepairs(benchmark::State& state)
{
    const bool whole = state.range(0) == 1;
    state.SetLabel(whole ? "searches and writes" : "searches");
    for (auto _ : state) {
        if (whole)
            benchmark::DoNotOptimize(purchase::repair_bill_postings(bench_book::book()));
        else
            benchmark::DoNotOptimize(purchase::bill_postings_need_repair(bench_book::book()));
    }
}
BENCHMARK(BM_BillRepairs)->Apply(timed)->DenseRange(0, 1);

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
