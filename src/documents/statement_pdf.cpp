/*
 * Writes a statement as an A4 portrait PDF: company name, subtitle and a six-column table.
 * statement_html produces the text and table, set_geometry then sets the spacing and grid on the
 * resulting document, and paint_html_pages draws it to the writer. The output goes through a
 * QSaveFile, so the target path changes only once everything has been written.
 */
#include "documents/statement_pdf.h"

#include "core/statement.h"
#include "documents/import_export.h"
#include "documents/table_layout.h"
#include "documents/table_pages.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextTable>

namespace {

constexpr double kInch = 72.0;
// Side margins of the page.
constexpr double kSideMargin = 0.6 * kInch;
// Cell paddings and grid, in points.
constexpr double kPadSide = 4.0;
constexpr double kGridLine = 1.0;

// Of the six columns, 0 to 2 are text and 3 to 5 are amounts, set to the right.
bool is_amount_column(int column) { return column >= 3; }

QString statement_html(const QString& company_name, const QString& subtitle, const QVector<QStringList>& rows)
{
    const double px_per_pt = layout_pixels_per_point();
    QString html = QStringLiteral("<html><body style=\"font-family:%1; font-size:10pt\">").arg(print_layout::font_css());
    html += QStringLiteral("<p style=\"font-size:18pt; font-weight:bold; margin-top:0; margin-bottom:%1px\">%2</p>")
                .arg(qRound(6 * px_per_pt))
                .arg(company_name.toHtmlEscaped());
    html += QStringLiteral("<p style=\"font-size:14pt; margin-top:0; margin-bottom:0\">%1</p>")
                .arg(subtitle.toHtmlEscaped());
    const auto add_row = [&](const QStringList& cells, bool header) {
        html += QStringLiteral("<tr bgcolor=\"%1\">").arg(header ? QStringLiteral("#3498db") : QStringLiteral("#ffffff"));
        // Every row gets exactly six cells: one with four values ends in two empty cells, and
        // values past the sixth are dropped.
        for (int c = 0; c < 6; ++c) {
            // The cell text goes in with the last arg(), so a "%1" within it is not taken for a
            // placeholder.
            html += QStringLiteral("<td align=\"%1\" style=\"%2\">%3</td>")
                        .arg(is_amount_column(c) ? QStringLiteral("right") : QStringLiteral("left"))
                        .arg(header ? QStringLiteral("font-weight:bold; font-size:12pt; color:whitesmoke")
                                    : QStringLiteral("font-size:10pt"))
                        .arg(c < cells.size() ? cells.at(c).toHtmlEscaped() : QString());
        }
        html += QStringLiteral("</tr>");
    };
    // A data table: the print layout sizes its columns and repeats the header row on every page.
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" "
                           "style=\"border-collapse:collapse\"><thead>");
    add_row(statement::statement_headers, true);
    html += QStringLiteral("</thead>");
    for (const QStringList& row : rows)
        add_row(row, false);
    html += QStringLiteral("</table></body></html>");
    return html;
}

// The space above the table (30 pt after the subtitle and 0.2 inch), the grid and the paddings
// in exact points.
void set_geometry(QTextDocument& doc)
{
    QTextTable* table = last_table(doc);
    if (!table)
        return;
    const double px_per_pt = layout_pixels_per_point();
    QTextTableFormat table_format = table->format();
    // 30 + 0.2 * 72 = 44.4 points, converted to layout pixels like the other lengths here.
    table_format.setTopMargin((30 + 0.2 * kInch) * px_per_pt);
    table->setFormat(table_format);
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            QTextTableCellFormat format = cell.format().toTableCellFormat();
            format.setBorder(kGridLine * px_per_pt);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderBrush(Qt::gray);
            format.setLeftPadding(kPadSide * px_per_pt);
            format.setRightPadding(kPadSide * px_per_pt);
            // Row 0 is the header row and gets 12 points above and below its text; data rows get
            // 3.
            format.setTopPadding((r == 0 ? 12 : 3) * px_per_pt);
            format.setBottomPadding((r == 0 ? 12 : 3) * px_per_pt);
            // cell.format() returned a copy, so the changes take effect only when it is set back.
            cell.setFormat(format);
        }
    }
}

}  // namespace

void write_statement_pdf(const QString& path, const QString& company_name, const QString& subtitle,
                         const QVector<QStringList>& rows)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(). An exception
    // before that leaves an existing file at the path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileAccessError(path + QStringLiteral(": ") + file.errorString());
    {
        // The inner block destroys the writer before commit(), since it writes into the file and
        // must be done with it by then.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("Corvella"));
        writer.setTitle(subtitle);
        // Margins run left, top, right, bottom in points: 43.2 at the sides, 72 above and below.
        // That leaves about 508 of A4's 595 points for the table.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kSideMargin, kInch, kSideMargin, kInch), QPageLayout::Point));
        PageOptions options;
        // The HTML carries no cell borders, paddings or space above the table; they come from this
        // hook.
        options.finish = set_geometry;
        paint_html_pages(writer, statement_html(company_name, subtitle, rows), options);
    }
    // Also fails when an earlier write to the file went wrong, so errors during painting surface
    // here.
    if (!file.commit())
        throw FileAccessError(path + QStringLiteral(": ") + file.errorString());
}
