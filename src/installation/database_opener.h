#pragma once

#include "storage/sqlite_connection.h"

#include <QString>

#include <memory>
#include <optional>

class DatabaseService;
class OpeningProgress;

// The one way the program opens a mode's database: at start-up, at a mode switch, at a hard
// refresh and after a restore. It chooses the folder, lets the packaged build put a template in
// place of a missing or empty file, keeps the protected demo database safe around the opening,
// and gives the store the installation's default chart.

// "Demo Data" or "Live Data" in the product data folder, by the file name.
QString mode_database_folder(const QString& db_name);

// A mode's database that could not be opened. The message names the file (or the folder that
// cannot be written) and gives the engine's or the system's reason.
class DatabaseOpenError : public DatabaseError {
public:
    DatabaseOpenError(const QString& db_path, const QString& reason, bool folder_not_writable, int code = 0);
    QString db_path() const { return db_path_; }
    QString reason() const { return reason_; }
    // The file's folder cannot be written (or made), so nothing could be opened or created there.
    bool folder_not_writable() const { return folder_not_writable_; }

private:
    QString db_path_;
    QString reason_;
    bool folder_not_writable_;
};

// A damaged demo database the opener moved aside before making a new one.
struct ReplacedDatabase {
    QString db_path;
    QString moved_to;
    QString reason;
};

// Opens the file `db_name` in `folder`, or in mode_database_folder() without one. A damaged
// demo database is moved aside with its companions and made anew, and `replaced` (when given)
// says so; a damaged live database is left exactly as it is. Throws DatabaseOpenError when the
// file cannot be opened. The opening's steps that take a while on a large book (the kept tables
// counted afresh, added indexes, a whole-file read, the copy and checks of a template put in
// place) are told to `progress` when given, once they have run a moment.
std::shared_ptr<DatabaseService> open_mode_database(const QString& db_name, const QString& folder = QString(),
                                                    std::optional<ReplacedDatabase>* replaced = nullptr,
                                                    OpeningProgress* progress = nullptr);
