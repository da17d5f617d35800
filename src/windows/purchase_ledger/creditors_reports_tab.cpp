/*
 * Shows what is owed to suppliers in two reports: one aged as of today, one as it stood on a
 * chosen date. Opening a sub-tab loads its report into a list kept by the tab, and the table is
 * filled from that list. Typing in a search box only filters the kept list again. A failed load
 * empties both list and table, so old figures do not stay beside an error message.
 */
#include "windows/purchase_ledger/creditors_reports_tab.h"

#include "core/app_clock.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/purchase/creditors_report.h"
#include "widgets/aged_report.h"
#include "widgets/report_table_item.h"
#include "windows/base_page.h"
#include "windows/page_style.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>

namespace {

// Shared by the aged table and its drill-down, so both speak of bills in the same words. The
// values are matched by position; keep their order.
const AgedReportTexts kAgedTexts{QStringLiteral("Supplier"),
                                 QStringLiteral("Bill #"),
                                 QStringLiteral("Bills"),
                                 QStringLiteral("No Bills"),
                                 QStringLiteral("No bills found for this selection."),
                                 false,
                                 true,
                                 false};

// Red above zero, dark green otherwise.
QBrush owed_colour(double value) { return QBrush(value > 0 ? QColor(Qt::red) : QColor(Qt::darkGreen)); }

}  // namespace

CreditorsReportsTab::CreditorsReportsTab(BasePage& page) : page(page)
{
    const LedgerReportsTab parts =
        build_ledger_reports_tab(QStringLiteral("Aging Creditors"), QStringLiteral("Search suppliers..."),
                                 QStringLiteral("Historic Creditors"), QStringLiteral("Search suppliers or bills..."),
                                 this);
    reports_sub_tabs = parts.sub_tabs;
    aging_search_input = parts.aging_search;
    aging_creditors_table = parts.aging_table;
    historic_date_input = parts.historic_date;
    historic_search_input = parts.historic_search;
    historic_creditors_table = parts.historic_table;
    connect(aging_search_input, &QLineEdit::textChanged, this, [this] { filter_aging_creditors(); });
    connect(aging_creditors_table, &QTableWidget::cellDoubleClicked, this,
            &CreditorsReportsTab::show_aging_creditors_drill_down);
    // Finishing the date and pressing the load button lead to the same load, so either is enough.
    on_as_of_date_finished(historic_date_input, this, [this] { load_historic_creditors_report(); });
    connect(parts.load_report, &QPushButton::clicked, this, [this] { load_historic_creditors_report(); });
    connect(historic_search_input, &QLineEdit::textChanged, this, [this] { filter_historic_creditors(); });
    // Connected last, after the sub-tabs exist, so building them loads nothing; the first report
    // waits for load().
    connect(reports_sub_tabs, &QTabWidget::currentChanged, this, &CreditorsReportsTab::on_reports_sub_tab_changed);
}

// Goes the same way as a change of sub-tab, so only the report in front is read from the database.
void CreditorsReportsTab::load() { on_reports_sub_tab_changed(reports_sub_tabs->currentIndex()); }

void CreditorsReportsTab::on_reports_sub_tab_changed(int index)
{
    // The report is chosen by its title, so these texts must equal those given in the constructor.
    // Another title, or the empty one of an index out of range, loads nothing.
    const QString title = reports_sub_tabs->tabText(index);
    if (title == QLatin1String("Aging Creditors"))
        load_aging_creditors_report();
    else if (title == QLatin1String("Historic Creditors"))
        load_historic_creditors_report();
}

void CreditorsReportsTab::load_aging_creditors_report()
{
    try {
        all_aging_creditors_data = purchase::load_aging_creditors(*page.db, app_clock::now().date());
        // Inside the try, so an error while filling the table is handled like a failed load.
        filter_aging_creditors();
    } catch (const std::exception& error) {
        // The list is emptied along with the table; otherwise the next letter typed in the search
        // box would bring the old rows back.
        all_aging_creditors_data.clear();
        aging_creditors_table->setRowCount(0);
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to load aging creditors report:\n") + error_text(error));
    }
}

void CreditorsReportsTab::filter_aging_creditors()
{
    // Gets the full list as well as the search result, which is worked out anew from the list at
    // each call.
    fill_aged_table(aging_creditors_table, all_aging_creditors_data,
                    aging::search_aged_parties(all_aging_creditors_data, aging_search_input->text()), report_money(*page.db),
                    kAgedTexts);
}

void CreditorsReportsTab::show_aging_creditors_drill_down(int row, int column)
{
    // Hands over the complete list, not the filtered one, together with the cell that was
    // double-clicked.
    open_aged_drill_down(this, aging_creditors_table, row, column, all_aging_creditors_data, kAgedTexts, report_money(*page.db));
}

void CreditorsReportsTab::load_historic_creditors_report()
{
    const std::optional<QString> as_of = read_as_of_date(this, historic_date_input);
    // Without a usable date the method stops before touching anything, and the report shown before
    // stays.
    if (!as_of)
        return;
    try {
        all_historic_creditors_data = purchase::load_historic_creditors(*page.db, *as_of);
        filter_historic_creditors();
    } catch (const std::exception& error) {
        // As with the aged report, list and table are emptied together so that a search cannot
        // revive old rows.
        all_historic_creditors_data.clear();
        historic_creditors_table->setRowCount(0);
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to load historic creditors report:\n") + error_text(error));
    }
}

void CreditorsReportsTab::filter_historic_creditors()
{
    QTableWidget* table = historic_creditors_table;
    // The result holds positions in the kept list, so it is valid only until the next load
    // replaces that list.
    const QVector<int> shown =
        aging::search_historic_documents(all_historic_creditors_data, historic_search_input->text());
    const auto money = report_money(*page.db);
    const bool sorting = table->isSortingEnabled();
    // With sorting on, the table could move a row as soon as its sort column is set, and the
    // remaining cells would land in another bill's row.
    table->setSortingEnabled(false);
    table->setRowCount(0);
    table->setColumnCount(7);
    table->setHorizontalHeaderLabels({QStringLiteral("Supplier"), QStringLiteral("Bill #"), QStringLiteral("Bill Date"),
                                      QStringLiteral("Due Date"), QStringLiteral("Outstanding Balance"),
                                      QStringLiteral("Paid Date"), QStringLiteral("Days Overdue")});
    // One row more than the bills found, for the total: 12 bills give 13 rows, with the total at
    // index 12. A search without a match leaves only the total, at zero.
    table->setRowCount(shown.size() + 1);
    double total = 0.0;
    int row = 0;
    for (const int position : shown) {
        const aging::HistoricDocument& bill = all_historic_creditors_data.at(position);
        // Adds up only the bills shown, so the total follows the search.
        total += bill.outstanding;
        // Money and days carry their raw number beside the text, and date cells the stored date
        // beside the displayed one. The order must match the header labels, since columns 4 and 6
        // are addressed by number below.
        const QVector<ReportTableItem*> cells = {
            new ReportTableItem(bill.party_code + QStringLiteral(" - ") + bill.party_name),
            new ReportTableItem(bill.number),
            ReportTableItem::date_cell(format_date_for_display(bill.date), bill.date),
            ReportTableItem::date_cell(format_date_for_display(bill.due_date), bill.due_date),
            new ReportTableItem(money(bill.outstanding), bill.outstanding),
            ReportTableItem::date_cell(format_date_for_display(bill.last_payment), bill.last_payment),
            new ReportTableItem(QString::number(bill.days_overdue), bill.days_overdue)};
        // The table takes ownership of each item it is given, so the cells are not deleted here.
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, cells.at(column));
        table->item(row, 4)->setForeground(owed_colour(bill.outstanding));
        // 0 days overdue is dark green, 1 day is red; the same rule colours the balance.
        table->item(row, 6)->setForeground(owed_colour(static_cast<double>(bill.days_overdue)));
        ++row;
    }
    QFont bold;
    bold.setBold(true);
    const QBrush grey(QColor(211, 211, 211));
    // By now row equals shown.size(), the extra row. All seven cells are created so that the grey
    // runs across the full width; only the label and the sum carry text and bold type.
    for (int column = 0; column < 7; ++column) {
        auto* cell =
            ReportTableItem::total_cell(column == 0 ? QStringLiteral("TOTAL") : column == 4 ? money(total) : QString());
        cell->setBackground(grey);
        if (column == 0 || column == 4)
            cell->setFont(bold);
        table->setItem(row, column, cell);
    }
    // The sum at zero keeps the default colour.
    if (std::abs(total) > 0.0)
        table->item(row, 4)->setForeground(owed_colour(total));
    // Puts back the setting found at the start; if sorting was on, the finished rows are sorted
    // now.
    table->setSortingEnabled(sorting);
    // Comes last because the widths are taken from the final texts, the total included.
    table->resizeColumnsToContents();
}
