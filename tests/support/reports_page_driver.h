/*
 * Lets tests reach into a reports page and two of its dialogs through small drivers that hold a
 * reference and own nothing, so the page or dialog must outlive its driver. Page getters read a
 * member at the time of the call, going through the period bar for the date controls. Per-report
 * getters take a tab key and go through `parts()`, which finds the tab and returns its set of
 * widgets.
 */
#pragma once

#include "windows/reports/balance_sheet_analysis_dialog.h"
#include "windows/reports/balance_sheet_tab.h"
#include "windows/reports/drill_down_dialog.h"
#include "windows/reports/general_ledger_tab.h"
#include "windows/reports/profit_loss_tab.h"
#include "windows/reports/report_period_bar.h"
#include "windows/reports/reports_page.h"
#include "windows/reports/trial_balance_tab.h"

#include <QTabWidget>

namespace testing_support {

// The reports page's widgets and state for a test, which the page, its period bar and its report
// tabs keep private. The per-report reads take the tab's key: "gl", "tb", "pl" or "bs".
class ReportsPageDriver {
public:
    explicit ReportsPageDriver(ReportsPage& page) : page_(page) {}

    QLabel* latest_closing_label() const { return page_.latest_closing_label; }
    QPushButton* export_csv_btn() const { return page_.export_csv_btn; }
    QPushButton* export_pdf_btn() const { return page_.export_pdf_btn; }
    QPushButton* verify_btn() const { return page_.verify_btn; }
    QPushButton* previous_year_btn() const { return page_.period_bar_->previous_year_btn; }
    QPushButton* year_end_btn() const { return page_.period_bar_->year_end_btn; }
    QPushButton* next_year_btn() const { return page_.period_bar_->next_year_btn; }
    QDateEdit* from_date() const { return page_.period_bar_->from_date; }
    QDateEdit* to_date() const { return page_.period_bar_->to_date; }
    QPushButton* refresh_btn() const { return page_.period_bar_->refresh_btn; }
    QCheckBox* period_balances_checkbox() const { return page_.period_bar_->period_balances_checkbox; }
    QCheckBox* comparatives_checkbox() const { return page_.period_bar_->comparatives_checkbox; }
    QTabWidget* tabs() const { return page_.tabs; }

    // Empty while the period bar holds no current year, so a test should check for a value before
    // using it.
    std::optional<int> current_year() const { return page_.period_bar_->current_year; }
    // Assigns the field directly and does nothing else: no button is clicked and no refresh is
    // asked for here.
    void set_current_year(int year) const { page_.period_bar_->current_year = year; }
    bool period_balances_only() const { return page_.period_balances_only; }
    bool comparatives_enabled() const { return page_.comparatives_enabled; }
    // A reference to the page's own string, so a later change on the page shows through it; copy
    // it to compare before and after.
    const QString& latest_closing_date() const { return page_.latest_closing_date; }

    QTreeView* table(const QString& key) const { return parts(key).tree; }
    ReportTreeModel* model(const QString& key) const { return parts(key).model; }
    QLabel* report_header(const QString& key) const { return parts(key).header; }
    QLabel* balance_indicator(const QString& key) const { return parts(key).indicator; }
    QLineEdit* search_input(const QString& key) const { return parts(key).search; }
    QLabel* account_count_label(const QString& key) const { return parts(key).count; }
    QWidget* running_total_widget(const QString& key) const { return parts(key).total_bar; }
    QLabel* running_total_label(const QString& key) const { return parts(key).total_label; }
    // Asks the tab for its ticked rows instead of reading them from `Parts`, as the widget getters
    // above do.
    const QSet<int>& selected_rows(const QString& key) const { return page_._tab(key)->ticked_rows(); }

private:
    // The tab found for the key is dereferenced at once, so the key must be one the page has a tab
    // for.
    const ReportTabBase::Parts& parts(const QString& key) const { return page_._tab(key)->parts_; }

    // A const method can still change the page, because constness of the driver does not extend
    // through a reference.
    ReportsPage& page_;
};

// The drill-down dialog's widgets, which it keeps private.
class DrillDownDialogDriver {
public:
    explicit DrillDownDialogDriver(DrillDownDialog& dialog) : dialog_(dialog) {}

    QLabel* heading_label() const { return dialog_.heading_label; }
    QLabel* period_label() const { return dialog_.period_label; }
    DrillDownModel* model() const { return dialog_.model; }

private:
    DrillDownDialog& dialog_;
};

// The balance-sheet analysis dialog's text and buttons, which it keeps private; a repair button
// is null when not offered.
class BalanceSheetAnalysisDialogDriver {
public:
    explicit BalanceSheetAnalysisDialogDriver(BalanceSheetAnalysisDialog& dialog) : dialog_(dialog) {}

    QTextEdit* text_box() const { return dialog_.text_box; }
    QPushButton* ok_button() const { return dialog_.ok_button; }
    // Test this and the next one for null before clicking.
    QPushButton* fix_missing_button() const { return dialog_.fix_missing_button; }
    QPushButton* fix_orphan_button() const { return dialog_.fix_orphan_button; }

private:
    BalanceSheetAnalysisDialog& dialog_;
};

}  // namespace testing_support
