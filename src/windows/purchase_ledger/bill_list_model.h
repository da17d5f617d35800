#pragma once

#include "services/purchase/bill_register.h"

#include <QAbstractTableModel>
#include <QSet>

// The bill register's model: one row per bill of a fill, no widget per row, so registers of
// thousands of bills fill at once. Column 0 shows the page's tick set; toggling it asks the page
// through tick_toggled, which changes the set and calls refresh_ticks. The Actions column is
// drawn by an ActionButtonsDelegate ("Preview").
class BillListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Tick, SerialNo, Number, Supplier, Date, DueDate, Total, Balance, Status, Attachment, Actions, ColumnCount
    };

    explicit BillListModel(const QSet<qint64>& ticks, QObject* parent = nullptr);

    // A new fill, shown in the given order (numbered from 1) until sort() is called.
    void set_bills(QVector<purchase::BillRow> bills);
    const purchase::BillRow& bill_at(int row) const { return bills_.at(order_.at(row)); }
    // Column 0 of every row again, after the tick set changed.
    void refresh_ticks();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Dates by the stored date, amounts by their numbers, texts as shown; other columns give back
    // the fill's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void tick_toggled(qint64 bill_id, bool ticked);

private:
    const QSet<qint64>& ticks_;
    QVector<purchase::BillRow> bills_;  // the fill's order
    QVector<int> order_;                // shown row to index in bills_
};
