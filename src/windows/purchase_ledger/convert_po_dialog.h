#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
namespace testing_support {
class PurchaseDialogsDriver;
}

// "Convert Purchase Order to Bill": the bill date of a conversion.
class ConvertPoDialog : public QDialog {
    Q_OBJECT
public:
    ConvertPoDialog(const QString& po_number, QWidget* parent = nullptr);

    // As typed.
    QString bill_date() const;

private:
    friend class testing_support::PurchaseDialogsDriver;

    QLineEdit* bill_date_input = nullptr;
};
