#pragma once

#include <QPixmap>

class QImage;
class QSize;

// Scaled to fit the box in device pixels, so it stays sharp on high-density screens.
QPixmap sharp_pixmap(const QImage& image, const QSize& box);

// A pixmap's size in the screen's logical pixels.
QSize logical_size(const QPixmap& pixmap);
