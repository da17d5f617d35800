/*
 * Holds the period that the reports are built for and moves it by financial year. Clicks, toggles
 * and date edits go out as signals, and the receiver calls back into the bar to step the year. The
 * stored year end gives the day and month, the current year says which financial year is shown,
 * and both together give the From and To dates. The year end is fetched through the host the first
 * time it is needed. Stepping a year sets the dates silently and then asks the host for one
 * refresh.
 */
#include "windows/reports/report_period_bar.h"

#include "core/app_clock.h"
#include "services/reports/report_period.h"
#include "windows/reports/report_tab_base.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kNavigationStyle = QStringLiteral(
    "QPushButton { font-weight: bold; color: white; background-color: #7f8c8d; padding: 5px 10px; border: none; "
    "border-radius: 4px; } QPushButton:hover { background-color: #95a5a6; }");

}  // namespace

// The host is kept by reference and has to outlive the bar's use of it. It is not called during
// construction, so a page may build the bar before it is itself complete.
ReportPeriodBar::ReportPeriodBar(ReportPeriodHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(_build_navigation_row());
    layout->addLayout(_build_period_row());
}

QLayout* ReportPeriodBar::_build_navigation_row()
{
    auto* navigation = new QHBoxLayout;
    previous_year_btn = report_button(QStringLiteral("◀ Previous Year"));
    // This text stands only until update_year_end_button() writes one made from the stored year
    // end.
    year_end_btn = report_button(QStringLiteral("YE 31/12/2024"));
    next_year_btn = report_button(QStringLiteral("Next Year ▶"));
    for (QPushButton* push : {previous_year_btn, year_end_btn, next_year_btn}) {
        push->setStyleSheet(kNavigationStyle);
        navigation->addWidget(push);
    }
    processing_label = new QLabel;
    processing_label->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold; color: #3498db;"));
    processing_label->hide();
    navigation->addWidget(processing_label);
    navigation->addStretch(1);
    // The buttons only announce the click; the year does not move until the receiver calls
    // previous_year(), next_year() or navigate_to_year_end().
    connect(previous_year_btn, &QPushButton::clicked, this, &ReportPeriodBar::previous_year_clicked);
    connect(next_year_btn, &QPushButton::clicked, this, &ReportPeriodBar::next_year_clicked);
    connect(year_end_btn, &QPushButton::clicked, this, &ReportPeriodBar::year_end_clicked);
    return navigation;
}

QLayout* ReportPeriodBar::_build_period_row()
{
    auto* period = new QHBoxLayout;
    const QDate today = app_clock::now().date();
    // The dates are given before dateChanged is connected, so building the bar signals nothing. Qt
    // shortens the day where the earlier month lacks it: 31 March goes back to the last day of
    // February.
    from_date = new QDateEdit(today.addMonths(-1));
    to_date = new QDateEdit(today);
    for (QDateEdit* edit : {from_date, to_date}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit->setMinimumWidth(100);
        // dateChanged fires for setDate() as well as for the user's edits, which is why
        // _set_dates() blocks it.
        connect(edit, &QDateEdit::dateChanged, this, &ReportPeriodBar::period_changed);
    }
    period->addWidget(new QLabel(QStringLiteral("From:")));
    period->addWidget(from_date);
    period->addWidget(new QLabel(QStringLiteral("To:")));
    period->addWidget(to_date);
    refresh_btn = report_button(QStringLiteral("Refresh"));
    period->addWidget(refresh_btn);
    period_balances_checkbox = new QCheckBox(QStringLiteral("Period Balances Only"));
    period_balances_checkbox->setToolTip(QStringLiteral("Show only transactions/balances for the selected period"));
    comparatives_checkbox = new QCheckBox(QStringLiteral("Show Comparatives"));
    comparatives_checkbox->setToolTip(QStringLiteral("Compare current period with the same period one year earlier"));
    period->addWidget(period_balances_checkbox);
    period->addWidget(comparatives_checkbox);
    period->addStretch(1);
    connect(refresh_btn, &QPushButton::clicked, this, &ReportPeriodBar::refresh_clicked);
    connect(period_balances_checkbox, &QCheckBox::toggled, this, &ReportPeriodBar::period_balances_toggled);
    connect(comparatives_checkbox, &QCheckBox::toggled, this, &ReportPeriodBar::comparatives_toggled);
    return period;
}

QDate ReportPeriodBar::from() const { return from_date->date(); }

QDate ReportPeriodBar::to() const { return to_date->date(); }

bool ReportPeriodBar::period_balances_checked() const { return period_balances_checkbox->isChecked(); }

bool ReportPeriodBar::comparatives_checked() const { return comparatives_checkbox->isChecked(); }

void ReportPeriodBar::_load_year_end_if_missing()
{
    // The host answers by calling set_year_end(), so the callers read current_year_end only after
    // this returns. A date already held is not fetched again.
    if (current_year_end.isNull())
        host_.load_company_year_end();
}

void ReportPeriodBar::setup_year_period()
{
    _load_year_end_if_missing();
    // Depends on the clock: the year chosen is the one in which the financial year around today
    // ends, which can be next calendar year.
    current_year = reports::financial_year_holding(current_year_end, app_clock::now().date());
    update_year_period();
}

void ReportPeriodBar::update_year_period()
{
    _load_year_end_if_missing();
    // current_year must hold a value here; setup_year_period() and _step_year() see to that before
    // they call.
    const reports::ReportPeriod period = reports::financial_year(current_year_end, *current_year);
    _set_dates(period.from, period.to);
    update_year_end_button();
}

void ReportPeriodBar::update_year_end_button()
{
    // Uses the stored year end, so stepping through the years does not change the button's text.
    year_end_btn->setText(reports::year_end_button_text(current_year_end));
}

void ReportPeriodBar::_set_dates(const QDate& from, const QDate& to)
{
    // Both dates move together, unsignalled: one date at a time would build a report for a
    // period nobody asked for, and whoever sets a period rebuilds the report after it.
    const QSignalBlocker from_blocker(from_date);
    // Both blockers last until the function returns; after that the user's edits are signalled
    // again.
    const QSignalBlocker to_blocker(to_date);
    from_date->setDate(from);
    to_date->setDate(to);
}

void ReportPeriodBar::previous_year() { _step_year(-1); }

void ReportPeriodBar::next_year() { _step_year(1); }

void ReportPeriodBar::_step_year(int years)
{
    // Without a starting year there is nothing to step from, so the call does nothing until
    // setup_year_period() or navigate_to_year_end() has set one.
    if (!current_year)
        return;
    show_processing();
    // With 2024 shown, -1 gives 2023. The dates must follow before refresh_all(), which builds for
    // the period shown.
    current_year = *current_year + years;
    update_year_period();
    host_.refresh_all();
    hide_processing_later();
}

void ReportPeriodBar::navigate_to_year_end()
{
    _load_year_end_if_missing();
    // Goes to the year written in the stored year end, whatever today is: 31/12/2024 gives 2024.
    current_year = current_year_end.year();
    const reports::ReportPeriod period = reports::financial_year(current_year_end, *current_year);
    _set_dates(period.from, period.to);
    host_.refresh_all();
    hide_processing_later();
}

void ReportPeriodBar::show_processing()
{
    processing_label->setText(QStringLiteral("⏳ Processing..."));
    processing_label->show();
    // Painted before the reload starts; the user's own input waits for the reload.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ReportPeriodBar::hide_processing()
{
    processing_label->clear();
    processing_label->hide();
}

// The timer starts once the reload has returned and needs the event loop to fire. With the bar as
// its context, it is dropped if the bar is destroyed first.
void ReportPeriodBar::hide_processing_later() { QTimer::singleShot(100, this, &ReportPeriodBar::hide_processing); }

// isVisible() also needs the bar's own window to be showing, so this is false in a hidden page
// even after show_processing().
bool ReportPeriodBar::processing_shown() const { return processing_label->isVisible(); }
