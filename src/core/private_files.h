#pragma once

#include <QString>

// The books and the password hashes are the user's alone. On Unix-like systems a folder the
// program creates for its data gets mode 0700 and a data file 0600, whatever the umask; folders
// and files that already exist keep their modes. Elsewhere these are plain creations.
namespace private_files {

// Creates `path` and every missing folder above it, each new one 0700. True when the folder
// exists afterwards.
bool make_folder(const QString& path);

// Creates `path` as an empty 0600 file when it does not exist yet. True when the file exists
// afterwards (made now or before); otherwise `error` says why, in the system's words.
bool create_file(const QString& path, QString* error = nullptr);

// Whether the running user may write `path` (a folder: create files in it); otherwise `reason`
// says why, in the system's words.
bool is_writable(const QString& path, QString* reason = nullptr);

// Gives an existing file the private mode (a copy or a new file the program just wrote).
bool make_file_private(const QString& path);

}  // namespace private_files
