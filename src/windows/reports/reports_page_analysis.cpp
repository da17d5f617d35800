// The reports page's balance-sheet difference analysis and the export of the report on screen.
#include "windows/reports/reports_page.h"

#include "core/error_text.h"
#include "documents/import_export.h"
#include "documents/user_interaction.h"
#include "services/reports/report_rows.h"
#include "windows/reports/balance_sheet_analysis_dialog.h"
#include "widgets/report_tree_model.h"

#include <QDateEdit>
#include <QTabWidget>

#include <exception>

// Explains a balance sheet that does not balance and sends the report on screen to CSV, PDF or the
// printer. The difference analysis reads the database, shows a modal dialog and then runs the
// repair chosen there; if the analysis throws, an error box replaces the dialog and no repair
// runs. The three outputs share one path: get_current_report_data supplies the table, table_rows
// converts its cells, and the import/export helper writes it. An empty result stops an output with
// a warning.
void ReportsPage::show_balance_sheet_difference_details(double difference, double current_year_result,
                                                        const QString& from, const QString& to, double assets,
                                                        double liabilities, double equity, double net_assets)
{
    // Filled by position, so the order must follow the struct's fields. The same figures feed the
    // analysis, the heading and the text, which keeps the dialog in line with the report it was
    // opened from.
    const reports::BalanceSheetShown shown{difference, current_year_result, from,   to,
                                           assets,     liabilities,         equity, net_assets};
    reports::BalanceSheetAnalysis analysis;
    try {
        analysis = reports::analyse_balance_sheet(*db, shown);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to analyse the balance sheet:\n") + error_text(error));
        return;
    }
    // Declared outside the block below because the choice has to outlive the dialog it is read
    // from. With None, neither repair branch runs.
    BalanceSheetAnalysisDialog::Repair repair = BalanceSheetAnalysisDialog::Repair::None;
    {
        BalanceSheetAnalysisDialog dialog(reports::balance_sheet_analysis_heading(analysis, shown),
                                          reports::balance_sheet_analysis_text(analysis, shown),
                                          analysis.offers_missing_entries(), analysis.offers_orphan_repair(), this);
        dialog.exec();
        repair = dialog.chosen_repair();
    }
    // The dialog is gone before a repair asks or reports anything.
    if (repair == BalanceSheetAnalysisDialog::Repair::FixMissingEntries)
        fix_missing_receipt_payment_journals();
    else if (repair == BalanceSheetAnalysisDialog::Repair::FixOrphanInterbank)
        fix_orphan_interbank_journals();
}

// Nothing is returned both when no tab is current and when building the table failed; in the
// second case an error box has been shown already.
std::optional<reports::ExportTable> ReportsPage::get_current_report_data()
{
    const int index = tabs->currentIndex();
    ReportTreeModel* models[] = {gl_model, tb_model, pl_model, bs_model};
    // Tested before the index is used: a tab widget without a current tab gives -1, and the list
    // has four entries, 0 to 3.
    if (index < 0 || index > 3)
        return std::nullopt;
    try {
        // The export takes every row, the general ledger's lines of accounts never opened too.
        reports::ensure_all_children(models[index]->tree());
        // The cast needs ReportTab to number the reports in tab order, so moving a tab means
        // changing both.
        return reports::export_table(models[index]->tree(), static_cast<reports::ReportTab>(index),
                                     reports::home_report_symbol(*db));
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to get report data:\n") + error_text(error));
        return std::nullopt;
    }
}

namespace {

// Cells go over as the text the report wrote, so a figure keeps its formatting and is not handed
// on as a number. Two rows of three cells become two lists of three; no rows give an empty table.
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

// An empty table stops here with a warning, before the helper is called.
void ReportsPage::export_csv()
{
    const std::optional<reports::ExportTable> table = get_current_report_data();
    if (!table) {
        user_interaction().warning(this, QStringLiteral("Export"), QStringLiteral("No data to export."));
        return;
    }
    // A table was returned, so the index is known to lie between 0 and 3 and the cast names a real
    // report.
    const auto tab = static_cast<reports::ReportTab>(tabs->currentIndex());
    // Company and period are passed into report_csv_rows and travel as part of the rows, so the
    // separate header argument stays empty, unlike in the PDF and print calls.
    ImportExportHelper::export_to_csv(
        table_rows(reports::report_csv_rows(tab, get_company_name(), get_date_range_string(), *table)), std::nullopt,
        QString(), this);
}

// Takes the column headers apart from the rows and puts company and period into the document
// title, where the CSV has them among its rows.
void ReportsPage::export_pdf()
{
    const std::optional<reports::ExportTable> table = get_current_report_data();
    if (!table) {
        user_interaction().warning(this, QStringLiteral("Export"), QStringLiteral("No data to export."));
        return;
    }
    const auto tab = static_cast<reports::ReportTab>(tabs->currentIndex());
    ImportExportHelper::export_to_pdf(table_rows(table->rows), table->headers,
                                      reports::report_document_title(tab, get_company_name(), from_date->date(), to_date->date()),
                                      QString(), this, QString(), print_options(*table));
}

// Uses the same rows, headers and print options as the PDF, so a change to one layout belongs in
// the other too.
void ReportsPage::print_data()
{
    const std::optional<reports::ExportTable> table = get_current_report_data();
    if (!table) {
        user_interaction().warning(this, QStringLiteral("Print"), QStringLiteral("No data to print."));
        return;
    }
    const auto tab = static_cast<reports::ReportTab>(tabs->currentIndex());
    ImportExportHelper::print_data(table_rows(table->rows), table->headers,
                                   reports::report_document_title(tab, get_company_name(), from_date->date(), to_date->date()),
                                   this, print_options(*table));
}
