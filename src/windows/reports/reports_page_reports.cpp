// The reports page's operations on one report, each handed to the tab that shows it.
#include "windows/reports/reports_page.h"

#include "windows/reports/balance_sheet_tab.h"
#include "windows/reports/drill_down_dialog.h"
#include "windows/reports/general_ledger_tab.h"
#include "windows/reports/profit_loss_tab.h"
#include "windows/reports/trial_balance_tab.h"

// The request is rebuilt from _request() on each load, so nothing is carried over from an earlier
// one. What load returns is ignored here, and the headers are refreshed after it either way; only
// an exception from load skips them.
void ReportsPage::load_general_ledger()
{
    general_ledger_->load(_request());
    update_report_headers();
}

void ReportsPage::load_trial_balance()
{
    // The tab gets its own fresh request, and the headers follow only once load has come back, so
    // an exception leaves them as they were.
    trial_balance_->load(_request());
    update_report_headers();
}

void ReportsPage::load_profit_loss()
{
    profit_loss_->load(_request());
    update_report_headers();
}

void ReportsPage::load_balance_sheet()
{
    // Unlike the other three loaders, this one heeds the result: a load that returns false leaves
    // the headers untouched.
    if (balance_sheet_->load(_request()))
        update_report_headers();
}

void ReportsPage::filter_general_ledger() { general_ledger_->filter(); }

void ReportsPage::filter_trial_balance() { trial_balance_->filter(); }

void ReportsPage::filter_profit_loss() { profit_loss_->filter(); }

void ReportsPage::filter_balance_sheet() { balance_sheet_->filter(); }

void ReportsPage::update_gl_account_count() { general_ledger_->update_account_count(); }

void ReportsPage::update_tb_account_count() { trial_balance_->update_account_count(); }

void ReportsPage::update_pl_account_count() { profit_loss_->update_account_count(); }

void ReportsPage::update_bs_account_count() { balance_sheet_->update_account_count(); }

void ReportsPage::on_row_checkbox_changed(int row, const QString& table_name, Qt::CheckState state)
{
    // _tab can give null for a table name, and the tick is then dropped without a message.
    if (ReportTabBase* tab = _tab(table_name))
        tab->set_ticked(row, state);
}

void ReportsPage::update_running_total(const QString& table_name)
{
    // Same lookup by name as for the ticks: with no matching tab there is no total to refresh.
    if (ReportTabBase* tab = _tab(table_name))
        tab->update_running_total();
}

void ReportsPage::on_gl_item_double_clicked(const QModelIndex& index) { general_ledger_->open_drill_down(index); }

void ReportsPage::on_tb_item_double_clicked(const QModelIndex& index) { trial_balance_->open_drill_down(index); }

void ReportsPage::on_pl_item_double_clicked(const QModelIndex& index) { profit_loss_->open_drill_down(index); }

void ReportsPage::on_bs_item_double_clicked(const QModelIndex& index) { balance_sheet_->open_drill_down(index); }

void ReportsPage::show_drill_down(const QString& code, const QString& name, const QString& from, const QString& to,
                                  bool brought_forward)
{
    // The dialog lives on the stack and exec() blocks until it closes, so it is destroyed before
    // this returns. The page goes in as parent ahead of brought_forward, which differs from the
    // order of this method's own parameters.
    DrillDownDialog dialog(code, name, from, to, *db, this, brought_forward);
    dialog.exec();
}
