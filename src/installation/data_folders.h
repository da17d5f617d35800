#pragma once

#include "core/file_paths.h"
#include "storage/sqlite_connection.h"

#include <QString>

#include <optional>

// Where the program's files live.

// The per-user application-data folder (XDG_DATA_HOME or ~/.local/share on Linux).
QString get_app_data_dir();
// "Corvella" in the application-data folder, whatever the build: the saved default databases
// live there.
QString get_product_root_dir();
// The product folder of this build: "EXE" below it in the packaged build, itself otherwise.
QString get_product_data_dir();
QString _get_demo_db_path();
QString _get_live_db_path();

// "Corvella" in the per-user configuration folder (XDG_CONFIG_HOME, else ~/.config): the
// installation's settings and the key of the protected secrets.
QString get_user_config_dir();

// The newest email_settings row of a mode ("live" or "demo") in another database file.
std::optional<Record> get_email_settings_from_db_path(const QString& db_path, const QString& mode);
