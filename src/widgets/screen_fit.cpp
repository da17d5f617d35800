/*
 * Keeps windows inside the available area of their screen by shrinking them first and moving them
 * second. A filter on the application object sees each widget's Show event and passes dialogs and
 * plain windows to fit_window_to_screen at their present size. The area comes from
 * available_screen_area, where a non-empty rectangle set for tests wins over the real screen.
 */
#include "widgets/screen_fit.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

QRect& area_for_tests()
{
    static QRect area;
    return area;
}

// Top-level dialogs and windows; not the main window, which sizes itself to the screen, nor
// menus, pop-up lists and tool tips.
bool is_fitted(const QWidget* widget)
{
    if (!widget->isWindow() || qobject_cast<const QMainWindow*>(widget))
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Dialog || type == Qt::Window || type == Qt::Sheet;
}

class ScreenFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Show comes before the window reaches the screen: resized here, it never shows too big.
        if (event->type() == QEvent::Show) {
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && is_fitted(widget))
                fit_window_to_screen(widget, widget->size());
        }
        // False lets the event go on to its widget; true would swallow it.
        return false;
    }
};

}  // namespace

QRect available_screen_area(const QWidget* window)
{
    if (!area_for_tests().isEmpty())
        return area_for_tests();
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

void set_screen_area_for_tests(const QRect& area) { area_for_tests() = area; }

void fit_window_to_screen(QWidget* window, const QSize& wanted)
{
    const QRect area = available_screen_area(window);
    // The window manager's frame (title bar, borders) comes on top of the window's own size.
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // Both are 0 while the window has no frame yet.
    const int frame_width = std::max(0, frame.width() - inner.width());
    const int frame_height = std::max(0, frame.height() - inner.height());
    const QSize room(area.width() - frame_width, area.height() - frame_height);

    const QSize minimum = window->minimumSize();
    // The minimum has to come down before the resize, because Qt won't make a window smaller than
    // it. With room for 1024 x 570, a minimum of 800 x 700 becomes 800 x 570.
    if (minimum.width() > room.width() || minimum.height() > room.height())
        window->setMinimumSize(minimum.boundedTo(room));
    const QSize size = wanted.boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);

    // QRect::right() is one less than left plus width, hence the + 1. In an area from 0 to 1366
    // wide, a window of 1000 with 2 of frame may start at 364 at most, so 500 becomes 364. The
    // inner std::max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    const QPoint inside(
        std::clamp(window->x(), area.left(), std::max(area.left(), area.right() + 1 - frame_width - size.width())),
        std::clamp(window->y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame_height - size.height())));
    if (inside != window->pos())
        window->move(inside);
}

QObject* install_screen_fit(QCoreApplication& app)
{
    static const char* const kName = "corvella_screen_fit";
    // A second call finds the filter by its name and returns it, so windows aren't fitted twice.
    if (QObject* installed = app.findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly))
        return installed;
    auto* fit = new ScreenFit(&app);
    fit->setObjectName(QString::fromLatin1(kName));
    app.installEventFilter(fit);
    return fit;
}
