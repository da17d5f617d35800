#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class DatabaseService;

// The journals list's search, run away from the window: a scan of every journal would keep the
// window busy for a second on a large book. The search runs on a thread of its own, through a
// reader of the book that thread opens for the search, uses and closes itself (read-only; no
// connection crosses threads; damage it meets marks the file as any reading does). A newer search replaces an older one: the older stops at its next stretch, and an
// answer that comes back after a newer search began is dropped, so only the latest is ever told.
class JournalSearch : public QObject {
    Q_OBJECT
public:
    explicit JournalSearch(QObject* parent = nullptr);
    // Abandons the search under way and waits for its thread.
    ~JournalSearch() override;

    // Searches the book's file for the journals the list keeps for `search_text` (with the hide
    // switch as given); `found` or `failed` tells the answer later, on this object's thread. Any
    // earlier search is abandoned.
    void start(std::shared_ptr<DatabaseService> book, bool hide_system, const QString& search_text);
    // Abandons the search under way, if any: nothing more is told of it.
    void cancel();
    // A search started whose answer was not told yet.
    bool is_pending() const { return pending_; }
    // Blocks until the thread has answered the latest search, whose answer then waits in this
    // object's event queue. For tests and benchmarks, which drive the answer in order.
    void wait_until_answered();

signals:
    // The ids of the journals found, in the list's order.
    void found(const QVector<qint64>& ids);
    void failed(const QString& error);

private:
    struct Request {
        quint64 ticket = 0;
        // Only its reader is opened, on the search's thread.
        std::shared_ptr<DatabaseService> book;
        bool hide_system = false;
        QString search_text;
    };
    void _run();
    void _answer(quint64 ticket, const std::optional<QVector<qint64>>& ids, const QString& error);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable answered_;
    std::optional<Request> request_;  // the next search for the thread, under mutex_
    quint64 answered_ticket_ = 0;     // under mutex_
    bool stopping_ = false;           // under mutex_
    // The latest search's ticket: the thread reads it to know when its search was replaced.
    std::atomic<quint64> latest_{0};
    bool pending_ = false;
};
