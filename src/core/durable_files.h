#pragma once

#include "core/installed_scope.h"

#include <QString>

// Putting a finished file in place of another so that a power cut leaves one or the other,
// never an empty or partial file: its bytes reach the disk before the rename, and the rename
// itself after, as SQLite does for its own files. Every copy that becomes or replaces the books
// or a backup of them goes through put_file_in_place.
namespace durable_files {

// The file system calls the helper makes. Tests install a layer of their own (through
// FileLayerScope) that records the calls or fails one; the system's is used otherwise.
class FileLayer {
public:
    virtual ~FileLayer() = default;
    // Writes the file's bytes and size to the disk (fsync).
    virtual bool sync_file(const QString& path, QString* error);
    // Renames `from` over `to`, replacing it in one step.
    virtual bool rename_over(const QString& from, const QString& to, QString* error);
    // Writes the folder's entries to the disk, so a rename in it lasts.
    virtual bool sync_folder(const QString& path, QString* error);
};
using FileLayerScope = InstalledScope<FileLayer>;

// The installed layer, or the system's.
FileLayer& file_layer();

// Syncs `staged`, renames it over `target` and syncs the target's folder. False with the
// system's words in `error` when a step fails; when only the folder's sync failed, the file is
// already in place (callers that must undo check `renamed`).
bool put_file_in_place(const QString& staged, const QString& target, QString* error = nullptr,
                       bool* renamed = nullptr);

}  // namespace durable_files
