#pragma once

#include <QDoubleSpinBox>

// A number box without step buttons for quick entry: it selects its text when it gains focus
// or is clicked, and the first digit typed after that replaces the value; Backspace sets the
// value to 0. Everything else is QDoubleSpinBox's own.
class SmartDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit SmartDoubleSpinBox(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The next digit typed replaces the value.
    bool _just_focused = false;
};
