#pragma once

#include "services/reports/balance_sheet_analysis.h"
#include "services/reports/report_export.h"
#include "storage/opening_state.h"
#include "windows/base_page.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTreeView;
class ReportTreeModel;

// The reports page: four report tabs over one period, the financial year of the company's year
// end with year-by-year navigation, the two options, searches, counts and ticked totals. It
// reads the database only. The rules of each report live in services/reports; the page shows
// their rows through one item model per tree.
class ReportsPage : public BasePage {
    Q_OBJECT
public:
    ReportsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    // The shell calls refresh_all right after refresh; doing the same here would build the
    // report twice on every showing.
    void refresh() override {}
    // Year end, latest closing, the year-end button and the current tab; the period stays.
    virtual void refresh_all();

    virtual void load_company_year_end();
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

    // The company year end as stored, with its own year; null until loaded.
    QDate current_year_end;
    // The calendar year in which the shown financial year ends.
    std::optional<int> current_year;
    bool period_balances_only = false;
    bool comparatives_enabled = false;
    // dd/mm/yyyy, or the stored text when it names no day; empty without a closing.
    QString latest_closing_date;
    QSet<int> selected_gl_rows;
    QSet<int> selected_tb_rows;
    QSet<int> selected_pl_rows;
    QSet<int> selected_bs_rows;

    QLabel* latest_closing_label = nullptr;
    QPushButton* export_csv_btn = nullptr;
    QPushButton* export_pdf_btn = nullptr;
    QPushButton* verify_btn = nullptr;
    QPushButton* previous_year_btn = nullptr;
    QPushButton* year_end_btn = nullptr;
    QPushButton* next_year_btn = nullptr;
    QLabel* processing_label = nullptr;
    QDateEdit* from_date = nullptr;
    QDateEdit* to_date = nullptr;
    QPushButton* refresh_btn = nullptr;
    QCheckBox* period_balances_checkbox = nullptr;
    QCheckBox* comparatives_checkbox = nullptr;
    QTabWidget* tabs = nullptr;

    QTreeView* gl_table = nullptr;
    QTreeView* tb_table = nullptr;
    QTreeView* pl_table = nullptr;
    QTreeView* bs_table = nullptr;
    ReportTreeModel* gl_model = nullptr;
    ReportTreeModel* tb_model = nullptr;
    ReportTreeModel* pl_model = nullptr;
    ReportTreeModel* bs_model = nullptr;

    QLabel* gl_report_header = nullptr;
    QLabel* tb_report_header = nullptr;
    QLabel* pl_report_header = nullptr;
    QLabel* bs_report_header = nullptr;
    QLabel* gl_balance_indicator = nullptr;
    QLabel* tb_balance_indicator = nullptr;
    QLabel* bs_balance_indicator = nullptr;
    QLabel* bs_footer_label = nullptr;
    QLineEdit* gl_search_input = nullptr;
    QLineEdit* tb_search_input = nullptr;
    QLineEdit* pl_search_input = nullptr;
    QLineEdit* bs_search_input = nullptr;
    QLabel* gl_account_count_label = nullptr;
    QLabel* tb_account_count_label = nullptr;
    QLabel* pl_account_count_label = nullptr;
    QLabel* bs_account_count_label = nullptr;
    QWidget* tb_running_total_widget = nullptr;
    QWidget* pl_running_total_widget = nullptr;
    QWidget* bs_running_total_widget = nullptr;
    QLabel* tb_running_total_label = nullptr;
    QLabel* pl_running_total_label = nullptr;
    QLabel* bs_running_total_label = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void init_ui();
    QWidget* _build_tab(const QString& key, QTreeView*& tree, ReportTreeModel*& model, const QStringList& headers,
                        QLabel*& header, QLabel** indicator, QLabel** footer, QLineEdit*& search,
                        const QString& placeholder, QLabel*& count, QWidget** total_widget, QLabel** total_label);
    void _set_dates(const QDate& from, const QDate& to);
    void _apply_report(QTreeView* tree, ReportTreeModel* model, const QString& table_name);
    void _filter(QTreeView* tree, ReportTreeModel* model, QLineEdit* search);
    QSet<int>* _ticks(const QString& table_name);
    QString _from_text() const;
    QString _to_text() const;
    // Runs a reload the user started; a database error shows a box instead of escaping.
    void _reload(const std::function<void()>& reload);
    void _hide_processing_later();

    // What the last balance sheet showed while out of balance: a press on its indicator opens
    // the analysis with these. Nothing while it balances.
    std::optional<reports::BalanceSheetShown> bs_out_of_balance_;
    // Whether a report has been built since the page was made: the first showing builds one.
    bool built_ = false;
    // What the General Ledger tab was last built from. A reload with the same database, data,
    // period and option shows it again as a new build would (every row, all closed) without
    // building it: a year of a large book takes a while, and the year buttons, a refresh and a
    // return to the tab all reload it.
    struct LedgerBuilt {
        const DatabaseService* db = nullptr;
        DataVersion version;
        QString from;
        QString to;
        bool period_balances_only = false;
    };
    std::optional<LedgerBuilt> gl_built_;
    // Set once the date fields reload the report themselves.
    bool dates_wired_ = false;
    // A refresh_all under way: the "Processing" notice lets queued events run, the first
    // showing's deferred build among them, which would build the same report again inside it.
    bool refreshing_ = false;
};
