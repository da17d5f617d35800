#pragma once

#include "installation/database_opener.h"
#include "installation/runtime_environment.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class DatabaseService;
class OpeningProgress;

// The demo database the program starts with: the file in the per-user "Demo Data" folder,
// filled from a saved or shipped sample when it holds no bank transaction.

// True when the opened demo database holds at least one bank transaction. One whose bank lines
// cannot be read counts as holding data: it is kept, never replaced without a word.
bool demo_database_has_data(DatabaseService& demo);

// Where an empty demo database is filled from, in order of preference (the files need not exist).
QStringList demo_database_sources(const RuntimeEnvironment& environment);

// Puts a copy of `source` in place of the demo file `target`, through the one door of files that
// become the books (take_in_book_file): a file with a trigger, view or table of another's making,
// or that fails the other checks a restore makes, is refused, with `refused` set and the reason
// in `error`, and left byte for byte. The old file is moved aside with its companions when it
// holds entries (a new, empty one is simply replaced), and only once the copy passed, so a refused
// file or a failed copy leaves the old file where it was. A source in the executable's folder of a
// portable copy is handed over (deleted) once it was taken; an installed copy keeps it.
bool fill_demo_database(const QString& target, const QString& source, const RuntimeEnvironment& environment,
                        QString* error = nullptr, bool* refused = nullptr);

// Opens the demo file `db_name` and, when it holds no bank transaction, fills it from the first
// source found that passes the checks (a refused one is kept for the start-up to tell of, through
// take_untold_book_refusals) and opens it again; with none, demo mode starts without a sample
// company and the console says what fills it. A damaged file is moved aside first, and `replaced`
// (when given) says so. Throws DatabaseOpenError when it cannot be opened; such a file is left as
// it is. The openings' slow steps, and the copy and checks of the demo book, are told to
// `progress` when given.
std::shared_ptr<DatabaseService> initialize_demo_database(const QString& db_name,
                                                          std::optional<ReplacedDatabase>* replaced = nullptr,
                                                          OpeningProgress* progress = nullptr);
