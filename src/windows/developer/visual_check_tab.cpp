// The "Visual Check" tab: key figures of one financial-year period side by side, one column for
// each area of the program that shows them.
#include "core/amount_text.h"
#include "core/console.h"
#include "core/error_text.h"
#include "core/file_paths.h"
#include "documents/import_export.h"
#include "documents/user_interaction.h"
#include "services/developer/data_audit.h"
#include "services/developer/visual_check.h"
#include "storage/database.h"
#include "storage/money.h"
#include "windows/base_page.h"
#include "windows/developer/developer_tab_parts.h"
#include "windows/developer/visual_check_tab.h"

#include <QBrush>
#include <QColor>
#include <QDateEdit>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shows a grid of metrics by program area for one year, and lets the user step through the years,
// return to the year end and export the grid. Two optional values drive it, the year-end date and
// the chosen year: navigation changes the year, _update_visual_year_period turns the pair into
// From and To dates, and update_visual_check reads those dates to compute the figures. The
// constructor only lays out the grid with N/A cells; the period and the figures come from later
// calls. The PDF export takes the cells as they stand and computes no figures.
const QString kShownDate = QStringLiteral("dd/MM/yyyy");
// The form in which the period goes to compute_figures, while kShownDate is for the screen and the
// PDF title: 31 March 2024 is "2024-03-31" here and "31/03/2024" there.
const QString kIsoDate = QStringLiteral("yyyy-MM-dd");
const QColor kGrey(QStringLiteral("#f0f0f0"));

// Makes a new item on each call because a QTableWidget owns its items and one item cannot sit in
// two cells.
QTableWidgetItem* not_available()
{
    auto* item = new QTableWidgetItem(QStringLiteral("N/A"));
    item->setBackground(kGrey);
    return item;
}

}  // namespace

VisualCheckTab::VisualCheckTab(BasePage& page, const QString& default_currency) : page(page), default_currency(default_currency)
{
    QWidget* tab = this;
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);

    auto* intro = new QLabel(QStringLiteral(
        "Visual Check\n"
        "This grid shows key figures side-by-side from different areas of the app.\n"
        "It does not perform any extra calculations – it is intended only as a visual\n"
        "sanity check. Values marked N/A are not available for that area."));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addWidget(developer_database_label(page));

    auto* buttons = new QHBoxLayout;
    auto* previous = new QPushButton(QStringLiteral("◀ Prev Year"));
    connect(previous, &QPushButton::clicked, this, [this] { _shift_visual_year(-1); });
    visual_ye_button = new QPushButton(QStringLiteral("YE"));
    connect(visual_ye_button, &QPushButton::clicked, this, &VisualCheckTab::_navigate_visual_to_year_end);
    auto* next = new QPushButton(QStringLiteral("Next Year ▶"));
    connect(next, &QPushButton::clicked, this, [this] { _shift_visual_year(1); });
    auto* export_pdf = new QPushButton(QStringLiteral("Export PDF"));
    export_pdf->setToolTip(QStringLiteral("Export Visual Check grid to PDF"));
    connect(export_pdf, &QPushButton::clicked, this, &VisualCheckTab::export_visual_check_pdf);
    buttons->addWidget(previous);
    buttons->addWidget(visual_ye_button);
    buttons->addWidget(next);
    buttons->addStretch();
    buttons->addWidget(export_pdf);
    layout->addLayout(buttons);

    auto* period = new QHBoxLayout;
    const auto date_field = [] {
        auto* field = new QDateEdit;
        field->setDisplayFormat(kShownDate);
        field->setCalendarPopup(true);
        return field;
    };
    // The fields hold the period itself: update_visual_check and the PDF title read the dates from
    // here, and stepping the year overwrites them.
    visual_from_date = date_field();
    visual_to_date = date_field();
    period->addWidget(new QLabel(QStringLiteral("From:")));
    period->addWidget(visual_from_date);
    period->addWidget(new QLabel(QStringLiteral("To:")));
    period->addWidget(visual_to_date);
    period->addStretch();
    layout->addLayout(period);

    // The order has to agree with the rows place_figures returns, since update_visual_check pairs
    // them by index. The debit and credit check must stay last, because the last row returned is
    // the one tested for being out of balance.
    const QStringList metrics = {
        QStringLiteral("Total revenue"),        QStringLiteral("Total expenditures"),
        QStringLiteral("Net profit"),           QStringLiteral("Forex Gain/Loss"),
        QStringLiteral("Bank balances"),        QStringLiteral("Debtors"),
        QStringLiteral("Creditors"),            QStringLiteral("Profit after tax"),
        QStringLiteral("Fixed Assets"),         QStringLiteral("Current Assets"),
        QStringLiteral("Current Liabilities"),  QStringLiteral("Retained P&L b/f 7001"),
        QStringLiteral("CY P&L 7002"),          QStringLiteral("Dr = Cr check")};
    // Column 0 holds the metric, columns 1 to 8 the areas and column 9 the match status. A new
    // area means changing this count, the headings, the widths and the fixed column 9 in
    // update_visual_check together.
    visual_table = new QTableWidget(metrics.size(), 10);
    visual_table->setHorizontalHeaderLabels({QStringLiteral("Metric"), QStringLiteral("Dashboard"),
                                             QStringLiteral("Banking"), QStringLiteral("Sales Ledger"),
                                             QStringLiteral("Purchase Ledger"), QStringLiteral("GL"),
                                             QStringLiteral("TB"), QStringLiteral("P&L"), QStringLiteral("BS"),
                                             QStringLiteral("Match Status")});
    visual_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    visual_table->verticalHeader()->setVisible(false);
    QHeaderView* header = visual_table->horizontalHeader();
    header->setMinimumSectionSize(90);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The last column takes up the spare width, so its entry in the widths below does not fix its
    // size.
    header->setStretchLastSection(true);
    const int widths[] = {185, 115, 95, 105, 125, 95, 95, 95, 95, 105};
    for (int column = 0; column < 10; ++column)
        visual_table->setColumnWidth(column, widths[column]);
    for (int row = 0; row < metrics.size(); ++row) {
        visual_table->setItem(row, 0, new QTableWidgetItem(metrics.at(row)));
        for (int column = 1; column < 10; ++column)
            visual_table->setItem(row, column, not_available());
    }
    layout->addWidget(visual_table, 1);
}

// Leaves visual_current_year_end set whether or not the database can be read. The callers rely on
// this, as they dereference it straight afterwards.
void VisualCheckTab::_load_visual_year_end()
{
    try {
        // The database is opened here if it is not open yet, so the tab can load its year end
        // before anything else has connected.
        if (!page.db->is_open())
            page.db->connect();
        visual_current_year_end = visual_check::load_year_end(*page.db, QDate::currentDate());
        console::print(QStringLiteral("Visual Check: Loaded year-end date from %1 database: %2")
                           .arg(is_demo_database_path(page.db->db_path()) ? QStringLiteral("Demo") : QStringLiteral("Live"),
                                visual_current_year_end->toString(kShownDate)));
    } catch (const std::exception& error) {
        // If the load fails, the year is taken to end on 31 December of the current calendar year.
        visual_current_year_end = QDate(QDate::currentDate().year(), 12, 31);
        console::print(QStringLiteral("Error loading visual year-end date: ") + error_text(error));
    }
}

// Reads the year end afresh and goes back to its year, dropping any year reached with the buttons.
// It sets the dates but not the figures, so update_visual_check has to follow.
void VisualCheckTab::_setup_visual_year_period()
{
    if (!visual_from_date || !visual_to_date)
        return;
    _load_visual_year_end();
    visual_current_year = visual_current_year_end->year();
    _update_visual_year_period();
}

// Puts the period for the chosen year into the date fields and its end date on the YE button.
// Without a year end it changes nothing; without a chosen year it starts from the year end's own.
void VisualCheckTab::_update_visual_year_period()
{
    if (!visual_current_year_end)
        return;
    if (!visual_current_year)
        visual_current_year = visual_current_year_end->year();
    const visual_check::Period period = visual_check::period_of_year(*visual_current_year_end, *visual_current_year);
    visual_from_date->setDate(period.from);
    visual_to_date->setDate(period.to);
    visual_ye_button->setText(QStringLiteral("YE ") + period.to.toString(kShownDate));
}

// Loads whatever is missing first, so the buttons work even if the period was never set up. With
// 2024 chosen, a step of -1 gives 2023. The dates must be set before update_visual_check, which
// reads them from the fields.
void VisualCheckTab::_shift_visual_year(int delta_years)
{
    if (!visual_current_year_end)
        _load_visual_year_end();
    if (!visual_current_year)
        visual_current_year = visual_current_year_end->year();
    visual_current_year = *visual_current_year + delta_years;
    _update_visual_year_period();
    update_visual_check();
}

// Returns to the year of the year end already held. The database is asked for it only if none has
// been loaded, so a changed setting is not picked up here.
void VisualCheckTab::_navigate_visual_to_year_end()
{
    if (!visual_current_year_end)
        _load_visual_year_end();
    visual_current_year = visual_current_year_end->year();
    _update_visual_year_period();
    update_visual_check();
}

void VisualCheckTab::update_visual_check()
{
    if (!visual_table || !visual_from_date || !visual_to_date)
        return;
    const QString home = data_audit::home_currency(*page.db, default_currency);
    // Starts as the home currency itself, so the amounts still carry a currency if the symbol
    // lookup throws.
    QString symbol = home;
    try {
        symbol = currency_symbol(*page.db, home);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error reading the currency symbol: ") + error_text(error));
    }
    const QString from = visual_from_date->date().toString(kIsoDate);
    const QString to = visual_to_date->date().toString(kIsoDate);
    console::print(QStringLiteral("Visual Check: period %1 to %2").arg(from, to));
    const visual_check::Figures figures = visual_check::compute_figures(*page.db, from, to);
    const QVector<visual_check::Row> rows = visual_check::place_figures(figures);

    // Painting is held back while the cells are replaced, so the grid is redrawn once at the end
    // rather than during the loop.
    visual_table->setUpdatesEnabled(false);
    // Bounded by both counts, so a difference between the returned rows and the table's rows does
    // not run past either.
    for (int row = 0; row < rows.size() && row < visual_table->rowCount(); ++row) {
        const bool dr_cr_row = row == rows.size() - 1;
        QStringList texts;
        for (int area = 0; area < visual_check::AreaCount; ++area) {
            // An empty value means the area does not show this metric and stays N/A. A zero is a
            // real figure and is shown as an amount.
            const std::optional<double>& value = rows.at(row).cells.at(area);
            QTableWidgetItem* item = not_available();
            if (value) {
                item->setText(format_money(*value, symbol));
                // The yellow warning colour is kept for the last row; in the other rows a figure
                // gets a white background whatever its value.
                const bool flagged = dr_cr_row && visual_check::is_out_of_balance(*value);
                item->setBackground(QColor(flagged ? QStringLiteral("#FFF59D") : QStringLiteral("#ffffff")));
            }
            // match_status gets the displayed texts, N/A included, instead of the numbers, so it
            // judges what the user sees.
            texts << item->text();
            // The table deletes the item it held in this cell, so repeated updates do not pile up
            // items. The shift by one skips the metric name.
            visual_table->setItem(row, area + 1, item);
        }
        const QString status = visual_check::match_status(texts);
        auto* status_item = new QTableWidgetItem(status);
        if (status == QLatin1String("N/A")) {
            status_item->setBackground(kGrey);
            status_item->setForeground(QColor(QStringLiteral("#666666")));
        } else {
            // A status other than "N/A" or "Match" is drawn in red, so new wording in match_status
            // would count as a mismatch here.
            const bool match = status == QLatin1String("Match");
            QFont bold = status_item->font();
            bold.setBold(true);
            status_item->setFont(bold);
            status_item->setForeground(QColor(match ? QStringLiteral("#2e7d32") : QStringLiteral("#c62828")));
            status_item->setBackground(QColor(match ? QStringLiteral("#c8e6c9") : QStringLiteral("#ffcdd2")));
        }
        visual_table->setItem(row, 9, status_item);
    }
    visual_table->setUpdatesEnabled(true);
}

// Copies headings and cells from the table, so the PDF holds the figures of the last update. The
// period in the title is read from the date fields at the time of export.
void VisualCheckTab::export_visual_check_pdf()
{
    if (!visual_table) {
        user_interaction().warning(this, QStringLiteral("Export"), QStringLiteral("Visual Check table not available."));
        return;
    }
    if (visual_table->rowCount() == 0) {
        user_interaction().warning(this, QStringLiteral("Export"), QStringLiteral("No data to export."));
        return;
    }
    QStringList headers;
    for (int column = 0; column < visual_table->columnCount(); ++column) {
        const QTableWidgetItem* item = visual_table->horizontalHeaderItem(column);
        const QString text = item ? item->text() : QString();
        // A column without a heading is named by its position counted from one: index 3 becomes
        // "Col 4".
        headers << (text.isEmpty() ? QStringLiteral("Col %1").arg(column + 1) : text);
    }
    TableRows rows;
    for (int row = 0; row < visual_table->rowCount(); ++row) {
        QVariantList cells;
        for (int column = 0; column < visual_table->columnCount(); ++column) {
            const QTableWidgetItem* item = visual_table->item(row, column);
            // A cell without an item becomes an empty string, which keeps each row as wide as the
            // headings.
            cells << (item ? item->text().trimmed() : QString());
        }
        rows << cells;
    }
    try {
        // Unlike in update_visual_check, a failed symbol lookup is not replaced by the currency
        // name: it ends the export with the error message below.
        const QString home = data_audit::home_currency(*page.db, default_currency);
        const QString title =
            QStringLiteral("Visual Check - %1 (Amounts in %2)\nPeriod: %3 to %4")
                .arg(is_demo_database_path(page.db->db_path()) ? QStringLiteral("Demo") : QStringLiteral("Live"),
                     currency_symbol(*page.db, home), visual_from_date->date().toString(kShownDate),
                     visual_to_date->date().toString(kShownDate));
        ImportExportHelper::export_to_pdf(rows, headers, title, QString(), this);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Export Error"),
                                    QStringLiteral("Failed to export PDF:\n") + error_text(error));
    }
}
