/*
 * Flattens a report tree into a table of texts and adds the headings for CSV and documents.
 * export_table first fixes the columns to keep, then walks the visible rows depth first and lets
 * each report's own rule, based on the account text, decide which are written. Headers, cells and
 * the balance sheet's total all follow the same column list, so they stay aligned. Cleaning
 * happens cell by cell, and the balance sheet's total is summed from the cleaned cells. The row
 * rules depend on the wording and letter case of the row texts the reports produce.
 */
#include "services/reports/report_export.h"

#include "services/reports/report_period.h"

#include <algorithm>
#include <functional>

namespace reports {

namespace {

bool has_digit(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

QString marks_written_out(QString text)
{
    text.replace(QStringLiteral("✓"), QStringLiteral("(Balanced)"));
    text.replace(QStringLiteral("✗"), QStringLiteral("(Unbalanced)"));
    return text;
}

// A category heading of the trial balance: letters, none of them lower case, and no digit.
bool is_heading_text(const QString& text)
{
    bool letter = false;
    for (const QChar c : text) {
        if (c.isDigit() || c.isLower())
            return false;
        letter = letter || c.isLetter();
    }
    // A grand total such as "TOTAL ✓" also has capitals and no digit, so texts starting with
    // "TOTAL" are kept from counting as headings.
    return letter && !text.startsWith(QStringLiteral("TOTAL"));
}

bool is_trial_balance_grand_total(const QString& upper)
{
    // Expects text already in upper case, which is why "Total (Balanced)" is matched here in
    // capitals. The marks are not ASCII, so the literals are read as UTF-8.
    for (const char* start : {"TOTAL ✓", "TOTAL ✗", "TOTAL (BALANCED)", "TOTAL (UNBALANCED)"})
        if (upper.startsWith(QString::fromUtf8(start)))
            return true;
    return false;
}

// Whether the trial balance writes a row, judged by its account text.
bool trial_balance_writes(const QString& text)
{
    if (text.isEmpty() || text.contains(QStringLiteral("[Temporary]")) || text.contains(QStringLiteral("FX Adjustment")))
        return false;
    const QString upper = text.toUpper();
    const bool grand_total = is_trial_balance_grand_total(upper);
    // Drops subtotals but lets the grand total through: "Total Assets" goes and "Total ✓" stays.
    // This comes before the digit test, so a subtotal with a digit in its name is dropped as well.
    if (upper.startsWith(QStringLiteral("TOTAL ")) && !grand_total)
        return false;
    if (is_heading_text(text))
        return false;
    return has_digit(text) || grand_total;
}

// Account rows pass by the digits of their code, and the summary rows, which may hold no digit, by
// name. The name test respects letter case, so a category header "TAXATION(P&L)" is not taken for
// the "Taxation(P&L)" summary. "Total Expenses" has no digit and is left out.
bool profit_loss_writes(const QString& text)
{
    for (const char* summary : {"Profit / (Loss) Before Tax", "Profit / (Loss) After Tax", "Taxation(P&L)", "Taxation (P&L)"})
        if (text.contains(QLatin1String(summary)))
            return true;
    return has_digit(text) && !text.trimmed().startsWith(QStringLiteral("Total "));
}

// Names and headings without a digit are left out. The prefix tests also drop totals and net
// assets lines that do hold one, such as a line with a year in it, so they are not added into the
// sums.
bool balance_sheet_writes(const QString& text)
{
    const QString trimmed = text.trimmed();
    return has_digit(text) && !trimmed.startsWith(QStringLiteral("Total ")) && !trimmed.startsWith(QStringLiteral("Net Assets"));
}

// Visits the rows the search left visible, depth first, each with the row it stands under (null
// at the top); a hidden row hides those below it.
void visit_visible(const std::vector<ReportRow>& rows, const ReportRow* parent,
                   const std::function<void(const ReportRow&, const ReportRow*)>& visit)
{
    for (const ReportRow& row : rows) {
        if (row.hidden)
            continue;
        visit(row, parent);
        visit_visible(row.children, &row, visit);
    }
}

// A cleaned cell read as a number; nothing counts 0.
double cell_amount(const QString& cleaned)
{
    bool ok = false;
    const double amount = QString(cleaned).remove(QLatin1Char(',')).toDouble(&ok);
    return ok ? amount : 0.0;
}

}  // namespace

QString report_name(ReportTab tab)
{
    switch (tab) {
    case ReportTab::GeneralLedger:
        return QStringLiteral("General Ledger");
    case ReportTab::TrialBalance:
        return QStringLiteral("Trial Balance");
    case ReportTab::ProfitLoss:
        return QStringLiteral("Profit & Loss");
    case ReportTab::BalanceSheet:
        return QStringLiteral("Balance Sheet");
    }
    return QString();
}

QString clean_export_cell(const QString& text, const QString& home_symbol)
{
    // Only texts with a digit: a description without one keeps its commas.
    if (!has_digit(text))
        return text;
    QString cleaned = text;
    // Removes the signs wherever they stand, so "£1,234.50" becomes "1234.50". The commas must be
    // gone before the home sign is tested below, because the remainder has to parse as a plain
    // number.
    for (const QChar sign : {QChar(0x00A3), QChar('$'), QChar(0x20AC), QChar(',')})
        cleaned.remove(sign);
    cleaned = cleaned.trimmed();
    // Any other home currency's sign, but only in front of a figure: names keep their letters.
    if (!home_symbol.isEmpty() && cleaned.startsWith(home_symbol)) {
        // With the home sign "R", "R 250.00" becomes "250.00", while "Rent 2024" leaves "ent
        // 2024", which is no number, and stays whole.
        bool number = false;
        const QString rest = cleaned.mid(home_symbol.size()).trimmed();
        rest.toDouble(&number);
        if (number)
            cleaned = rest;
    }
    return cleaned;
}

std::optional<ExportTable> export_table(const ReportTree& tree, ReportTab tab, const QString& home_symbol)
{
    if (tree.rows.empty())
        return std::nullopt;
    const int tree_columns = tree.headers.size();
    ExportTable table;
    // Holds the tree's own index of each column kept, in step with table.headers.
    QVector<int> columns;
    for (int column = 0; column < tree_columns; ++column) {
        if (tree.hidden_columns.contains(column))
            continue;
        if (tab == ReportTab::TrialBalance && column == column::kTick)
            continue;
        QString title = tree.headers.at(column);
        // Fills in a title only where the tree has none. The empty first entry makes the list
        // index equal the column number.
        if (tab == ReportTab::BalanceSheet && title.isEmpty() && column >= 1 && column <= 3)
            title = QStringList{QString(), QStringLiteral("Account"), QStringLiteral("Debit"), QStringLiteral("Credit")}.at(column);
        columns << column;
        table.headers << title;
    }
    const auto cleaned_cells = [&](const ReportRow& row) {
        QStringList cells;
        for (const int column : columns)
            cells << clean_export_cell(row.text(column), home_symbol);
        return cells;
    };

    double debit_sum = 0.0;
    double credit_sum = 0.0;
    int lines_under = 0;
    visit_visible(tree.rows, nullptr, [&](const ReportRow& row, const ReportRow* parent) {
        const QString account = row.text(column::kAccount);
        switch (tab) {
        // The size is read before the row is appended, so it is the index this row will get. With
        // a heading at index 0, the lines at 1 and 2 are kept with the one above and the line at 3
        // is not. Every top-level row starts the count again.
        case ReportTab::GeneralLedger:
            // An account's heading stays on the page of its first two lines.
            if (!parent)
                lines_under = 0;
            else if (lines_under++ < 2)
                table.kept_with_above << table.rows.size();
            table.rows << cleaned_cells(row);
            break;
        case ReportTab::TrialBalance:
            if (trial_balance_writes(account)) {
                // Cleaning would strip a currency sign or comma from an account name, so the first
                // cell is set again from the raw text. This relies on the account being the first
                // column exported.
                QStringList cells = cleaned_cells(row);
                // The account text keeps its sign and separators.
                cells[0] = marks_written_out(account);
                table.rows << cells;
            }
            break;
        case ReportTab::ProfitLoss:
            if (profit_loss_writes(account))
                table.rows << cleaned_cells(row);
            break;
        case ReportTab::BalanceSheet:
            if (balance_sheet_writes(account)) {
                table.rows << cleaned_cells(row);
                // Only rows that are written are added, so the total matches the lines above it
                // even when a search hides some of them.
                debit_sum += cell_amount(clean_export_cell(row.text(column::kDebit), home_symbol));
                credit_sum += cell_amount(clean_export_cell(row.text(column::kCredit), home_symbol));
            }
            break;
        }
    });
    // Checked before the total is added, so a balance sheet with no qualifying rows gives nothing
    // and not a lone total line.
    if (table.rows.isEmpty())
        return std::nullopt;
    if (tab == ReportTab::BalanceSheet) {
        QStringList total;
        // Built from the kept columns, so a hidden column cannot shift the sums. A column other
        // than account, debit and credit stays blank.
        for (const int column : columns) {
            if (column == column::kAccount)
                total << QStringLiteral("Total");
            else if (column == column::kDebit)
                total << QString::number(debit_sum + 0.0, 'f', 2);
            else if (column == column::kCredit)
                total << QString::number(credit_sum + 0.0, 'f', 2);
            else
                total << QString();
        }
        table.rows << total;
    }
    return table;
}

QVector<QStringList> report_csv_rows(ReportTab tab, const QString& company, const QString& period,
                                     const ExportTable& table)
{
    QVector<QStringList> rows = {{QStringLiteral("Report:"), report_name(tab)},
                                 {QStringLiteral("Company:"), company},
                                 {QStringLiteral("Period:"), period},
                                 {},
                                 table.headers};
    // The marks are replaced in copies of the cells, and the table passed in keeps them.
    for (const QStringList& row : table.rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells << marks_written_out(cell);
        rows << cells;
    }
    return rows;
}

QString report_document_title(ReportTab tab, const QString& company, const QDate& from, const QDate& to)
{
    // A balance sheet uses only the end date, so `from` has no effect there.
    const QString when = tab == ReportTab::BalanceSheet
                             ? QStringLiteral("As at ") + to.toString(QStringLiteral("dd/MM/yyyy"))
                             : date_range_text(from, to);
    return report_name(tab) + QStringLiteral(" - ") + company + QLatin1Char('\n') + when;
}

}  // namespace reports
