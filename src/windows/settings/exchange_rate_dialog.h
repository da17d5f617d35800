#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QDoubleSpinBox;

namespace testing_support {
class ExchangeRateDialogDriver;
}

// "Set Exchange Rate": one unit of a foreign currency in home-currency units, from a date.
class ExchangeRateDialog : public QDialog {
    Q_OBJECT
public:
    ExchangeRateDialog(const QString& currency_code, const QString& default_currency, double rate,
                       const QDate& effective_date, QWidget* parent = nullptr);

    double rate() const;
    QDate effective_date() const;

private:
    friend class testing_support::ExchangeRateDialogDriver;

    QDoubleSpinBox* rate_input = nullptr;
    QDateEdit* date_input = nullptr;
};
