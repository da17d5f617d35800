// Times a packaged copy's first start, as a user who has just unpacked a portable copy waits for
// it: its template databases beside the executable, an empty data folder, from the deployment
// until the first window is on screen (the time reported) and until the main window is
// (main_window_ms). The demo template is a small book (range 0) or one of about 400 MiB (range 1),
// both built once, in a temporary folder, by the tests' book generator (the large one in about two
// minutes); the live template is the small one either way.
// Run: build/bench/bench_first_start --benchmark_repetitions=3
// "--template-folder=PATH" keeps the templates built there and takes them from there in later runs.
#include "bench_book.h"

#include "installation/database_opener.h"
#include "installation/runtime_environment.h"
#include "net/network_policy.h"
#include "storage/database.h"
#include "support/generated_book.h"
#include "windows/main_window.h"
#include "windows/shell_databases.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWindow>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Journals of the large template: with its bank lines, a file of about 400 MiB.
constexpr int kLargeBookJournals = 750000;

QString templates;

QString template_path(bool large)
{
    return QDir(templates).filePath(large ? QStringLiteral("large/bookkeeping_demo_default.db")
                                          : QStringLiteral("small/bookkeeping_demo_default.db"));
}

// "--template-folder=PATH", taken out of the arguments before the benchmark library sees them.
QString template_folder_from_arguments(int& argc, char** argv)
{
    QString folder;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--template-folder=", 18) == 0)
            folder = QString::fromLocal8Bit(argv[i] + 18);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return folder;
}

// A book as the program makes and opens it, closed and left whole in its one file.
void build_template(bool large)
{
    const QFileInfo file(template_path(large));
    const std::string name = large ? "large_template" : "small_template";
    if (file.isFile()) {
        benchmark::AddCustomContext(name + "_mib", std::to_string(file.size() >> 20));
        return;
    }
    QDir().mkpath(file.path());
    testing_support::GeneratedBookShape shape;
    if (large) {
        shape.journals = kLargeBookJournals;
        shape.bank_lines = kLargeBookJournals / 2;
    }
    QElapsedTimer timer;
    timer.start();
    {
        const auto db = open_mode_database(file.fileName(), file.path());
        testing_support::generate_book(*db, shape);
        db->close();
    }
    benchmark::AddCustomContext(name + "_mib", std::to_string(QFileInfo(file.filePath()).size() >> 20));
    benchmark::AddCustomContext(name + "_build_ms", std::to_string(timer.elapsed()));
}

// When the first window of the process came on screen, on the timer given.
class FirstWindowWatch : public QObject {
public:
    explicit FirstWindowWatch(const QElapsedTimer& timer) : timer_(timer) { qApp->installEventFilter(this); }
    ~FirstWindowWatch() override { qApp->removeEventFilter(this); }
    qint64 shown_ms = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (shown_ms < 0 && event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            if (window && window->isExposed())
                shown_ms = timer_.elapsed();
        }
        return false;
    }

private:
    const QElapsedTimer& timer_;
};

void settle_until_shown(MainWindow& window)
{
    for (int pass = 0; pass < 10000 && !(window.windowHandle() && window.windowHandle()->isExposed()); ++pass)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_PackagedFirstStart(benchmark::State& state)
{
    const bool large = state.range(0) == 1;
    state.SetLabel(large ? "400 MiB demo template" : "small demo template");
    const RuntimeEnvironment saved = RuntimeEnvironment::current();
    double main_window_ms = 0;
    for (auto _ : state) {
        // A portable copy just unpacked: the templates beside the executable, no data folder yet.
        QTemporaryDir copy;
        QDir root(copy.path());
        root.mkpath(QStringLiteral("exe"));
        RuntimeEnvironment environment;
        environment.packaged = true;
        environment.executable_dir = root.filePath(QStringLiteral("exe"));
        environment.bundle_dir = environment.executable_dir;
        environment.app_data_dir = root.filePath(QStringLiteral("appdata"));
        RuntimeEnvironment::set_current(environment);
        const QDir exe(environment.executable_dir);
        QFile::copy(template_path(large), exe.filePath(QStringLiteral("bookkeeping_demo_default.db")));
        QFile::copy(template_path(false), exe.filePath(QStringLiteral("bookkeeping_live_default.db")));

        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<MainWindow> window;
        qint64 first_window_ms = -1;
        {
            const FirstWindowWatch watch(timer);
            shell_databases::deploy_packaged_databases();
            window = std::make_unique<MainWindow>();
            window->show();
            settle_until_shown(*window);
            first_window_ms = watch.shown_ms;
        }
        main_window_ms = timer.elapsed();
        state.SetIterationTime((first_window_ms < 0 ? main_window_ms : first_window_ms) / 1000.0);
        window.reset();
        QCoreApplication::processEvents();
        RuntimeEnvironment::set_current(saved);
    }
    state.counters["main_window_ms"] = main_window_ms;
}
BENCHMARK(BM_PackagedFirstStart)->DenseRange(0, 1)->UseManualTime()->Iterations(1)->Apply(bench_book::timed);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    network_policy::set_loopback_only(true);
    QTemporaryDir home;
    QTemporaryDir built;
    if (!home.isValid() || !built.isValid())
        return 2;
    // The program's data folders away from the user's own.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    templates = template_folder_from_arguments(argc, argv);
    if (templates.isEmpty())
        templates = built.path();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    build_template(false);
    build_template(true);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
