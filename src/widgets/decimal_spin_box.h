#pragma once

#include <QDoubleSpinBox>

// The ledgers' number box: a decimal spin box without step buttons. Its users set range,
// decimals and prefix (line quantities, the bill filters, the payment on account).
class DecimalSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit DecimalSpinBox(QWidget* parent = nullptr);
};
