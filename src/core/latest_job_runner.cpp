#include "core/latest_job_runner.h"

#include "core/thread_answers.h"

#include <utility>

LatestJobRunner::LatestJobRunner(QObject* parent) : QObject(parent) {}

LatestJobRunner::~LatestJobRunner()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        request_.reset();
    }
    ++latest_;  // the job under way stops at its next check
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void LatestJobRunner::start(Job job)
{
    const quint64 ticket = ++latest_;
    pending_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        request_ = Request{ticket, std::move(job)};
    }
    if (!thread_.joinable())
        thread_ = std::thread([this] { _run(); });
    wake_.notify_all();
}

void LatestJobRunner::cancel()
{
    ++latest_;
    pending_ = false;
    std::optional<Request> dropped;
    std::lock_guard<std::mutex> lock(mutex_);
    // Let go of the job's captures outside the lock's reach of the thread.
    dropped.swap(request_);
}

void LatestJobRunner::wait_until_answered()
{
    const quint64 ticket = latest_;
    std::unique_lock<std::mutex> lock(mutex_);
    // A cancelled job's ticket is never taken: nothing is left to wait for once no request is queued.
    answered_.wait(lock, [this, ticket] { return answered_ticket_ >= ticket || (!request_ && !pending_); });
}

void LatestJobRunner::_run()
{
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || request_.has_value(); });
            if (stopping_)
                return;
            request = std::move(*request_);
            request_.reset();
        }
        Answer answer;
        try {
            answer = request.job([this, &request] { return latest_ != request.ticket; });
        } catch (...) {
            // A job reports its own errors in its answer; one that throws answers nothing.
        }
        // Its captures (a book it read) go here, on the thread, before the answer is told.
        request.job = nullptr;
        _answer(request.ticket, std::move(answer));
    }
}

void LatestJobRunner::_answer(quint64 ticket, Answer answer)
{
    // Told on this object's thread, once no opening or import holds it, and only while no newer
    // job began; a job that gave nothing (it threw) still ends the wait.
    post_thread_answer(this, [this, ticket, answer = std::move(answer)] {
        if (ticket != latest_)
            return;
        pending_ = false;
        if (answer)
            answer();
    });
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answered_ticket_ = ticket;
    }
    answered_.notify_all();
}
