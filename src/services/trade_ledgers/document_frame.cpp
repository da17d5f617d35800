/*
 * Builds the rich text of a document page piece by piece, each function returning markup for the
 * caller to join. pdf_page_start comes first, since it opens the html and body tags; header,
 * customer block and item table follow as tables 180 mm wide or as laid out by document_pdf.
 * Nothing here closes those tags or draws the page. Texts from the company and customer are
 * escaped on the way in, while titles and detail labels are taken as markup.
 */
#include "services/trade_ledgers/document_frame.h"

#include "core/amount_text.h"
#include "documents/document_pdf.h"
#include "documents/table_layout.h"
#include "storage/record_text.h"

#include <algorithm>

namespace trade::frame {

namespace {

using document_pdf::escaped;
using document_pdf::mm;
using document_pdf::non_blank_lines;
using document_pdf::paragraph;
using document_pdf::pt;
using document_pdf::spacer;

}  // namespace

QString pdf_page_start(const QString& header_text, double font_points)
{
    QString html = QStringLiteral("<html><body style=\"font-family: %1; font-size: %2pt;\">")
                       .arg(print_layout::font_css())
                       .arg(font_points);
    // The three values are filled in one pass, so a "%1" typed in the header text stays as typed.
    // Without a header text neither the box nor its spacer appears.
    if (!header_text.isEmpty())
        html += QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"%2\"><tr><td bgcolor=\"#f8f9fa\">%3"
                               "</td></tr></table>")
                    .arg(mm(180), pt(8), header_text) +
                spacer(5);
    return html;
}

QString pdf_header(const PdfHeader& h)
{
    QString company;
    if (!h.logo.isNull()) {
        // The logo is fitted into 50 by 15 mm with its proportions kept. An image of 200 by 100
        // gives min(0.25, 0.15) = 0.15, so 30 by 15 mm; one of 10 by 10 is enlarged to 15 by 15
        // mm. The null check above also keeps zero sizes out of the division.
        const double scale = std::min(50.0 / h.logo.width(), 15.0 / h.logo.height());
        company += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\"><br>")
                       .arg(h.logo_resource, mm(h.logo.width() * scale), mm(h.logo.height() * scale));
    }
    company += paragraph(QStringLiteral("font-size: 24pt; font-weight: bold; color: %1; margin-bottom: %2px;")
                             .arg(h.title_colour, pt(8)),
                         escaped(h.company_name));
    for (const QString& line : h.company_lines)
        company += paragraph(QStringLiteral("font-size: 10pt; color: #7f8c8d; margin-bottom: %1px;").arg(pt(4)),
                             escaped(line));
    // The two columns should add up to the 180 mm of the table, as the defaults 95 and 85 do. The
    // bar is a table cell filled with the header colour, and its 7pt space gives it height.
    return QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                          "<td width=\"%2\" valign=\"top\" style=\"padding-top: %4px; padding-bottom: %4px;\">%5</td>"
                          "<td width=\"%3\" valign=\"top\" align=\"right\">")
               .arg(mm(180), mm(h.left_mm), mm(h.right_mm), pt(2), company) +
           QStringLiteral("<p align=\"right\" style=\"margin-top: 0; font-size: 36pt; font-weight: bold; color: %1;\">"
                          "%2</p></td></tr></table>")
               .arg(h.header_colour, h.title) +
           spacer(h.before_bar_mm) +
           QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr><td bgcolor=\"%2\" "
                          "style=\"font-size: 7pt;\">&nbsp;</td></tr></table>")
               .arg(mm(180), h.header_colour) +
           spacer(h.after_bar_mm);
}

QString pdf_bill_to(const Record& document, const QString& details_title,
                    const QVector<QPair<QString, QString>>& details, const QString& title_colour)
{
    const QString label_style =
        QStringLiteral("font-size: 9pt; font-weight: bold; color: %1; margin-bottom: %2px;").arg(title_colour, pt(3));
    const QString body_style = QStringLiteral("font-size: 9pt; margin-bottom: %1px;").arg(pt(2));
    // An empty name prints as "N/A", so the block always has a line under its label.
    const QString customer_name = field_text(document, "customer_name");
    QString bill_to = paragraph(label_style, QStringLiteral("BILL TO")) +
                      paragraph(body_style, QStringLiteral("<b>") +
                                                (customer_name.isEmpty() ? QStringLiteral("N/A") : escaped(customer_name)) +
                                                QStringLiteral("</b>"));
    // The lines are collected in printing order: contact, address, email, phone. An empty one is
    // left out and leaves no gap.
    QStringList customer_lines;
    if (!field_text(document, "contact_name").isEmpty())
        customer_lines.append(field_text(document, "contact_name"));
    customer_lines += non_blank_lines(field_text(document, "address"));
    for (const char* key : {"email", "phone"}) {
        if (!field_text(document, key).isEmpty())
            customer_lines.append(field_text(document, key));
    }
    for (const QString& line : customer_lines)
        bill_to += paragraph(body_style, escaped(line));

    QString rows;
    // Each row takes 30 + 50 mm, which fits the 90 mm half of the page. The value is escaped here;
    // the label is not, so it must already be fit for markup.
    for (const auto& detail : details)
        rows += QStringLiteral("<tr><td width=\"%1\" style=\"%3\"><b>%4</b></td><td width=\"%2\" style=\"%3\">%5"
                               "</td></tr>")
                    .arg(mm(30), mm(50), body_style, detail.first, escaped(detail.second));
    // All pieces go in with a single arg() call. Chained calls would search the inserted customer
    // text too, and a "%5" in an address would be replaced.
    return QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                          "<td width=\"%2\" valign=\"top\" style=\"padding: %3px;\">%4</td>"
                          "<td width=\"%2\" valign=\"top\">%5<table cellspacing=\"0\" cellpadding=\"0\">%6</table></td>"
                          "</tr></table>")
        .arg(mm(180), mm(90), pt(1), bill_to, paragraph(label_style, details_title), rows);
}

QString pdf_items_table(const Records& lines, const QString& symbol, const QString& header_colour, double total)
{
    document_pdf::ItemTable items;
    items.headings = QStringList{QStringLiteral("N/C"), QStringLiteral("DESCRIPTION"), QStringLiteral("QTY"),
                                 QStringLiteral("UNIT PRICE"), QStringLiteral("TOTAL")};
    for (const Record& line : lines)
        items.rows.append(document_pdf::item_cells(line, symbol));
    // The total is the figure the caller passes, not a sum of the lines. The symbol is escaped
    // here for this cell, while item_cells is given it as it is.
    items.total = format_money(total, escaped(symbol));
    items.colour = header_colour;
    items.body_rule = QStringLiteral("1px");
    return document_pdf::item_table(items);
}

}  // namespace trade::frame
