#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

class SqliteConnection;

// What the opening of a book tells of its steps that may take over a second on a large book
// (the kept tables counted afresh, the indexes a later version adds, the whole-file read of a
// book marked damaged), before each starts and as it goes: the window layer shows them, so that
// a long opening is never a blank wait. A headless opening passes none.
class OpeningProgress {
public:
    // Steps over this many rows are told: a step reads or sorts about a million rows a second
    // on a slow machine.
    static constexpr qint64 kSlowStepRows = 1000000;

    virtual ~OpeningProgress() = default;
    // A step starts: `what` says in the user's words what is being done; its work counts up to
    // `total` (0 when it cannot be told).
    virtual void step_started(const QString& what, qint64 total) = 0;
    // How far the step has come, of its total. Also told again, unchanged, now and then while a
    // single long statement runs, so that the window can be painted again. Told from inside
    // SQLite's work on the opening's connection: the listener may paint, never use the book.
    virtual void step_advanced(qint64 done) = 0;
    virtual void step_finished() = 0;
    // The size from which a step is told.
    virtual qint64 slow_step_rows() const { return kSlowStepRows; }
};

// One step of an opening: told to `progress` while alive when there is one and the step's
// `rows` reach its slow_step_rows(), else nothing is told. While told, `connection` tells the
// last figure again every few hundredths of a second of a statement it runs.
class OpeningStep {
public:
    OpeningStep(OpeningProgress* progress, SqliteConnection& connection, qint64 rows, const QString& what,
                qint64 total);
    ~OpeningStep();
    OpeningStep(const OpeningStep&) = delete;
    OpeningStep& operator=(const OpeningStep&) = delete;

    // The work done so far, of the step's total; cheap enough to call for every row.
    void advance(qint64 done)
    {
        done_ = done;
        if (progress_ && done >= next_told_)
            _tell();
    }

private:
    static int _on_statement_progress(void* step);
    void _tell();

    OpeningProgress* progress_ = nullptr;
    SqliteConnection* connection_ = nullptr;
    qint64 total_ = 0;
    qint64 done_ = 0;
    qint64 told_ = -1;
    qint64 next_told_ = 0;
    QElapsedTimer since_told_;
};
