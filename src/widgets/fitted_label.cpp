#include "widgets/fitted_label.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace {

// Below this the figure is no longer comfortably legible; the label then cuts as QLabel does.
constexpr int kSmallestPixelSize = 9;

int pixel_size_of(const QFont& font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return QFontInfo(font).pixelSize();
}

}  // namespace

FittedLabel::FittedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QSize FittedLabel::minimumSizeHint() const
{
    // Let the layout give it less than its whole text, down to the text at the smallest size.
    QSize hint = QLabel::minimumSizeHint();
    QFont smallest = font();
    smallest.setPixelSize(kSmallestPixelSize);
    const int frame = width() - contentsRect().width();
    const int smallest_width =
        static_cast<int>(std::ceil(QFontMetricsF(smallest).horizontalAdvance(text()))) + 2 * margin() + frame;
    hint.setWidth(qMin(hint.width(), smallest_width));
    return hint;
}

QFont FittedLabel::fitted_font() const
{
    QFont drawn = font();
    const qreal available = contentsRect().width() - 2 * margin();
    const qreal needed = QFontMetricsF(drawn).horizontalAdvance(text());
    if (needed <= available || available <= 0)
        return drawn;
    const int full = pixel_size_of(drawn);
    const int fitted = qMax(kSmallestPixelSize, static_cast<int>(std::floor(full * available / needed)));
    drawn.setPixelSize(fitted);
    // Rounding in the metrics can still leave a pixel over; step down until it fits.
    while (drawn.pixelSize() > kSmallestPixelSize && QFontMetricsF(drawn).horizontalAdvance(text()) > available)
        drawn.setPixelSize(drawn.pixelSize() - 1);
    return drawn;
}

int FittedLabel::drawn_pixel_size() const { return pixel_size_of(fitted_font()); }

void FittedLabel::paintEvent(QPaintEvent* event)
{
    const QFont drawn = fitted_font();
    if (drawn == font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(drawn);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), text(),
                          foregroundRole());
}
