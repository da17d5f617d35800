#include "installation/incoming_books.h"

#include "core/console.h"
#include "installation/backup_restore.h"
#include "installation/database_files.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <utility>

namespace {

QMutex refusals_lock;

QVector<RefusedBookFile>& untold_refusals()
{
    static QVector<RefusedBookFile> refusals;
    return refusals;
}

// "source\ntarget\nreason" of every refusal recorded this run.
QSet<QString>& known_refusals()
{
    static QSet<QString> known;
    return known;
}

void record_refusal(const RefusedBookFile& refused)
{
    {
        QMutexLocker lock(&refusals_lock);
        const QString key = refused.source + QLatin1Char('\n') + refused.target + QLatin1Char('\n') + refused.reason;
        if (known_refusals().contains(key))
            return;
        known_refusals().insert(key);
        untold_refusals().append(refused);
    }
    console::print(QStringLiteral("ERROR: ") + QDir::toNativeSeparators(refused.source) +
                   QStringLiteral(" was not used for ") + QDir::toNativeSeparators(refused.target) +
                   QStringLiteral(": ") + refused.reason.simplified());
}

}  // namespace

IncomingBook take_in_book_file(const QString& source, const QString& target, ReplacedBook replaced)
{
    IncomingBook incoming;
    if (!QFileInfo(source).isFile()) {
        incoming.error = QStringLiteral("source file not found: ") + source;
        return incoming;
    }
    const StagedCopy copy = BackupRestoreService::stage_restore_copy(source, target, true);
    if (!copy.reason.isEmpty()) {
        incoming.refusal = copy.reason;
        record_refusal({source, target, copy.reason});
        return incoming;
    }
    if (copy.path.isEmpty()) {
        incoming.error = copy.error;
        return incoming;
    }
    QString moved;
    const bool move_aside = QFileInfo::exists(target) &&
                            (replaced == ReplacedBook::MovedAside ||
                             (replaced == ReplacedBook::MovedAsideWhenItHoldsEntries && database_holds_entries(target)));
    if (move_aside) {
        moved = move_database_aside(target);
        if (moved.isEmpty()) {
            discard_staged_copy(copy.path);
            incoming.error = QStringLiteral("could not move ") + target + QStringLiteral(" aside");
            return incoming;
        }
    }
    bool renamed = false;
    if (!put_database_in_place(copy.path, target, &incoming.error, &renamed)) {
        if (!renamed)
            discard_staged_copy(copy.path);
        if (!moved.isEmpty())
            put_database_back(moved, target);
        return incoming;
    }
    incoming.placed = true;
    return incoming;
}

QVector<RefusedBookFile> take_untold_book_refusals()
{
    QMutexLocker lock(&refusals_lock);
    return std::exchange(untold_refusals(), {});
}
