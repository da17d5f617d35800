// The reports page's frame: its widgets, the reload rules; the period and its navigation forward to
// ReportPeriodBar.
#include "windows/reports/reports_page.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/reports/report_period.h"
#include "storage/database.h"
#include "windows/page_style.h"
#include "windows/reports/balance_sheet_tab.h"
#include "windows/reports/general_ledger_tab.h"
#include "windows/reports/profit_loss_tab.h"
#include "windows/reports/trial_balance_tab.h"
#include "windows/reports/verify_system.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Builds the reports page and decides when the report on screen is rebuilt. User actions from the
// period bar and the tab widget run through _reload, which turns a std::exception into an error
// box; a rebuild goes through on_tab_changed, which loads one tab from the bar's dates and the two
// option members. Tab order is shared knowledge: the indices given in _build_tabs, the order of
// _tabs and the cases of on_tab_changed have to agree.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

}  // namespace

// init_ui has to run before the loads, which write to the period bar and the closing label it
// creates. The year end is loaded before the period is set up from it, and period_changed is
// connected last, so that setting the first period starts no reload.
ReportsPage::ReportsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    // Another company may have another year end, so the period is set up afresh before the
    // rebuild. This path does not use _reload: an error goes to the console and no box opens.
    reload_on({BookChange::company}, [this] {
        try {
            load_company_year_end();
            setup_year_period();
            refresh_all();
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error refreshing reports: ") + error_text(error));
        }
    });
    init_ui();
    verify_system_ = new VerifySystem(*this);
    connect(verify_system_, &VerifySystem::books_repaired, this, [this] { _reload([this] { refresh_all(); }); });
    load_company_year_end();
    load_latest_closing_date();
    // The period and the button only: the first showing builds the current tab, so that a
    // large book does not slow the program's start.
    setup_year_period();

    // A date the user edits reloads the current tab.
    connect(period_bar_, &ReportPeriodBar::period_changed, this, [this] { _reload([this] { on_date_changed(); }); });
}

void ReportsPage::init_ui()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = page_scroll_area();
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(_build_title_row());
    layout->addWidget(_build_period_bar());
    layout->addWidget(_build_tabs(), 1);
}

// The row has no parent yet; addLayout in init_ui hands its label and buttons to the content
// widget, which then owns them.
QLayout* ReportsPage::_build_title_row()
{
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Reports"));
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold;"));
    top->addWidget(title);
    latest_closing_label = new QLabel(QStringLiteral("Latest Closing: Not Available"));
    // The label can carry stored text that names no day, so it is shown literally and not read as
    // markup.
    latest_closing_label->setTextFormat(Qt::PlainText);
    latest_closing_label->setStyleSheet(QStringLiteral(
        "font-size: 11px; color: #2c3e50; background-color: #ecf0f1; padding: 4px 8px; border-radius: 4px;"));
    top->addWidget(latest_closing_label);
    top->addStretch(1);
    export_csv_btn = report_button(QStringLiteral("📤 Export CSV"), QStringLiteral("Export current report to CSV"));
    export_pdf_btn = report_button(QStringLiteral("📄 Export PDF"), QStringLiteral("Export current report to PDF"));
    verify_btn = report_button(QStringLiteral("✓ Verify System"),
                               QStringLiteral("Verify GL accuracy: Check if debits = credits, data integrity, and "
                                              "transaction completeness"));
    verify_btn->setStyleSheet(QStringLiteral(
        "QPushButton { font-weight: bold; color: white; background-color: #27ae60; padding: 5px 10px; border: none; "
        "border-radius: 4px; } QPushButton:hover { background-color: #229954; }"));
    top->addWidget(export_csv_btn);
    top->addWidget(export_pdf_btn);
    top->addWidget(verify_btn);
    connect(verify_btn, &QPushButton::clicked, this, &ReportsPage::show_transaction_coverage);
    connect(export_csv_btn, &QPushButton::clicked, this, &ReportsPage::export_csv);
    connect(export_pdf_btn, &QPushButton::clicked, this, &ReportsPage::export_pdf);
    return top;
}

// The bar reports the clicks and the page answers them, so that an error in the bar's own
// navigation also ends in the box of _reload.
ReportPeriodBar* ReportsPage::_build_period_bar()
{
    period_bar_ = new ReportPeriodBar(*this);
    connect(period_bar_, &ReportPeriodBar::previous_year_clicked, this, [this] { _reload([this] { previous_year(); }); });
    connect(period_bar_, &ReportPeriodBar::next_year_clicked, this, [this] { _reload([this] { next_year(); }); });
    connect(period_bar_, &ReportPeriodBar::year_end_clicked, this, [this] { _reload([this] { navigate_to_year_end(); }); });
    connect(period_bar_, &ReportPeriodBar::refresh_clicked, this, [this] { _reload([this] { refresh_all(); }); });
    connect(period_bar_, &ReportPeriodBar::period_balances_toggled, this,
            [this] { _reload([this] { on_options_changed(); }); });
    connect(period_bar_, &ReportPeriodBar::comparatives_toggled, this,
            [this] { _reload([this] { on_comparatives_changed(); }); });
    return period_bar_;
}

QTabWidget* ReportsPage::_build_tabs()
{
    tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideNone);
    const ReportTabBase::DatabaseSource database = [this] { return db; };
    general_ledger_ = new GeneralLedgerTab(database);
    trial_balance_ = new TrialBalanceTab(database);
    profit_loss_ = new ProfitLossTab(database);
    balance_sheet_ = new BalanceSheetTab(database);
    tabs->addTab(general_ledger_, QStringLiteral("General Ledger"));
    tabs->addTab(trial_balance_, QStringLiteral("Trial Balance"));
    // A single & in a tab title would mark a shortcut letter; the doubled one shows as "Profit &
    // Loss".
    tabs->addTab(profit_loss_, QStringLiteral("Profit && Loss"));
    tabs->addTab(balance_sheet_, QStringLiteral("Balance Sheet"));
    for (ReportTabBase* tab : _tabs()) {
        tab->watch_tree(this);
        connect(tab, &ReportTabBase::drill_down_requested, this,
                [this](const QString& code, const QString& name, bool balances_to_date) {
                    // The drill-down starts from a balance brought forward when the report shows
                    // balances up to To and the period-balances option is off. Dates and option
                    // are read when the signal arrives, so they match the bar at that moment.
                    show_drill_down(code, name, _from_text(), _to_text(), balances_to_date && !period_balances_only);
                });
    }
    connect(balance_sheet_, &BalanceSheetTab::load_failed, this, &ReportsPage::hide_processing);
    connect(balance_sheet_, &BalanceSheetTab::difference_details_requested, this,
            [this](const reports::BalanceSheetShown& shown) {
                // The order here is the parameter order, with four totals of the same type at the
                // end: swapping two would compile and give a wrong analysis.
                show_balance_sheet_difference_details(shown.difference, shown.current_year_result, shown.from,
                                                      shown.to, shown.assets, shown.liabilities, shown.equity,
                                                      shown.net_assets);
            });
    // Connected after the tabs are added, because adding the first one already emits
    // currentChanged and would load a report before the period is set up.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) { _reload([this, index] { on_tab_changed(index); }); });
    return tabs;
}

// Kept in tab order, since the export picks a tab from this list by its index. The pointers are
// null until _build_tabs has run.
QVector<ReportTabBase*> ReportsPage::_tabs() const { return {general_ledger_, trial_balance_, profit_loss_, balance_sheet_}; }

ReportTabBase* ReportsPage::_tab(const QString& table_name) const
{
    if (table_name == QLatin1String("gl"))
        return general_ledger_;
    if (table_name == QLatin1String("tb"))
        return trial_balance_;
    if (table_name == QLatin1String("pl"))
        return profit_loss_;
    if (table_name == QLatin1String("bs"))
        return balance_sheet_;
    return nullptr;
}

// Filled by position: From, To, then the two options. The options come from the page's members,
// not from the check boxes, so a handler must copy a changed box before it loads.
ReportRequest ReportsPage::_request() const
{
    return {_from_text(), _to_text(), period_balances_only, comparatives_enabled};
}

void ReportsPage::showEvent(QShowEvent* event)
{
    BasePage::showEvent(event);
    // The shell refreshes the page it shows; a pop-out window does not, so the first showing
    // builds the current tab once the event loop comes back, unless a refresh did it meanwhile.
    if (!built_) {
        // The conditions are tested again when the timer fires, as a refresh may have built the
        // report or the page may have been hidden meanwhile. If hidden, built_ stays false and the
        // next showing tries again. With `this` as context, the call is dropped when the page is
        // destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (!built_ && !refreshing_ && isVisible())
                _reload([this] { refresh_all(); });
        });
    }
}

// A reload that throws skips its own hide_processing_later, so the notice is taken down here
// before the box opens.
void ReportsPage::_reload(const std::function<void()>& reload)
{
    try {
        reload();
    } catch (const std::exception& error) {
        hide_processing();
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Error loading report:\n") + error_text(error));
    }
}

void ReportsPage::load_company_year_end() { period_bar_->set_year_end(reports::load_company_year_end(*db)); }

void ReportsPage::load_latest_closing_date()
{
    const reports::LatestClosing closing = reports::load_latest_closing(*db);
    latest_closing_label->setText(closing.label);
    latest_closing_date = closing.date;
}

void ReportsPage::setup_year_period() { period_bar_->setup_year_period(); }

void ReportsPage::update_year_period() { period_bar_->update_year_period(); }

void ReportsPage::previous_year() { period_bar_->previous_year(); }

void ReportsPage::next_year() { period_bar_->next_year(); }

void ReportsPage::navigate_to_year_end() { period_bar_->navigate_to_year_end(); }

void ReportsPage::refresh_all()
{
    // Restored on leaving, by an exception too; a flag left set would stop the first showing's
    // deferred build for good.
    const QScopedValueRollback<bool> refreshing(refreshing_, true);
    if (!period_bar_->processing_shown())
        show_processing();
    load_company_year_end();
    load_latest_closing_date();
    period_bar_->update_year_end_button();
    on_tab_changed(tabs->currentIndex());
    period_bar_->hide_processing_later();
}

void ReportsPage::on_date_changed()
{
    show_processing();
    update_report_headers();
    on_tab_changed(tabs->currentIndex());
    period_bar_->hide_processing_later();
}

// The member is updated before the load because _request reads it. The current tab alone is
// rebuilt; another tab takes up the option when it is selected.
void ReportsPage::on_options_changed()
{
    period_balances_only = period_bar_->period_balances_checked();
    on_tab_changed(tabs->currentIndex());
}

void ReportsPage::on_comparatives_changed()
{
    comparatives_enabled = period_bar_->comparatives_checked();
    on_tab_changed(tabs->currentIndex());
}

// Ticks are row numbers, which may mean other rows after a rebuild, so they are dropped in the
// four tabs before loading. An index outside 0 to 3, such as the -1 of a tab widget without a
// current tab, loads nothing.
void ReportsPage::on_tab_changed(int index)
{
    for (ReportTabBase* tab : _tabs())
        tab->clear_ticks();
    update_report_headers();
    switch (index) {
    case 0:
        load_general_ledger();
        break;
    case 1:
        load_trial_balance();
        break;
    case 2:
        load_profit_loss();
        break;
    case 3:
        load_balance_sheet();
        break;
    default:
        break;
    }
    // Reached when the load did not throw; after an exception the flag keeps its value, so a first
    // build that failed is tried again at the next showing.
    built_ = true;
}

QString ReportsPage::get_currency_symbol(const QString& code) { return reports::report_symbol(*db, code); }

QString ReportsPage::get_company_name() { return reports::company_name(*db); }

QString ReportsPage::get_date_range_string() const
{
    return reports::date_range_text(period_bar_->from(), period_bar_->to());
}

std::optional<QDate> ReportsPage::parse_date_string(const QString& text) { return reports::parse_date_string(text); }

// Three reports cover a range, while the balance sheet stands at a day and takes To alone: a
// period from 1 April 2024 to 31 March 2025 gives "As at 31/03/2025".
void ReportsPage::update_report_headers()
{
    const QString company = get_company_name();
    const QString range = get_date_range_string();
    const QString to = period_bar_->to().toString(QStringLiteral("dd/MM/yyyy"));
    general_ledger_->set_header(QStringLiteral("General Ledger - ") + company + QStringLiteral(" - ") + range);
    trial_balance_->set_header(QStringLiteral("Trial Balance - ") + company + QStringLiteral(" - ") + range);
    profit_loss_->set_header(QStringLiteral("Profit & Loss - ") + company + QStringLiteral(" - ") + range);
    balance_sheet_->set_header(QStringLiteral("Balance Sheet - ") + company + QStringLiteral(" - As at ") + to);
    balance_sheet_->set_as_at(to);
}

void ReportsPage::show_processing() { period_bar_->show_processing(); }

void ReportsPage::hide_processing() { period_bar_->hide_processing(); }

QString ReportsPage::_from_text() const { return period_bar_->from().toString(kDateFormat); }

QString ReportsPage::_to_text() const { return period_bar_->to().toString(kDateFormat); }

// Returning true ends the key press before the tree sees it. The type is tested first because the
// cast to QKeyEvent holds for key events only. Delete in a watched object that is no report tree
// goes on to BasePage.
bool ReportsPage::eventFilter(QObject* watched, QEvent* event)
{
    // The Delete key does nothing in a report.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        for (const ReportTabBase* tab : _tabs()) {
            if (tab->shows_tree(watched))
                return true;
        }
    }
    return BasePage::eventFilter(watched, event);
}
