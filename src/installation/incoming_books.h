#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The one way a file from outside becomes the books of a mode: a template put in place by a
// packaged copy's first run or opening, the shipped sample the demo safeguard puts back, the demo
// book an empty demo database is filled from. Whoever can write where such a file lies could
// otherwise hand the program books that run code of their own on every write (a trigger), so
// each goes through the checks a restore makes of a backup, on a copy beside its target, and
// only a copy that passes is renamed into place.

// What becomes of the file at the target when a checked copy takes its place.
enum class ReplacedBook {
    // Replaced: a copy the program has just put there itself.
    Overwritten,
    // Moved aside with its companions as "<target>.replaced_YYYYMMDD_HHMMSS", never lost.
    MovedAside,
    // Moved aside only when it holds entries; one holding only what a new database is made with
    // (the start-up made it a moment ago) is simply replaced.
    MovedAsideWhenItHoldsEntries,
};

struct IncomingBook {
    bool placed = false;
    // Why the checks refused the file, as a clause about it ("it holds ..."); empty otherwise.
    // A refused file is left byte for byte, with its -wal and -shm files, and nothing is copied
    // when its size and header already refuse it.
    QString refusal;
    // The copy or its placing failed for another reason.
    QString error;
};

// What must be done once a file passed the checks and before its copy `staged` takes the
// target's place, so that a start cut short after the books are in place has nothing left to do.
using BeforePlacing = std::function<void(const QString& source, const QString& staged)>;

// Stages a copy of `source` beside `target` (its bytes only: SQLite never opens the source),
// checks it as BackupRestoreService::stage_restore_copy does with its copy checked, and renames it
// into place when it passes. A refusal is told on the console and kept for the start-up to tell
// (take_untold_book_refusals); the target then stays as it was. A file that cannot be read is
// refused so, with the system's words.
IncomingBook take_in_book_file(const QString& source, const QString& target, ReplacedBook replaced,
                               const BeforePlacing& before_placing = {});

// The candidate that became the books, or none.
struct BookSearch {
    QString taken;
    // The last copy or placing that failed for another reason than a refusal.
    QString error;
};

// Takes in the first of `candidates` that passes, in order: a refused one, or one whose copy
// failed, gives way to the next. The refusals of this target not yet told then name the file
// taken in their place.
BookSearch take_in_first_book_file(const QStringList& candidates, const QString& target, ReplacedBook replaced,
                                   const BeforePlacing& before_placing = {});

// A file the checks refused, with the book it was to become, why, and what became the book
// instead.
struct RefusedBookFile {
    QString source;
    QString target;
    QString reason;
    // The file taken in its place; empty when none was.
    QString taken;
};

// The refusals nobody has been told of yet; each file refused for one reason is told once a run,
// however many openings find it again.
QVector<RefusedBookFile> take_untold_book_refusals();
