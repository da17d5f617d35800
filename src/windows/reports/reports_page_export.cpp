// The reports page's export and print of the report on screen.
#include "windows/reports/reports_page.h"

#include "core/error_text.h"
#include "documents/import_export.h"
#include "documents/user_interaction.h"

#include <QTabWidget>

#include <exception>

// Hands the report of the current tab to the CSV, PDF or print helper. The tab supplies its own
// table; the page adds company, period and title, and converts the cells. The index is checked
// before it picks from _tabs, as it is -1 without a current tab. Nothing is returned for a missing
// report and also after a failure, which has then shown its own box.
std::optional<reports::ExportTable> ReportsPage::get_current_report_data()
{
    const int index = tabs->currentIndex();
    if (index < 0 || index > 3)
        return std::nullopt;
    try {
        return _tabs()[index]->export_table();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to get report data:\n") + error_text(error));
        return std::nullopt;
    }
}

namespace {

// Wraps the finished text of the cells and converts nothing to numbers, so the output reads as the
// report does. Row order stays, which the kept-with-above marks in print_options depend on.
TableRows table_rows(const QVector<QStringList>& rows)
{
    TableRows table;
    table.reserve(rows.size());
    for (const QStringList& row : rows) {
        QVariantList cells;
        for (const QString& cell : row)
            cells << cell;
        table << cells;
    }
    return table;
}

// The period stands under the report's name, and an account heading with its first lines.
TablePrintOptions print_options(const reports::ExportTable& table)
{
    TablePrintOptions options;
    options.title_lines = true;
    options.kept_with_above = table.kept_with_above;
    return options;
}

}  // namespace

void ReportsPage::export_csv()
{
    const std::optional<reports::ExportTable> table = get_current_report_data();
    if (!table) {
        user_interaction().warning(this, QStringLiteral("Export"), QStringLiteral("No data to export."));
        return;
    }
    // The index was in range when the table was built, so the cast is valid as long as ReportTab
    // follows the tab order.
    const auto tab = static_cast<reports::ReportTab>(tabs->currentIndex());
    // The heading lines are part of the rows here, so no separate headers are passed.
    ImportExportHelper::export_to_csv(
        table_rows(reports::report_csv_rows(tab, get_company_name(), get_date_range_string(), *table)), std::nullopt,
        QString(), this);
}

void ReportsPage::export_pdf()
{
    const std::optional<reports::ExportTable> table = get_current_report_data();
    if (!table) {
        user_interaction().warning(this, QStringLiteral("Export"), QStringLiteral("No data to export."));
        return;
    }
    const auto tab = static_cast<reports::ReportTab>(tabs->currentIndex());
    // The title takes the bar's dates themselves, not the "yyyy-MM-dd" text that a report request
    // carries.
    const QString title = reports::report_document_title(tab, get_company_name(), period_bar_->from(), period_bar_->to());
    ImportExportHelper::export_to_pdf(table_rows(table->rows), table->headers, title, QString(), this, QString(),
                                      print_options(*table));
}

// Shares title, headers and options with export_pdf; keep the two in step so that paper and PDF
// look alike.
void ReportsPage::print_data()
{
    const std::optional<reports::ExportTable> table = get_current_report_data();
    if (!table) {
        user_interaction().warning(this, QStringLiteral("Print"), QStringLiteral("No data to print."));
        return;
    }
    const auto tab = static_cast<reports::ReportTab>(tabs->currentIndex());
    const QString title = reports::report_document_title(tab, get_company_name(), period_bar_->from(), period_bar_->to());
    ImportExportHelper::print_data(table_rows(table->rows), table->headers, title, this, print_options(*table));
}
