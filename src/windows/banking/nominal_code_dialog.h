#pragma once

#include "services/banking/bank_selection.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace testing_support {
class BankingDialogsDriver;
}

// "Assign Nominal Code": every active chart account, searchable by code or name. The choice is
// the entry selected in the list when OK is pressed, else the last one clicked; a double click
// chooses and accepts.
class NominalCodeDialog : public QDialog {
    Q_OBJECT
public:
    NominalCodeDialog(const QVector<NominalAccount>& accounts, QWidget* parent = nullptr);

    // The chosen code; empty when nothing was chosen.
    QString chosen_code() const;
    void apply_search(const QString& text);

private:
    friend class testing_support::BankingDialogsDriver;

    QLineEdit* search_input = nullptr;
    QListWidget* account_list = nullptr;

    QString last_clicked_;
};
