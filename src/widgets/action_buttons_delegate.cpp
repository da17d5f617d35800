/*
 * Paints a cell's buttons and turns mouse events over the cell into hover colours, clicks and tool
 * tips. What differs from cell to cell is read from the index's item roles, while the texts are
 * measured once, in the constructor. Painting, hit testing and the size hint all take their
 * rectangles from button_rect, so a change there moves a button and its clickable area together.
 * The hovered button is one pair of index and number for the whole view: mouse moves set it and
 * paint reads it.
 */
#include "widgets/action_buttons_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidgetItem>
#include <QToolTip>

#include <algorithm>

namespace {

// In pixels: the margin at a cell's left and right, the gap between buttons and between stacked
// rows, and the blank on each side of a button's text.
constexpr int kMargin = 3;
constexpr int kSpacing = 4;
constexpr int kPadding = 5;

const QColor kDisabledFill(QStringLiteral("#cccccc"));
const QColor kDisabledText(QStringLiteral("#666666"));
const QColor kPlainFill(QStringLiteral("#f4f6f7"));
const QColor kPlainHover(QStringLiteral("#e5e8e8"));
const QColor kPlainBorder(QStringLiteral("#aab7b8"));
const QColor kPlainText(QStringLiteral("#2c3e50"));

}  // namespace

ActionButtonsDelegate::ActionButtonsDelegate(QVector<Button> buttons, QAbstractItemView* view)
    : QStyledItemDelegate(view), buttons_(std::move(buttons)), font_(view->font()), view_(view)
{
    // Set before the measuring below, which goes through copies of this font made by _font_of.
    font_.setPixelSize(10);
    // Measured once: the font never changes, and measuring the buttons' texts (emoji take a
    // search of the fallback fonts) for each row a table sizes or paints is slow.
    for (int button = 0; button < buttons_.size(); ++button)
        widths_.append(QFontMetrics(_font_of(button)).horizontalAdvance(buttons_.at(button).text) + 2 * kPadding);
    text_height_ = QFontMetrics(font_).height();
    // Without tracking, the view hears of mouse moves only while a mouse button is held down, and
    // the hover colour would not follow the pointer.
    view->setMouseTracking(true);
}

void ActionButtonsDelegate::set_button_states(QTableWidgetItem* cell, const QVector<bool>& enabled,
                                              const QStringList& tool_tips)
{
    // A list of variants is the form is_enabled reads back with toList().
    QVariantList states;
    for (bool state : enabled)
        states.append(state);
    cell->setData(EnabledRole, states);
    cell->setData(ToolTipsRole, tool_tips);
}

bool ActionButtonsDelegate::is_enabled(const QModelIndex& index, int button)
{
    const QVariantList states = index.data(EnabledRole).toList();
    // A button past the list's end counts as enabled: with two buttons and {false}, button 0 is
    // disabled and button 1 enabled. A cell without the role gives an empty list, so all are
    // enabled.
    return button >= states.size() || states.at(button).toBool();
}

bool ActionButtonsDelegate::is_visible(const QModelIndex& index, int button)
{
    const QVariantList states = index.data(VisibleRole).toList();
    return button >= states.size() || states.at(button).toBool();
}

QString ActionButtonsDelegate::tool_tip(const QModelIndex& index, int button)
{
    // value() gives an empty string past the list's end, which helpEvent takes as no tip.
    return index.data(ToolTipsRole).toStringList().value(button);
}

QFont ActionButtonsDelegate::_font_of(int button) const
{
    QFont font = font_;
    font.setBold(buttons_.at(button).bold);
    return font;
}

int ActionButtonsDelegate::_button_width(int button) const { return widths_.at(button); }

int ActionButtonsDelegate::_per_row(int rows) const
{
    // Rounds up, so that the last row is the short one: 5 buttons in 2 rows give (5 + 2 - 1) / 2 =
    // 3, a row of 3 and one of 2. At least 1, because button_rect divides by it and width_in_rows
    // steps by it.
    return std::max(1, (static_cast<int>(buttons_.size()) + rows - 1) / rows);
}

int ActionButtonsDelegate::_height_in_rows(int rows) const
{
    // With a text height of 12, two rows take 2 * 20 + 4 = 44 pixels.
    return rows * (text_height_ + 8) + (rows - 1) * kSpacing;
}

QRect ActionButtonsDelegate::button_rect(const QRect& cell, int button, const QModelIndex& index) const
{
    // Its place among the buttons the row shows: hidden ones take none when they collapse.
    int slot = button;
    if (collapse_hidden_ && index.isValid()) {
        for (int i = 0; i < button; ++i) {
            if (!is_visible(index, i))
                --slot;
        }
    }
    // Counted from all the buttons, hidden ones included, so it is the same in every cell.
    const int per_row = _per_row(rows_);
    const int row = slot / per_row;
    int x = cell.left() + kMargin;
    // Only earlier buttons in the same stacked row push this one to the right. With three per row
    // and none hidden, button 4 is in row 1, and of buttons 0 to 3 only button 3 adds its width.
    for (int i = 0, shown = 0; i < button; ++i) {
        if (collapse_hidden_ && index.isValid() && !is_visible(index, i))
            continue;
        if (shown++ / per_row == row)
            x += _button_width(i) + kSpacing;
    }
    const int height = qMin(cell.height() - 2 * 3, text_height_ + 8);
    if (rows_ == 1)
        return QRect(x, cell.center().y() - height / 2, _button_width(button), height);
    const int top = cell.center().y() - _height_in_rows(rows_) / 2;
    return QRect(x, top + row * (height + kSpacing), _button_width(button), height);
}

// The widest stacked row decides: widths of 40, 30 and 50 in 2 rows make 40 + 4 + 30 = 74 and 50,
// so the cell needs 74 + 6 = 80.
int ActionButtonsDelegate::width_in_rows(int rows) const
{
    rows = std::max(1, rows);
    const int per_row = _per_row(rows);
    int widest = 0;
    for (int first = 0; first < buttons_.size(); first += per_row) {
        int width = 0;
        for (int i = first; i < std::min<int>(first + per_row, buttons_.size()); ++i)
            width += _button_width(i) + (i > first ? kSpacing : 0);
        widest = std::max(widest, width);
    }
    return widest + 2 * kMargin;
}

int ActionButtonsDelegate::button_at(const QRect& cell, const QPoint& position, const QModelIndex& index) const
{
    // Hidden buttons must be skipped: when they collapse, a hidden button's rectangle starts at
    // the same place as that of the next one shown.
    for (int i = 0; i < buttons_.size(); ++i) {
        if ((!index.isValid() || is_visible(index, i)) && button_rect(cell, i, index).contains(position))
            return i;
    }
    return -1;
}

void ActionButtonsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base draws the cell's background and selection first, as the buttons go on top of them.
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < buttons_.size(); ++i) {
        const Button& button = buttons_.at(i);
        if (!is_visible(index, i))
            continue;
        painter->setFont(_font_of(i));
        const bool enabled = is_enabled(index, i);
        const bool hovered = enabled && hovered_button_ == i && hovered_index_ == index;
        const bool plain = button.colour.isEmpty();
        QColor fill;
        QColor text = plain ? kPlainText : QColor(button.text_colour.isEmpty() ? QStringLiteral("#ffffff") : button.text_colour);
        // Being disabled overrides both colours chosen so far, for plain and coloured buttons
        // alike.
        if (!enabled) {
            fill = button.disabled_colour.isEmpty() ? kDisabledFill : QColor(button.disabled_colour);
            text = button.disabled_text_colour.isEmpty() ? kDisabledText : QColor(button.disabled_text_colour);
        } else if (plain) {
            fill = hovered ? kPlainHover : kPlainFill;
        } else {
            fill = QColor(hovered && !button.hover_colour.isEmpty() ? button.hover_colour : button.colour);
        }
        // Half a pixel in on each side puts the one-pixel border on pixel centres, so that
        // antialiasing does not spread it over two pixels.
        const QRectF rect = QRectF(button_rect(option.rect, i, index)).adjusted(0.5, 0.5, -0.5, -0.5);
        // A label takes neither fill nor border, and its text has the same colour whether enabled
        // or not.
        if (button.label_only) {
            painter->setPen(kPlainText);
            painter->drawText(rect, Qt::AlignCenter, button.text);
            continue;
        }
        painter->setPen(plain && enabled ? QPen(kPlainBorder) : Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(rect, 3, 3);
        painter->setPen(text);
        painter->drawText(rect, Qt::AlignCenter, button.text);
    }
    painter->restore();
}

QSize ActionButtonsDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // As wide as the row's own buttons: a button hidden after the last one shown needs no room,
    // so a column is no wider than the rows it sizes for show buttons.
    int end = kMargin;
    for (int i = 0; i < buttons_.size(); ++i) {
        if (is_visible(index, i))
            end = std::max(end, button_rect(QRect(), i, index).right() + 1);
    }
    return QSize(end + kMargin, _height_in_rows(rows_) + 6);
}

bool ActionButtonsDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const int button = button_at(option.rect, static_cast<QMouseEvent*>(event)->pos(), index);
        if (button != hovered_button_ || hovered_index_ != index) {
            hovered_button_ = button;
            hovered_index_ = index;
            // The whole viewport, because the cell the pointer came from has to lose its hover
            // colour too.
            view_->viewport()->update();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int button = button_at(option.rect, mouse->pos(), index);
        // A left release on a disabled button or a label is used up here as well, and does not
        // reach the base class. Nothing may touch `index` after the signal, as the slot may have
        // reloaded the table.
        if (mouse->button() == Qt::LeftButton && button >= 0) {
            if (is_enabled(index, button) && !buttons_.at(button).label_only)
                emit button_clicked(index, button);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ActionButtonsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    if (event->type() == QEvent::ToolTip) {
        const int button = button_at(option.rect, event->pos(), index);
        const QString text = button >= 0 ? tool_tip(index, button) : QString();
        if (!text.isEmpty()) {
            QToolTip::showText(event->globalPos(), text, view);
            return true;
        }
    }
    // Blank space and buttons without a tip end up here, where the base shows the cell's own tool
    // tip if it has one.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
