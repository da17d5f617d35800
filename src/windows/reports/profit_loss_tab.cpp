/*
 * Builds the profit and loss report for the requested period and puts it into the tree of the
 * shared tab base, which also does the searching, ticking and drill-down signalling.
 */
#include "windows/reports/profit_loss_tab.h"

#include "services/reports/profit_loss_report.h"
#include "widgets/report_tree_model.h"

#include <QTreeView>

namespace {

ReportTabBase::Layout profit_loss_layout()
{
    ReportTabBase::Layout layout;
    layout.key = QStringLiteral("pl");
    layout.report = reports::ReportTab::ProfitLoss;
    // The first column has no title because it holds the tick boxes.
    layout.headers = QStringList{QString(), QStringLiteral("Account"), QStringLiteral("Amount"), QStringLiteral("Type")};
    layout.search_placeholder = QStringLiteral("Search by account or category...");
    layout.running_total = true;
    return layout;
}

}  // namespace

ProfitLossTab::ProfitLossTab(DatabaseSource database, QWidget* parent)
    : ReportTabBase(profit_loss_layout(), std::move(database), parent)
{
    size_account_columns(false);
}

bool ProfitLossTab::load(const ReportRequest& request)
{
    clear_ticks();
    // The report is complete before the model is touched, so an exception here leaves the old rows
    // in place.
    reports::ReportTree rows = reports::build_profit_loss(database(), request.from, request.to, request.comparatives);
    // The tree starts with four columns; the comparative ones come with the first report.
    const int columns_before = model()->columnCount();
    // The column count is read before this call. Going from four columns to seven sets columns 4,
    // 5 and 6 to 150; a reload with the same count skips the loop and leaves those widths alone.
    model()->set_tree(std::move(rows));
    for (int column = columns_before; column < model()->columnCount(); ++column)
        tree()->setColumnWidth(column, 150);
    present_report();
    update_account_count();
    return true;
}

std::optional<reports::DrillDownTarget> ProfitLossTab::drill_down_target(const reports::ReportRow& row,
                                                                         bool top_level) const
{
    return reports::profit_loss_drill_down(row, top_level);
}
