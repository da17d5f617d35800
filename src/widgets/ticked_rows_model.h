#pragma once

#include <QAbstractTableModel>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <functional>

// The model of a list whose rows are records with ids, column 0 a tick box showing a set of ids
// that the page keeps (no widget per row, so lists of thousands fill at once). Toggling a tick
// asks the page through tick_toggled; the page changes its set and calls refresh_ticks. Rows can
// be sorted by a key per row; ticks and selections follow their records.
//
// A subclass keeps the fill's records in their own order and reaches the record of a shown row
// through position(row); it answers the records' ids (id_at) and sorts by calling sort_rows_by.
class TickedRowsModel : public QAbstractTableModel {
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

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Column 0's check state: the page decides, through tick_toggled.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void tick_toggled(qint64 id, bool ticked);

protected:
    // Column 0's check state of a row.
    QVariant tick_state(int row) const;
    // The position in the fill of the record a row shows.
    int position(int row) const { return order_.at(row); }
    // A new fill of `count` records, shown in their own order; call between beginResetModel and
    // endResetModel.
    void reset_order(int count);

    // Shows the rows ordered by `keys` (one per record of the fill, made once rather than once per
    // comparison), stably, so equal keys keep the fill's order in either direction.
    template <typename Keys>
    void sort_rows_by(const Keys& keys, Qt::SortOrder order)
    {
        _reorder([&](QVector<int>& rows) {
            std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
                return order == Qt::AscendingOrder ? keys[a] < keys[b] : keys[b] < keys[a];
            });
        });
    }
    // Shows the rows in the fill's order again.
    void restore_fill_order();

private:
    // Puts the rows in a new order, keeping persistent indexes (selection, current row) on
    // their records.
    void _reorder(const std::function<void(QVector<int>&)>& arrange);

    const QSet<qint64>& ticks_;
    QVector<int> order_;  // shown row to position in the fill
};
