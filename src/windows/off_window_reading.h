#pragma once

#include "core/error_text.h"
#include "core/latest_job_runner.h"
#include "storage/database.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Whether a page reads `db` on a thread rather than on the window's: a large book (every page
// agrees on what large is), or always when `always` (tests); never inside a transaction, whose
// writes a reader does not see.
bool reads_off_window(DatabaseService& db, bool always);

// Reads `read(reader)` on the runner's thread through a reader of the page's book `current`;
// back on the window, `show(result)`, or `fail(error text)` when the reading failed. Neither is
// called for a reading a newer one replaced, nor once `current` holds another book (a mode
// switch: the page is filled from the new one). `current` is the page's own member, which
// outlives the runner.
template <typename Read, typename Show, typename Fail>
void read_off_window(LatestJobRunner& runner, const std::shared_ptr<DatabaseService>& current, Read read, Show show,
                     Fail fail)
{
    using Result = std::decay_t<std::invoke_result_t<Read&, DatabaseService&>>;
    const DatabaseService* started = current.get();
    runner.start([book = current, read = std::move(read), show = std::move(show), fail = std::move(fail), &current,
                  started](const std::function<bool()>& abandoned) mutable {
        std::optional<Result> result;
        QString error;
        try {
            const std::unique_ptr<DatabaseService> reader = book->open_reader();
            result = read(*reader);
        } catch (const std::exception& failure) {
            error = error_text(failure);
        }
        if (abandoned())
            return LatestJobRunner::Answer();
        return LatestJobRunner::Answer(
            [result = std::move(result), error, show, fail, &current, started]() mutable {
                if (current.get() != started)
                    return;
                if (result)
                    show(std::move(*result));
                else
                    fail(error);
            });
    });
}

// `read` on a thread as above when reads_off_window says so, else now on the window's connection,
// dropping a reading still under way (it would show older figures after these). A failure now
// goes to `fail` too.
template <typename Read, typename Show, typename Fail>
void read_now_or_off_window(LatestJobRunner& runner, const std::shared_ptr<DatabaseService>& current, bool always,
                            Read read, Show show, Fail fail)
{
    try {
        if (reads_off_window(*current, always)) {
            read_off_window(runner, current, std::move(read), std::move(show), std::move(fail));
            return;
        }
        runner.cancel();
        show(read(*current));
    } catch (const std::exception& failure) {
        fail(error_text(failure));
    }
}
