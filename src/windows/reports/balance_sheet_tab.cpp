/*
 * Shows the balance sheet as a tree with an indicator that tells whether it balances. Loading
 * builds the report, gives its tree to the model, updates the indicator and then sizes and opens
 * the sections. When the report is out of balance, its figures are kept so that a press on the
 * indicator can emit them for a closer analysis.
 */
#include "windows/reports/balance_sheet_tab.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/reports/balance_sheet_report.h"
#include "widgets/column_fit.h"
#include "widgets/report_tree_model.h"

#include <QEvent>
#include <QLabel>
#include <QTreeView>

#include <exception>

namespace {

// The seven headers are the starting columns; columns without a title have an empty string to keep
// the positions.
ReportTabBase::Layout balance_sheet_layout()
{
    ReportTabBase::Layout layout;
    layout.key = QStringLiteral("bs");
    layout.report = reports::ReportTab::BalanceSheet;
    layout.headers = QStringList{QString(), QStringLiteral("Account"), QStringLiteral("Debit"), QStringLiteral("Credit"),
                      QString(), QString(),                 QString()};
    layout.search_placeholder = QStringLiteral("Search by account or category...");
    layout.indicator = true;
    layout.footer = true;
    layout.running_total = true;
    return layout;
}

}  // namespace

BalanceSheetTab::BalanceSheetTab(DatabaseSource database, QWidget* parent)
    : ReportTabBase(balance_sheet_layout(), std::move(database), parent)
{
    size_account_columns(true);
    // The indicator's mouse presses are caught through this tab's eventFilter, so the label needs
    // no subclass of its own.
    indicator()->installEventFilter(this);
}

bool BalanceSheetTab::load(const ReportRequest& request)
{
    // Ticks are dropped before the build, so they are gone even when the load fails.
    clear_ticks();
    reports::BalanceSheetReport report;
    try {
        report = reports::build_balance_sheet(database(), request.from, request.to, request.period_balances_only,
                                              request.comparatives);
    } catch (const std::exception& error) {
        const QString text = QStringLiteral("Error in load_balance_sheet:\n") + error_text(error);
        console::print(text);
        // On failure the model and the indicator are left untouched, so they still hold the
        // previous report. The console gets the whole text, the message box its first 500
        // characters.
        emit load_failed();
        user_interaction().critical(this, QStringLiteral("Balance Sheet Error"), text.left(500));
        return false;
    }
    for (const QString& line : report.diagnostics)
        console::print(line);
    // Read before set_tree, which can change the count. Going from 7 columns to 9, for example,
    // gives columns 7 and 8 a width of 150 and leaves the widths of the others alone here.
    const int columns_before = model()->columnCount();
    model()->set_tree(std::move(report.tree));
    for (int column = columns_before; column < model()->columnCount(); ++column)
        tree()->setColumnWidth(column, 150);
    _show_indicator(report, request);
    _fit_and_open_sections();
    update_account_count();
    return true;
}

void BalanceSheetTab::_show_indicator(const reports::BalanceSheetReport& report, const ReportRequest& request)
{
    show_indicator(report.indicator_text, report.indicator_style);
    indicator()->setCursor(report.balanced ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Cleared on every load, so a sheet that now balances cannot offer the figures of an earlier
    // one.
    out_of_balance_.reset();
    if (!report.balanced)
        out_of_balance_ = reports::BalanceSheetShown{report.difference, report.current_year_result, request.from,
                                                     request.to,        report.assets,              report.liabilities,
                                                     report.equity,     report.net_assets};
}

void BalanceSheetTab::_fit_and_open_sections()
{
    QTreeView* view = tree();
    for (int column = 0; column < model()->columnCount(); ++column)
        view->setColumnHidden(column, model()->tree().hidden_columns.contains(column));
    // Sizing to contents looks at rows that are laid out, so everything is opened first to count
    // nested names, then closed again.
    view->expandAll();
    view->resizeColumnToContents(0);
    view->collapseAll();
    fit_tree_columns(view, model()->amount_columns());
    // Opens the top-level rows alone; deeper groups stay closed.
    for (int row = 0; row < model()->rowCount(); ++row)
        view->expand(model()->index(row, 0));
}

void BalanceSheetTab::set_as_at(const QString& to) { footer()->setText(QStringLiteral("Balance Sheet As of: ") + to); }

bool BalanceSheetTab::eventFilter(QObject* watched, QEvent* event)
{
    // The press is consumed even when the sheet balances and there is nothing to emit; other
    // events go on to the base class.
    if (watched == indicator() && event->type() == QEvent::MouseButtonPress) {
        // A copy: a repair chosen in the analysis rebuilds the report, and this with it.
        if (out_of_balance_) {
            const reports::BalanceSheetShown shown = *out_of_balance_;
            emit difference_details_requested(shown);
        }
        return true;
    }
    return ReportTabBase::eventFilter(watched, event);
}

std::optional<reports::DrillDownTarget> BalanceSheetTab::drill_down_target(const reports::ReportRow& row,
                                                                           bool top_level) const
{
    return reports::balance_sheet_drill_down(row, top_level);
}
