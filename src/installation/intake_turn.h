#pragma once

#include <QString>

// Starts of the program that share a data folder take turns at putting books in place: the
// first run's deployment, the opening of a mode's database (a template or the demo sample put in
// place) and the demo fill. Two starts at once (a double click made twice) would otherwise judge
// the same missing file, copy into it together and remove each other's copies on the way.
//
// A turn is a lock file in the data folder, "intake.lock", held while the object lives, and a lock
// of the process, so threads take turns too. A start killed while it held the lock leaves the
// file, naming a process that no longer runs: the next start takes the turn at once. Turns nest
// on one thread. When the lock file cannot be made (a folder that cannot be written), the start
// goes on without it and the console says so.
class IntakeTurn {
public:
    IntakeTurn();
    // A turn at putting the books at `db_path` in place, taken only where they lie in the data
    // folder: a copy made elsewhere (by the developer tools) is no start's books.
    explicit IntakeTurn(const QString& db_path);
    ~IntakeTurn();
    IntakeTurn(const IntakeTurn&) = delete;
    IntakeTurn& operator=(const IntakeTurn&) = delete;

    // Another start (or thread) held the turn when this one asked for it: what it put in place
    // is its own doing, not books found from before.
    bool waited() const { return waited_; }

private:
    void _take();

    bool taken_ = false;
    bool waited_ = false;
};

// The lock file of the data folder.
QString intake_lock_path();
