/*
 * Builds an invoice as one HTML page with inline styles and hands it to a PDF writer or to a
 * printer. The page is put together in reading order: header, customer and details, item lines,
 * summary and, for settled invoices, the payments. The logo travels beside the HTML in a map of
 * images, under the name that the header is given for it. The PDF and the printed pages come from
 * the same page builder, so a change to the layout reaches both.
 */
#include "services/sales/invoice_pdf.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/file_paths.h"
#include "documents/document_pdf.h"
#include "services/trade_ledgers/document_frame.h"
#include "services/sales/invoice_document.h"
#include "storage/record_text.h"

#include <QFileInfo>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace sales {

namespace {

// This name goes to the header and is also the key of the image map. Both must use the same
// string, or the page names an image that the map does not hold.
const QString kLogoResource = QStringLiteral("invoice-logo");

using document_pdf::escaped;
using document_pdf::mm;
using document_pdf::paragraph;
using document_pdf::pt;
using document_pdf::spacer;

// The stored image, else the file at the logo path; an address is not fetched for a PDF.
QImage pdf_logo(const InvoiceDocument& document)
{
    // A null image means "no logo" throughout: the page then leaves the image map empty.
    if (!document.show_logo)
        return QImage();
    QImage image;
    if (!document.logo_data.isEmpty()) {
        // Stored logo data settles the matter even when it cannot be read. The message is printed
        // and the null image returned, without trying the path as a second choice.
        if (!image.loadFromData(document.logo_data))
            console::print(QStringLiteral("Error loading logo: the stored logo is not a readable image"));
        return image;
    }
    const QString path = document.logo_path.trimmed();
    // A blank path, a web address, a missing file and a folder all give no logo without a message.
    // Only a file that exists but cannot be read is reported, just below.
    if (path.isEmpty() || path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")) ||
        !QFileInfo(path).isFile())
        return QImage();
    if (!image.load(path))
        console::print(QStringLiteral("Error loading logo: ") + path + QStringLiteral(" is not a readable image"));
    return image;
}

}  // namespace

QString invoice_pdf_file_name(const QString& invoice_number)
{
    // The invoice number passes through safe_file_name_part before it joins the name, as it is
    // stored text and not written with file names in mind.
    return QStringLiteral("Invoice_") + safe_file_name_part(invoice_number) + QStringLiteral(".pdf");
}

namespace {

// The symbol is escaped before it joins the amount because callers put the result straight into
// the markup. Escaping the result once more would show the entity codes on the page.
QString money_text(const InvoiceDocument& d, double amount) { return format_money(amount, escaped(d.symbol)); }

trade::frame::PdfHeader page_top(const InvoiceDocument& d)
{
    trade::frame::PdfHeader top;
    top.logo = pdf_logo(d);
    top.logo_resource = kLogoResource;
    top.company_name = d.company_name;
    // The address gives one line for each non-blank line of text, and the email and website follow
    // it when present. Appending must come after this assignment, which replaces the whole list.
    top.company_lines = document_pdf::non_blank_lines(d.company_address);
    if (!d.company_email.isEmpty())
        top.company_lines.append(QStringLiteral("Email: ") + d.company_email);
    // The website is tested and printed trimmed, so one made only of spaces adds no line.
    if (!d.company_website.trimmed().isEmpty())
        top.company_lines.append(QStringLiteral("Web: ") + d.company_website.trimmed());
    top.title = QStringLiteral("INVOICE");
    top.title_colour = d.title_colour;
    top.header_colour = d.header_colour;
    return top;
}

QVector<QPair<QString, QString>> detail_rows(const InvoiceDocument& d)
{
    const Record& invoice = d.invoice;
    QVector<QPair<QString, QString>> details = {
        {QStringLiteral("Invoice #:"), field_text(invoice, "invoice_number")},
        {QStringLiteral("Date:"), document_date(invoice.value(QStringLiteral("invoice_date")))},
        {QStringLiteral("Due Date:"), document_date(invoice.value(QStringLiteral("due_date")))}};
    // The reference and the exchange rate get a row only when they have text, while the number,
    // both dates and the status keep theirs even when empty.
    if (!field_text(invoice, "reference").isEmpty())
        details.append({QStringLiteral("Reference:"), field_text(invoice, "reference")});
    const QString rate = exchange_rate_text(d);
    if (!rate.isEmpty())
        details.append({QStringLiteral("Exchange Rate:"), rate});
    details.append({QStringLiteral("Status:"), field_text(invoice, "status")});
    return details;
}

// Summary: all four rows, zero amounts included.
QString summary_table(const InvoiceDocument& d)
{
    const QString side = pt(4);
    const QString widths_total = mm(30);
    QString html;
    html += QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\">").arg(mm(180));
    struct SummaryRow {
        QString label;
        double amount;
        QString background;
        QString colour;
        bool bold_label;
        bool bold_amount;
    };
    // The amounts are printed as they stand; the word "Less" in the label marks a deduction, not a
    // sign added here. The balance comes from the document's own balance() and is not worked out
    // again from the rows above.
    const SummaryRow rows[] = {
        {QStringLiteral("TOTAL:"), d.total, QStringLiteral("#fff9e6"), QStringLiteral("black"), true, false},
        {QStringLiteral("Less Credit Notes:"), d.credited, QStringLiteral("white"), QStringLiteral("black"), false, false},
        {QStringLiteral("Less Payments:"), d.paid, QStringLiteral("white"), QStringLiteral("black"), false, false},
        {QStringLiteral("BALANCE OUTSTANDING:"), d.balance(), QStringLiteral("#e74c3c"), QStringLiteral("white"), true,
         true},
    };
    for (const SummaryRow& row : rows) {
        // The label stands right-aligned against the amount; spanning the columns to its left
        // keeps "BALANCE OUTSTANDING:" on one line.
        const QString cell = QStringLiteral("<td %1 align=\"right\" bgcolor=\"%2\" style=\"color: %3; font-size: 10pt; "
                                            "white-space: nowrap; padding: %4px %5px %4px %5px;%6\">%7</td>");
        // The seven values of a cell go in by a single arg call, which replaces the markers in one
        // pass. Chained calls would also replace a marker that happened to stand inside a value
        // already put in.
        const auto weight = [](bool bold) { return bold ? QStringLiteral(" font-weight: bold;") : QString(); };
        // The label cell spans four columns and the amount takes the fifth, whose width is fixed
        // so that the amounts line up from row to row.
        html += QStringLiteral("<tr>") +
                cell.arg(QStringLiteral("colspan=\"4\""), row.background, row.colour, pt(6), side,
                         weight(row.bold_label), row.label) +
                cell.arg(QStringLiteral("width=\"") + widths_total + QLatin1Char('"'), row.background, row.colour,
                         pt(6), side, weight(row.bold_amount), money_text(d, row.amount)) +
                QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>") + spacer(6);
    return html;
}

// Payment information: fully settled invoices only.
QString payment_information(const InvoiceDocument& d)
{
    const QString status = field_text(d.invoice, "status");
    const QString body_style = QStringLiteral("font-size: 9pt; margin-bottom: %1px;").arg(pt(2));
    const QString label_style =
        QStringLiteral("font-size: 9pt; font-weight: bold; color: %1; margin-bottom: %2px;").arg(d.title_colour, pt(3));
    QString html;
    // The stored status decides, not the balance, and it must match one of the three texts
    // exactly. "Partially Paid" therefore shows no payment information, even when receipts exist.
    const bool settled = status == QLatin1String("Paid") || status == QLatin1String("Credited") ||
                         status == QLatin1String("Paid/CN");
    if (settled) {
        html += spacer(8);
        // A settled invoice with neither receipts nor credit notes gets the spacer but no empty
        // box.
        if (!d.receipts.isEmpty() || !d.credit_notes.isEmpty()) {
            QString box = paragraph(label_style, QStringLiteral("PAYMENT INFORMATION"));
            // Receipts are listed before credit notes, each group in the order the document holds
            // it, so the two are not merged by date.
            for (const Record& receipt : d.receipts) {
                QString item = QStringLiteral("• Payment of ") +
                               money_text(d, receipt.value(QStringLiteral("amount")).toDouble()) + QStringLiteral(" on ") +
                               escaped(document_date(receipt.value(QStringLiteral("receipt_date")))) +
                               QStringLiteral(" via ") + escaped(field_text(receipt, "payment_method")) +
                               receipt_destination_html(receipt);
                box += paragraph(body_style, item);
            }
            for (const Record& note : d.credit_notes)
                box += paragraph(body_style, QStringLiteral("• Credit Note ") + escaped(field_text(note, "credit_note_number")) +
                                                 QStringLiteral(" for ") +
                                                 money_text(d, note.value(QStringLiteral("total")).toDouble()) +
                                                 QStringLiteral(" on ") +
                                                 document_date(note.value(QStringLiteral("credit_note_date"))));
            // The box text goes in as the last value of a single arg call. It holds stored text
            // such as the payment method, where a percent sign followed by a digit must not be
            // taken for a marker.
            html += QStringLiteral("<table width=\"%1\" border=\"%2\" cellspacing=\"0\" cellpadding=\"%3\" "
                                   "style=\"border-color: #4caf50; border-style: solid;\" bgcolor=\"#e8f5e9\">"
                                   "<tr><td width=\"%4\">%5</td></tr></table>")
                        .arg(mm(180), pt(2), pt(8), mm(170), box);
        }
    }
    return html;
}

// The invoice's page as rich text and the images it names.
QPair<QString, QHash<QString, QImage>> invoice_page(const InvoiceDocument& d)
{
    // The header text is passed on only for a draft; other invoices pass an empty string.
    QString html = trade::frame::pdf_page_start(d.draft ? escaped(d.header_text) : QString(), 9);
    // The header is built once and kept, as its logo is needed again for the image map. Building
    // it a second time would load the logo twice and could repeat the console message.
    const trade::frame::PdfHeader top = page_top(d);
    html += trade::frame::pdf_header(top);
    html += trade::frame::pdf_bill_to(d.invoice, QStringLiteral("INVOICE DETAILS"), detail_rows(d), d.title_colour) +
            spacer(8);
    html += trade::frame::pdf_items_table(d.lines, d.symbol, d.header_colour, d.total) + spacer(6);
    html += summary_table(d) + payment_information(d) + QStringLiteral("</body></html>");

    QHash<QString, QImage> images;
    if (!top.logo.isNull())
        images.insert(kLogoResource, top.logo);
    return {html, images};
}

}  // namespace

void write_invoice_pdf(const InvoiceDocument& d, QIODevice& device)
{
    const auto page = invoice_page(d);
    // The title is passed apart from the page, so it is plain text and the number is not escaped
    // as it would be in markup.
    document_pdf::write_html_pdf(page.first, QStringLiteral("Invoice ") + field_text(d.invoice, "invoice_number"), page.second,
                                 device);
}

void print_invoice_pages(const InvoiceDocument& d, QPagedPaintDevice& printer)
{
    const auto page = invoice_page(d);
    // Printing takes the same HTML and images but no title.
    document_pdf::paint_html(page.first, page.second, printer);
}

}  // namespace sales
