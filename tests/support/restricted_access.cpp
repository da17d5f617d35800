/*
 * Restricts a path for the life of an object: the constructor changes owners, then the mode, then
 * the process identity, and the destructor takes root back first, since changing owners needs it.
 */
#include "support/restricted_access.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {
namespace {

constexpr uid_t kNobody = 65534;

}  // namespace

RestrictedPath::RestrictedPath(const QString& data_home, const QString& path, mode_t mode, mode_t restored)
    : data_home_(data_home), path_(path), restored_(restored)
{
    if (::geteuid() == 0)
        change_owner(kNobody);
    ::chmod(QFile::encodeName(path_).constData(), mode);
    if (::geteuid() == 0)
        dropped_ = ::seteuid(kNobody) == 0;
}

RestrictedPath::~RestrictedPath()
{
    // Returning to 0 works because seteuid changed only the effective id.
    if (dropped_ && ::seteuid(0) == 0)
        change_owner(0);
    ::chmod(QFile::encodeName(path_).constData(), restored_);
}

void RestrictedPath::change_owner(uid_t owner)
{
    // lchown changes a symbolic link itself, not its target, and group -1 leaves the group alone.
    const auto chown_one = [owner](const QString& path) {
        (void)::lchown(QFile::encodeName(path).constData(), owner, static_cast<gid_t>(-1));
    };
    chown_one(data_home_);
    QDirIterator it(data_home_, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        chown_one(it.next());
}

}  // namespace testing_support
