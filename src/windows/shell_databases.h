#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

class DatabaseService;
class QWidget;

// Thrown by the main window's constructor when the start-up mode's database cannot be opened
// and the user chose not to open the other mode's: the program ends.
class StartupDeclined : public std::runtime_error {
public:
    StartupDeclined() : std::runtime_error("The start was declined.") {}
};

// How the main window opens the database of a mode. A damaged demo file is replaced, with a
// notice over `parent` naming the file moved aside; a file refused on its way to becoming the
// books is told of.
namespace shell_databases {

// "demo" or "live", from the demo database whichever mode it names; "demo" after any error.
QString startup_mode(QWidget* parent);
// The demo database, made sure to hold data.
std::shared_ptr<DatabaseService> initialize_demo_database(const QString& db_name, QWidget* parent);
// The database of a mode at a switch or a hard refresh. Throws DatabaseOpenError.
std::shared_ptr<DatabaseService> open_mode_database(const QString& mode, QWidget* parent);
// The database of the start-up `mode`, or, when it cannot be opened and the user agrees, of
// the other mode, which `mode` then names. Throws StartupDeclined or DatabaseOpenError.
std::shared_ptr<DatabaseService> open_startup_database(QString& mode, QWidget* parent);

// A packaged copy's first-run deployment, before any database is opened: its template databases
// put in place (deploy_portable_dbs), then a word on each file refused and, for a portable copy,
// on the existing data it reuses.
void deploy_packaged_databases();

// A warning over `parent` for each file refused on its way to becoming the books (a template, the
// shipped sample, the demo book) that nobody was told of yet. The openings above call it; the
// start-up calls it after the first-run deployment too.
void tell_refused_book_files(QWidget* parent);

}  // namespace shell_databases
