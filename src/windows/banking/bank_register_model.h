#pragma once

#include "services/banking/bank_register.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QStyledItemDelegate>

// The register table's model: one row per line of a fill, no widget per row. The tick of
// column 0 shows the page's tick set; toggling it asks the page through tick_toggled, which
// changes the set and calls refresh_ticks.
class BankRegisterModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Tick, Date, Description, MoneyIn, MoneyOut, Balance, Nominal, Attachment, Actions, ColumnCount };
    // The line's id, on every cell.
    static constexpr int IdRole = Qt::UserRole + 1;

    BankRegisterModel(const QSet<qint64>& ticks, QObject* parent = nullptr);

    // A new fill, shown in its own order (newest first) until sort() is called.
    void set_lines(QVector<RegisterLine> lines, const QString& symbol);
    void clear();
    const RegisterLine& line_at(int row) const { return lines_.at(order_.at(row)); }
    qint64 id_at(int row) const { return line_at(row).id; }
    // Column 0 of every row again, after the tick set changed.
    void refresh_ticks();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Dates by the stored ISO date, money and balances by their numbers, texts as shown; the
    // tick, attachment and actions columns (and -1) give back the fill's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void tick_toggled(qint64 id, bool ticked);

private:
    const QSet<qint64>& ticks_;
    QVector<RegisterLine> lines_;  // the fill's order
    QVector<int> order_;           // shown row to index in lines_
    QString symbol_;
};

// Column 8: "Delete" (red) then "Edit", drawn as buttons; a click on one asks for it by id.
class RegisterActionsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The two buttons' places in a cell.
    static QRect delete_rect(const QRect& cell);
    static QRect edit_rect(const QRect& cell);

signals:
    void delete_requested(qint64 id);
    void edit_requested(qint64 id);
};
