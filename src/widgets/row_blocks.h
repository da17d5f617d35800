#pragma once

#include <QHash>
#include <QVector>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

// The rows of a long list read as they are shown, a block at a time, the blocks last used kept:
// a list of a million rows shows at once and holds only a few screens of them. The reader of a
// block catches its own errors (it gives back fewer rows, or none).
template <typename Row>
class RowBlocks {
public:
    // Rows per read, and the blocks kept: a few screens either side of what is shown.
    static constexpr int kBlockRows = 200;
    static constexpr int kKeptBlocks = 16;

    // Reads block `block`: `size` rows from row `block` * kBlockRows on.
    using Reader = std::function<QVector<Row>(int block, int size)>;

    // A list of `count` rows, none read yet.
    void reset(int count, Reader reader)
    {
        count_ = count;
        reader_ = std::move(reader);
        forget();
    }
    // Rows read so far are read again when next shown.
    void forget()
    {
        blocks_.clear();
        recent_.clear();
    }
    int count() const { return count_; }

    // A row past what its block's read gave (deleted since the count) is an empty one.
    const Row& row(int row) const
    {
        static const Row missing{};
        const QVector<Row>& rows = block(row / kBlockRows);
        const int offset = row % kBlockRows;
        return offset < rows.size() ? rows.at(offset) : missing;
    }
    const QVector<Row>& block(int block) const
    {
        const auto kept = blocks_.find(block);
        if (kept != blocks_.end()) {
            recent_.removeOne(block);
            recent_.append(block);
            return kept.value();
        }
        const int first = block * kBlockRows;
        const int size = std::max(0, std::min(kBlockRows, count_ - first));
        QVector<Row> rows = reader_ && size > 0 ? reader_(block, size) : QVector<Row>();
        if (recent_.size() >= kKeptBlocks)
            blocks_.remove(recent_.takeFirst());
        recent_.append(block);
        return *blocks_.insert(block, std::move(rows));
    }

private:
    int count_ = 0;
    Reader reader_;
    mutable QHash<int, QVector<Row>> blocks_;
    mutable QVector<int> recent_;  // the kept blocks, least recently used first
};

// Where to start reading a block of a list read a page at a time from a place in it (a keyset:
// the first and last rows of each block read are remembered, also once their rows are let go):
// from the list's start or end, or from the nearest block read before, whichever passes over
// fewer rows, so that the end of a list is as quick to reach as its start.
template <typename Place>
class ListPlaces {
public:
    struct Start {
        std::optional<Place> from;  // none: the list's start, or its end reading backwards
        bool backwards = false;
        qint64 skip = 0;  // rows passed over from there
    };

    Start start_of(int block, int size, qint64 count, int block_rows) const
    {
        const qint64 first = qint64(block) * block_rows;
        const qint64 end = first + size;
        Start forward;
        forward.skip = first;
        auto earlier = lasts_.lower_bound(block);
        if (earlier != lasts_.begin()) {
            --earlier;
            forward.from = earlier->second;
            forward.skip = first - (qint64(earlier->first) + 1) * block_rows;
        }
        Start backward;
        backward.backwards = true;
        backward.skip = count - end;
        const auto later = firsts_.upper_bound(block);
        if (later != firsts_.end()) {
            backward.from = later->second;
            backward.skip = qint64(later->first) * block_rows - end;
        }
        return backward.skip < forward.skip ? backward : forward;
    }
    void remember(int block, const Place& first, const Place& last)
    {
        firsts_[block] = first;
        lasts_[block] = last;
    }
    void clear()
    {
        firsts_.clear();
        lasts_.clear();
    }

private:
    std::map<int, Place> firsts_;
    std::map<int, Place> lasts_;
};
