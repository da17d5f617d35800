#pragma once

#include <QString>

#include <memory>

class DatabaseService;

// The one way the program opens a mode's database: at start-up, at a mode switch, at a hard
// refresh and after a restore. It chooses the folder, lets the packaged build put a template in
// place of a missing or empty file, keeps the protected demo database safe around the opening,
// and gives the store the installation's default chart.

// "Demo Data" or "Live Data" in the product data folder, by the file name.
QString mode_database_folder(const QString& db_name);

// Opens the file `db_name` in `folder`, or in mode_database_folder() without one.
std::shared_ptr<DatabaseService> open_mode_database(const QString& db_name, const QString& folder = QString());
