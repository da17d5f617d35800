#include "widgets/ticked_rows_model.h"

#include <QHash>

#include <numeric>

TickedRowsModel::TickedRowsModel(const QSet<qint64>& ticks, QObject* parent)
    : QAbstractTableModel(parent), ticks_(ticks)
{
}

void TickedRowsModel::refresh_ticks()
{
    if (!order_.isEmpty())
        emit dataChanged(index(0, 0), index(order_.size() - 1, 0), {Qt::CheckStateRole});
}

QVector<qint64> TickedRowsModel::shown_ids() const
{
    QVector<qint64> ids;
    ids.reserve(order_.size());
    for (int row = 0; row < order_.size(); ++row)
        ids.append(id_at(row));
    return ids;
}

bool TickedRowsModel::all_ticked() const
{
    for (int row = 0; row < order_.size(); ++row) {
        if (!ticks_.contains(id_at(row)))
            return false;
    }
    return !order_.isEmpty();
}

int TickedRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : order_.size(); }

Qt::ItemFlags TickedRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool TickedRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    emit tick_toggled(id_at(index.row()), value.toInt() == Qt::Checked);
    return true;
}

QVariant TickedRowsModel::tick_state(int row) const
{
    return ticks_.contains(id_at(row)) ? Qt::Checked : Qt::Unchecked;
}

void TickedRowsModel::reset_order(int count)
{
    order_.resize(count);
    std::iota(order_.begin(), order_.end(), 0);
}

void TickedRowsModel::restore_fill_order()
{
    _reorder([](QVector<int>&) {});
}

void TickedRowsModel::_reorder(const std::function<void(QVector<int>&)>& arrange)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QVector<qint64> ids_before;
    ids_before.reserve(before.size());
    for (const QModelIndex& index : before)
        ids_before.append(id_at(index.row()));

    std::iota(order_.begin(), order_.end(), 0);
    arrange(order_);

    QHash<qint64, int> row_of_id;
    row_of_id.reserve(order_.size());
    for (int row = 0; row < order_.size(); ++row)
        row_of_id.insert(id_at(row), row);
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i)
        after.append(index(row_of_id.value(ids_before[i]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
