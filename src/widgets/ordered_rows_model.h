#pragma once

#include <QAbstractTableModel>
#include <QVector>

#include <algorithm>
#include <functional>

// The model of a list whose rows show records of a fill (positions in the subclass's own list of
// them) in an order of the model's own, no widget per row, so lists of many thousand rows fill at
// once. Rows can be sorted by a key per record; selections and the current row follow their
// records.
class OrderedRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;

protected:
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
};
