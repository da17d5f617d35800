#pragma once

#include <QDoubleSpinBox>

// The purchase ledger's number box: a decimal spin box without step buttons. Its users set range,
// decimals and prefix (line quantities, the bill filters, the payment on account).
class PurchaseSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit PurchaseSpinBox(QWidget* parent = nullptr);
};
