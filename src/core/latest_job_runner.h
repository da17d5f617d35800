#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Runs readings away from the window, on one thread of its own made at the first job, the latest
// job only: a job started replaces the one before it, which stops at its next check of
// `abandoned` and whose answer is dropped. A job gives back what to do with its answer (nothing
// for none), which runs later on this object's thread (post_thread_answer: never inside an
// opening or an import that holds the answers), and only while no newer job began and none was
// cancelled. A job opens what it reads on its own thread and catches its own errors.
class LatestJobRunner : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void()>;
    using Job = std::function<Answer(const std::function<bool()>& abandoned)>;

    explicit LatestJobRunner(QObject* parent = nullptr);
    // Abandons the job under way and waits for the thread.
    ~LatestJobRunner() override;

    // Any earlier job is abandoned.
    void start(Job job);
    // Abandons the job under way, if any: nothing more is told of it.
    void cancel();
    // A job started whose answer was not told yet.
    bool is_pending() const { return pending_; }
    // Blocks until the thread has answered the latest job, whose answer then waits in this
    // object's event queue. For tests and benchmarks, which drive the answer in order.
    void wait_until_answered();

private:
    struct Request {
        quint64 ticket = 0;
        Job job;
    };
    void _run();
    void _answer(quint64 ticket, Answer answer);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable answered_;
    std::optional<Request> request_;  // the next job for the thread, under mutex_
    quint64 answered_ticket_ = 0;     // under mutex_
    bool stopping_ = false;           // under mutex_
    // The latest job's ticket: the thread reads it to know when its job was replaced.
    std::atomic<quint64> latest_{0};
    bool pending_ = false;
};
