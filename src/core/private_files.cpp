/*
 * Creates folders and files, tightens permissions and tells whether a path can be written. On Unix
 * it calls the system directly, because the mode has to be set at creation and errno supplies the
 * reason for a failure; elsewhere Qt does the work. Failures come back as false rather than as
 * exceptions.
 */
#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace private_files {

bool make_folder(const QString& path)
{
    if (path.isEmpty())
        return false;
#if defined(Q_OS_UNIX)
    // Made absolute and free of ".." so that the walk below can rebuild the path from the root.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return true;
    // Top down, so every folder made here is made private before anything goes into it.
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        if (QFileInfo(current).isDir())
            continue;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), 0700) == 0) {
            // mkdir's mode passes through the umask; this one does not.
            ::chmod(native.constData(), 0700);
        } else if (errno != EEXIST) {
            // EEXIST is let through, since another process may make the folder between the check
            // and mkdir; the last isDir still catches a plain file of that name.
            return false;
        }
    }
    return QFileInfo(clean).isDir();
#else
    return QDir().mkpath(path);
#endif
}

bool create_file(const QString& path, QString* error)
{
#if defined(Q_OS_UNIX)
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the check and the creation one step, so the fchmod below reaches only a file
    // made here and an existing one keeps its contents and mode.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
        return true;
    }
    if (errno == EEXIST)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#else
    // Has to come before the open, which would empty an existing file.
    if (QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        return true;
    if (error)
        *error = file.errorString();
    return false;
#endif
}

bool is_writable(const QString& path, QString* reason)
{
#if defined(Q_OS_UNIX)
    // As the effective user, who does the writing.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0)
        return true;
    if (reason)
        *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#else
    if (QFileInfo(path).isWritable())
        return true;
    if (reason)
        *reason = QStringLiteral("Permission denied");
    return false;
#endif
}

bool make_file_private(const QString& path)
{
#if defined(Q_OS_UNIX)
    return ::chmod(QFile::encodeName(path).constData(), 0600) == 0;
#else
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
}

}  // namespace private_files
