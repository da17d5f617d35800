#pragma once

#include <QAbstractTableModel>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <functional>

// The model of a list whose rows show records of a fill (positions in the subclass's own list of
// them) in an order of the model's own, no widget per row, so lists of many thousand rows fill at
// once. Rows can be sorted by a key per record; selections and the current row follow their
// records.
//
// A list may tick its rows: column 0 then shows a set of ids that the page keeps (show_ticks).
// Toggling a tick asks the page through tick_toggled; the page changes its set and calls
// refresh_ticks. Ticks follow their records through sorting.
class OrderedRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;

    // The id of the record a row shows; what the ticks hold.
    virtual qint64 id_at(int row) const;
    // Column 0 of every row again, after the tick set changed.
    void refresh_ticks();
    // The ids of the rows shown, in their order.
    QVector<qint64> shown_ids() const;
    // Rows are shown and every one is ticked: what a select-all box shows.
    bool all_ticked() const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Column 0's check state, for a list that ticks: the page decides, through tick_toggled.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void tick_toggled(qint64 id, bool ticked);

protected:
    // Column 0 shows whether each row's id is in `ticks`, which outlives the model.
    void show_ticks(const QSet<qint64>& ticks) { ticks_ = &ticks; }
    bool shows_ticks() const { return ticks_ != nullptr; }
    // Column 0's check state of a row.
    QVariant tick_state(int row) const;

    // The position in the fill of the record a row shows.
    int position(int row) const { return order_.at(row); }
    // The rows show the records at `positions`, in that order; call between beginResetModel and
    // endResetModel.
    void set_order(QVector<int> positions) { order_ = std::move(positions); }
    // A fill of `count` records, all shown in their own order; likewise.
    void reset_order(int count);

    // Shows the rows' records ordered by `keys` (indexed by position in the fill, made once rather
    // than once per comparison), stably, so equal keys keep the fill's order in either direction.
    template <typename Keys>
    void sort_rows_by(const Keys& keys, Qt::SortOrder order)
    {
        _reorder([&](QVector<int>& positions) { sort_positions_by(positions, keys, order); });
    }
    // Shows the rows' records in the fill's order again.
    void restore_fill_order();

    // `positions` in the fill's order, then stably by `keys`.
    template <typename Keys>
    static void sort_positions_by(QVector<int>& positions, const Keys& keys, Qt::SortOrder order)
    {
        std::sort(positions.begin(), positions.end());
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
            return order == Qt::AscendingOrder ? keys[a] < keys[b] : keys[b] < keys[a];
        });
    }

    // Puts the rows' records in a new order (`arrange` gets them as shown), keeping persistent
    // indexes (selection, current row) on their records.
    void _reorder(const std::function<void(QVector<int>&)>& arrange);

private:
    QVector<int> order_;  // shown row to position in the fill
    const QSet<qint64>* ticks_ = nullptr;
};
