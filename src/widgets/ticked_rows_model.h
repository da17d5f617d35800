#pragma once

#include "widgets/ordered_rows_model.h"

#include <QSet>

// The model of a list whose rows are records with ids, column 0 a tick box showing a set of ids
// that the page keeps (OrderedRowsModel's ticks, always on).
//
// A subclass keeps the fill's records in their own order and reaches the record of a shown row
// through position(row); it answers the records' ids (id_at) and sorts by calling sort_rows_by.
class TickedRowsModel : public OrderedRowsModel {
    Q_OBJECT
public:
    TickedRowsModel(const QSet<qint64>& ticks, QObject* parent = nullptr);

    qint64 id_at(int row) const override = 0;
};
