/*
 * Keeps one flag, set by focus, a click or Backspace, that makes the next digit or separator
 * replace the whole value. Any other key clears it, so after "1" a "2" is added to give 12.
 */
#include "widgets/smart_double_spin_box.h"

#include <QKeyEvent>
#include <QLineEdit>

SmartDoubleSpinBox::SmartDoubleSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
}

void SmartDoubleSpinBox::focusInEvent(QFocusEvent* event)
{
    QDoubleSpinBox::focusInEvent(event);
    _just_focused = true;
    // Selected after the base class has handled the event, since that may move the cursor and drop
    // the selection.
    selectAll();
}

void SmartDoubleSpinBox::mousePressEvent(QMouseEvent* event)
{
    QDoubleSpinBox::mousePressEvent(event);
    selectAll();
    _just_focused = true;
}

void SmartDoubleSpinBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace) {
        setValue(0.0);
        _just_focused = true;
        event->accept();
        // The base class never sees Backspace, so it deletes no single character.
        return;
    }
    const QString typed = event->text();
    const bool digit = typed.size() == 1 && typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9');
    const bool separator = typed == QLatin1String(".") || typed == QLatin1String(",");
    // The key replaces the whole value, even after a click put the cursor inside it.
    if (_just_focused && (digit || separator))
        lineEdit()->selectAll();
    _just_focused = false;
    QDoubleSpinBox::keyPressEvent(event);
}
