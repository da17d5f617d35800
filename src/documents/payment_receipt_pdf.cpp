/*
 * Builds the receipt as one HTML string and hands it, with the logo image, to
 * document_pdf::write_html_pdf for the caller's device. The string grows from the top of the page
 * down: title beside the company block, coloured bar, party beside details, then the boxed table.
 * The side-by-side blocks are finished as HTML before the table that holds them is added, so texts
 * are escaped where they enter a block and must not be escaped again later.
 */
#include "documents/payment_receipt_pdf.h"

#include "core/file_paths.h"
#include "documents/document_pdf.h"
#include "documents/table_layout.h"

#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <algorithm>

namespace {

using document_pdf::escaped;
using document_pdf::mm;
using document_pdf::paragraph;
using document_pdf::pt;
using document_pdf::spacer;

// Serves both as the key in the image map and as the src of the img element; the two must match
// for the logo to be found.
const QString kLogoResource = QStringLiteral("receipt-logo");

// Empty or blank text becomes "N/A"; other text comes back as given, outer spaces included.
QString or_na(const QString& value) { return value.trimmed().isEmpty() ? QStringLiteral("N/A") : value; }

QString right(const QString& style, const QString& content)
{
    // The two-argument arg() fills both places in one pass, so a "%1" inside the content stays as
    // text.
    return QStringLiteral("<p align=\"right\" style=\"margin-top: 0; %1\">%2</p>").arg(style, content);
}

}  // namespace

QString payment_receipt_file_name(const QString& receipt_number)
{
    // The placeholder is put in before the name is made safe, so the slash of "N/A" goes through
    // safe_file_name_part as well.
    return QStringLiteral("Payment_Receipt_") + safe_file_name_part(or_na(receipt_number)) + QStringLiteral(".pdf");
}

void write_payment_receipt_pdf(const PaymentReceiptPdf& r, QIODevice& device)
{
    const QString green = QStringLiteral("#27ae60");
    const QString small = QStringLiteral("font-size: 10pt; color: #7f8c8d; margin-bottom: %1px;").arg(pt(4));
    const QString label = QStringLiteral("font-size: 10pt; font-weight: bold; color: #34495e; margin-bottom: %1px;").arg(pt(2));
    const QString value = QStringLiteral("font-size: 10pt; color: #2c3e50; margin-bottom: %1px;").arg(pt(8));

    QString html =
        QStringLiteral("<html><body style=\"font-family: %1; font-size: 10pt;\">").arg(print_layout::font_css());
    QHash<QString, QImage> images;
    QString company;
    if (!r.logo.isNull()) {
        images.insert(kLogoResource, r.logo);
        // The smaller ratio fits the logo into 50 by 15 mm with its proportions kept: 400 by 200
        // pixels gives min(0.125, 0.075) = 0.075, so 30 by 15. Smaller logos are enlarged the same
        // way. The null check above also keeps a zero size out of the divisions.
        const double scale = std::min(50.0 / r.logo.width(), 15.0 / r.logo.height());
        company += right(QString(), QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\">")
                                        .arg(kLogoResource, mm(r.logo.width() * scale), mm(r.logo.height() * scale)));
    }
    company += right(QStringLiteral("font-size: 24pt; font-weight: bold; color: #2c3e50; margin-bottom: %1px;").arg(pt(8)),
                     escaped(r.company_name));
    QStringList info = document_pdf::non_blank_lines(r.company_address);
    if (!r.company_email.trimmed().isEmpty())
        info.append(r.company_email.trimmed());
    for (const QString& line : info)
        company += right(small, escaped(line));
    html += QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                           "<td width=\"%2\" valign=\"top\"><p style=\"margin-top: 0; font-size: 36pt; font-weight: bold; "
                           "color: %4;\">PAYMENT RECEIPT</p></td><td width=\"%3\" valign=\"top\">%5</td></tr></table>")
                .arg(mm(180), mm(85), mm(95), green, company);
    // The bar is a one-cell table; the 7pt non-breaking space gives the row its height.
    html += spacer(3) +
            QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr><td bgcolor=\"%2\" "
                           "style=\"font-size: 7pt;\">&nbsp;</td></tr></table>")
                .arg(mm(180), green) +
            spacer(5);

    const QString party = paragraph(label, escaped(r.party_label)) + paragraph(value, escaped(or_na(r.party_name)));
    QString details = right(label, QStringLiteral("Receipt Details"));
    details += right(value, QStringLiteral("Receipt Number: ") + escaped(or_na(r.receipt_number)));
    details += right(value, QStringLiteral("Payment Date: ") + escaped(or_na(r.payment_date)));
    // An empty number drops the whole line, label included, whereas the fields above fall back to
    // "N/A".
    if (!r.document_number.isEmpty())
        details += right(value, escaped(r.document_label) + QStringLiteral(": ") + escaped(r.document_number));
    html += QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                           "<td width=\"%2\" valign=\"top\">%4</td><td width=\"%3\" valign=\"top\">%5</td></tr></table>")
                .arg(mm(180), mm(95), mm(85), party, details) +
            spacer(10);

    // Method and amount have a row on every receipt. The amount is shown as given, with no "N/A"
    // in its place.
    QVector<QPair<QString, QString>> rows = {{QStringLiteral("Payment Method"), or_na(r.payment_method)},
                                             {QStringLiteral("Amount Paid"), r.amount}};
    if (!r.bank_account.isEmpty())
        rows.append({QStringLiteral("Bank Account"), r.bank_account});
    if (!r.reference.trimmed().isEmpty())
        rows.append({QStringLiteral("Reference"), r.reference});
    html += QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\" style=\"border-collapse: collapse;\">")
                .arg(mm(180));
    // Ends with a semicolon because the row template appends more properties straight after it.
    const QString cell = QStringLiteral("padding: %1px %2px; border: 1pt solid #bdc3c7; font-size: 10pt;").arg(pt(8), pt(6));
    // The labels are literals from above and go in unescaped; only the values need escaping. Both
    // cells share %1, so two columns of 90 mm fill the 180 mm width.
    for (const auto& row : rows)
        html += QStringLiteral("<tr><td width=\"%1\" bgcolor=\"#ecf0f1\" valign=\"middle\" style=\"%2 font-weight: bold; "
                               "color: #34495e;\">%3</td><td width=\"%1\" align=\"right\" valign=\"middle\" "
                               "style=\"%2 color: #2c3e50;\">%4</td></tr>")
                    .arg(mm(90), cell, row.first, escaped(row.second));
    html += QStringLiteral("</table></body></html>");
    document_pdf::write_html_pdf(html, QStringLiteral("Payment Receipt ") + r.receipt_number, images, device);
}
