#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <QVector>

// Buttons drawn in a cell of a model/view list, no widget per row: a click on one reports the
// row's id (the cell's `id_role` data) and which button it was.
class RowButtonsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Button {
        QString text;
        QColor colour;
        QColor text_colour;
        // Pixels wide; 0 shares what the fixed buttons leave with the other buttons of width 0.
        int width = 0;
        // A role whose data must be true for the button to show; -1 shows it on every row.
        int shown_role = -1;
    };

    RowButtonsDelegate(QVector<Button> buttons, int id_role, int minimum_width, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where button `button` stands in a cell.
    QRect button_rect(const QRect& cell, int button) const;

signals:
    void clicked(qint64 id, int button);

private:
    bool _shown(const QModelIndex& index, int button) const;

    QVector<Button> buttons_;
    int id_role_;
    int minimum_width_;
};
