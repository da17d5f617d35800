/*
 * Shows a trial balance in the shared report tab. The layout handed to the base class fixes the
 * key, the headings and which extras appear; each load then builds a complete report from the
 * request and passes its tree, indicator and rows on to the base class. Drill-down targets are
 * worked out by the reports service from the row clicked.
 */
#include "windows/reports/trial_balance_tab.h"

#include "widgets/report_tree_model.h"

namespace {

ReportTabBase::Layout trial_balance_layout()
{
    ReportTabBase::Layout layout;
    layout.key = QStringLiteral("tb");
    layout.report = reports::ReportTab::TrialBalance;
    // Seven columns, of which three have a title; the empty strings keep the others in place.
    layout.headers = QStringList{QString(), QStringLiteral("Account"), QStringLiteral("Debit"), QStringLiteral("Credit"),
                      QString(), QString(),                 QString()};
    layout.search_placeholder = QStringLiteral("Search by account code or name...");
    layout.indicator = true;
    layout.running_total = true;
    return layout;
}

}  // namespace

TrialBalanceTab::TrialBalanceTab(DatabaseSource database, QWidget* parent)
    : ReportTabBase(trial_balance_layout(), std::move(database), parent)
{
    size_account_columns(true);
}

bool TrialBalanceTab::load(const ReportRequest& request)
{
    // Runs ahead of the build, so the ticks are gone even when the build throws and the old tree
    // stays.
    clear_ticks();
    // Every figure is gathered before the tree changes: a failure leaves the last report shown.
    reports::TrialBalanceReport report = reports::build_trial_balance(
        database(), request.from, request.to, request.period_balances_only, request.comparatives);
    // The tree is moved out, so report.tree must not be read below; the indicator's text and style
    // are separate members and remain usable.
    model()->set_tree(std::move(report.tree));
    show_indicator(report.indicator_text, report.indicator_style);
    present_report();
    update_account_count();
    return true;
}

std::optional<reports::DrillDownTarget> TrialBalanceTab::drill_down_target(const reports::ReportRow& row,
                                                                           bool top_level) const
{
    return reports::trial_balance_drill_down(row, top_level);
}
