#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace testing_support {
class SalesDialogsDriver;
}

// "Convert Estimate to Invoice": the invoice date and how the new invoice goes out. Closing it
// any way but the two finish buttons cancels.
class EstimateConversionDialog : public QDialog {
    Q_OBJECT
public:
    enum class Finish { Cancel, Email, MarkAsSent };

    EstimateConversionDialog(const QString& estimate_number, QWidget* parent = nullptr);

    Finish finish() const { return finish_; }
    // The invoice date as typed (dd/mm/yyyy).
    QString invoice_date() const;

private:
    friend class testing_support::SalesDialogsDriver;

    QLabel* question_label = nullptr;
    QLineEdit* invoice_date_input = nullptr;
    QPushButton* email_button = nullptr;
    QPushButton* mark_sent_button = nullptr;
    QPushButton* cancel_button = nullptr;

    Finish finish_ = Finish::Cancel;
};
