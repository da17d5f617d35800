#include "installation/intake_turn.h"

#include "core/console.h"
#include "core/private_files.h"
#include "installation/data_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRecursiveMutex>

#include <memory>

namespace {

QRecursiveMutex& turn_mutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

// Guarded by turn_mutex: how deep the holding thread's turns nest, and its lock file.
int turn_depth = 0;
std::unique_ptr<QLockFile>& held_lock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

QString lock_error_text(QLockFile::LockError error)
{
    switch (error) {
    case QLockFile::PermissionError:
        return QStringLiteral("the folder cannot be written");
    case QLockFile::LockFailedError:
        return QStringLiteral("another program holds it");
    default:
        return QStringLiteral("the file system refused it");
    }
}

// Takes the data folder's lock file for this process; null when it cannot be had.
std::unique_ptr<QLockFile> take_lock_file(bool* waited)
{
    const QString path = intake_lock_path();
    private_files::make_folder(QFileInfo(path).absolutePath());
    auto lock = std::make_unique<QLockFile>(path);
    // A start may take a while over a large book: only a lock whose process is gone is stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    if (lock->error() == QLockFile::LockFailedError) {
        *waited = true;
        console::print(QStringLiteral("Another start of Corvella is putting its books in place in ") +
                       QDir::toNativeSeparators(QFileInfo(path).absolutePath()) +
                       QStringLiteral("; waiting for it to finish."));
        if (lock->lock())
            return lock;
    }
    console::print(QStringLiteral("Warning: Could not lock ") + QDir::toNativeSeparators(path) + QStringLiteral(" (") +
                   lock_error_text(lock->error()) +
                   QStringLiteral("); books are put in place without waiting for other starts."));
    return nullptr;
}

}  // namespace

QString intake_lock_path() { return QDir(get_product_data_dir()).filePath(QStringLiteral("intake.lock")); }

IntakeTurn::IntakeTurn()
{
    if (!turn_mutex().tryLock()) {
        waited_ = true;
        turn_mutex().lock();
    }
    if (turn_depth++ == 0)
        held_lock() = take_lock_file(&waited_);
}

IntakeTurn::~IntakeTurn()
{
    if (--turn_depth == 0 && held_lock()) {
        held_lock()->unlock();
        held_lock().reset();
    }
    turn_mutex().unlock();
}
