#pragma once

#include "storage/sqlite_connection.h"

#include <QImage>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// The pieces of the documents' A4 PDFs (the sales invoice, estimate and credit note whole, the
// purchase documents their page's opening), as rich text for document_pdf::write_html_pdf.
// Stored texts are escaped here.
namespace trade::frame {

// The page's opening with the body font, and the draft's header text box (markup kept) when set.
QString pdf_page_start(const QString& header_text, double font_points);

// The company stack (the logo under `logo_resource` when not null, the name, `company_lines`)
// beside the right-aligned title; then the bar in the header colour with space above and below.
struct PdfHeader {
    QImage logo;
    QString logo_resource;
    QString company_name;
    QStringList company_lines;
    QString title;
    QString title_colour;
    QString header_colour;
    double left_mm = 95;
    double right_mm = 85;
    double before_bar_mm = 3;
    double after_bar_mm = 8;
};
QString pdf_header(const PdfHeader& header);

// "BILL TO" with the customer of `document` (`customer_name`, `contact_name`, each address line,
// `email`, `phone`) beside `details_title` and its label and value rows.
QString pdf_bill_to(const Record& document, const QString& details_title,
                    const QVector<QPair<QString, QString>>& details, const QString& title_colour);

// The lines (N/C, description, quantity, unit price, total) under the header-colour row, then the
// "TOTAL:" row; `symbol` before every amount.
QString pdf_items_table(const Records& lines, const QString& symbol, const QString& header_colour, double total);

}  // namespace trade::frame
