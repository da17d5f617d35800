/*
 * Places items left to right in rows that wrap at the width given, each row pushed to the right
 * edge. One routine, _arrange(), does both the measuring and the placing: heightForWidth() runs it
 * without moving anything, setGeometry() runs it for real, so the height promised and the height
 * used agree. Items that report themselves empty, such as hidden widgets, take neither room nor
 * gap.
 */
#include "widgets/flow_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

FlowLayout::~FlowLayout()
{
    // The layout owns its items, though not the widgets they hold. takeAt() gives null once the
    // list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

int FlowLayout::count() const { return items_.size(); }

// value() gives null for an index out of range, which is how Qt's own walks over a layout know
// where to stop.
QLayoutItem* FlowLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

int FlowLayout::heightForWidth(int width) const { return _arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const
{
    // The widest item alone on its row.
    QSize size;
    for (const QLayoutItem* item : items_) {
        if (!item->isEmpty())
            size = size.expandedTo(item->sizeHint());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Every item on one row.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    // Gaps lie only between shown items: three items have two. The max() keeps a layout showing
    // none from subtracting a gap.
    width += std::max(0, shown - 1) * _spacing();
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    _arrange(rect, true);
}

int FlowLayout::_spacing() const
{
    if (spacing() >= 0)
        return spacing();
    const QWidget* parent = parentWidget();
    return parent ? parent->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal)
                  : 6;
}

int FlowLayout::_arrange(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = _spacing();
    QList<QLayoutItem*> row;
    int row_width = 0;
    int y = area.top();
    const auto place_row = [&] {
        int row_height = 0;
        for (const QLayoutItem* item : row)
            row_height = std::max(row_height, item->sizeHint().height());
        if (apply) {
            // QRect::right() is the last pixel inside, hence the + 1. In an area from 0, 300 wide,
            // a row of 180 starts at 120 and ends flush right.
            int x = area.right() + 1 - row_width;
            for (QLayoutItem* item : row) {
                const QSize size = item->sizeHint();
                item->setGeometry(QRect(QPoint(x, y + (row_height - size.height()) / 2), size));
                x += size.width() + gap;
            }
        }
        y += row_height + gap;
        row.clear();
        row_width = 0;
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const int width = item->sizeHint().width();
        // With items of 100, a gap of 10 and an area of 250, two items take 210 and the third
        // would need 320, so it opens a new row. An item wider than the area still gets a row, as
        // an empty row is never wrapped.
        if (!row.isEmpty() && row_width + gap + width > area.width())
            place_row();
        row_width += (row.isEmpty() ? 0 : gap) + width;
        row.append(item);
    }
    if (!row.isEmpty())
        place_row();
    const QMargins margins = contentsMargins();
    // Each placed row adds a gap below itself, so the last one is taken off: two rows of 30 with a
    // gap of 6 move y by 72 and use 66.
    const int used = y > area.top() ? y - gap - area.top() : 0;
    return used + margins.top() + margins.bottom();
}
