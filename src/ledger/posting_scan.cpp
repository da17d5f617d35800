#include "ledger/posting_scan.h"

#include "ledger/currency_converter.h"
#include "storage/database.h"
#include "core/dates.h"
#include "storage/money.h"
#include "storage/sql_marks.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

// How the rows are found (each plan checked with EXPLAIN QUERY PLAN):
// - A span holding every row of a table reads the table from end to end ("SCAN"): for a
//   cumulative trial balance that is several times faster than walking the date index.
// - Otherwise the journals and the bank lines of the span are read as one range of row ids
//   ("SEARCH ... USING INTEGER PRIMARY KEY (rowid>? AND rowid<?)"): rows are entered about in
//   date order, so a period's rows lie together, and walking that range of the table costs far
//   less than fetching each row through the date index. The range runs from the least id among
//   the rows of the period's first week to the greatest among those of its last week (small
//   ranges of the covering date index). The period's rows are counted on the date index too; a
//   row entered far out of date order lies outside the range and makes the count come short,
//   and only then are such rows fetched through the index on their own.
// - The lines are not joined to their journals row by row. The journal pass leaves a mark per
//   journal id (an array over the ids, looked up per line), and the lines are read as one range
//   of row ids: a journal's lines are written together, so the period's lines lie between the
//   first line of its first journal and the last line of its last (two seeks on the index on
//   journal_entry_id, "SEARCH ... USING COVERING INDEX idx_journal_entry_lines_entry"). Lines
//   written again later lie outside that range; counting the lines of those journals on the
//   index tells whether any do, and only then are they fetched on their own. When the period's
//   journals are few and their ids far apart, each one's lines come through the index instead.

namespace {

constexpr std::string_view kTransferCode = "5001";

// Below an eighth of the id range, the period's journals are too thinly spread for a range of
// lines: their lines come through the index on journal_entry_id.
constexpr qint64 kSparseFactor = 8;

qint64 single_integer(DatabaseService& db, const QString& sql, const QVariantList& params)
{
    qint64 value = 0;
    db.query_each(sql, params, [&value](const RowView& row) { value = row.integer(0); });
    return value;
}

// The number of index entries between two keys. A range bounded on one side only is counted
// about three times as fast as one bounded on both, so the count is taken as the difference of
// two one-sided counts from whichever end is nearer; `position` tells where the range lies:
// the count of entries before it, in it and after it, as far as the caller can guess them.
qint64 count_between(DatabaseService& db, const QString& table, const QString& column, const QVariant& low,
                     const QVariant& high, qint64 before, qint64 inside, qint64 after)
{
    const QString count = QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2 %3 ?)").arg(table, column);
    const qint64 from_above = 2 * after + inside;
    const qint64 from_below = 2 * before + inside;
    if (3 * inside <= std::min(from_above, from_below)) {
        return single_integer(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 >= ? AND %2 <= ?").arg(table, column),
                              {low, high});
    }
    if (from_above <= from_below)
        return single_integer(db, QStringLiteral("SELECT ") + count.arg(QStringLiteral(">=")) + QStringLiteral(" - ") +
                                      count.arg(QStringLiteral(">")),
                              {low, high});
    return single_integer(db, QStringLiteral("SELECT ") + count.arg(QStringLiteral("<=")) + QStringLiteral(" - ") +
                                  count.arg(QStringLiteral("<")),
                          {high, low});
}

}  // namespace

struct PostingScan::Scratch {
    ReceiptPaymentExclusion exclusion;
    std::vector<std::pair<int, int>> infos;
    std::vector<Mark> marks;
};

namespace {

// The scratch of finished scans, for the next ones of the thread (a scan inside another's
// callback takes one of its own).
thread_local std::vector<std::unique_ptr<PostingScan::Scratch>> spare_scratch;

}  // namespace

// Journal marks by id: an array over the ids, or a hash when the ids are few and far apart.
class PostingScan::Marks {
public:
    explicit Marks(std::vector<Mark>& array) : array_(array) { array_.clear(); }

    // The ids the journals can have, when known before they come: the array is made at once and
    // filled in place, no list of marks in between.
    void expect_ids(qint64 lowest, qint64 highest)
    {
        if (highest < lowest || highest - lowest >= kDirectIds || !array_.empty())
            return;
        base_ = lowest;
        array_.assign(static_cast<size_t>(highest - lowest + 1), Mark());
    }

    void add(qint64 id, const Mark& mark)
    {
        const quint64 offset = static_cast<quint64>(id - base_);
        if (offset < array_.size())
            array_[offset] = mark;
        else
            pending_.emplace_back(id, mark);
        ++count_;
        first_ = std::min(first_, id);
        last_ = std::max(last_, id);
    }

    // Done adding: files the marks for lookup.
    void build()
    {
        if (pending_.empty())
            return;
        dense_ = !sparse() || last_ - first_ < (1 << 20);
        if (dense_) {
            // Marks already in the array move with it.
            std::vector<Mark> array(static_cast<size_t>(std::max<qint64>(last_ - first_ + 1, 0)), Mark());
            const qint64 end = std::min(base_ + static_cast<qint64>(array_.size()), last_ + 1);
            for (qint64 id = std::max(base_, first_); id < end; ++id)
                array[static_cast<size_t>(id - first_)] = array_[static_cast<size_t>(id - base_)];
            for (const auto& [id, mark] : pending_)
                array[static_cast<size_t>(id - first_)] = mark;
            array_ = std::move(array);
            base_ = first_;
        } else {
            for (size_t i = 0; i < array_.size(); ++i) {
                if (array_[i].windows != 0 || array_[i].info >= 0)
                    hash_.insert(base_ + static_cast<qint64>(i), array_[i]);
            }
            for (const auto& [id, mark] : pending_)
                hash_.insert(id, mark);
            array_.clear();
        }
        pending_.clear();
        pending_.shrink_to_fit();
    }

    Mark get(qint64 id) const
    {
        if (dense_) {
            const quint64 offset = static_cast<quint64>(id - base_);
            return offset < array_.size() ? array_[offset] : Mark();
        }
        return hash_.value(id);
    }

    bool empty() const { return count_ == 0; }
    qint64 first() const { return first_; }
    qint64 last() const { return last_; }
    bool sparse() const { return count_ * kSparseFactor < last_ - first_ + 1; }

private:
    // An array over more ids than this is made only once the marks are known to be dense.
    static constexpr qint64 kDirectIds = qint64(1) << 20;

    std::vector<std::pair<qint64, Mark>> pending_;
    qint64 first_ = std::numeric_limits<qint64>::max();
    qint64 last_ = std::numeric_limits<qint64>::min();
    qint64 count_ = 0;
    bool dense_ = true;
    qint64 base_ = 0;
    std::vector<Mark>& array_;
    QHash<qint64, Mark> hash_;
};

namespace {

PostingScan::Scratch* take_scratch()
{
    if (spare_scratch.empty())
        return new PostingScan::Scratch;
    PostingScan::Scratch* scratch = spare_scratch.back().release();
    spare_scratch.pop_back();
    return scratch;
}

}  // namespace

PostingScan::PostingScan(DatabaseService& db, CurrencyConverter& converter, AccountCodeTable& codes)
    : db_(db), converter_(converter), codes_(codes), scratch_(take_scratch()), exclusion_(scratch_->exclusion),
      infos_(scratch_->infos)
{
}

PostingScan::~PostingScan()
{
    exclusion_.clear();
    infos_.clear();
    scratch_->marks.clear();
    // One is enough for the scans of a report; nested ones give theirs back to the system.
    if (spare_scratch.empty())
        spare_scratch.emplace_back(scratch_);
    else
        delete scratch_;
}

QString PostingScan::_window_mask_sql(const std::vector<ScanWindow>& windows, const QString& date_column) const
{
    // The rows read are those of the span (?1 to ?2), so one window needs no test of the date;
    // otherwise window w has ?(3 + 2w) and ?(4 + 2w).
    QStringList parts;
    for (size_t w = 0; w < windows.size(); ++w) {
        QStringList conditions;
        if (windows.size() > 1)
            conditions << QStringLiteral("%1 >= ?%2 AND %1 <= ?%3").arg(date_column).arg(3 + 2 * w).arg(4 + 2 * w);
        const QString condition = conditions.isEmpty()
                                      ? QStringLiteral("1")
                                      : QLatin1Char('(') + conditions.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        // SQLite gives "<<" and "|" the same precedence: each shift in its own brackets.
        parts << QLatin1Char('(') + condition + QStringLiteral(" << ") + QString::number(w) + QLatin1Char(')');
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" | ")) + QLatin1Char(')');
}

QVariantList PostingScan::_window_params(const std::vector<ScanWindow>& windows) const
{
    QVariantList params = {span_from_, span_to_};
    if (windows.size() > 1) {
        for (const ScanWindow& window : windows)
            params << window.from_date << window.to_date;
    }
    return params;
}

void PostingScan::run(const std::vector<ScanWindow>& windows, PostingSink& sink)
{
    if (windows.empty())
        return;
    if (windows.size() > 32)
        throw std::invalid_argument("at most 32 windows");
    // The span holds every window; SQLite compares the dates as UTF-8 bytes, and so does this.
    QByteArray from = windows.front().from_date.toUtf8();
    QByteArray to = windows.front().to_date.toUtf8();
    for (const ScanWindow& window : windows) {
        from = std::min(from, window.from_date.toUtf8());
        to = std::max(to, window.to_date.toUtf8());
    }
    span_from_ = QString::fromUtf8(from);
    span_to_ = QString::fromUtf8(to);
    closing_excluded_ = 0;
    for (size_t w = 0; w < windows.size(); ++w) {
        if (windows[w].exclude_year_end_closing)
            closing_excluded_ |= quint32(1) << w;
    }

    _read_bank_accounts();
    if (bank_lines_only_) {
        _read_receipt_payment_days();
    } else if (!account_scan_) {
        Marks marks(scratch_->marks);
        const bool all_journals = _scan_journals(windows, marks);
        _scan_lines(marks, all_journals, sink);
    } else {
        _scan_account_lines(windows, sink);
    }
    _scan_bank_lines(windows, sink);
}

std::vector<int> PostingScan::set_account(const QString& account_code)
{
    // The trial balance adds up the codes that differ only in blanks; so does the account.
    account_codes_ = QStringList{account_code};
    db_.query_each(QStringLiteral("SELECT code FROM chart_of_accounts"), {}, [&](const RowView& row) {
        const QString code = row.text(0);
        if (code != account_code && code.trimmed() == account_code.trimmed())
            account_codes_ << code;
    });
    accounts_.clear();
    for (const QString& code : qAsConst(account_codes_)) {
        const QByteArray utf8 = code.toUtf8();
        accounts_.push_back(codes_.number(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()))));
    }
    account_scan_ = true;
    return accounts_;
}

void PostingScan::set_accounts(const QSet<QString>& trimmed_codes)
{
    // Every code the lines are stored with, one seek on the index each, whether or not the
    // chart has it: the trial balance counts a line by its trimmed code.
    account_codes_.clear();
    accounts_.clear();
    std::optional<QString> last;
    for (;;) {
        std::optional<QString> next;
        db_.query_each(last ? QStringLiteral("SELECT MIN(account_code) FROM journal_entry_lines WHERE account_code > ?")
                            : QStringLiteral("SELECT MIN(account_code) FROM journal_entry_lines"),
                       last ? QVariantList{*last} : QVariantList{}, [&next](const RowView& row) {
                           if (!row.is_null(0))
                               next = row.text(0);
                       });
        if (!next)
            break;
        if (trimmed_codes.contains(next->trimmed()))
            account_codes_ << *next;
        last = next;
    }
    for (const QString& code : qAsConst(account_codes_)) {
        const QByteArray utf8 = code.toUtf8();
        accounts_.push_back(codes_.number(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()))));
    }
    set_wanted_codes(trimmed_codes);
    account_scan_ = true;
    accounts_trimmed_ = true;
}

void PostingScan::set_wanted_codes(const QSet<QString>& trimmed_codes)
{
    wanted_codes_ = trimmed_codes;
    wanted_.clear();
}

void PostingScan::_scan_account_lines(const std::vector<ScanWindow>& windows, PostingSink& sink)
{
    QStringList placeholders;
    QVariantList params = _window_params(windows);
    const int first_code = params.size() + 1;
    for (int i = 0; i < account_codes_.size(); ++i) {
        placeholders << QStringLiteral("?%1").arg(first_code + i);
        params << account_codes_.at(i);
    }
    const QString codes = placeholders.join(QLatin1Char(','));

    _read_receipt_payment_days();

    // The account's lines through the index on account_code, each one's journal by its id
    // ("SEARCH l USING INDEX idx_journal_entry_lines_account", "SEARCH e USING INTEGER PRIMARY KEY").
    if (account_codes_.isEmpty())
        return;  // no journal line has the codes
    ScannedJournalLine line;
    db_.query_each(QStringLiteral("SELECT l.journal_entry_id, l.account_code, l.debit, l.credit, l.id, l.description, "
                                  "e.entry_date, e.reference, CASE WHEN COALESCE(e.is_year_end, 0) = 0 THEN ") +
                       _window_mask_sql(windows, QStringLiteral("e.entry_date")) +
                       QStringLiteral(" ELSE 0 END FROM journal_entry_lines l JOIN journal_entries e "
                                      "ON e.id = l.journal_entry_id WHERE +e.entry_date >= ?1 AND +e.entry_date <= ?2 "
                                      "AND l.account_code IN (") +
                       codes + QLatin1Char(')'),
                   params, [&](const RowView& row) {
                       line.windows = _without_closing_reference(static_cast<quint32>(row.integer(8)), row.utf8(7));
                       if (line.windows == 0)
                           return;
                       line.journal_id = row.integer(0);
                       line.account = codes_.number(row.utf8(1));
                       line.debit = row.real(2);
                       line.credit = row.real(3);
                       if (details_ || (line.windows & dated_windows_) != 0) {
                           line.line_id = row.integer(4);
                           line.day = days_.key(row.utf8(6));
                       }
                       if (details_) {
                           line.description_is_null = row.is_null(5);
                           line.description = row.utf8(5);
                           line.journal = static_cast<int>(journals_.size());
                           journals_.push_back({row.text(6), row.text(7)});
                       }
                       sink.journal_line(line);
                   });
}

bool PostingScan::_read_span(const QString& select, const QString& table, const QString& date_column,
                             const QVariantList& params, const std::function<void(const RowView&)>& row_fn,
                             const std::function<void(qint64, qint64)>& id_bounds)
{
    // Both ends of the table by date and by id, each read off one end of an index.
    QString first_day;
    QString last_day;
    qint64 lowest_id = 0;
    qint64 highest_id = 0;
    db_.query_each(QStringLiteral("SELECT (SELECT MIN(%2) FROM %1), (SELECT MAX(%2) FROM %1), (SELECT MIN(id) FROM %1), "
                                  "(SELECT MAX(id) FROM %1)")
                       .arg(table, date_column),
                   {}, [&](const RowView& row) {
                       first_day = row.text(0);
                       last_day = row.text(1);
                       lowest_id = row.integer(2);
                       highest_id = row.integer(3);
                   });
    if (first_day.isNull())
        return true;  // no rows
    const QString date = date_column;
    if (span_from_.toUtf8() <= first_day.toUtf8() && last_day.toUtf8() <= span_to_.toUtf8()) {
        if (id_bounds)
            id_bounds(lowest_id, highest_id);
        db_.query_each(select + QStringLiteral(" WHERE +%1 >= ?1 AND +%1 <= ?2").arg(date), params, row_fn);
        return true;
    }

    // The first and last days with rows in the span, and a week from each.
    QString first_in_span;
    QString last_in_span;
    db_.query_each(QStringLiteral("SELECT (SELECT MIN(%2) FROM %1 WHERE %2 >= ?1 AND %2 <= ?2), "
                                  "(SELECT MAX(%2) FROM %1 WHERE %2 >= ?1 AND %2 <= ?2)")
                       .arg(table, date),
                   {span_from_, span_to_}, [&](const RowView& row) {
                       first_in_span = row.text(0);
                       last_in_span = row.text(1);
                   });
    if (first_in_span.isNull())
        return false;  // nothing dated in the span
    const QDate first_date = date_from_text(first_in_span);
    const QDate last_date = date_from_text(last_in_span);
    const QString first_week_end = first_date.isValid() ? date_to_text(first_date.addDays(7)) : span_to_;
    const QString last_week_start = last_date.isValid() ? date_to_text(last_date.addDays(-7)) : span_from_;
    qint64 first = 0;
    qint64 last = 0;
    db_.query_each(QStringLiteral("SELECT (SELECT MIN(id) FROM %1 WHERE %2 >= ?1 AND %2 <= ?2), "
                                  "(SELECT MAX(id) FROM %1 WHERE %2 >= ?3 AND %2 <= ?4)")
                       .arg(table, date),
                   {first_in_span, std::min(first_week_end, span_to_), std::max(last_week_start, span_from_), last_in_span},
                   [&](const RowView& row) {
                       first = row.integer(0);
                       last = row.integer(1);
                   });
    const qint64 expected = count_between(db_, table, date, span_from_, span_to_, std::max<qint64>(first - lowest_id, 0),
                                          std::max<qint64>(last - first, 0), std::max<qint64>(highest_id - last, 0));

    // The ids of the range: rows found outside it later are few.
    if (id_bounds)
        id_bounds(first, last);
    qint64 seen = 0;
    const int bound = params.size() + 1;
    QVariantList range_params = params;
    range_params << first << last;
    db_.query_each(select + QStringLiteral(" WHERE id >= ?%1 AND id <= ?%2 AND +%3 >= ?1 AND +%3 <= ?2")
                                .arg(bound)
                                .arg(bound + 1)
                                .arg(date),
                   range_params, [&](const RowView& row) {
                       ++seen;
                       row_fn(row);
                   });
    if (seen < expected) {
        db_.query_each(select + QStringLiteral(" WHERE %3 >= ?1 AND %3 <= ?2 AND (id < ?%1 OR id > ?%2)")
                                    .arg(bound)
                                    .arg(bound + 1)
                                    .arg(date),
                       range_params, row_fn);
    }
    return false;
}

bool PostingScan::_scan_journals(const std::vector<ScanWindow>& windows, Marks& marks)
{
    const QString date = QStringLiteral("entry_date");
    const QString select = QStringLiteral("SELECT id, CASE WHEN COALESCE(is_year_end, 0) = 0 THEN ") +
                           _window_mask_sql(windows, date) +
                           QStringLiteral(" ELSE 0 END, entry_date, reference FROM journal_entries");
    const bool all_journals = _read_span(select, QStringLiteral("journal_entries"), date, _window_params(windows), [&](const RowView& row) {
        Mark mark;
        const std::string_view reference_text = row.utf8(3);
        mark.windows = _without_closing_reference(static_cast<quint32>(row.integer(1)), reference_text);
        const bool receipt_or_payment = receipt_payment_utf8::is_journal_reference(reference_text);
        if (!receipt_or_payment && !details_ && mark.windows == 0)
            return;
        if (receipt_or_payment || details_ || (mark.windows & dated_windows_) != 0) {
            mark.info = static_cast<int>(infos_.size());
            const int reference = receipt_or_payment ? exclusion_.add_reference(reference_text) : -1;
            infos_.emplace_back(days_.key(row.utf8(2)), reference);
            if (details_)
                journals_.push_back({row.text(2), row.text(3)});
        }
        marks.add(row.integer(0), mark);
    }, [&](qint64 lowest, qint64 highest) {
        marks.expect_ids(lowest, highest);
        // Room for the journals of the ids read, made once rather than grown row by row (ids far
        // apart promise no more rows than the marks' array holds).
        const size_t journals = static_cast<size_t>(std::clamp<qint64>(highest - lowest + 1, 0, qint64(1) << 20));
        exclusion_.reserve(journals);
        infos_.reserve(details_ ? journals : journals / 2);
    });
    marks.build();
    return all_journals;
}

void PostingScan::_scan_lines(const Marks& marks, bool all_journals, PostingSink& sink)
{
    if (marks.empty())
        return;
    const QString select =
        QStringLiteral("SELECT ") +
        (details_ ? QStringLiteral("l.journal_entry_id, l.account_code, l.debit, l.credit, l.id, l.description")
         : dated_windows_ != 0 ? QStringLiteral("l.journal_entry_id, l.account_code, l.debit, l.credit, l.id")
                               : QStringLiteral("l.journal_entry_id, l.account_code, l.debit, l.credit"));
    const qint64 first_journal = marks.first();
    const qint64 last_journal = marks.last();
    qint64 lines_of_span = 0;
    ScannedJournalLine line;
    auto take = [&](const RowView& row) {
        const qint64 journal_id = row.integer(0);
        if (journal_id >= first_journal && journal_id <= last_journal)
            ++lines_of_span;
        const Mark mark = marks.get(journal_id);
        if (mark.windows == 0 && mark.info < 0)
            return;
        const int account = codes_.number(row.utf8(1));
        if (mark.info >= 0 && _is_bank_code(account)) {
            const auto& [day, reference] = infos_[static_cast<size_t>(mark.info)];
            if (reference >= 0)
                exclusion_.add_journal_line(day, account, reference);
        }
        if (mark.windows == 0 || !_wanted(account))
            return;
        line.windows = mark.windows;
        line.journal_id = journal_id;
        line.account = account;
        line.debit = row.real(2);
        line.credit = row.real(3);
        if (details_ || (mark.windows & dated_windows_) != 0) {
            line.line_id = row.integer(4);
            line.day = infos_[static_cast<size_t>(mark.info)].first;
        }
        if (details_) {
            line.journal = mark.info;
            line.description_is_null = row.is_null(5);
            line.description = row.utf8(5);
        }
        sink.journal_line(line);
    };

    _read_marked_lines(marks, all_journals, select, take, lines_of_span);
}

void PostingScan::_read_marked_lines(const Marks& marks, bool all_journals, const QString& select,
                                     const std::function<void(const RowView&)>& take, const qint64& lines_of_span)
{
    const qint64 first_journal = marks.first();
    const qint64 last_journal = marks.last();
    if (marks.sparse()) {
        db_.query_each(select + QStringLiteral(" FROM journal_entries e CROSS JOIN journal_entry_lines l "
                                               "ON l.journal_entry_id = e.id WHERE e.entry_date >= ? AND e.entry_date <= ?"),
                       {span_from_, span_to_}, take);
        return;
    }
    // Every journal was read, so the lines of the unmarked ones (closing journals, which may
    // hold the highest ids) are passed over one by one: cheaper than finding the marked ones'
    // range and counting what lies outside it.
    if (all_journals) {
        db_.query_each(select + QStringLiteral(" FROM journal_entry_lines l"), {}, take);
        return;
    }
    qint64 lowest = 0;
    qint64 highest = 0;
    db_.query_each(QStringLiteral("SELECT (SELECT MIN(journal_entry_id) FROM journal_entry_lines), "
                                  "(SELECT MAX(journal_entry_id) FROM journal_entry_lines)"),
                   {}, [&](const RowView& row) {
                       lowest = row.integer(0);
                       highest = row.integer(1);
                   });
    if (lowest >= first_journal && highest <= last_journal) {
        db_.query_each(select + QStringLiteral(" FROM journal_entry_lines l"), {}, take);
        return;
    }
    qint64 first_line = 0;
    qint64 last_line = -1;
    db_.query_each(QStringLiteral("SELECT (SELECT id FROM journal_entry_lines WHERE journal_entry_id >= ?1 "
                                  "ORDER BY journal_entry_id, id LIMIT 1), "
                                  "(SELECT id FROM journal_entry_lines WHERE journal_entry_id <= ?2 "
                                  "ORDER BY journal_entry_id DESC, id DESC LIMIT 1)"),
                   {first_journal, last_journal}, [&](const RowView& row) {
                       first_line = row.integer(0);
                       last_line = row.integer(1);
                   });
    db_.query_each(select + QStringLiteral(" FROM journal_entry_lines l WHERE l.id >= ? AND l.id <= ?"),
                   {first_line, last_line}, take);

    const qint64 expected = count_between(db_, QStringLiteral("journal_entry_lines"), QStringLiteral("journal_entry_id"),
                                          first_journal, last_journal, first_journal - lowest,
                                          last_journal - first_journal, highest - last_journal);
    if (lines_of_span < expected) {
        db_.query_each(select + QStringLiteral(" FROM journal_entry_lines l WHERE l.journal_entry_id >= ? AND "
                                               "l.journal_entry_id <= ? AND (l.id < ? OR l.id > ?)"),
                       {first_journal, last_journal, first_line, last_line}, take);
    }
}

void PostingScan::_read_receipt_payment_days()
{
    // The codes as stored, as the bank lines ask about them: a bank without a chart code asks
    // about the empty code.
    QStringList bank_codes;
    db_.query_each(QStringLiteral("SELECT DISTINCT COALESCE(coa_code, '') FROM bank_accounts"), {},
                   [&bank_codes](const RowView& row) { bank_codes << row.text(0); });
    if (bank_codes.isEmpty())
        return;
    QVariantList params = {span_from_, span_to_};
    params += sql_params(bank_codes);
    db_.query_each(QStringLiteral("SELECT account_code, entry_date, reference FROM receipt_payment_journal_days "
                                  "WHERE entry_date >= ?1 AND entry_date <= ?2 AND account_code IN (") +
                       sql_marks(bank_codes.size()) + QLatin1Char(')'),
                   params, [&](const RowView& row) {
                       const std::string_view reference = row.utf8(2);
                       if (!receipt_payment_utf8::is_journal_reference(reference))
                           return;
                       exclusion_.add_journal_line(days_.key(row.utf8(1)), codes_.number(row.utf8(0)),
                                                   exclusion_.add_reference(reference));
                   });
}

void PostingScan::_read_bank_accounts()
{
    // Bank accounts are few: read once, looked up by id.
    bank_accounts_.clear();
    bank_codes_.clear();
    db_.query_each(QStringLiteral("SELECT id, coa_code, currency FROM bank_accounts"), {}, [&](const RowView& row) {
        BankAccount account;
        const std::string_view coa = row.utf8(1);
        account.coa_for_exclusion = codes_.number(coa);
        account.coa = coa.empty() ? -1 : account.coa_for_exclusion;
        account.rates = &converter_.day_rates(row.text(2));
        bank_accounts_.insert(row.integer(0), account);
        const size_t number = static_cast<size_t>(account.coa_for_exclusion);
        if (number >= bank_codes_.size())
            bank_codes_.resize(number + 1, 0);
        bank_codes_[number] = 1;
    });
}

void PostingScan::_scan_bank_lines(const std::vector<ScanWindow>& windows, PostingSink& sink)
{
    if (bank_accounts_.isEmpty())
        return;

    // The transfer lines are left out here rather than in SQL, so that every row of the span
    // comes back and the range read can be checked against the count of the span's rows.
    const QString date = QStringLiteral("transaction_date");
    const QString select = QStringLiteral("SELECT id, bank_account_id, amount, nominal_code, ") +
                           _window_mask_sql(windows, date) +
                           QStringLiteral(", transaction_date, description FROM bank_transactions");
    auto wanted = [this](int account) {
        return account >= 0 && std::find(accounts_.begin(), accounts_.end(), account) != accounts_.end();
    };
    ScannedBankLine line;
    _read_span(select, QStringLiteral("bank_transactions"), date, _window_params(windows), [&](const RowView& row) {
        const quint32 windows_of_line = static_cast<quint32>(row.integer(4));
        const std::string_view nominal = row.utf8(3);  // no data for NULL, as against ''
        if (windows_of_line == 0 || nominal.data() == nullptr || nominal == kTransferCode)
            return;
        const auto account = bank_accounts_.constFind(row.integer(1));
        if (account == bank_accounts_.constEnd())
            return;  // its bank account no longer exists
        const int nominal_number = nominal.empty() ? -1 : codes_.number(nominal);
        if (account_scan_ && !accounts_trimmed_ && !wanted(account->coa) && !wanted(nominal_number))
            return;
        if (!(account->coa >= 0 && _wanted(account->coa)) && !(nominal_number >= 0 && _wanted(nominal_number)))
            return;
        const std::string_view description = row.utf8(6);
        // The day is read only where it is used: home-currency amounts need no rate.
        const bool receipt_or_payment = receipt_payment_utf8::is_description(description);
        const bool dated = details_ || (windows_of_line & dated_windows_) != 0;
        const bool needs_day = dated || (convert_ && !account->rates->is_home) || receipt_or_payment;
        const std::string_view day = needs_day ? row.utf8(5) : std::string_view();
        const int day_key = dated || receipt_or_payment ? days_.key(day) : 0;
        // Only lines described "Receipt …" or "Payment …" can be covered.
        if (receipt_or_payment && exclusion_.is_covered(day_key, account->coa_for_exclusion, description))
            return;
        line.windows = windows_of_line;
        line.id = row.integer(0);
        line.bank_account = account->coa;
        line.nominal = nominal_number;
        line.amount = convert_ ? converter_.convert(row.real(2), *account->rates, day) : round_money(row.real(2));
        line.day = day_key;
        if (details_) {
            line.date = day;
            line.description = description;
            line.description_is_null = row.is_null(6);
        }
        sink.bank_line(line);
    });
}
