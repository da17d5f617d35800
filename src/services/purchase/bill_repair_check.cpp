/*
 * Runs the searches for bill repairs on a second thread and passes what they find to a later load
 * on the calling thread. The start call notes the book's data version, then launches the thread,
 * which answers through a promise. A repair takes that answer only for the same book at the same
 * version and otherwise runs the repairs directly. A valid future marks searches started and not
 * yet used, and the stop flag is shared between both sides.
 */
#include "services/purchase/bill_repair_check.h"

#include "ledger/sliced_trial_balances.h"
#include "storage/database.h"

#include <chrono>
#include <exception>

namespace purchase {

BillRepairCheck::~BillRepairCheck() { _drop(); }

void BillRepairCheck::wait()
{
    if (found_.valid())
        found_.wait();
    _join();
}

bool BillRepairCheck::searching() const
{
    return found_.valid() && found_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void BillRepairCheck::_drop()
{
    // Taking the answer blocks until the thread has given one and leaves the future invalid; an
    // error in it no longer matters here.
    if (found_.valid()) {
        stop_->store(true);
        try {
            found_.get();
        } catch (const std::exception&) {
        }
        db_ = nullptr;
    }
    _join();
}

void BillRepairCheck::_join()
{
    // A std::thread destroyed or assigned to while still joinable ends the program, so every path
    // that lets the searches go comes through here.
    if (thread_.joinable())
        thread_.join();
}

void BillRepairCheck::start(const std::shared_ptr<DatabaseService>& db, std::function<void()> on_answer)
{
    if (!db)
        return;
    if (found_.valid()) {
        if (db.get() == db_)
            return;
        _drop();
    }
    try {
        if (db->in_transaction() || !bill_repairs_due(*db) || !(every_book_ || is_large_ledger(*db)))
            return;
        // Taken before the reader opens: a write or a commit from here on moves it.
        version_ = data_version(*db);
        stop_ = std::make_shared<std::atomic<bool>>(false);
        _join();
        std::promise<std::shared_ptr<const BillRepairFindings>> answer;
        std::future<std::shared_ptr<const BillRepairFindings>> found = answer.get_future();
        // The answer is set before `on_answer` is called: whoever it tells finds it ready.
        thread_ = std::thread([book = db, stop = stop_, on_answer = std::move(on_answer), gate = gate_,
                               answer = std::move(answer)]() mutable {
            try {
                if (gate.valid())
                    gate.wait();
                const std::unique_ptr<DatabaseService> reader = book->open_reader();
                book.reset();
                reader->connection().stop_when(stop.get());
                answer.set_value(find_bill_repairs(*reader));
            } catch (...) {
                answer.set_exception(std::current_exception());
            }
            if (on_answer && !stop->load())
                on_answer();
        });
        found_ = std::move(found);
        db_ = db.get();
    } catch (const std::exception&) {
        // Without the searches ahead the load repairs as before.
        found_ = {};
        db_ = nullptr;
    }
}

std::optional<BillRepairReport> BillRepairCheck::repair_once(DatabaseService& db)
{
    if (found_.valid()) {
        // Compared before the pointer is cleared below.
        const bool same_book = &db == db_;
        // Searches still under way may take as long as the repairs themselves: they stop, and
        // the repairs run here.
        if (found_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            stop_->store(true);
        std::shared_ptr<const BillRepairFindings> found;
        try {
            found = found_.get();
        } catch (const std::exception&) {
        }
        db_ = nullptr;
        _join();
        // A stop flag that is set rules the answer out even if it arrived in the meantime, since
        // the searches may have been cut short.
        if (found && same_book && !stop_->load() && data_version(db) == version_) {
            if (bill_repairs_needed(*found))
                return repair_bill_postings_once(db, found.get());
            return skip_bill_repairs_this_opening(db) ? std::optional<BillRepairReport>(BillRepairReport()) : std::nullopt;
        }
    }
    return repair_bill_postings_once(db);
}

}  // namespace purchase
