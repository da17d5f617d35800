/*
 * Shows two debtors reports on sub-tabs: balances aged by customer, and the invoices outstanding
 * at a chosen date. Choosing a sub-tab loads its report, and load does the same for the one in
 * view. A load stores the full result in a member and calls the matching filter method, which
 * redraws the table for the current search text; typing therefore redraws without loading the
 * report again. A load that throws empties both the stored data and the table before the warning
 * appears.
 */
#include "windows/sales_ledger/debtors_reports_tab.h"

#include "core/app_clock.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/sales/debtors_report.h"
#include "widgets/aged_report.h"
#include "widgets/report_table_item.h"
#include "windows/base_page.h"
#include "windows/page_style.h"
#include "windows/sales_ledger/document_tab_parts.h"

#include <QBrush>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// Filled by position, so the order must follow the fields of AgedReportTexts. The table and the
// drill-down both take these words and so name things alike.
const AgedReportTexts kAgedTexts{QStringLiteral("Customer"),
                                 QStringLiteral("Invoice #"),
                                 QStringLiteral("Invoices"),
                                 QStringLiteral("No Invoices"),
                                 QStringLiteral("No invoices found for this selection."),
                                 true,
                                 false};

// A QFont at namespace scope would be built before the application object, which Qt wants in place
// before fonts are used; the function builds one on demand.
QFont bold_font() { return QFont(QStringLiteral("Arial"), 10, QFont::Bold); }

}  // namespace

DebtorsReportsTab::DebtorsReportsTab(BasePage& page) : page(page)
{
    const LedgerReportsTab parts =
        build_ledger_reports_tab(QStringLiteral("Aging Debtors"), QStringLiteral("Search customers..."),
                                 QStringLiteral("Historic Debtors"), QStringLiteral("Search customers or invoices..."),
                                 this);
    // The shared builder creates the widgets. These members are set before any signal is
    // connected, because the handlers reach the widgets through them.
    reports_sub_tabs = parts.sub_tabs;
    aging_search_input = parts.aging_search;
    aging_debtors_table = parts.aging_table;
    historic_date_input = parts.historic_date;
    historic_search_input = parts.historic_search;
    historic_debtors_table = parts.historic_table;
    connect(aging_search_input, &QLineEdit::textChanged, this, [this] { filter_aging_debtors(); });
    connect(aging_debtors_table, &QTableWidget::cellDoubleClicked, this, &DebtorsReportsTab::show_aging_drill_down);
    // The historic report loads when the date is finished as well as from the button.
    on_as_of_date_finished(historic_date_input, this, [this] { load_historic_debtors_report(); });
    connect(parts.load_report, &QPushButton::clicked, this, [this] { load_historic_debtors_report(); });
    connect(historic_search_input, &QLineEdit::textChanged, this, [this] { filter_historic_debtors(); });
    // Connected once the sub-tabs exist, so adding them starts no load; the first one comes from
    // load or from the user changing sub-tab.
    connect(reports_sub_tabs, &QTabWidget::currentChanged, this, &DebtorsReportsTab::on_reports_sub_tab_changed);
    for (QTableWidget* table : {aging_debtors_table, historic_debtors_table})
        make_table_responsive(table);
    measure_few_rows(historic_debtors_table);
}

// Calls the handler directly, because currentChanged is not emitted when the selected sub-tab
// stays the same.
void DebtorsReportsTab::load() { on_reports_sub_tab_changed(reports_sub_tabs->currentIndex()); }

void DebtorsReportsTab::on_reports_sub_tab_changed(int index)
{
    // The report is chosen by title, so these texts must equal the ones given in the constructor,
    // while the order of the sub-tabs does not matter. An index of -1 has an empty title and loads
    // nothing.
    const QString title = reports_sub_tabs->tabText(index);
    if (title == QLatin1String("Aging Debtors"))
        load_aging_debtors_report();
    else if (title == QLatin1String("Historic Debtors"))
        load_historic_debtors_report();
}

void DebtorsReportsTab::load_aging_debtors_report()
{
    try {
        all_aging_data = sales::load_aging_debtors(*page.db, app_clock::now().date());
        filter_aging_debtors();
    } catch (const std::exception& error) {
        // Clearing the table alone would not be enough: the next search would draw the rows of the
        // earlier load again.
        all_aging_data.clear();
        aging_debtors_table->setRowCount(0);
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to load aging debtors report:\n") + error_text(error));
    }
}

void DebtorsReportsTab::filter_aging_debtors()
{
    fill_aged_table(aging_debtors_table, all_aging_data,
                    aging::search_aged_parties(all_aging_data, aging_search_input->text()), report_money(*page.db),
                    kAgedTexts);
}

void DebtorsReportsTab::show_aging_drill_down(int row, int column)
{
    // Passes the full data, not just the customers the search leaves, along with the cell that was
    // double-clicked.
    open_aged_drill_down(this, aging_debtors_table, row, column, all_aging_data, kAgedTexts, report_money(*page.db));
}

void DebtorsReportsTab::load_historic_debtors_report()
{
    const std::optional<QString> as_of = read_as_of_date(this, historic_date_input);
    // Without a usable date the method stops before loading, and the previous report stays as it
    // was.
    if (!as_of)
        return;
    try {
        all_historic_data = sales::load_historic_debtors(*page.db, *as_of);
        filter_historic_debtors();
    } catch (const std::exception& error) {
        all_historic_data.clear();
        historic_debtors_table->clearSpans();
        historic_debtors_table->setRowCount(0);
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to load historic debtors report:\n") + error_text(error));
    }
}

void DebtorsReportsTab::filter_historic_debtors()
{
    QTableWidget* table = historic_debtors_table;
    // These are positions in all_historic_data, not copies, so they hold only until the next load
    // replaces that data.
    const QVector<int> shown = aging::search_historic_documents(all_historic_data, historic_search_input->text());
    const auto money = report_money(*page.db);
    // With sorting on, QTableWidget may move a row as soon as a cell is set in the sorted column,
    // and the remaining cells would land in another row. The earlier setting is put back on both
    // ways out.
    const bool sorting = table->isSortingEnabled();
    table->setSortingEnabled(false);
    // An earlier empty result leaves row 0 merged across seven columns, which would hide the cells
    // of the first invoice.
    table->clearSpans();
    table->setRowCount(0);
    table->setColumnCount(7);
    table->setHorizontalHeaderLabels({QStringLiteral("Customer"), QStringLiteral("Invoice #"),
                                      QStringLiteral("Invoice Date"), QStringLiteral("Due Date"),
                                      QStringLiteral("Outstanding"), QStringLiteral("Last Payment"),
                                      QStringLiteral("Days Overdue")});
    if (shown.isEmpty()) {
        table->setRowCount(1);
        auto* nothing = new QTableWidgetItem(QStringLiteral("No data to report"));
        nothing->setTextAlignment(Qt::AlignCenter);
        nothing->setFont(bold_font());
        table->setItem(0, 0, nothing);
        table->setSpan(0, 0, 1, 7);
        table->setSortingEnabled(sorting);
        return;
    }
    // One row more than the invoices, for the total: three invoices fill rows 0 to 2, and `row`
    // ends at 3, where the total goes.
    table->setRowCount(shown.size() + 1);
    double total = 0.0;
    int row = 0;
    for (const int position : shown) {
        const aging::HistoricDocument& invoice = all_historic_data.at(position);
        total += invoice.outstanding;
        // The cells follow the header order, and the code below relies on index 6 being the days
        // overdue. Dates and figures are given both as shown text and as the raw value behind it.
        // An invoice with no payment shows "None" over an empty value.
        const QVector<ReportTableItem*> cells = {
            new ReportTableItem(invoice.party_code + QStringLiteral(" - ") + invoice.party_name),
            new ReportTableItem(invoice.number),
            ReportTableItem::date_cell(format_date_for_display(invoice.date), invoice.date),
            ReportTableItem::date_cell(format_date_for_display(invoice.due_date), invoice.due_date),
            new ReportTableItem(money(invoice.outstanding), invoice.outstanding),
            invoice.last_payment.isEmpty()
                ? new ReportTableItem(QStringLiteral("None"), QString())
                : ReportTableItem::date_cell(format_date_for_display(invoice.last_payment), invoice.last_payment),
            new ReportTableItem(QString::number(invoice.days_overdue), invoice.days_overdue)};
        for (int column = 0; column < cells.size(); ++column)
            table->setItem(row, column, cells.at(column));
        QTableWidgetItem* days = table->item(row, 6);
        // 5 days overdue is red, -3 dark green and 0 black.
        if (invoice.days_overdue > 0)
            days->setForeground(QBrush(Qt::red));
        else if (invoice.days_overdue < 0)
            days->setForeground(QBrush(Qt::darkGreen));
        else
            days->setForeground(QBrush(Qt::black));
        ++row;
    }
    for (int column = 0; column < 7; ++column) {
        // The sum covers only the invoices the search leaves, so it changes with the search text.
        // It stands under Outstanding, column 4; the other cells apart from the label are blank
        // but still created.
        auto* cell = ReportTableItem::total_cell(column == 0   ? QStringLiteral("TOTAL")
                                                 : column == 4 ? money(total)
                                                               : QString());
        cell->setFont(bold_font());
        table->setItem(row, column, cell);
    }
    // Switching sorting on sorts at once, so it waits until the total row is complete.
    table->setSortingEnabled(sorting);
    table->resizeColumnsToContents();
}
