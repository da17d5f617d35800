#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QVector>

#include <algorithm>

class QAbstractItemView;
class QTableWidgetItem;

// Draws a row of small buttons ("Edit", "Delete") in every cell of a table's actions column and
// reports their clicks, so that a list of many thousand rows needs no widget per row.
//
//     auto* actions = new ActionButtonsDelegate({{"Edit"}, {"Delete", "#e74c3c", "#c0392b"}}, table);
//     table->setItemDelegateForColumn(kActionsColumn, actions);
//     connect(actions, &ActionButtonsDelegate::button_clicked, this,
//             [this](const QModelIndex& index, int button) { ... index.row() ... });
//     // per row: an item in the column, with the buttons' states
//     auto* cell = new QTableWidgetItem;
//     ActionButtonsDelegate::set_button_states(cell, {true, false}, {QString(), "Cannot delete: ..."});
//     table->setItem(row, kActionsColumn, cell);
//
// A disabled button is drawn grey and ignores clicks; its tool tip still shows. A hidden button
// (VisibleRole) is neither drawn nor clicked; the others keep their places. A cell's size hint
// covers the buttons it shows, so a column sized to its rows is no wider than their buttons.
class ActionButtonsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Item data of the actions cell.
    enum Role { EnabledRole = Qt::UserRole + 100, ToolTipsRole, VisibleRole };

    struct Button {
        QString text;
        // Fill colours; empty for a plain light button with dark text.
        QString colour = QString();
        QString hover_colour = QString();
        // Text colour on a coloured fill; empty for white.
        QString text_colour = QString();
        // Drawn as its text alone (a padlock): shows its tool tip, is never clicked.
        bool label_only = false;
        bool bold = false;
        // Fill and text while disabled; empty for the common grey.
        QString disabled_colour = QString();
        QString disabled_text_colour = QString();
    };

    // Turns on mouse tracking of the view, for the hover colours.
    ActionButtonsDelegate(QVector<Button> buttons, QAbstractItemView* view);

    // Which buttons of the cell are enabled (all when not given) and their tool tips.
    static void set_button_states(QTableWidgetItem* cell, const QVector<bool>& enabled,
                                  const QStringList& tool_tips = QStringList());
    static bool is_enabled(const QModelIndex& index, int button);
    // Shown unless the cell's VisibleRole list (one bool per button) says otherwise.
    static bool is_visible(const QModelIndex& index, int button);
    static QString tool_tip(const QModelIndex& index, int button);

    // Hidden buttons take no room, so each row's shown buttons stand together. Off by default:
    // the others keep their places, lined up from row to row.
    void set_collapse_hidden(bool collapse) { collapse_hidden_ = collapse; }

    // The buttons in one row (the default) or stacked in `rows` rows, the first ones on top: a
    // list short of room for its names trades the height of its rows for the width of its
    // buttons. The view's rows are to be made as high as sizeHint() says.
    void set_rows(int rows) { rows_ = std::max(1, rows); }
    int rows() const { return rows_; }
    // The width of a cell showing every button in `rows` rows.
    int width_in_rows(int rows) const;

    // Where the button is drawn within a cell (of the row `index`, when hidden buttons collapse);
    // the button under a point, or -1.
    QRect button_rect(const QRect& cell, int button, const QModelIndex& index = QModelIndex()) const;
    int button_at(const QRect& cell, const QPoint& position, const QModelIndex& index = QModelIndex()) const;
    int button_count() const { return buttons_.size(); }
    QString button_text(int button) const { return buttons_.at(button).text; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    // An enabled button was clicked; read what the row stands for at once, as the slot may
    // reload the table.
    void button_clicked(const QModelIndex& index, int button);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    int _button_width(int button) const;
    int _per_row(int rows) const;
    int _height_in_rows(int rows) const;
    QFont _font_of(int button) const;

    QVector<Button> buttons_;
    QFont font_;
    // Each button's width and the text's height in font_.
    QVector<int> widths_;
    int text_height_ = 0;
    QAbstractItemView* view_;
    QPersistentModelIndex hovered_index_;
    int hovered_button_ = -1;
    bool collapse_hidden_ = false;
    int rows_ = 1;
};
