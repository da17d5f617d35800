/*
 * Takes a database file from outside through one path: probe that it can be read, stage a checked
 * copy beside the target, move the old target aside if asked, then rename the copy into place. The
 * search over several candidates runs that path for each in turn until one is placed. Refusals
 * gather in a process-wide list, where a successful search adds the file taken instead, until a
 * caller drains it.
 */
#include "installation/incoming_books.h"

#include "core/console.h"
#include "installation/backup_restore.h"
#include "installation/database_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <utility>

namespace {

// Guards both lists below. Their accessors do not lock, so a caller holds this for as long as it
// uses the reference.
QMutex refusals_lock;

QVector<RefusedBookFile>& untold_refusals()
{
    static QVector<RefusedBookFile> refusals;
    return refusals;
}

// "source\ntarget\nreason" of every refusal recorded this run.
QSet<QString>& known_refusals()
{
    // Keys stay here after the untold list is drained, which keeps a later identical refusal from
    // being told again.
    static QSet<QString> known;
    return known;
}

void record_refusal(const RefusedBookFile& refused)
{
    {
        // The inner scope releases the lock before the console is written to; a known refusal
        // returns here and is not printed either.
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

IncomingBook take_in_book_file(const QString& source, const QString& target, ReplacedBook replaced,
                               const BeforePlacing& before_placing)
{
    IncomingBook incoming;
    if (!QFileInfo(source).isFile()) {
        incoming.error = QStringLiteral("source file not found: ") + source;
        return incoming;
    }
    // A file it cannot read says nothing of the next candidate: it is named and passed over.
    QFile readable(source);
    if (!readable.open(QIODevice::ReadOnly)) {
        incoming.refusal = QStringLiteral("it cannot be read (") + readable.errorString() + QLatin1Char(')');
        record_refusal({source, target, incoming.refusal, QString()});
        return incoming;
    }
    readable.close();
    const StagedCopy copy = BackupRestoreService::stage_restore_copy(source, target, true);
    if (!copy.reason.isEmpty()) {
        incoming.refusal = copy.reason;
        record_refusal({source, target, copy.reason, QString()});
        return incoming;
    }
    if (copy.path.isEmpty()) {
        incoming.error = copy.error;
        return incoming;
    }
    if (before_placing)
        before_placing(source, copy.path);
    QString moved;
    // The target is searched for entries only in the last mode, and only if it exists.
    const bool move_aside = QFileInfo::exists(target) &&
                            (replaced == ReplacedBook::MovedAside ||
                             (replaced == ReplacedBook::MovedAsideWhenItHoldsEntries && database_holds_entries(target)));
    if (move_aside) {
        // Done only after the copy passed its checks, so a refused source never disturbs the
        // target.
        moved = move_database_aside(target);
        if (moved.isEmpty()) {
            discard_staged_copy(copy.path);
            incoming.error = QStringLiteral("could not move ") + target + QStringLiteral(" aside");
            return incoming;
        }
    }
    bool renamed = false;
    if (!put_database_in_place(copy.path, target, &incoming.error, &renamed)) {
        // Once renamed, the staged path no longer holds a separate copy to discard.
        if (!renamed)
            discard_staged_copy(copy.path);
        if (!moved.isEmpty())
            put_database_back(moved, target);
        return incoming;
    }
    incoming.placed = true;
    return incoming;
}

BookSearch take_in_first_book_file(const QStringList& candidates, const QString& target, ReplacedBook replaced,
                                   const BeforePlacing& before_placing)
{
    BookSearch search;
    for (const QString& candidate : candidates) {
        const IncomingBook incoming = take_in_book_file(candidate, target, replaced, before_placing);
        if (incoming.placed) {
            search.taken = candidate;
            break;
        }
        // An error stays set even if a later candidate is placed, so success is read from `taken`.
        if (!incoming.error.isEmpty())
            search.error = incoming.error;
    }
    if (!search.taken.isEmpty()) {
        // Those refused on the way to it, in this search or an earlier one of the start.
        QMutexLocker lock(&refusals_lock);
        // If A was refused for this target and B placed, A's entry now names B; entries already
        // naming a file keep it.
        for (RefusedBookFile& refused : untold_refusals()) {
            if (refused.target == target && refused.taken.isEmpty())
                refused.taken = search.taken;
        }
    }
    return search;
}

QVector<RefusedBookFile> take_untold_book_refusals()
{
    QMutexLocker lock(&refusals_lock);
    return std::exchange(untold_refusals(), {});
}
