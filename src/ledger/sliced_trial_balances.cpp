#include "ledger/sliced_trial_balances.h"

#include "ledger/ledger.h"
#include "storage/database.h"

#include <QDate>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace {

// A slice below this many journal lines costs more in its connection and thread than it saves.
constexpr qint64 kLinesPerSlice = 150000;
constexpr int kMaxSlices = 4;

struct DaySlice {
    QString from;
    QString to;
};

qint64 single_integer(DatabaseService& db, const QString& sql, const QVariantList& params = {})
{
    qint64 value = 0;
    db.query_each(sql, params, [&value](const RowView& row) { value = row.integer(0); });
    return value;
}

// About how many journal lines the book holds, read off the ends of the table.
qint64 journal_line_span(DatabaseService& db)
{
    // Each end in a query of its own, so that each is read off the end of the table.
    return single_integer(db, QStringLiteral("SELECT IFNULL((SELECT MAX(id) FROM journal_entry_lines), 0) - "
                                             "IFNULL((SELECT MIN(id) FROM journal_entry_lines), 0)"));
}

int slices_worth_reading(DatabaseService& db)
{
    const qint64 lines = journal_line_span(db);
    const int processors = std::max(1, std::min(QThread::idealThreadCount(), kMaxSlices));
    return static_cast<int>(std::clamp<qint64>(lines / kLinesPerSlice, 1, processors));
}

// The last text before the day `day` in the order dates compare as text: the day before, then
// the highest characters, so that a date stored with a time after it stays in its day's slice.
QString end_before(const QDate& day)
{
    QString end = day.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    for (int i = 0; i < 8; ++i)
        end += QStringLiteral("\U0010FFFF");
    return end;
}

// From `from` to `to` in `count` slices of whole days. Journals are numbered in the order they
// were entered, which mostly follows their dates: the dates at equal steps of the ids give
// slices of about equal size (any others are just as right, only uneven).
std::vector<DaySlice> day_slices(DatabaseService& db, const QString& from, const QString& to, int count)
{
    qint64 lowest = 0;
    qint64 highest = 0;
    db.query_each(QStringLiteral("SELECT IFNULL((SELECT MIN(id) FROM journal_entries), 0), "
                                 "IFNULL((SELECT MAX(id) FROM journal_entries), 0)"),
                  {},
                  [&](const RowView& row) {
                      lowest = row.integer(0);
                      highest = row.integer(1);
                  });
    std::vector<QDate> cuts;
    for (int k = 1; k < count; ++k) {
        const qint64 id = lowest + (highest - lowest) * k / count;
        db.query_each(QStringLiteral("SELECT entry_date FROM journal_entries WHERE id >= ? ORDER BY id LIMIT 1"), {id},
                      [&](const RowView& row) {
                          const QDate day = QDate::fromString(row.text(0), QStringLiteral("yyyy-MM-dd"));
                          const QString text = day.toString(QStringLiteral("yyyy-MM-dd"));
                          if (day.isValid() && text > from && text <= to)
                              cuts.push_back(day);
                      });
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<DaySlice> slices;
    QString start = from;
    for (const QDate& cut : cuts) {
        slices.push_back({start, end_before(cut)});
        start = cut.toString(QStringLiteral("yyyy-MM-dd"));
    }
    slices.push_back({start, to});
    return slices;
}

// The part of each window inside the slice; an index of -1 for a window with none.
std::vector<TrialBalanceWindow> clip(const std::vector<TrialBalanceWindow>& windows, const DaySlice& slice,
                                     std::vector<int>& index)
{
    std::vector<TrialBalanceWindow> clipped;
    index.assign(windows.size(), -1);
    for (size_t w = 0; w < windows.size(); ++w) {
        const TrialBalanceWindow& window = windows[w];
        const QString from =
            std::max(window.period_balances_only ? window.from_date : LedgerEngine::beginning_of_books(), slice.from);
        const QString to = std::min(window.to_date, slice.to);
        if (from > to)
            continue;
        index[w] = static_cast<int>(clipped.size());
        clipped.push_back({from, to, true, window.exclude_year_end_closing});
    }
    return clipped;
}

}  // namespace

bool is_large_ledger(DatabaseService& db) { return journal_line_span(db) >= 2 * kLinesPerSlice; }

std::vector<TrialBalance> get_trial_balances_in_slices(DatabaseService& db,
                                                       const std::vector<TrialBalanceWindow>& windows,
                                                       int slices)
{
    if (windows.empty() || db.in_transaction())
        return LedgerEngine(db).get_trial_balances(windows);
    if (slices <= 0)
        slices = slices_worth_reading(db);
    if (slices <= 1)
        return LedgerEngine(db).get_trial_balances(windows);

    QString from;
    QString to;
    for (const TrialBalanceWindow& window : windows) {
        const QString start = window.period_balances_only ? window.from_date : LedgerEngine::beginning_of_books();
        from = from.isNull() ? start : std::min(from, start);
        to = to.isNull() ? window.to_date : std::max(to, window.to_date);
    }
    const std::vector<DaySlice> parts = day_slices(db, from, to, slices);
    if (parts.size() <= 1)
        return LedgerEngine(db).get_trial_balances(windows);

    std::vector<std::vector<TrialBalance>> results(parts.size());
    std::vector<std::vector<int>> indexes(parts.size());
    std::vector<std::exception_ptr> failures(parts.size());
    std::atomic<bool> reader_refused{false};
    auto read = [&](size_t part, DatabaseService& on) {
        const std::vector<TrialBalanceWindow> clipped = clip(windows, parts[part], indexes[part]);
        if (!clipped.empty())
            results[part] = LedgerEngine(on).get_trial_balances(clipped);
    };
    std::vector<std::thread> threads;
    for (size_t part = 1; part < parts.size(); ++part) {
        threads.emplace_back([&, part] {
            std::unique_ptr<DatabaseService> reader;
            try {
                reader = db.open_reader();
            } catch (const DatabaseError&) {
                reader_refused = true;
                return;
            }
            try {
                read(part, *reader);
            } catch (...) {
                failures[part] = std::current_exception();
            }
        });
    }
    try {
        read(0, db);
    } catch (...) {
        failures[0] = std::current_exception();
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    // A second connection could not be made (a file the system lets one connection at a time
    // have): the whole pass on the connection that is open.
    if (reader_refused)
        return LedgerEngine(db).get_trial_balances(windows);

    std::vector<TrialBalance> totals(windows.size());
    for (size_t part = 0; part < parts.size(); ++part) {
        for (size_t w = 0; w < windows.size(); ++w) {
            const int at = indexes[part][w];
            if (at < 0)
                continue;
            const TrialBalance& piece = results[part][static_cast<size_t>(at)];
            for (auto entry = piece.cbegin(); entry != piece.cend(); ++entry) {
                TrialBalanceEntry& total = totals[w][entry.key()];
                total.debit += entry.value().debit;
                total.credit += entry.value().credit;
            }
        }
    }
    return totals;
}
