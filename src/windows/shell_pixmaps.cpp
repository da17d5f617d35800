/*
 * Scales images in device pixels and converts pixmap sizes back to logical ones.
 */
#include "windows/shell_pixmaps.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

namespace {

// Falls back to 1.0 when there is no primary screen.
qreal device_pixel_ratio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

}  // namespace

QPixmap sharp_pixmap(const QImage& image, const QSize& box)
{
    const qreal ratio = device_pixel_ratio();
    QPixmap pixmap = QPixmap::fromImage(image.scaled(box * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // At ratio 2 a square image for a 60 x 60 box has 120 x 120 pixels; this makes it lay out as
    // 60 x 60.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QSize logical_size(const QPixmap& pixmap) { return pixmap.size() / pixmap.devicePixelRatio(); }
