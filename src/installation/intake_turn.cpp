#include "installation/intake_turn.h"

#include "core/console.h"
#include "core/file_paths.h"
#include "core/private_files.h"
#include "installation/data_folders.h"
#include "storage/opening_progress.h"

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

// While another start holds the turn: the opening's window says what this start waits for, so
// that a start made twice shows more than nothing until the first is done.
class WaitForTurn {
public:
    WaitForTurn()
        : step_(OpeningProgressScope::current(),
                QStringLiteral("Waiting for another start of Corvella to finish putting its books in place..."), 0)
    {
    }
    // Tries `take` (which waits a few milliseconds at most) until it succeeds.
    template <typename Take>
    void until(Take take)
    {
        while (!take())
            step_.advance(++looks_);
    }

private:
    OpeningStep step_;
    qint64 looks_ = 0;
};

// Milliseconds one try at the turn waits before the window is looked at again.
constexpr int kTryTurnMs = 20;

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
        bool locked = false;
        WaitForTurn().until([&] {
            locked = lock->tryLock(kTryTurnMs);
            return locked || lock->error() != QLockFile::LockFailedError;
        });
        if (locked)
            return lock;
    }
    console::print(QStringLiteral("Warning: Could not lock ") + QDir::toNativeSeparators(path) + QStringLiteral(" (") +
                   lock_error_text(lock->error()) +
                   QStringLiteral("); books are put in place without waiting for other starts."));
    return nullptr;
}

}  // namespace

QString intake_lock_path() { return QDir(get_product_data_dir()).filePath(QStringLiteral("intake.lock")); }

IntakeTurn::IntakeTurn() { _take(); }

IntakeTurn::IntakeTurn(const QString& db_path)
{
    if (lies_in_folder(db_path, get_product_data_dir()))
        _take();
}

void IntakeTurn::_take()
{
    taken_ = true;
    if (!turn_mutex().tryLock()) {
        waited_ = true;
        WaitForTurn().until([] { return turn_mutex().tryLock(kTryTurnMs); });
    }
    if (turn_depth++ == 0)
        held_lock() = take_lock_file(&waited_);
}

IntakeTurn::~IntakeTurn()
{
    if (!taken_)
        return;
    if (--turn_depth == 0 && held_lock()) {
        held_lock()->unlock();
        held_lock().reset();
    }
    turn_mutex().unlock();
}
