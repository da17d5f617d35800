#pragma once

#include <QString>

#include <optional>

// The Assets folder carried with the program, and one finder per file. Every finder returns
// the full path of an existing file, or an empty string when there is none.

QString get_assets_dir();

// The program's source tree (the project folder of the developer tools): the one this build was
// made from, unless a test points it elsewhere (an empty folder restores it). A build from the
// tree takes its Assets from there.
QString get_source_root();
void set_source_root(const QString& folder);
QString resolve_asset(const QString& rel_path);

QString get_coa_csv_path();
QString get_software_logo_path();
QString get_app_icon_path();
QString get_developer_logo_path();
QString get_company_logo_path();
QString get_assets_db_dir();
QString get_demo_db_from_assets();
QString get_live_db_from_assets();

// First line of the name file, trimmed; nullopt when the file is missing or unreadable
// (a blank first line gives an empty name, not nullopt).
std::optional<QString> get_software_name();
std::optional<QString> get_developer_name();
