#include "widgets/decimal_spin_box.h"

#include <QLocale>

DecimalSpinBox::DecimalSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A point for decimals whatever the machine's locale.
    setLocale(QLocale::c());
}
