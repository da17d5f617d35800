#include "widgets/fitted_line_edit.h"

#include <QFontMetrics>

#include <algorithm>

FittedLineEdit::FittedLineEdit(QWidget* parent) : QLineEdit(parent) {}

int FittedLineEdit::_missing_width() const
{
    // QLineEdit's hint holds 17 "x" characters between the same margins the placeholder has.
    const QFontMetrics metrics(font());
    return std::max(0, metrics.horizontalAdvance(placeholderText()) - metrics.horizontalAdvance(QLatin1Char('x')) * 17);
}

QSize FittedLineEdit::sizeHint() const
{
    ensurePolished();
    return QLineEdit::sizeHint() + QSize(_missing_width(), 0);
}

QSize FittedLineEdit::minimumSizeHint() const
{
    const QSize minimum = QLineEdit::minimumSizeHint();
    return QSize(std::max(minimum.width(), sizeHint().width()), minimum.height());
}
