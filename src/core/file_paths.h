#pragma once

#include <QString>

// A path made comparable: absolute, without "." and ".." parts or doubled separators, and
// lower-cased on Windows, whose file names ignore letter case.
QString normalised_path(const QString& path);

// Whether `path` is `folder` or lies anywhere below it, compared as normalised paths.
bool lies_in_folder(const QString& path, const QString& folder);

// The last component of a path written with slashes or backslashes, whatever the system.
QString last_path_component(const QString& path);

// A database is the demo database by its file name only: the last path component, letter case
// ignored, contains "demo". A folder called "demo" in the path does not count.
bool is_demo_database_path(const QString& path);

// A piece of a file name built from stored text (a document number, a setting): only letters,
// digits, ".", "_" and "-" are kept, so it cannot name another folder or an odd file.
QString safe_file_name_part(const QString& text);

// A chosen file name with ".pdf" added unless it ends so already (letter case ignored).
QString with_pdf_extension(const QString& path);
