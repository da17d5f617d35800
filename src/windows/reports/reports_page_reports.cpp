// The reports page's trees: loading each report's rows, the searches, counts, ticked totals
// and the drill-down.
#include "windows/reports/reports_page.h"

#include "services/reports/balance_sheet_report.h"
#include "services/reports/general_ledger_report.h"
#include "services/reports/profit_loss_report.h"
#include "services/reports/report_rows.h"
#include "services/reports/trial_balance_report.h"
#include "windows/reports/drill_down_dialog.h"
#include "widgets/column_fit.h"
#include "widgets/report_tree_model.h"
#include "core/console.h"
#include "storage/opening_state.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

void ReportsPage::load_general_ledger()
{
    selected_gl_rows.clear();
    const LedgerBuilt wanted{db.get(), data_version(*db), _from_text(), _to_text(), period_balances_only};
    if (gl_built_ && gl_built_->db == wanted.db && gl_built_->version == wanted.version &&
        gl_built_->from == wanted.from && gl_built_->to == wanted.to &&
        gl_built_->period_balances_only == wanted.period_balances_only) {
        // Shown as a new build would show it: every row, every account closed.
        reports::filter_rows(gl_model->tree(), QString());
        gl_model->apply_to(gl_table);
        gl_table->collapseAll();
        update_gl_account_count();
        update_report_headers();
        return;
    }
    // Every figure is gathered before the tree changes: a failure leaves the last report shown.
    reports::GeneralLedgerReport report =
        reports::build_general_ledger(db, _from_text(), _to_text(), period_balances_only, reports::LedgerRows::Deferred);
    gl_built_ = wanted;
    gl_model->set_tree(std::move(report.tree));
    gl_balance_indicator->setText(report.indicator_text);
    gl_balance_indicator->setStyleSheet(report.indicator_style);
    // Measured on a sample of the rows, closed accounts included, as a view measures what it
    // shows: opening every account of a large ledger to measure it costs more than building it.
    fit_tree_columns_to_sample(gl_table, {reports::gl_column::kDate, reports::gl_column::kReference}, 1000);
    for (const int column : {reports::gl_column::kDebit, reports::gl_column::kCredit, reports::gl_column::kBalance})
        gl_table->setColumnWidth(column, std::min(gl_table->columnWidth(column), 150));
    update_gl_account_count();
    update_report_headers();
}

void ReportsPage::on_gl_item_double_clicked(const QModelIndex& index)
{
    const reports::ReportRow* row = gl_model->row_at(index);
    if (!row)
        return;
    if (const auto target = reports::general_ledger_drill_down(*row, !index.parent().isValid()))
        show_drill_down(target->code, target->name, _from_text(), _to_text());
}

void ReportsPage::load_balance_sheet()
{
    selected_bs_rows.clear();
    reports::BalanceSheetReport report;
    try {
        report = reports::build_balance_sheet(*db, _from_text(), _to_text(), period_balances_only, comparatives_enabled);
    } catch (const std::exception& error) {
        const QString text = QStringLiteral("Error in load_balance_sheet:\n") + error_text(error);
        console::print(text);
        hide_processing();
        user_interaction().critical(this, QStringLiteral("Balance Sheet Error"), text.left(500));
        return;
    }
    for (const QString& line : report.diagnostics)
        console::print(line);
    const int columns_before = bs_model->columnCount();
    bs_model->set_tree(std::move(report.tree));
    for (int column = columns_before; column < bs_model->columnCount(); ++column)
        bs_table->setColumnWidth(column, 150);
    bs_balance_indicator->setText(report.indicator_text);
    bs_balance_indicator->setStyleSheet(report.indicator_style);
    bs_balance_indicator->setCursor(report.balanced ? Qt::ArrowCursor : Qt::PointingHandCursor);
    bs_out_of_balance_.reset();
    if (!report.balanced)
        bs_out_of_balance_ = reports::BalanceSheetShown{report.difference, report.current_year_result, _from_text(),
                                                        _to_text(), report.assets, report.liabilities, report.equity,
                                                        report.net_assets};
    for (int column = 0; column < bs_model->columnCount(); ++column)
        bs_table->setColumnHidden(column, bs_model->tree().hidden_columns.contains(column));
    bs_table->expandAll();
    bs_table->resizeColumnToContents(0);
    bs_table->collapseAll();
    fit_tree_columns(bs_table, bs_model->amount_columns());
    for (int row = 0; row < bs_model->rowCount(); ++row)
        bs_table->expand(bs_model->index(row, 0));
    update_bs_account_count();
    update_report_headers();
}

void ReportsPage::on_bs_item_double_clicked(const QModelIndex& index)
{
    const reports::ReportRow* row = bs_model->row_at(index);
    if (!row)
        return;
    if (const auto target = reports::balance_sheet_drill_down(*row, !index.parent().isValid()))
        show_drill_down(target->code, target->name, _from_text(), _to_text(), !period_balances_only);
}

void ReportsPage::load_trial_balance()
{
    selected_tb_rows.clear();
    // Every figure is gathered before the tree changes: a failure leaves the last report shown.
    reports::TrialBalanceReport report =
        reports::build_trial_balance(*db, _from_text(), _to_text(), period_balances_only, comparatives_enabled);
    tb_model->set_tree(std::move(report.tree));
    tb_balance_indicator->setText(report.indicator_text);
    tb_balance_indicator->setStyleSheet(report.indicator_style);
    _apply_report(tb_table, tb_model, QStringLiteral("tb"));
    update_tb_account_count();
}

void ReportsPage::load_profit_loss()
{
    selected_pl_rows.clear();
    reports::ReportTree tree = reports::build_profit_loss(*db, _from_text(), _to_text(), comparatives_enabled);
    // The tree starts with four columns; the comparative ones come with the first report.
    const int columns_before = pl_model->columnCount();
    pl_model->set_tree(std::move(tree));
    for (int column = columns_before; column < pl_model->columnCount(); ++column)
        pl_table->setColumnWidth(column, 150);
    _apply_report(pl_table, pl_model, QStringLiteral("pl"));
    update_pl_account_count();
}

void ReportsPage::_apply_report(QTreeView* tree, ReportTreeModel* model, const QString& table_name)
{
    for (int column = 0; column < model->columnCount(); ++column)
        tree->setColumnHidden(column, model->tree().hidden_columns.contains(column));
    // Fitted while every row shows, so the tick boxes of the account rows count; the report
    // then opens with every category closed.
    tree->expandAll();
    tree->resizeColumnToContents(0);
    tree->setColumnWidth(0, std::max(tree->columnWidth(0), 50));
    tree->collapseAll();
    // Every figure whole, the largest of any row included.
    fit_tree_columns(tree, model->amount_columns());
    update_report_headers();
    if (QWidget* bar = table_name == QLatin1String("tb") ? tb_running_total_widget : pl_running_total_widget)
        bar->hide();
    QTimer::singleShot(100, this, [this, table_name] { update_running_total(table_name); });
}

void ReportsPage::_filter(QTreeView* tree, ReportTreeModel* model, QLineEdit* search)
{
    reports::filter_rows(model->tree(), search->text());
    model->apply_to(tree);
}

void ReportsPage::filter_general_ledger()
{
    _filter(gl_table, gl_model, gl_search_input);
    update_gl_account_count();
}

void ReportsPage::filter_trial_balance()
{
    _filter(tb_table, tb_model, tb_search_input);
    update_tb_account_count();
}

void ReportsPage::filter_profit_loss()
{
    _filter(pl_table, pl_model, pl_search_input);
    update_pl_account_count();
}

void ReportsPage::filter_balance_sheet()
{
    _filter(bs_table, bs_model, bs_search_input);
    update_bs_account_count();
}

void ReportsPage::update_gl_account_count()
{
    // The general ledger's rows are accounts; its grand total is no account.
    gl_account_count_label->setText(
        QStringLiteral("Accounts: %1").arg(reports::visible_top_level_rows(gl_model->tree(), 2, QStringLiteral("GRAND TOTAL"))));
}

void ReportsPage::update_tb_account_count()
{
    tb_account_count_label->setText(QStringLiteral("Accounts: %1").arg(reports::visible_top_level_rows(tb_model->tree())));
}

void ReportsPage::update_pl_account_count()
{
    pl_account_count_label->setText(QStringLiteral("Accounts: %1").arg(reports::visible_top_level_rows(pl_model->tree())));
}

void ReportsPage::update_bs_account_count()
{
    bs_account_count_label->setText(QStringLiteral("Accounts: %1").arg(reports::visible_top_level_rows(bs_model->tree())));
}

QSet<int>* ReportsPage::_ticks(const QString& table_name)
{
    if (table_name == QLatin1String("gl"))
        return &selected_gl_rows;
    if (table_name == QLatin1String("tb"))
        return &selected_tb_rows;
    if (table_name == QLatin1String("pl"))
        return &selected_pl_rows;
    if (table_name == QLatin1String("bs"))
        return &selected_bs_rows;
    return nullptr;
}

void ReportsPage::on_row_checkbox_changed(int row, const QString& table_name, Qt::CheckState state)
{
    QSet<int>* ticks = _ticks(table_name);
    if (!ticks)
        return;
    if (state == Qt::Checked)
        ticks->insert(row);
    else
        ticks->remove(row);
    update_running_total(table_name);
}

void ReportsPage::update_running_total(const QString& table_name)
{
    QWidget* bar = nullptr;
    QLabel* label = nullptr;
    const ReportTreeModel* model = nullptr;
    if (table_name == QLatin1String("tb")) {
        bar = tb_running_total_widget;
        label = tb_running_total_label;
        model = tb_model;
    } else if (table_name == QLatin1String("pl")) {
        bar = pl_running_total_widget;
        label = pl_running_total_label;
        model = pl_model;
    } else if (table_name == QLatin1String("bs")) {
        bar = bs_running_total_widget;
        label = bs_running_total_label;
        model = bs_model;
    } else {
        return;
    }
    const QSet<int> ticks = *_ticks(table_name);
    if (ticks.size() < 2) {
        bar->hide();
        return;
    }
    const std::optional<QString> text =
        reports::ticked_totals_text(model->tree(), ticks, table_name, reports::home_report_symbol(*db));
    if (!text) {
        bar->hide();
        return;
    }
    label->setText(*text);
    bar->show();
}

void ReportsPage::on_tb_item_double_clicked(const QModelIndex& index)
{
    const reports::ReportRow* row = tb_model->row_at(index);
    if (!row)
        return;
    if (const auto target = reports::trial_balance_drill_down(*row, !index.parent().isValid()))
        show_drill_down(target->code, target->name, _from_text(), _to_text(), !period_balances_only);
}

void ReportsPage::on_pl_item_double_clicked(const QModelIndex& index)
{
    const reports::ReportRow* row = pl_model->row_at(index);
    if (!row)
        return;
    if (const auto target = reports::profit_loss_drill_down(*row, !index.parent().isValid()))
        show_drill_down(target->code, target->name, _from_text(), _to_text());
}

void ReportsPage::show_drill_down(const QString& code, const QString& name, const QString& from, const QString& to,
                                  bool brought_forward)
{
    DrillDownDialog dialog(code, name, from, to, *db, this, brought_forward);
    dialog.exec();
}
