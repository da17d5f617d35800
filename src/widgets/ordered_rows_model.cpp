/*
 * Keeps a table's row order as a list of fill positions, so rows can be rearranged without moving
 * the data behind them. Ticks are looked up by a row's id, not its number, and so follow the row
 * through a reorder. A click on a tick is only announced by a signal; refresh_ticks() tells the
 * views to redraw.
 */
#include "widgets/ordered_rows_model.h"

#include <QHash>

#include <numeric>

int OrderedRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : order_.size(); }

qint64 OrderedRowsModel::id_at(int) const { return -1; }

void OrderedRowsModel::refresh_ticks()
{
    // An empty table has no last row to name in the signal.
    if (shows_ticks() && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

QVector<qint64> OrderedRowsModel::shown_ids() const
{
    QVector<qint64> ids;
    ids.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        ids.append(id_at(row));
    return ids;
}

bool OrderedRowsModel::all_ticked() const
{
    if (!shows_ticks())
        return false;
    for (int row = 0; row < rowCount(); ++row) {
        if (!ticks_->contains(id_at(row)))
            return false;
    }
    // An empty table passes the loop, yet does not count as all ticked.
    return rowCount() > 0;
}

Qt::ItemFlags OrderedRowsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == 0 && shows_ticks())
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool OrderedRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!shows_ticks() || !index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // ticks_ is left unchanged here; whoever receives the signal has to act on it.
    emit tick_toggled(id_at(index.row()), value.toInt() == Qt::Checked);
    return true;
}

QVariant OrderedRowsModel::tick_state(int row) const
{
    return shows_ticks() && ticks_->contains(id_at(row)) ? Qt::Checked : Qt::Unchecked;
}

void OrderedRowsModel::reset_order(int count)
{
    // A count of 4 gives 0, 1, 2, 3. Unlike _reorder(), this sends no signal to the views.
    order_.resize(count);
    std::iota(order_.begin(), order_.end(), 0);
}

void OrderedRowsModel::restore_fill_order()
{
    // Positions were numbered in fill order, so sorting them upwards brings it back.
    _reorder([](QVector<int>& positions) { std::sort(positions.begin(), positions.end()); });
}

void OrderedRowsModel::_reorder(const std::function<void(QVector<int>&)>& arrange)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal above, as views may create persistent indexes in answer to it, and
    // before the order changes, while their rows still lead to the right positions.
    const QModelIndexList before = persistentIndexList();
    QVector<int> positions_before;
    positions_before.reserve(before.size());
    for (const QModelIndex& index : before)
        positions_before.append(order_.at(index.row()));

    // `arrange` may only shuffle the positions: an index whose position went missing would land on
    // row 0.
    arrange(order_);

    if (!before.isEmpty()) {
        QHash<int, int> row_of_position;
        row_of_position.reserve(order_.size());
        for (int row = 0; row < order_.size(); ++row)
            row_of_position.insert(order_.at(row), row);
        QModelIndexList after;
        after.reserve(before.size());
        // If order 0, 1, 2 becomes 2, 0, 1, an index on row 0 held position 0 and moves to row 1.
        for (int i = 0; i < before.size(); ++i)
            after.append(index(row_of_position.value(positions_before[i]), before[i].column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
