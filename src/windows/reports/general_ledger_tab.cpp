#include "windows/reports/general_ledger_tab.h"

#include "services/reports/general_ledger_report.h"
#include "services/reports/report_rows.h"
#include "storage/database.h"
#include "widgets/report_tree_model.h"

#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace {

ReportTabBase::Layout ledger_layout()
{
    ReportTabBase::Layout layout;
    layout.key = QStringLiteral("gl");
    layout.report = reports::ReportTab::GeneralLedger;
    layout.headers = QStringList{QStringLiteral("Date"),  QStringLiteral("Reference"), QStringLiteral("Description"),
                      QStringLiteral("Debit"), QStringLiteral("Credit"),    QStringLiteral("Balance")};
    layout.search_placeholder = QStringLiteral("Search by account code or name...");
    layout.indicator = true;
    return layout;
}

}  // namespace

GeneralLedgerTab::GeneralLedgerTab(DatabaseSource database, QWidget* parent)
    : ReportTabBase(ledger_layout(), std::move(database), parent)
{
    // Every ledger row is one line of one font: "Expand All" lays out a year's lines without
    // measuring each.
    tree()->setUniformRowHeights(true);
    QHeaderView* header = tree()->header();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    for (int column = 3; column < 6; ++column) {
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        tree()->setColumnWidth(column, 120);
    }
}

bool GeneralLedgerTab::Built::operator==(const Built& other) const
{
    return db == other.db && version == other.version && from == other.from && to == other.to &&
           period_balances_only == other.period_balances_only;
}

bool GeneralLedgerTab::load(const ReportRequest& request)
{
    clear_ticks();
    const std::shared_ptr<DatabaseService> db = shared_database();
    const Built wanted{db.get(), data_version(*db), request.from, request.to, request.period_balances_only};
    if (built_ && *built_ == wanted) {
        _show_again();
        return true;
    }
    // Every figure is gathered before the tree changes: a failure leaves the last report shown.
    reports::GeneralLedgerReport report = reports::build_general_ledger(
        db, request.from, request.to, request.period_balances_only, reports::LedgerRows::Deferred);
    built_ = wanted;
    model()->set_tree(std::move(report.tree));
    show_indicator(report.indicator_text, report.indicator_style);
    // Date and Reference fit what the view shows (their sections resize to their contents): an
    // account's lines are read only when it is opened, never to measure them.
    for (const int column : {reports::gl_column::kDebit, reports::gl_column::kCredit, reports::gl_column::kBalance})
        tree()->setColumnWidth(column, std::min(tree()->columnWidth(column), 150));
    update_account_count();
    return true;
}

void GeneralLedgerTab::_show_again()
{
    reports::filter_rows(model()->tree(), QString());
    model()->apply_to(tree());
    tree()->collapseAll();
    update_account_count();
}

int GeneralLedgerTab::account_count() const
{
    // The general ledger's rows are accounts; its grand total is no account.
    return reports::visible_top_level_rows(model()->tree(), 2, QStringLiteral("GRAND TOTAL"));
}

std::optional<reports::DrillDownTarget> GeneralLedgerTab::drill_down_target(const reports::ReportRow& row,
                                                                            bool top_level) const
{
    return reports::general_ledger_drill_down(row, top_level);
}
