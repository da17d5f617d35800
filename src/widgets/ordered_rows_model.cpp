#include "widgets/ordered_rows_model.h"

#include <QHash>

#include <numeric>

int OrderedRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : order_.size(); }

void OrderedRowsModel::reset_order(int count)
{
    order_.resize(count);
    std::iota(order_.begin(), order_.end(), 0);
}

void OrderedRowsModel::restore_fill_order()
{
    _reorder([](QVector<int>& positions) { std::sort(positions.begin(), positions.end()); });
}

void OrderedRowsModel::_reorder(const std::function<void(QVector<int>&)>& arrange)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QVector<int> positions_before;
    positions_before.reserve(before.size());
    for (const QModelIndex& index : before)
        positions_before.append(order_.at(index.row()));

    arrange(order_);

    if (!before.isEmpty()) {
        QHash<int, int> row_of_position;
        row_of_position.reserve(order_.size());
        for (int row = 0; row < order_.size(); ++row)
            row_of_position.insert(order_.at(row), row);
        QModelIndexList after;
        after.reserve(before.size());
        for (int i = 0; i < before.size(); ++i)
            after.append(index(row_of_position.value(positions_before[i]), before[i].column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
