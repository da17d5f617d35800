#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class SqliteConnection;

// What the opening of a book tells of its steps that may take a while on a large book (the kept
// tables counted afresh, the indexes a later version adds, the whole-file read of a book marked
// damaged), as they go: the window layer shows them, so that a long opening is never a blank
// wait. A headless opening passes none.
class OpeningProgress {
public:
    // A step still running this long after it began is told: by time, not by its rows, since how
    // fast rows go depends on the machine, the book and the step. Leaves the window time to come
    // up within half a second of the step's start.
    static constexpr qint64 kShowAfterMs = 250;

    virtual ~OpeningProgress() = default;
    // A step is told: `what` says in the user's words what is being done; its work counts up to
    // `total` (0 when it cannot be told). Told again before step_finished, the step has gone on to
    // another part of its work, which takes the place of the one before.
    virtual void step_started(const QString& what, qint64 total) = 0;
    // How far the step has come, of its total. Also told again, unchanged, now and then while a
    // single long statement runs, so that the window can be painted again. Told from inside
    // SQLite's work on the opening's connection: the listener may paint, never use the book.
    virtual void step_advanced(qint64 done) = 0;
    virtual void step_finished() = 0;
    // How long a step runs before it is told (0: at once).
    virtual qint64 show_after_ms() const { return kShowAfterMs; }
    // A steady clock in milliseconds, which only the differences of matter; tests drive their own.
    virtual qint64 clock_ms() const;
};

// The listener of the opening under way on this thread, for the steps reached without one handed
// down: a book taken in from outside (a template put in place before the file is opened, the demo
// book an empty demo database is filled from), whose copy and checks take seconds on a large file.
// Scopes nest; one without a listener leaves the one around it. A listener is only ever told on
// the thread that installed it.
class OpeningProgressScope {
public:
    explicit OpeningProgressScope(OpeningProgress* progress);
    ~OpeningProgressScope();
    OpeningProgressScope(const OpeningProgressScope&) = delete;
    OpeningProgressScope& operator=(const OpeningProgressScope&) = delete;

    // The innermost listener of this thread, or null.
    static OpeningProgress* current();

private:
    OpeningProgress* previous_;
};

// One step of an opening: told to `progress`, when there is one, once the step has run
// show_after_ms() (started, then how far it has come, then finished); a step done sooner tells
// nothing. While alive, `connection` looks at the clock every few thousand instructions of a
// statement it runs, so that even one long statement is told in time and painted as it goes.
class OpeningStep {
public:
    OpeningStep(OpeningProgress* progress, SqliteConnection& connection, const QString& what, qint64 total);
    // A step whose work is done by run_aside, on connections of its own.
    OpeningStep(OpeningProgress* progress, const QString& what, qint64 total);
    ~OpeningStep();
    OpeningStep(const OpeningStep&) = delete;
    OpeningStep& operator=(const OpeningStep&) = delete;

    // The work done so far, of the step's total; cheap enough to call for every row.
    void advance(qint64 done)
    {
        done_ = done;
        if (progress_ && done >= next_look_)
            _look();
    }

    // The step goes on with another part of its work, told as `what` and counted up to `total`
    // afresh: at once when the step is shown already, so the window stays up from one part to
    // the next; otherwise once the step as a whole has run show_after_ms().
    void go_on(const QString& what, qint64 total);

    // Runs `work` on a thread of its own and waits for it, looking at the clock every few
    // milliseconds meanwhile: for work that SQLite does inside one call without ever calling the
    // progress handler, such as its integrity check. `work` opens its own connection, and its
    // error is thrown here. Without a listener it runs here.
    void run_aside(const std::function<void()>& work);

private:
    static int _on_statement_progress(void* step);
    void _look();
    void _tell();

    OpeningProgress* progress_ = nullptr;
    SqliteConnection* connection_ = nullptr;
    QString what_;
    qint64 total_ = 0;
    qint64 done_ = 0;
    qint64 told_ = -1;
    qint64 next_look_ = 0;
    // On the progress's clock.
    qint64 started_ms_ = 0;
    qint64 told_ms_ = 0;
    bool shown_ = false;
};
