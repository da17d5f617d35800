#pragma once

#include "services/banking/bank_register.h"
#include "widgets/ticked_rows_model.h"

#include <QSet>

// The register table's model: one row per line of a fill, no widget per row. Column 0 shows the
// page's tick set.
class BankRegisterModel : public TickedRowsModel {
    Q_OBJECT
public:
    enum Column { Tick, Date, Description, MoneyIn, MoneyOut, Balance, Nominal, Attachment, Actions, ColumnCount };
    // The line's id, on every cell.
    static constexpr int IdRole = Qt::UserRole + 1;

    BankRegisterModel(const QSet<qint64>& ticks, QObject* parent = nullptr);

    // A new fill, shown in its own order (newest first) until sort() is called.
    void set_lines(QVector<RegisterLine> lines, const QString& symbol);
    void clear();
    const RegisterLine& line_at(int row) const { return lines_.at(position(row)); }
    qint64 id_at(int row) const override { return line_at(row).id; }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Dates by the stored ISO date, money and balances by their numbers, texts as shown; the
    // tick, attachment and actions columns (and -1) give back the fill's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QVector<RegisterLine> lines_;  // the fill's order
    QString symbol_;
};
