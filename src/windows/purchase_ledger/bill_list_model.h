#pragma once

#include "services/purchase/bill_register.h"

#include "widgets/ticked_rows_model.h"

#include <QSet>

// The bill register's model: one row per bill of a fill, no widget per row, so registers of
// thousands of bills fill at once. Column 0 shows the page's tick set. The Actions column is
// drawn by an ActionButtonsDelegate ("Preview").
class BillListModel : public TickedRowsModel {
    Q_OBJECT
public:
    enum Column {
        Tick, SerialNo, Number, Supplier, Date, DueDate, Total, Balance, Status, Attachment, Actions, ColumnCount
    };

    explicit BillListModel(const QSet<qint64>& ticks, QObject* parent = nullptr);

    // A new fill, shown in the given order (numbered from 1) until sort() is called.
    void set_bills(QVector<purchase::BillRow> bills);
    const purchase::BillRow& bill_at(int row) const { return bills_.at(position(row)); }
    qint64 id_at(int row) const override { return bill_at(row).id; }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Dates by the stored date, amounts by their numbers, texts as shown; other columns give back
    // the fill's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QVector<purchase::BillRow> bills_;  // the fill's order
};
