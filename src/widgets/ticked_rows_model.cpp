#include "widgets/ticked_rows_model.h"

TickedRowsModel::TickedRowsModel(const QSet<qint64>& ticks, QObject* parent) : OrderedRowsModel(parent), ticks_(ticks)
{
}

void TickedRowsModel::refresh_ticks()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

QVector<qint64> TickedRowsModel::shown_ids() const
{
    QVector<qint64> ids;
    ids.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row)
        ids.append(id_at(row));
    return ids;
}

bool TickedRowsModel::all_ticked() const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (!ticks_.contains(id_at(row)))
            return false;
    }
    return rowCount() > 0;
}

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
