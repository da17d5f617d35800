#pragma once

#include "services/chart_of_accounts/accounts.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace testing_support {
class AccountDialogDriver;
}

// "Add Account" (no account given) or "Edit Account". Choosing a category in the add dialog
// proposes the next free code of its range and the category's type; the edit dialog keeps the
// account's code. The dialog only collects the form: the page checks and writes it.
class AccountDialog : public QDialog {
    Q_OBJECT
public:
    // `next_code` works out the code offered for a category; it may throw.
    AccountDialog(const QStringList& categories, const std::optional<chart_of_accounts::Account>& account,
                  std::function<QString(const QString&)> next_code, QWidget* parent = nullptr);

    chart_of_accounts::AccountForm form() const;


private:
    void _on_category_chosen(int index);

    bool editing_ = false;
    std::function<QString(const QString&)> next_code_;

    friend class testing_support::AccountDialogDriver;

    QComboBox* category_combo = nullptr;
    QLineEdit* code_input = nullptr;
    QLineEdit* name_input = nullptr;
    QComboBox* type_combo = nullptr;
    QCheckBox* active_check = nullptr;
    QCheckBox* locked_check = nullptr;
};
