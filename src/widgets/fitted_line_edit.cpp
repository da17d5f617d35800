#include "widgets/fitted_line_edit.h"

#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace {

// QLineEdit keeps this many pixels free either side of its text, inside the style's frame.
constexpr int kTextMargin = 2;

}  // namespace

FittedLineEdit::FittedLineEdit(QWidget* parent) : QLineEdit(parent) {}

int FittedLineEdit::placeholder_width() const
{
    // What the style's frame takes from the width, measured on a wide field.
    QStyleOptionFrame option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, 1000, QLineEdit::sizeHint().height());
    const int frame = option.rect.width() - style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width();
    const QMargins text = textMargins();
    const int placeholder = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(placeholderText())));
    return placeholder + 2 * kTextMargin + text.left() + text.right() + frame;
}

QSize FittedLineEdit::sizeHint() const
{
    ensurePolished();
    const QSize hint = QLineEdit::sizeHint();
    return QSize(std::max(hint.width(), placeholder_width()), hint.height());
}

QSize FittedLineEdit::minimumSizeHint() const
{
    const QSize minimum = QLineEdit::minimumSizeHint();
    return QSize(std::max(minimum.width(), sizeHint().width()), minimum.height());
}
