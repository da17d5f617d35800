/*
 * Paints push buttons straight into a cell and turns a left-button release over one of them into
 * the clicked signal. Painting and hit testing both take places from button_rect and visibility
 * from _shown, so a button answers exactly where it is drawn. Nothing is kept between events: the
 * work is done from the option's rectangle and the index's data.
 */
#include "widgets/row_buttons_delegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kGap = 5;

}  // namespace

RowButtonsDelegate::RowButtonsDelegate(QVector<Button> buttons, int id_role, int minimum_width, QObject* parent)
    : QStyledItemDelegate(parent), buttons_(std::move(buttons)), id_role_(id_role), minimum_width_(minimum_width)
{
}

QRect RowButtonsDelegate::button_rect(const QRect& cell, int button) const
{
    const QRect inner = cell.adjusted(4, 3, -4, -3);
    int fixed = 0;
    int shared = 0;
    for (const Button& b : buttons_) {
        fixed += b.width;
        shared += b.width == 0 ? 1 : 0;
    }
    // For an inner width of 192 with one 60 pixel button and two of width 0, each of the two gets
    // (192 - 60 - 10) / 2 = 61. The floor of 0 keeps a narrow cell from giving negative widths.
    const int share = shared ? std::max(0, inner.width() - fixed - kGap * (buttons_.size() - 1)) / shared : 0;
    int left = inner.left();
    // Hidden buttons keep their place here, so the others don't shift from row to row.
    for (int i = 0; i < buttons_.size(); ++i) {
        const int width = buttons_.at(i).width ? buttons_.at(i).width : share;
        if (i == button)
            return QRect(left, inner.top(), width, inner.height());
        left += width + kGap;
    }
    return QRect();
}

bool RowButtonsDelegate::_shown(const QModelIndex& index, int button) const
{
    const int role = buttons_.at(button).shown_role;
    return role < 0 || index.data(role).toBool();
}

void RowButtonsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base class goes first, or its background and selection would cover the buttons.
    QStyledItemDelegate::paint(painter, option, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    for (int i = 0; i < buttons_.size(); ++i) {
        if (!_shown(index, i))
            continue;
        QStyleOptionButton button;
        button.rect = button_rect(option.rect, i);
        button.text = buttons_.at(i).text;
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = option.palette;
        button.palette.setColor(QPalette::Button, buttons_.at(i).colour);
        button.palette.setColor(QPalette::ButtonText, buttons_.at(i).text_colour);
        button.fontMetrics = option.fontMetrics;
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }
}

bool RowButtonsDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    for (int i = 0; i < buttons_.size(); ++i) {
        if (_shown(index, i) && button_rect(option.rect, i).contains(mouse->pos())) {
            emit clicked(index.data(id_role_).toLongLong(), i);
            return true;
        }
    }
    return false;
}

QSize RowButtonsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize text = QStyledItemDelegate::sizeHint(option, index);
    // A font 16 pixels high asks for 28, which leaves a button 22 after the 3 pixel margins.
    return QSize(minimum_width_, std::max(text.height(), option.fontMetrics.height() + 12));
}
