/*
 * Lets a test work the private controls of the chart of accounts page and of its account dialog.
 * `drive` is overloaded on the widget type and returns a small driver by value, whose accessors
 * pass back the pointers the widget holds at that moment. A driver keeps only a reference, so it
 * must not be used once its widget is gone.
 */
#pragma once

#include "windows/chart_of_accounts/account_dialog.h"
#include "windows/chart_of_accounts/chart_of_accounts_page.h"

#include <QVector>

// The chart of accounts page and its account dialog keep their widgets private; a test reaches
// them through these drivers, made with `drive(widget)`.
namespace testing_support {

class AccountDialogDriver {
public:
    explicit AccountDialogDriver(AccountDialog& widget) : widget_(widget) {}
    QComboBox* category_combo() const { return widget_.category_combo; }
    QLineEdit* code_input() const { return widget_.code_input; }
    QLineEdit* name_input() const { return widget_.name_input; }
    QComboBox* type_combo() const { return widget_.type_combo; }
    QCheckBox* active_check() const { return widget_.active_check; }
    QCheckBox* locked_check() const { return widget_.locked_check; }

private:
    // Not owned: for a dialog that deletes itself on closing, read what the test needs before it
    // closes.
    AccountDialog& widget_;
};

class ChartOfAccountsPageDriver {
public:
    explicit ChartOfAccountsPageDriver(ChartOfAccountsPage& widget) : widget_(widget) {}
    QLineEdit* search_input() const { return widget_.search_input; }
    QListWidget* pl_list() const { return widget_.pl_list; }
    QListWidget* bs_list() const { return widget_.bs_list; }
    // A QTableView has no items of its own, so a test reads the rows through the view's model,
    // while the two QListWidget accessors give lists whose items can be read directly.
    QTableView* accounts_table() const { return widget_.accounts_table; }
    QLabel* accounts_count_label() const { return widget_.accounts_count_label; }
    QPushButton* import_btn() const { return widget_.import_btn; }
    QPushButton* export_btn() const { return widget_.export_btn; }
    QPushButton* export_pdf_btn() const { return widget_.export_pdf_btn; }
    QPushButton* print_btn() const { return widget_.print_btn; }
    QPushButton* sample_btn() const { return widget_.sample_btn; }
    QPushButton* add_btn() const { return widget_.add_btn; }

private:
    ChartOfAccountsPage& widget_;
};

// Takes a non-const lvalue, so the widget has to be a named object or a dereferenced pointer.
inline AccountDialogDriver drive(AccountDialog& widget) { return AccountDialogDriver(widget); }
inline ChartOfAccountsPageDriver drive(ChartOfAccountsPage& widget) { return ChartOfAccountsPageDriver(widget); }

}  // namespace testing_support
