#pragma once

#include "services/banking/bank_register.h"
#include "widgets/ticked_rows_model.h"

#include <QBitArray>
#include <QSet>

#include <functional>

// How a fill whose party labels were left for later gets them: one description at a time for
// the rows shown, or all the book's labels at once (a sort by description).
struct RegisterLabelLookup {
    std::function<QString(const QString& description)> one;
    std::function<RegisterContext()> all;
};

// The register table's model: one row per line of a fill, no widget per row. Column 0 shows the
// page's tick set.
class BankRegisterModel : public TickedRowsModel {
    Q_OBJECT
public:
    enum Column { Tick, Date, Description, MoneyIn, MoneyOut, Balance, Nominal, Attachment, Actions, ColumnCount };
    // The line's id, on every cell.
    static constexpr int IdRole = Qt::UserRole + 1;

    BankRegisterModel(const QSet<qint64>& ticks, QObject* parent = nullptr);

    // A new fill, shown in its own order (newest first) until sort() is called. With a lookup,
    // the lines' party labels are looked up as their rows are first asked for.
    void set_lines(QVector<RegisterLine> lines, const QString& symbol, RegisterLabelLookup lookup = {});
    void clear();
    const RegisterLine& line_at(int row) const { return labelled_line(position(row)); }
    qint64 id_at(int row) const override { return line_at(row).id; }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Dates by the stored ISO date, money and balances by their numbers, texts as shown; the
    // tick, attachment and actions columns (and -1) give back the fill's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // The lines and which still wait for their party label: filled in on first use.
    mutable QVector<RegisterLine> lines_;  // the fill's order
    mutable QBitArray label_pending_;
    RegisterLabelLookup lookup_;
    QString symbol_;

    const RegisterLine& labelled_line(int position) const;
    void label_every_line();
};
