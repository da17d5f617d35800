/*
 * Builds the HTML pieces of a ledger document and paints the joined page. The pieces are plain
 * strings and keep no state; their tables all ask for the 180 mm that `paint_html` leaves between
 * the margins, with lengths converted by `pt` and `mm`. `write_html_pdf` sets up a PDF writer and
 * hands it to `paint_html`, which takes other paged devices too. `save_pdf` knows nothing of HTML:
 * it gives the caller's function a device and keeps the file only if that function returns and the
 * commit succeeds.
 */
#include "documents/document_pdf.h"

#include "core/amount_text.h"
#include "documents/table_pages.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace document_pdf {

// Gives a bare whole number, to which the callers add `px` or which they use as a width attribute.
// At 4/3 pixels to the point, 4 points are 5.33 and come out as 5.
QString pt(double points) { return QString::number(qRound(points * layout_pixels_per_point())); }

// 72 points make 25.4 mm, so 25.4 mm gives the same as `pt(72)`.
QString mm(double millimetres) { return pt(millimetres * 72.0 / 25.4); }

QString spacer(double millimetres)
{
    return QStringLiteral("<div style=\"margin-top: %1px; font-size: 1pt;\">&nbsp;</div>").arg(mm(millimetres));
}

QString paragraph(const QString& style, const QString& content)
{
    return QStringLiteral("<p style=\"margin-top: 0; %1\">%2</p>").arg(style, content);
}

// `"A\n\n  B "` gives `A` and `B`; trimming also takes off the carriage return of a Windows line
// break.
QStringList non_blank_lines(const QString& value)
{
    QStringList lines;
    for (const QString& line : value.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines;
}

// Bytes that do not decode count as no bytes, so the path is tried next. A file that does not load
// leaves the image null, and `company_block` then writes no logo row.
QImage load_logo(const QByteArray& data, const QString& path)
{
    QImage image;
    if (!data.isEmpty() && image.loadFromData(data))
        return image;
    const QString file = path.trimmed();
    if (file.isEmpty() || file.startsWith(QLatin1String("http://")) || file.startsWith(QLatin1String("https://")) ||
        !QFileInfo(file).isFile())
        return QImage();
    image.load(file);
    return image;
}

QString company_block(const QString& name, const QStringList& info_lines, const QImage& logo,
                      const QString& name_colour, const QString& align)
{
    QString block;
    if (!logo.isNull()) {
        // The smaller ratio keeps the proportions and fits both limits: 400 x 100 pixels give
        // min(0.125, 0.15), so 50 x 12.5 mm, and 100 x 100 give 15 x 15 mm. A small image is
        // enlarged the same way. A non-null image has no zero side to divide by.
        const double scale = std::min(50.0 / logo.width(), 15.0 / logo.height());
        block += QStringLiteral("<p align=\"%1\" style=\"margin-top: 0;\"><img src=\"%2\" width=\"%3\" height=\"%4\">"
                                "</p>")
                     .arg(align, logo_resource, mm(logo.width() * scale), mm(logo.height() * scale));
    }
    // The values go in with a single `arg` call, so a name that holds `%1` is not taken for a
    // placeholder. Chained calls would search the inserted name again.
    block += QStringLiteral("<p align=\"%1\" style=\"margin-top: 0; font-size: 24pt; font-weight: bold; color: %2; "
                            "margin-bottom: %3px;\">%4</p>")
                 .arg(align, name_colour, pt(8), name.toHtmlEscaped());
    for (const QString& line : info_lines)
        block += QStringLiteral("<p align=\"%1\" style=\"margin-top: 0; font-size: 10pt; color: #7f8c8d; "
                                "margin-bottom: %2px;\">%3</p>")
                     .arg(align, pt(4), line.toHtmlEscaped());
    return block;
}

QString title(const QString& text, const QString& colour, const QString& align)
{
    return QStringLiteral("<p align=\"%1\" style=\"margin-top: 0; font-size: 36pt; font-weight: bold; color: %2;\">"
                          "%3</p>")
        .arg(align, colour, text.toHtmlEscaped());
}

// The widths are not checked against the table's 180 mm: the caller picks ones that add up to it,
// such as 110 and 70.
QString band(const QVector<QPair<double, QString>>& cells)
{
    QString html = QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr>").arg(mm(180));
    for (const auto& cell : cells)
        html += QStringLiteral("<td width=\"%1\" valign=\"top\">%2</td>").arg(mm(cell.first), cell.second);
    return html + QStringLiteral("</tr></table>");
}

QString rule(const QString& colour, double space_after)
{
    // A line of 7 pt text is as tall as the 3 mm bar; rich text cells take no height of their own.
    return spacer(3) +
           QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr><td bgcolor=\"%2\" "
                          "style=\"font-size: 7pt;\">&nbsp;</td></tr></table>")
               .arg(mm(180), colour) +
           spacer(space_after);
}

QString item_table(const ItemTable& table)
{
    const QString side = pt(4);
    const QString grid = table.grid ? QStringLiteral(" border: 0.5pt solid #dddddd;") : QString();
    const auto align = [&](int column) -> QString {
        return column < table.left_columns ? QStringLiteral("left") : QStringLiteral("right");
    };
    // Font sizes stay in exact points, while the paddings pass through `pt` and become whole
    // pixels.
    const auto size = [](double points) -> QString { return QString::number(points) + QStringLiteral("pt"); };
    // A data table (its head row in <thead>): the print layout sizes its columns from their content.
    QString html = QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\" "
                                  "style=\"border-collapse: collapse;\"><thead><tr>")
                       .arg(mm(180));
    for (int c = 0; c < table.headings.size(); ++c)
        html += QStringLiteral("<td align=\"%1\" bgcolor=\"%2\" style=\"color: white; font-weight: bold; "
                               "font-size: %3; padding: %4px %5px %4px %5px;%6\">%7</td>")
                    .arg(align(c), table.colour, size(table.head_size), pt(table.head_padding), side, grid,
                         table.headings.at(c));
    html += QStringLiteral("</tr></thead>");
    for (const QStringList& row : table.rows) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < row.size(); ++c) {
            const QString background =
                c == 0 && table.shade_first_column ? QStringLiteral("#f8f9fa") : QStringLiteral("white");
            html += QStringLiteral("<td align=\"%1\" bgcolor=\"%2\" style=\"font-size: %3; "
                                   "padding: %4px %5px %4px %5px; border-bottom: %6 solid #e0e0e0;%7\">%8</td>")
                        .arg(align(c), background, size(table.body_size), pt(table.body_padding), side,
                             table.body_rule, grid, row.at(c));
        }
        html += QStringLiteral("</tr>");
    }
    // `arg` returns a new string, so this template stays as it is for each cell of the loop below.
    const QString total_cell = QStringLiteral("<td align=\"%1\" bgcolor=\"%2\" style=\"color: white; font-weight: bold; "
                                              "font-size: %3; padding: %4px %5px;%6\">%7</td>");
    const int columns = table.headings.size();
    html += QStringLiteral("<tr>");
    for (int c = 0; c < columns; ++c) {
        // Counted from the end, so that the total stays under the last column however many there
        // are: with five headings, cells 0 to 2 are empty, 3 holds the label and 4 the total. With
        // one heading only the total is shown.
        const QString content = c == columns - 1 ? table.total : c == columns - 2 ? table.total_label : QString();
        html += total_cell.arg(c == columns - 1 ? QStringLiteral("right") : QStringLiteral("left"), table.colour,
                               size(table.total_size), pt(table.total_padding), side, grid, content);
    }
    return html + QStringLiteral("</tr></table>");
}

QStringList item_cells(const Record& line, const QString& symbol)
{
    const QString sign = symbol.toHtmlEscaped();
    const auto number = [&](const char* key) { return line.value(QString::fromLatin1(key)).toDouble(); };
    return {line.value(QStringLiteral("account_code")).toString().toHtmlEscaped(),
            line.value(QStringLiteral("description")).toString().toHtmlEscaped(), format_amount(number("quantity")),
            format_money(number("unit_price"), sign), format_money(number("total"), sign)};
}

void save_pdf(const QString& path, const std::function<void(QIODevice&)>& write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QString(path + QStringLiteral(": ") + file.errorString()).toStdString());
    // The bytes go to a temporary file that takes the place of `path` only at the commit. If
    // `write` throws, the commit is skipped and that file is discarded.
    write(file);
    if (!file.commit())
        throw std::runtime_error(QString(path + QStringLiteral(": ") + file.errorString()).toStdString());
}

void write_html_pdf(const QString& html, const QString& title, const QHash<QString, QImage>& images,
                    QIODevice& device)
{
    // Local to this function, so the writer is done with the device before `save_pdf` commits the
    // file.
    QPdfWriter writer(&device);
    writer.setCreator(QStringLiteral("Corvella"));
    writer.setTitle(title);
    paint_html(html, images, writer);
}

void paint_html(const QString& html, const QHash<QString, QImage>& images, QPagedPaintDevice& device)
{
    // Set before anything is painted: A4 is 210 mm wide, and two margins of 15 mm leave the 180 mm
    // that `band`, `rule` and `item_table` use.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));
    PageOptions options;
    options.images = images;
    paint_html_pages(device, html, options);
}


}  // namespace document_pdf
