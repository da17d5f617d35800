#include "services/journals/journal_search.h"

#include "core/error_text.h"
#include "services/journals/journal_list.h"
#include "storage/database.h"

JournalSearch::JournalSearch(QObject* parent) : QObject(parent) {}

JournalSearch::~JournalSearch()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        request_.reset();
    }
    ++latest_;  // the search under way stops at its next stretch
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void JournalSearch::start(std::shared_ptr<DatabaseService> book, bool hide_system, const QString& search_text)
{
    const quint64 ticket = ++latest_;
    pending_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        request_ = Request{ticket, std::move(book), hide_system, search_text};
    }
    if (!thread_.joinable())
        thread_ = std::thread([this] { _run(); });
    wake_.notify_all();
}

void JournalSearch::cancel()
{
    ++latest_;
    pending_ = false;
    std::lock_guard<std::mutex> lock(mutex_);
    request_.reset();
}

void JournalSearch::wait_until_answered()
{
    const quint64 ticket = latest_;
    std::unique_lock<std::mutex> lock(mutex_);
    // A cancelled search's ticket is never taken: nothing is left to wait for once no request is queued.
    answered_.wait(lock, [this, ticket] { return answered_ticket_ >= ticket || (!request_ && !pending_); });
}

void JournalSearch::_run()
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
        std::optional<QVector<qint64>> ids;
        QString error;
        try {
            // Opened, used and closed here for each search: a file restored or replaced under the
            // same name since the last search is read as it is now, and nothing holds the file
            // open while no search runs.
            const std::unique_ptr<DatabaseService> reader = request.book->open_reader();
            request.book.reset();
            ids = journals::search_journal_list(reader->connection(), request.hide_system, request.search_text,
                                                [this, &request] { return latest_ != request.ticket; });
        } catch (const std::exception& failure) {
            error = error_text(failure);
        }
        request.book.reset();
        _answer(request.ticket, ids, error);
    }
}

void JournalSearch::_answer(quint64 ticket, const std::optional<QVector<qint64>>& ids, const QString& error)
{
    if (ids || !error.isEmpty()) {
        // Told on this object's thread, and only while no newer search began.
        QMetaObject::invokeMethod(
            this,
            [this, ticket, ids, error] {
                if (ticket != latest_)
                    return;
                pending_ = false;
                if (ids)
                    emit found(*ids);
                else
                    emit failed(error);
            },
            Qt::QueuedConnection);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answered_ticket_ = ticket;
    }
    answered_.notify_all();
}
