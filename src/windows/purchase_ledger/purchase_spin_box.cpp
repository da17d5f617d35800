#include "windows/purchase_ledger/purchase_spin_box.h"

#include <QLocale>

PurchaseSpinBox::PurchaseSpinBox(QWidget* parent) : QDoubleSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A point for decimals whatever the machine's locale.
    setLocale(QLocale::c());
}
