#include "services/journals/journal_search.h"

#include "core/error_text.h"
#include "services/journals/journal_list.h"
#include "storage/database.h"

#include <optional>

void JournalSearch::start(std::shared_ptr<DatabaseService> book, bool hide_system, const QString& search_text)
{
    LatestJobRunner::start([this, book = std::move(book), hide_system,
                            search_text](const std::function<bool()>& abandoned) mutable {
        std::optional<QVector<qint64>> ids;
        QString error;
        try {
            // Opened, used and closed here for each search: a file restored or replaced under the
            // same name since the last search is read as it is now, and nothing holds the file
            // open while no search runs.
            const std::unique_ptr<DatabaseService> reader = book->open_reader();
            book.reset();
            ids = journals::search_journal_list(reader->connection(), hide_system, search_text, abandoned);
        } catch (const std::exception& failure) {
            error = error_text(failure);
        }
        if (!ids && error.isEmpty())
            return Answer();
        return Answer([this, ids, error] {
            if (ids)
                emit found(*ids);
            else
                emit failed(error);
        });
    });
}
