#pragma once

#include <QString>

#include <optional>

// The Assets folder carried with the program, and one finder per file. Every finder returns
// the full path of an existing file, or an empty string when there is none.

QString get_assets_dir();

// A developer's build names its source tree in this file beside its programs (CMake writes it
// while the option CORVELLA_SOURCE_TREE is on); the programs hold no path of the machine they
// were built on, so a package build, which has no such file, carries none.
inline constexpr const char* kSourceTreeFileName = "corvella.source-tree";

// The program's source tree (the project folder of the developer tools): the one the file above
// names, unless a test points it elsewhere (an empty folder restores it); empty when the build
// has none. An unpackaged build takes its Assets from there, else from beside the program.
QString get_source_root();
void set_source_root(const QString& folder);

// A packaged copy reads only the files it carries. One that lacks a file it ships with says so on
// the console, once a run for each file, naming the folder it looked in; an unpackaged build
// says nothing.
void report_missing_packaged_file(const QString& name, const QString& folder);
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
