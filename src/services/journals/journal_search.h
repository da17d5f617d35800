#pragma once

#include "core/latest_job_runner.h"

#include <QString>
#include <QVector>

#include <memory>

class DatabaseService;

// The journals list's search, run away from the window: a scan of every journal would keep the
// window busy for a second on a large book. Each search runs on the runner's thread, through a
// reader of the book opened for it there, used and closed there (read-only; no connection crosses
// threads; damage it meets marks the file as any reading does); a newer search replaces an older
// one, so only the latest is ever told.
class JournalSearch : public LatestJobRunner {
    Q_OBJECT
public:
    using LatestJobRunner::LatestJobRunner;

    // Searches the book's file for the journals the list keeps for `search_text` (with the hide
    // switch as given); `found` or `failed` tells the answer later, on this object's thread. Any
    // earlier search is abandoned.
    void start(std::shared_ptr<DatabaseService> book, bool hide_system, const QString& search_text);

signals:
    // The ids of the journals found, in the list's order.
    void found(const QVector<qint64>& ids);
    void failed(const QString& error);
};
