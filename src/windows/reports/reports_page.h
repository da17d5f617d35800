#pragma once

#include "services/reports/balance_sheet_analysis.h"
#include "services/reports/report_export.h"
#include "windows/base_page.h"
#include "windows/reports/report_period_bar.h"
#include "windows/reports/report_tab_base.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class BalanceSheetTab;
class GeneralLedgerTab;
class ProfitLossTab;
class QLabel;
class QLayout;
class QModelIndex;
class QPushButton;
class QTabWidget;
class TrialBalanceTab;
class VerifySystem;

namespace testing_support {
class ReportsPageDriver;
}

// The reports page: four report tabs over one period, the financial year of the company's year
// end with year-by-year navigation and the two options (ReportPeriodBar). It reads the database
// only. Each tab is a class of its own that builds its report from services/reports; "✓ Verify
// System" and its repairs are VerifySystem. The page's operations on a single report forward to
// its tab, those on the period to the bar.
class ReportsPage : public BasePage, public ReportPeriodHost {
    Q_OBJECT
public:
    ReportsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    // The shell calls refresh_all right after refresh; doing the same here would build the
    // report twice on every showing.
    void refresh() override {}
    // Year end, latest closing, the year-end button and the current tab; the period stays.
    void refresh_all() override;

    void load_company_year_end() override;
    void load_latest_closing_date();
    // The financial year holding today, and the year-end button.
    virtual void setup_year_period();
    // The financial year of current_year.
    void update_year_period();
    void previous_year();
    void next_year();
    void navigate_to_year_end();

    void on_date_changed();
    void on_options_changed();
    void on_comparatives_changed();
    void on_tab_changed(int index);

    void load_general_ledger();
    void load_trial_balance();
    void load_profit_loss();
    void load_balance_sheet();

    void filter_general_ledger();
    void filter_trial_balance();
    void filter_profit_loss();
    void filter_balance_sheet();
    void update_gl_account_count();
    void update_tb_account_count();
    void update_pl_account_count();
    void update_bs_account_count();

    // `table_name` is "gl", "tb", "pl" or "bs".
    void on_row_checkbox_changed(int row, const QString& table_name, Qt::CheckState state);
    void update_running_total(const QString& table_name);
    void update_report_headers();

    QString get_currency_symbol(const QString& code);
    QString get_company_name();
    QString get_date_range_string() const;
    static std::optional<QDate> parse_date_string(const QString& text);

    void show_processing();
    void hide_processing();

    void on_gl_item_double_clicked(const QModelIndex& index);
    void on_tb_item_double_clicked(const QModelIndex& index);
    void on_pl_item_double_clicked(const QModelIndex& index);
    void on_bs_item_double_clicked(const QModelIndex& index);
    // Opens the account's drill-down modally; From and To as "yyyy-MM-dd". With
    // `brought_forward` (a report of balances up to To) it starts from the balance before From.
    virtual void show_drill_down(const QString& code, const QString& name, const QString& from, const QString& to,
                                 bool brought_forward = false);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The breakdown behind the red balance-sheet indicator, modal; a repair chosen in it runs
    // after it has closed. From and To as "yyyy-MM-dd", the totals as the report showed them.
    virtual void show_balance_sheet_difference_details(double difference, double current_year_result, const QString& from,
                                               const QString& to, double assets, double liabilities, double equity,
                                               double net_assets);

    // The visible report of the current tab as a table; nothing when there is none.
    std::optional<reports::ExportTable> get_current_report_data();
    void export_csv();
    void export_pdf();
    void print_data();

    // "✓ Verify System": the checks over From and To in one report box, with the repairs that apply.
    void show_transaction_coverage();
    void fix_missing_bank_nominal_codes();
    // The ids of orphaned transfer journals open to the repair; writes nothing.
    QVector<qint64> find_orphan_interbank_journals();
    void fix_orphan_interbank_journals();
    void fix_missing_receipt_payment_journals();
    void remove_duplicate_bank_transactions();

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class testing_support::ReportsPageDriver;

    void init_ui();
    QLayout* _build_title_row();
    ReportPeriodBar* _build_period_bar();
    QTabWidget* _build_tabs();
    ReportTabBase* _tab(const QString& table_name) const;
    QVector<ReportTabBase*> _tabs() const;
    ReportRequest _request() const;
    QString _from_text() const;
    QString _to_text() const;
    // Runs a reload the user started; a database error shows a box instead of escaping.
    void _reload(const std::function<void()>& reload);

    bool period_balances_only = false;
    bool comparatives_enabled = false;
    // dd/mm/yyyy, or the stored text when it names no day; empty without a closing.
    QString latest_closing_date;

    QLabel* latest_closing_label = nullptr;
    QPushButton* export_csv_btn = nullptr;
    QPushButton* export_pdf_btn = nullptr;
    QPushButton* verify_btn = nullptr;
    ReportPeriodBar* period_bar_ = nullptr;
    QTabWidget* tabs = nullptr;

    GeneralLedgerTab* general_ledger_ = nullptr;
    TrialBalanceTab* trial_balance_ = nullptr;
    ProfitLossTab* profit_loss_ = nullptr;
    BalanceSheetTab* balance_sheet_ = nullptr;
    VerifySystem* verify_system_ = nullptr;

    // Whether a report has been built since the page was made: the first showing builds one.
    bool built_ = false;
    // A refresh_all under way: the "Processing" notice lets queued events run, the first
    // showing's deferred build among them, which would build the same report again inside it.
    bool refreshing_ = false;
};
