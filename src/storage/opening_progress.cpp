#include "storage/opening_progress.h"

#include "storage/sqlite_connection.h"

#include <sqlite3.h>

#include <algorithm>

namespace {

// Virtual machine instructions between two looks at the clock while a statement runs.
constexpr int kInstructionsBetweenLooks = 20000;
// How often the window hears from a step, in milliseconds.
constexpr qint64 kTellEveryMs = 40;

}  // namespace

OpeningStep::OpeningStep(OpeningProgress* progress, SqliteConnection& connection, qint64 rows, const QString& what,
                         qint64 total)
    : total_(std::max<qint64>(0, total))
{
    if (!progress || rows <= 0 || rows < progress->slow_step_rows())
        return;
    progress_ = progress;
    connection_ = &connection;
    progress_->step_started(what, total_);
    since_told_.start();
    sqlite3_progress_handler(connection_->handle(), kInstructionsBetweenLooks, &OpeningStep::_on_statement_progress,
                             this);
}

OpeningStep::~OpeningStep()
{
    if (!progress_)
        return;
    sqlite3_progress_handler(connection_->handle(), 0, nullptr, nullptr);
    // The last figure, so that a finished step shows all its work done.
    if (done_ != told_)
        _tell();
    progress_->step_finished();
}

int OpeningStep::_on_statement_progress(void* step)
{
    auto* self = static_cast<OpeningStep*>(step);
    if (self->since_told_.elapsed() >= kTellEveryMs)
        self->_tell();
    return 0;  // never interrupts the statement
}

void OpeningStep::_tell()
{
    // About two hundred figures over the step, and none closer than the window can show.
    next_told_ = done_ + std::max<qint64>(1, total_ / 200);
    since_told_.restart();
    told_ = done_;
    progress_->step_advanced(std::min(done_, total_ > 0 ? total_ : done_));
}
