/*
 * Replaces one file by another in three steps that must keep their order: sync the new file,
 * rename it, sync the folder. put_file_in_place runs them through file_layer(), which gives the
 * installed layer or else the system's. A failing step stops the sequence and leaves its reason in
 * `error`, which may be null.
 */
#include "core/durable_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace durable_files {
namespace {

void set_error(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

#if !defined(Q_OS_WIN)
// Reads errno, so it has to run before any call that may change it; sync_descriptor builds its
// message before closing the descriptor.
QString system_words() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool sync_descriptor(const QString& path, int flags, QString* error)
{
    // O_CLOEXEC keeps the descriptor from passing to a program this process starts.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) {
        set_error(error, QStringLiteral("could not open %1 to write it to disk: %2").arg(path, system_words()));
        return false;
    }
    int result;
    // A signal can interrupt fsync before it is done, so EINTR means try again, not failure.
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    // A file system that cannot sync a folder (EINVAL) keeps no entries to lose.
    const bool ok = result == 0 || ((flags & O_DIRECTORY) && errno == EINVAL);
    if (!ok)
        set_error(error, QStringLiteral("could not write %1 to disk: %2").arg(path, system_words()));
    ::close(fd);
    return ok;
}
#endif

FileLayer& system_layer()
{
    static FileLayer layer;
    return layer;
}

}  // namespace

bool FileLayer::sync_file(const QString& path, QString* error)
{
#if defined(Q_OS_WIN)
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    // FlushFileBuffers needs a handle with write access, though nothing is written here.
    // OPEN_EXISTING makes a missing file an error instead of creating an empty one.
    HANDLE handle = CreateFileW(native.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        set_error(error, QStringLiteral("could not open %1 to write it to disk (error %2)").arg(path).arg(GetLastError()));
        return false;
    }
    const bool ok = FlushFileBuffers(handle) != 0;
    // The error number is read before CloseHandle, which could replace it.
    if (!ok)
        set_error(error, QStringLiteral("could not write %1 to disk (error %2)").arg(path).arg(GetLastError()));
    CloseHandle(handle);
    return ok;
#else
    return sync_descriptor(path, O_RDONLY, error);
#endif
}

bool FileLayer::rename_over(const QString& from, const QString& to, QString* error)
{
#if defined(Q_OS_WIN)
    const std::wstring source = QDir::toNativeSeparators(from).toStdWString();
    const std::wstring destination = QDir::toNativeSeparators(to).toStdWString();
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy,
    // which would not be a single step.
    if (MoveFileExW(source.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    set_error(error, QStringLiteral("could not rename %1 to %2 (error %3)").arg(from, to).arg(GetLastError()));
    return false;
#else
    // POSIX rename replaces an existing target in one step, but only within one file system.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    set_error(error, QStringLiteral("could not rename %1 to %2: %3").arg(from, to, system_words()));
    return false;
#endif
}

bool FileLayer::sync_folder(const QString& path, QString* error)
{
#if defined(Q_OS_WIN)
    // The rename was written through; Windows has no handle on a folder's entries to flush.
    Q_UNUSED(path)
    Q_UNUSED(error)
    return true;
#else
    return sync_descriptor(path, O_RDONLY | O_DIRECTORY, error);
#endif
}

FileLayer& file_layer()
{
    // Looked up on each call, so a scope takes effect as soon as it is installed and ends with its
    // lifetime.
    FileLayer* installed = FileLayerScope::installed();
    return installed ? *installed : system_layer();
}

bool put_file_in_place(const QString& staged, const QString& target, QString* error, bool* renamed)
{
    // Cleared first, so that a failure before the rename cannot leave an old true behind.
    if (renamed)
        *renamed = false;
    FileLayer& layer = file_layer();
    if (!layer.sync_file(staged, error) || !layer.rename_over(staged, target, error))
        return false;
    // Set before the folder's sync, whose failure returns false with the target already replaced.
    if (renamed)
        *renamed = true;
    return layer.sync_folder(QFileInfo(target).absolutePath(), error);
}

}  // namespace durable_files
