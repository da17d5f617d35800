#pragma once

#include "widgets/ordered_rows_model.h"

#include <QSet>
#include <QVector>

// The model of a list whose rows are records with ids, column 0 a tick box showing a set of ids
// that the page keeps. Toggling a tick asks the page through tick_toggled; the page changes its
// set and calls refresh_ticks. Ticks follow their records through sorting.
//
// A subclass keeps the fill's records in their own order and reaches the record of a shown row
// through position(row); it answers the records' ids (id_at) and sorts by calling sort_rows_by.
class TickedRowsModel : public OrderedRowsModel {
    Q_OBJECT
public:
    TickedRowsModel(const QSet<qint64>& ticks, QObject* parent = nullptr);

    // The id of the record a row shows.
    virtual qint64 id_at(int row) const = 0;
    // Column 0 of every row again, after the tick set changed.
    void refresh_ticks();
    // The ids of the rows shown, in their order.
    QVector<qint64> shown_ids() const;
    // Rows are shown and every one is ticked: what a select-all box shows.
    bool all_ticked() const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Column 0's check state: the page decides, through tick_toggled.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void tick_toggled(qint64 id, bool ticked);

protected:
    // Column 0's check state of a row.
    QVariant tick_state(int row) const;

private:
    const QSet<qint64>& ticks_;
};
