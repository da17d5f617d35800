#pragma once

#include <QString>

// The two database modes and the settings the start-up reads.
namespace app_mode {
inline const QString demo = QStringLiteral("demo");
inline const QString live = QStringLiteral("live");
}  // namespace app_mode

// The database file of a mode: "bookkeeping_demo.db" for demo, "bookkeeping.db" for live.
QString database_name_for_mode(const QString& mode);

// `default_startup_mode` as stored in the demo database: exactly "live" starts in live mode;
// anything else, missing or empty included, starts in demo mode.
QString startup_mode_from_setting(const QString& stored_value);

// The window title from the `app_title` setting: the trimmed value, or the built-in title when
// it is empty or the bare "Corvella App".
QString built_in_window_title();
QString window_title_from_setting(const QString& app_title);
