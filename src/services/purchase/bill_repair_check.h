#pragma once

#include "services/purchase/bill_register.h"
#include "storage/opening_state.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

class DatabaseService;

namespace purchase {

// The bill repairs' searches made ahead of a load of the Bills tab, on a thread of their own
// through a reader of the book (no connection crosses threads): on a large book they read every
// bill journal's lines, which would keep the window busy when the tab shows. The purchase page
// starts them when it shows, and the tab at a load while the repairs are due; by the time the
// user picks the tab they have usually answered. A load that finds the book needing nothing,
// with nothing written since the searches began, counts the repairs as run for this opening; one
// that finds something writes what the searches found, without searching again; otherwise (the
// book written to since) it runs them itself as before. A load that comes before the answer
// shows the list without waiting (the repairs mend journals, which the list does not show) and
// leaves the repairs to the answer (`on_answer`). A small book is not searched ahead.
class BillRepairCheck {
public:
    BillRepairCheck() = default;
    // Stops the searches under way and waits for their thread.
    ~BillRepairCheck();
    BillRepairCheck(const BillRepairCheck&) = delete;
    BillRepairCheck& operator=(const BillRepairCheck&) = delete;

    // Starts the searches on `db` when its repairs are due, it is a large book and it holds no
    // uncommitted writes (which a reader cannot see); not while searches of it are under way or
    // answered and not yet used.
    // `on_answer` is called on the searches' thread once their answer is ready, unless stopped.
    void start(const std::shared_ptr<DatabaseService>& db, std::function<void()> on_answer = {});
    // The repairs as repair_bill_postings_once runs them, but skipped on a book the searches found
    // needing nothing, as it still is.
    std::optional<BillRepairReport> repair_once(DatabaseService& db);

    // Searches ahead on any book, however small (tests).
    void search_every_book() { every_book_ = true; }
    // The searches wait for `gate` before they read (tests: a load before the answer).
    void hold_searches_until(std::shared_future<void> gate) { gate_ = std::move(gate); }
    // Whether searches were started and not yet used by a load.
    bool started() const { return found_.valid(); }
    // Whether searches were started and have not answered yet: repair_once would stop them and
    // read the book itself.
    bool searching() const;
    // Blocks until the searches under way have answered and told `on_answer` (tests and
    // benchmarks).
    void wait();

private:
    // Stops the searches under way and lets their answer go.
    void _drop();
    // Waits for the searches' thread to end (it ends right after answering).
    void _join();

    const DatabaseService* db_ = nullptr;
    DataVersion version_;
    std::future<std::shared_ptr<const BillRepairFindings>> found_;
    std::thread thread_;
    // Set to stop the searches under way; shared with their thread.
    std::shared_ptr<std::atomic<bool>> stop_;
    bool every_book_ = false;
    std::shared_future<void> gate_;
};

}  // namespace purchase
