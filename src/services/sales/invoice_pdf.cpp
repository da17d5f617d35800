#include "services/sales/invoice_pdf.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/file_paths.h"
#include "documents/document_pdf.h"
#include "services/sales/invoice_document.h"

#include <QFileInfo>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace sales {

namespace {

const QString kLogoResource = QStringLiteral("invoice-logo");

QString text(const Record& record, const char* key) { return record.value(QString::fromLatin1(key)).toString(); }

QString escaped(const QString& value) { return value.toHtmlEscaped(); }

using document_pdf::mm;
using document_pdf::paragraph;
using document_pdf::pt;
using document_pdf::spacer;

// The stored image, else the file at the logo path; an address is not fetched for a PDF.
QImage pdf_logo(const InvoiceDocument& document)
{
    if (!document.show_logo)
        return QImage();
    QImage image;
    if (!document.logo_data.isEmpty()) {
        if (!image.loadFromData(document.logo_data))
            console::print(QStringLiteral("Error loading logo: the stored logo is not a readable image"));
        return image;
    }
    const QString path = document.logo_path.trimmed();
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
    return QStringLiteral("Invoice_") + safe_file_name_part(invoice_number) + QStringLiteral(".pdf");
}

void write_invoice_pdf(const InvoiceDocument& d, QIODevice& device)
{
    const Record& invoice = d.invoice;
    const QString title = d.title_colour;
    const QString header = d.header_colour;
    const QString symbol = escaped(d.symbol);
    const auto money = [&](double amount) -> QString { return symbol + format_amount(amount); };
    const QString label_style =
        QStringLiteral("font-size: 9pt; font-weight: bold; color: %1; margin-bottom: %2px;").arg(title, pt(3));
    const QString body_style = QStringLiteral("font-size: 9pt; margin-bottom: %1px;").arg(pt(2));
    const QString status = text(invoice, "status");

    // Helvetica where the machine has it as a TrueType face; the stand-in some systems give for
    // it (a CFF font) comes out of the PDF writer as unreadable text.
    QString html = QStringLiteral("<html><body style=\"font-family: 'DejaVu Sans', Helvetica, Arial, sans-serif; "
                                  "font-size: 9pt;\">");
    if (d.draft && !d.header_text.isEmpty())
        html += QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"%2\"><tr><td bgcolor=\"#f8f9fa\">%3"
                               "</td></tr></table>")
                    .arg(mm(180), pt(8), escaped(d.header_text)) +
                spacer(5);

    // Header: the company on the left, the title on the right.
    QString company;
    const QImage logo = pdf_logo(d);
    if (!logo.isNull()) {
        const double scale = std::min(50.0 / logo.width(), 15.0 / logo.height());
        company += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\"><br>")
                       .arg(kLogoResource, mm(logo.width() * scale), mm(logo.height() * scale));
    }
    company += paragraph(QStringLiteral("font-size: 24pt; font-weight: bold; color: %1; margin-bottom: %2px;")
                             .arg(title, pt(8)),
                         escaped(d.company_name));
    QStringList details = document_pdf::non_blank_lines(d.company_address);
    if (!d.company_email.isEmpty())
        details.append(QStringLiteral("Email: ") + d.company_email);
    if (!d.company_website.trimmed().isEmpty())
        details.append(QStringLiteral("Web: ") + d.company_website.trimmed());
    for (const QString& detail : details)
        company += paragraph(QStringLiteral("font-size: 10pt; color: #7f8c8d; margin-bottom: %1px;").arg(pt(4)),
                             escaped(detail));
    html += QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                           "<td width=\"%2\" valign=\"top\" style=\"padding-top: %4px; padding-bottom: %4px;\">%5</td>"
                           "<td width=\"%3\" valign=\"top\" align=\"right\">")
                .arg(mm(180), mm(95), mm(85), pt(2), company) +
            QStringLiteral("<p align=\"right\" style=\"margin-top: 0; font-size: 36pt; font-weight: bold; color: %1;\">"
                           "INVOICE</p></td></tr></table>")
                .arg(header);
    html += spacer(3) +
            QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr><td bgcolor=\"%2\" "
                           "style=\"font-size: 7pt;\">&nbsp;</td></tr></table>")
                .arg(mm(180), header) +
            spacer(8);

    // Bill to and the invoice's details.
    const QString customer_name = text(invoice, "customer_name");
    QString bill_to = paragraph(label_style, QStringLiteral("BILL TO")) +
                      paragraph(body_style, QStringLiteral("<b>") +
                                                (customer_name.isEmpty() ? QStringLiteral("N/A") : escaped(customer_name)) +
                                                QStringLiteral("</b>"));
    QStringList customer_lines;
    if (!text(invoice, "contact_name").isEmpty())
        customer_lines.append(text(invoice, "contact_name"));
    customer_lines += document_pdf::non_blank_lines(text(invoice, "address"));
    for (const char* key : {"email", "phone"}) {
        if (!text(invoice, key).isEmpty())
            customer_lines.append(text(invoice, key));
    }
    for (const QString& line : customer_lines)
        bill_to += paragraph(body_style, escaped(line));

    QString detail_rows;
    const auto detail = [&](const QString& label, const QString& value) {
        detail_rows += QStringLiteral("<tr><td width=\"%1\" style=\"%3\"><b>%4</b></td><td width=\"%2\" style=\"%3\">%5"
                                      "</td></tr>")
                           .arg(mm(30), mm(50), body_style, label, escaped(value));
    };
    detail(QStringLiteral("Invoice #:"), text(invoice, "invoice_number"));
    detail(QStringLiteral("Date:"), document_date(invoice.value(QStringLiteral("invoice_date"))));
    detail(QStringLiteral("Due Date:"), document_date(invoice.value(QStringLiteral("due_date"))));
    if (!text(invoice, "reference").isEmpty())
        detail(QStringLiteral("Reference:"), text(invoice, "reference"));
    const QString rate = exchange_rate_text(d);
    if (!rate.isEmpty())
        detail(QStringLiteral("Exchange Rate:"), rate);
    detail(QStringLiteral("Status:"), status);
    html += QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                           "<td width=\"%2\" valign=\"top\" style=\"padding: %3px;\">%4</td>"
                           "<td width=\"%2\" valign=\"top\">%5<table cellspacing=\"0\" cellpadding=\"0\">%6</table></td>"
                           "</tr></table>")
                .arg(mm(180), mm(90), pt(1), bill_to, paragraph(label_style, QStringLiteral("INVOICE DETAILS")),
                     detail_rows) +
            spacer(8);

    // Items: one row per line, then the total on the header colour.
    const QStringList widths = {mm(20), mm(75), mm(20), mm(30), mm(30)};
    const QStringList aligns = {QStringLiteral("left"), QStringLiteral("left"), QStringLiteral("right"),
                                QStringLiteral("right"), QStringLiteral("right")};
    const QString side = pt(4);
    html += QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\" style=\"border-collapse: collapse;\">"
                           "<tr>")
                .arg(mm(180));
    const QStringList headings = {QStringLiteral("N/C"), QStringLiteral("DESCRIPTION"), QStringLiteral("QTY"),
                                  QStringLiteral("UNIT PRICE"), QStringLiteral("TOTAL")};
    for (int c = 0; c < headings.size(); ++c)
        html += QStringLiteral("<td width=\"%1\" align=\"%2\" bgcolor=\"%3\" style=\"color: white; font-weight: bold; "
                               "font-size: 11pt; padding: %4px %5px %4px %5px;\">%6</td>")
                    .arg(widths.at(c), aligns.at(c), header, pt(10), side, headings.at(c));
    html += QStringLiteral("</tr>");
    for (const Record& line : d.lines) {
        const QStringList cells = {escaped(text(line, "account_code")), escaped(text(line, "description")),
                                   format_amount(line.value(QStringLiteral("quantity")).toDouble()),
                                   money(line.value(QStringLiteral("unit_price")).toDouble()),
                                   money(line.value(QStringLiteral("total")).toDouble())};
        html += QStringLiteral("<tr>");
        for (int c = 0; c < cells.size(); ++c)
            html += QStringLiteral("<td align=\"%1\" bgcolor=\"white\" style=\"font-size: 10pt; white-space: nowrap; "
                                   "padding: %2px %3px %2px %3px; border-bottom: 1px solid #e0e0e0;\">%4</td>")
                        .arg(aligns.at(c), pt(8), side, cells.at(c));
        html += QStringLiteral("</tr>");
    }
    const QString total_cell = QStringLiteral("<td align=\"%1\" bgcolor=\"%2\" style=\"color: white; font-weight: bold; "
                                              "font-size: 12pt; white-space: nowrap; padding: %3px;\">%4</td>");
    html += QStringLiteral("<tr>") + total_cell.arg(QStringLiteral("left"), header, pt(10), QString()).repeated(3) +
            total_cell.arg(QStringLiteral("left"), header, pt(10), QStringLiteral("TOTAL:")) +
            total_cell.arg(QStringLiteral("right"), header, pt(10), money(d.total)) + QStringLiteral("</tr></table>") +
            spacer(6);

    // Summary: all four rows, zero amounts included.
    html += QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\">").arg(mm(180));
    struct SummaryRow {
        QString label;
        double amount;
        QString background;
        QString colour;
        bool bold_label;
        bool bold_amount;
    };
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
        const auto weight = [](bool bold) { return bold ? QStringLiteral(" font-weight: bold;") : QString(); };
        html += QStringLiteral("<tr>") +
                cell.arg(QStringLiteral("colspan=\"4\""), row.background, row.colour, pt(6), side,
                         weight(row.bold_label), row.label) +
                cell.arg(QStringLiteral("width=\"") + widths.at(4) + QLatin1Char('"'), row.background, row.colour,
                         pt(6), side, weight(row.bold_amount), money(row.amount)) +
                QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>") + spacer(6);

    // Payment information: fully settled invoices only.
    const bool settled = status == QLatin1String("Paid") || status == QLatin1String("Credited") ||
                         status == QLatin1String("Paid/CN");
    if (settled) {
        html += spacer(8);
        if (!d.receipts.isEmpty() || !d.credit_notes.isEmpty()) {
            QString box = paragraph(label_style, QStringLiteral("PAYMENT INFORMATION"));
            for (const Record& receipt : d.receipts) {
                QString item = QStringLiteral("• Payment of ") +
                               money(receipt.value(QStringLiteral("amount")).toDouble()) + QStringLiteral(" on ") +
                               escaped(document_date(receipt.value(QStringLiteral("receipt_date")))) +
                               QStringLiteral(" via ") + escaped(text(receipt, "payment_method")) +
                               receipt_destination_html(receipt);
                box += paragraph(body_style, item);
            }
            for (const Record& note : d.credit_notes)
                box += paragraph(body_style, QStringLiteral("• Credit Note ") + escaped(text(note, "credit_note_number")) +
                                                 QStringLiteral(" for ") +
                                                 money(note.value(QStringLiteral("total")).toDouble()) +
                                                 QStringLiteral(" on ") +
                                                 document_date(note.value(QStringLiteral("credit_note_date"))));
            html += QStringLiteral("<table width=\"%1\" border=\"%2\" cellspacing=\"0\" cellpadding=\"%3\" "
                                   "style=\"border-color: #4caf50; border-style: solid;\" bgcolor=\"#e8f5e9\">"
                                   "<tr><td width=\"%4\">%5</td></tr></table>")
                        .arg(mm(180), pt(2), pt(8), mm(170), box);
        }
    }
    html += QStringLiteral("</body></html>");

    QHash<QString, QImage> images;
    if (!logo.isNull())
        images.insert(kLogoResource, logo);
    document_pdf::write_html_pdf(html, QStringLiteral("Invoice ") + text(invoice, "invoice_number"), images, device);
}

}  // namespace sales
