#pragma once

#include <QStyledItemDelegate>

// A tick column of a model/view list: the item's check state drawn as a tick box centred in its
// cell, toggled by a click anywhere in the cell or by the space bar, through the model's
// setData(Qt::CheckStateRole). No widget per row, so lists of thousands of rows stay quick.
class TickBoxDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};
