#pragma once

#include "services/reports/report_rows.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The report on screen as a table for CSV, PDF and print: the rows the search leaves visible
// (collapsed rows count), each report's own choice of rows and columns, figures cleaned of
// currency signs and thousands separators so that they read back as numbers.
namespace reports {

// The tabs of the reports page, in their order.
enum class ReportTab { GeneralLedger = 0, TrialBalance = 1, ProfitLoss = 2, BalanceSheet = 3 };

// "General Ledger", "Trial Balance", "Profit & Loss", "Balance Sheet".
QString report_name(ReportTab tab);

struct ExportTable {
    QStringList headers;
    QVector<QStringList> rows;
    // Rows a printed page keeps with the row above them (indices into `rows`): the first two
    // lines under a general ledger account, so that its heading never ends a page alone.
    QVector<int> kept_with_above;
};

// A text holding a digit loses "£", "$", "€" and "," and is trimmed; the home currency's sign in
// front of a figure goes too. Other texts stay as they are, commas and all.
QString clean_export_cell(const QString& text, const QString& home_symbol);

// Nothing when the tree is empty or no row qualifies.
std::optional<ExportTable> export_table(const ReportTree& tree, ReportTab tab, const QString& home_symbol);

// The CSV file's rows: "Report:", "Company:" and "Period:" each with its text, an empty row, the
// titles, then the rows with "✓" and "✗" written out.
QVector<QStringList> report_csv_rows(ReportTab tab, const QString& company, const QString& period,
                                     const ExportTable& table);

// The report's name, " - ", the company, a line feed and the period ("Period: 01/01/2025 to
// 31/12/2025"); a balance sheet stands as at its date ("As at 31/12/2025").
QString report_document_title(ReportTab tab, const QString& company, const QDate& from, const QDate& to);

}  // namespace reports
