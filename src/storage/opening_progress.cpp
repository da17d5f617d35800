#include "storage/opening_progress.h"

#include "storage/sqlite_connection.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

namespace {

// Virtual machine instructions between two looks at the clock while a statement runs.
constexpr int kInstructionsBetweenLooks = 20000;
// How often a shown step tells the window how far it has come, in milliseconds.
constexpr qint64 kTellEveryMs = 40;
// How often the clock is looked at while work runs aside, in milliseconds.
constexpr int kLookAsideEveryMs = 10;

OpeningProgress*& current_listener()
{
    thread_local OpeningProgress* listener = nullptr;
    return listener;
}

}  // namespace

OpeningProgressScope::OpeningProgressScope(OpeningProgress* progress) : previous_(current_listener())
{
    if (progress)
        current_listener() = progress;
}

OpeningProgressScope::~OpeningProgressScope() { current_listener() = previous_; }

OpeningProgress* OpeningProgressScope::current() { return current_listener(); }

qint64 OpeningProgress::clock_ms() const
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

OpeningStep::OpeningStep(OpeningProgress* progress, SqliteConnection& connection, const QString& what, qint64 total)
    : OpeningStep(progress, what, total)
{
    if (!progress_)
        return;
    connection_ = &connection;
    sqlite3_progress_handler(connection_->handle(), kInstructionsBetweenLooks, &OpeningStep::_on_statement_progress,
                             this);
}

OpeningStep::OpeningStep(OpeningProgress* progress, const QString& what, qint64 total)
    : total_(std::max<qint64>(0, total))
{
    if (!progress)
        return;
    progress_ = progress;
    what_ = what;
    started_ms_ = progress_->clock_ms();
    // Rows between two looks at the clock when the step counts its own: about two hundred looks.
    next_look_ = std::max<qint64>(1, total_ / 200);
    if (progress_->show_after_ms() <= 0)
        _look();
}

OpeningStep::~OpeningStep()
{
    if (!progress_)
        return;
    if (connection_)
        sqlite3_progress_handler(connection_->handle(), 0, nullptr, nullptr);
    if (!shown_)
        return;
    // The last figure, so that a finished step shows all its work done.
    if (done_ != told_)
        _tell();
    progress_->step_finished();
}

int OpeningStep::_on_statement_progress(void* step)
{
    auto* self = static_cast<OpeningStep*>(step);
    if (self->shown_ && self->progress_->clock_ms() - self->told_ms_ < kTellEveryMs)
        return 0;
    self->_look();
    return 0;  // never interrupts the statement
}

void OpeningStep::go_on(const QString& what, qint64 total)
{
    if (!progress_)
        return;
    if (shown_ && done_ != told_)
        _tell();
    what_ = what;
    total_ = std::max<qint64>(0, total);
    done_ = 0;
    told_ = -1;
    next_look_ = std::max<qint64>(1, total_ / 200);
    if (!shown_)
        return;
    // Told in place of the part before, without the window going away in between.
    progress_->step_started(what_, total_);
    _tell();
}

void OpeningStep::run_aside(const std::function<void()>& work)
{
    if (!progress_) {
        work();
        return;
    }
    std::packaged_task<void()> task(work);
    std::future<void> done = task.get_future();
    std::thread worker(std::move(task));
    try {
        while (done.wait_for(std::chrono::milliseconds(kLookAsideEveryMs)) != std::future_status::ready)
            _on_statement_progress(this);
    } catch (...) {
        // `work` uses the caller's things: it ends before they go.
        worker.join();
        throw;
    }
    worker.join();
    done.get();
}

void OpeningStep::_look()
{
    next_look_ = done_ + std::max<qint64>(1, total_ / 200);
    const qint64 now = progress_->clock_ms();
    if (!shown_) {
        if (now - started_ms_ < progress_->show_after_ms())
            return;
        shown_ = true;
        progress_->step_started(what_, total_);
    }
    _tell();
}

void OpeningStep::_tell()
{
    told_ms_ = progress_->clock_ms();
    told_ = done_;
    progress_->step_advanced(std::min(done_, total_ > 0 ? total_ : done_));
}
