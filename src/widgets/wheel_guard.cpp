#include "widgets/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

bool is_guarded(const QWidget* widget)
{
    return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget);
}

// The spin box or combo box the event's receiver belongs to: itself, or the box whose line
// edit it is. An open combo's list is a window of its own and keeps the wheel.
QWidget* guarded_box(QObject* receiver)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget)
        return nullptr;
    if (is_guarded(widget))
        return widget;
    QWidget* parent = widget->isWindow() ? nullptr : widget->parentWidget();
    return parent && is_guarded(parent) ? parent : nullptr;
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // Qt gives these boxes the focus on a wheel turn (Qt::WheelFocus), which would let the
            // wheel through again; a click or Tab still focuses them.
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget && is_guarded(widget) && widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            break;
        case QEvent::Wheel:
            if (QWidget* box = guarded_box(watched); box && !box->hasFocus()) {
                // Ignored and filtered: the application hands the event on to the parent.
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }
};

}  // namespace

void install_wheel_guard(QCoreApplication& app)
{
    static const char* const kName = "corvella_wheel_guard";
    if (app.findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly))
        return;
    auto* guard = new WheelGuard(&app);
    guard->setObjectName(QString::fromLatin1(kName));
    app.installEventFilter(guard);
}
