/*
 * Passes the given ids to the base model at construction.
 */
#include "widgets/ticked_rows_model.h"

TickedRowsModel::TickedRowsModel(const QSet<qint64>& ticks, QObject* parent) : OrderedRowsModel(parent)
{
    show_ticks(ticks);
}
