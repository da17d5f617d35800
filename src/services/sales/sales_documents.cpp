/*
 * Loads a stored estimate or credit note and turns it into an HTML page or a PDF, and gathers the
 * fields of a payment receipt. The database work is done first: load_sales_document fills a
 * SalesDocument with the header row, lines, company, colours and texts, and the page writers then
 * work from that object alone. A caller holding newer values lays them over the stored document
 * before rendering. The static Layout of each kind supplies table names, titles and spacing, and
 * the remaining differences are branches on the kind. HTML and PDF are built from separate markup,
 * so a change to one does not reach the other.
 */
#include "services/sales/sales_documents.h"

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/file_paths.h"
#include "documents/document_pdf.h"
#include "services/trade_ledgers/document_frame.h"
#include "services/sales/invoice_document.h"
#include "storage/database.h"
#include "storage/money.h"
#include "storage/record_text.h"

#include <QHash>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace sales {

namespace {

using document_pdf::escaped;
using document_pdf::mm;
using document_pdf::non_blank_lines;
using document_pdf::paragraph;
using document_pdf::pt;
using document_pdf::spacer;

// Defaults for both kinds, used when the colour settings are missing or empty.
const QString kHeaderColour = QStringLiteral("#3498db");
const QString kTitleColour = QStringLiteral("#2c3e50");
// The name under which the PDF's logo is registered. The page header and the image map in
// write_sales_document_pdf must use the same one, or the image reference finds nothing.
const QString kLogoResource = QStringLiteral("sales-document-logo");

// What differs between the two documents, beyond their detail and information blocks.
struct Layout {
    QString title;
    QString table;
    // A table name plus the start of its WHERE clause. The loader appends " = ? ORDER BY id", so
    // the text has to end with the name of the column that points to the parent document.
    QString lines_table;
    // Serves as the key into the loaded header as well, so it must match the column's name
    // exactly.
    QString number_column;
    QString date_column;
    QString colour_key;  // "{key}_header_color", "{key}_title_color"
    QString file_prefix;
    // PDF, in millimetres.
    double before_bar;
    // Space below the bar under the PDF's header: 8 mm for an estimate, 5 mm for a credit note.
    double after_bar;
    // Space between the information block and the table of lines.
    double after_details;
};

// Both layouts are built once, on first use, and live until the program ends, so callers may keep
// the returned reference. Any kind other than Estimate gets the credit note's layout.
const Layout& layout_of(SalesDocumentKind kind)
{
    // The values are matched to the fields by position. A field added to Layout needs its value at
    // the same place in both initialisers, since neighbouring strings or numbers that swap places
    // still compile.
    static const Layout estimate{QStringLiteral("ESTIMATE"),
                                 QStringLiteral("sales_estimates"),
                                 QStringLiteral("sales_estimate_lines WHERE estimate_id"),
                                 QStringLiteral("estimate_number"),
                                 QStringLiteral("estimate_date"),
                                 QStringLiteral("estimate"),
                                 QStringLiteral("Estimate_"),
                                 3,
                                 8,
                                 8};
    static const Layout credit_note{QStringLiteral("CREDIT NOTE"),
                                    QStringLiteral("sales_credit_notes"),
                                    QStringLiteral("sales_credit_note_lines WHERE credit_note_id"),
                                    QStringLiteral("credit_note_number"),
                                    QStringLiteral("credit_note_date"),
                                    QStringLiteral("credit_note"),
                                    QStringLiteral("CreditNote_"),
                                    5,
                                    5,
                                    5};
    return kind == SalesDocumentKind::Estimate ? estimate : credit_note;
}

// Replaces an empty text only; a value made of spaces is shown as it is.
QString or_na(const QString& value) { return value.isEmpty() ? QStringLiteral("N/A") : value; }

// A setting with a stored empty value counts as missing.
QString setting(DatabaseService& db, const QString& key, const QString& fallback)
{
    const QString value = db.get_app_setting(key, fallback);
    return value.isEmpty() ? fallback : value;
}

bool is_estimate(const SalesDocument& d) { return d.kind == SalesDocumentKind::Estimate; }

// Gives an empty text when the header has no number, so callers that print it on the page pass it
// through or_na.
QString number_of(const SalesDocument& d) { return d.header.value(layout_of(d.kind).number_column).toString(); }

// For the HTML page, where the result is placed straight into a table cell; that is why the symbol
// is escaped before the amount is formatted.
QString money(const SalesDocument& d, double amount) { return format_money(amount, escaped(d.symbol)); }

// The credit note's PDF date: a stored "YYYY-MM-DD" or dd/mm/yyyy date as dd/mm/yyyy, anything else
// as stored.
QString pdf_note_date(const QString& stored)
{
    // An empty result means the date could not be read. The stored text is then kept, so an
    // unusual entry still appears on the document.
    const QString shown = format_date_for_display(stored);
    return shown.isEmpty() ? stored : shown;
}

}  // namespace

// Reads the header with its customer, then the lines, then the company and the settings. Returns
// nullopt when no row has this id. Symbol, total and draft flag are worked out here from the
// stored row, so later changes to the header do not alter them.
std::optional<SalesDocument> load_sales_document(DatabaseService& db, SalesDocumentKind kind, qint64 id)
{
    const Layout& layout = layout_of(kind);
    // Each fragment finishes the select list and supplies the FROM clause, and must name the
    // document table "d", because the rest of the query refers to d.customer_id and d.id. The
    // credit note's starts with a comma as it adds one more column.
    const QString invoice_join = kind == SalesDocumentKind::CreditNote
                                     ? QStringLiteral(", i.invoice_number FROM sales_credit_notes d "
                                                      "LEFT JOIN sales_invoices i ON i.id = d.invoice_id")
                                     : QStringLiteral(" FROM sales_estimates d");
    // LEFT JOINs keep the document loadable when its customer or invoice row is gone; those fields
    // then come back null and the page shows "N/A" or leaves them out. The names after the select,
    // such as customer_name and contact_name, are the keys the page writers read.
    const Records rows = db.query(QStringLiteral("SELECT d.*, c.name AS customer_name, c.code AS customer_code, "
                                                 "c.email, c.phone, c.contact_name, c.address") +
                                      invoice_join +
                                      QStringLiteral(" LEFT JOIN customers c ON c.id = d.customer_id WHERE d.id = ?"),
                                  {id});
    if (rows.isEmpty())
        return std::nullopt;
    SalesDocument document;
    document.kind = kind;
    document.header = rows.first();
    // For an estimate the text becomes "... FROM sales_estimate_lines WHERE estimate_id = ? ORDER
    // BY id". Only fixed layout text is joined in; the id is bound.
    document.lines = db.query(QStringLiteral("SELECT description, quantity, unit_price, total, account_code FROM ") +
                                  layout.lines_table + QStringLiteral(" = ? ORDER BY id"),
                              {id});

    // The cast selects the base part, so this assignment replaces the company's fields and leaves
    // the members that SalesDocument itself declares untouched.
    static_cast<DocumentCompany&>(document) = load_document_company(db, 120, 40);

    const QString key = layout.colour_key;
    // The setting's name is built from the kind, for example "estimate_header_color" or
    // "credit_note_header_color", so the two documents can be coloured separately.
    document.header_colour = document_colour(setting(db, key + QStringLiteral("_header_color"), kHeaderColour), kHeaderColour);
    document.title_colour = document_colour(setting(db, key + QStringLiteral("_title_color"), kTitleColour), kTitleColour);
    if (kind == SalesDocumentKind::Estimate) {
        // "Draft" and "DRAFT" both count as a draft; an empty status does not.
        document.draft = field_text(document.header, "status").compare(QLatin1String("draft"), Qt::CaseInsensitive) == 0;
        // The logo switch and the three texts are read from the settings for draft estimates only.
        // Other estimates and credit notes skip this block and keep what the document already
        // holds.
        if (document.draft) {
            // Only the exact value "1" shows the logo. A missing or empty setting falls back to
            // "1" and shows it too, while "0" or "true" hides it.
            document.show_logo = setting(db, QStringLiteral("estimate_show_logo"), QStringLiteral("1")) == QLatin1String("1");
            document.header_text = db.get_app_setting(QStringLiteral("estimate_header_text"));
            document.terms_text = db.get_app_setting(QStringLiteral("estimate_terms_text"));
            document.footer_text = db.get_app_setting(QStringLiteral("estimate_footer_text"));
        }
    }
    document.symbol = currency_symbol(db, field_text(document.header, "currency").trimmed());
    // The stored total is used as it stands and is not added up from the lines. A null total reads
    // as 0.
    document.total = document.header.value(QStringLiteral("total")).toDouble();
    return document;
}

QString sales_document_not_found_text(SalesDocumentKind kind)
{
    return kind == SalesDocumentKind::Estimate ? QStringLiteral("Estimate not found.")
                                               : QStringLiteral("Credit note not found.");
}

// Lays the caller's values over the stored document, which lets a page show fields that differ
// from the saved row. The record must carry the "id" of a stored document; without one the id
// reads as 0. Throws std::runtime_error when the document is not found.
SalesDocument sales_document_over_record(DatabaseService& db, SalesDocumentKind kind, const Record& record)
{
    std::optional<SalesDocument> document = load_sales_document(db, kind, record.value(QStringLiteral("id")).toLongLong());
    if (!document)
        throw std::runtime_error(sales_document_not_found_text(kind).toStdString());
    // A key in the record wins even when its value is empty, and stored fields the record does not
    // name stay. Only the header changes: symbol, total, draft flag and colours remain those of
    // the stored row.
    for (auto field = record.cbegin(); field != record.cend(); ++field)
        document->header.insert(field.key(), field.value());
    return *document;
}

// As sales_document_over_record, with the lines and the company name replaced too. The lines need
// the keys the loader selects (account_code, description, quantity, unit_price, total), since the
// page reads them by name. The document's total is not recalculated from the given lines.
SalesDocument sales_document_as_given(DatabaseService& db, SalesDocumentKind kind, const Record& record,
                                      const Records& lines, const QString& company_name)
{
    SalesDocument document = sales_document_over_record(db, kind, record);
    document.lines = lines;
    document.company_name = company_name;
    return document;
}

namespace {

// Header band: the company on the left, the title on the right.
QString header_band_html(const SalesDocument& d)
{
    // Both locals hold colours, not texts. The title colour paints the company's name, while the
    // header colour paints the rule below the band and the large document title.
    const QString title = d.title_colour;
    const QString header = d.header_colour;
    QString html;
    html += QStringLiteral("<table width=\"100%\" style=\"border-bottom: 3px solid %1; margin-bottom: 40px;\" "
                           "cellpadding=\"0\"><tr><td width=\"60%\" valign=\"top\" style=\"padding-bottom: 20px;\">")
                .arg(header);
    if (d.show_logo) {
        // An estimate's logo may come from an address or a file, a credit note's from a file only.
        // An empty source leaves the image out instead of printing a broken one.
        const QString source = logo_page_source(
            d.logo_data, d.logo_path, is_estimate(d) ? PageLogo::AddressOrFile : PageLogo::FileOnly);
        if (!source.isEmpty())
            html += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" style=\"max-width: %2px; max-height: "
                                   "%3px; margin-bottom: 10px;\"><br>")
                        .arg(escaped(source))
                        .arg(d.logo_width)
                        .arg(d.logo_height);
    }
    html += QStringLiteral("<div style=\"font-size: 28px; font-weight: bold; color: %1; margin-bottom: 10px;\">%2</div>")
                .arg(title, escaped(d.company_name));
    QStringList company;
    // An estimate keeps the address in one piece, blank lines included, and labels the email and
    // website. A credit note drops blank address lines, prints the email without a label and
    // leaves the website out. Escaping comes before the line breaks are replaced, or the <br> tags
    // would be escaped as well.
    if (is_estimate(d)) {
        if (!d.company_address.isEmpty())
            company.append(escaped(d.company_address).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
        if (!d.company_email.isEmpty())
            company.append(QStringLiteral("Email: ") + escaped(d.company_email));
        if (!d.company_website.isEmpty())
            company.append(QStringLiteral("Web: ") + escaped(d.company_website));
    } else {
        for (const QString& line : non_blank_lines(d.company_address))
            company.append(escaped(line));
        if (!d.company_email.isEmpty())
            company.append(escaped(d.company_email));
    }
    html += QStringLiteral("<div style=\"font-size: 12px; color: #7f8c8d; line-height: 1.6; margin-top: 5px;\">%1</div>")
                .arg(company.join(QStringLiteral("<br>")));
    html += QStringLiteral("</td><td width=\"40%\" align=\"right\" valign=\"top\" style=\"padding-bottom: 20px;\">"
                           "<span style=\"font-size: 42px; font-weight: bold; color: %1; letter-spacing: 2px;\">%2"
                           "</span></td></tr></table>")
                .arg(header, layout_of(d.kind).title);
    return html;
}

// Bill to, and the document's details.
QString bill_to_html(const SalesDocument& d)
{
    const Record& h = d.header;
    const QString title = d.title_colour;
    QString html;
    // The colour is filled in here once, so the finished style can be used for both column
    // headings.
    const QString section = QStringLiteral("font-size: 14px; font-weight: bold; text-transform: uppercase; "
                                           "letter-spacing: 1px; color: %1; margin-bottom: 10px;")
                                .arg(title);
    QStringList customer = {QStringLiteral("<b>") + escaped(or_na(field_text(h, "customer_name"))) + QStringLiteral("</b>")};
    for (const char* key : {"contact_name", "address", "email", "phone"}) {
        if (!field_text(h, key).isEmpty())
            customer.append(escaped(field_text(h, key)).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    }
    // Leaves the inner details table and the outer table open. The detail calls below add rows to
    // the inner one, and the last append closes both, so nothing else may be added to the page in
    // between.
    html += QStringLiteral("<table width=\"100%\" style=\"margin-bottom: 30px;\"><tr><td width=\"50%\" valign=\"top\">"
                           "<div style=\"%1\">%2</div><div style=\"font-size: 13px; color: #34495e; "
                           "line-height: 1.8;\">%3</div></td>"
                           "<td width=\"50%\" valign=\"top\" style=\"padding-left: 40px;\"><div style=\"%1\">%4</div>"
                           "<table width=\"100%\" style=\"font-size: 13px;\">")
                .arg(section, is_estimate(d) ? QStringLiteral("BILL TO") : QStringLiteral("Bill To"),
                     customer.join(QStringLiteral("<br>")),
                     is_estimate(d) ? QStringLiteral("ESTIMATE DETAILS") : QStringLiteral("Credit Note Details"));
    // The value goes in as markup, which lets the status carry its bold tags; a caller passing
    // plain text has to escape it first. Filling the three places in one call keeps a "%1" inside
    // a value from being taken for a placeholder.
    const auto detail = [&](const QString& label, const QString& value) {
        html += QStringLiteral("<tr><td style=\"font-weight: 600; color: %1; padding: 5px 0;\">%2</td>"
                               "<td align=\"right\" style=\"padding: 5px 0;\">%3</td></tr>")
                    .arg(title, label, value);
    };
    if (is_estimate(d)) {
        detail(QStringLiteral("Estimate Number:"), escaped(or_na(number_of(d))));
        detail(QStringLiteral("Estimate Date:"), document_date(h.value(QStringLiteral("estimate_date"))));
        detail(QStringLiteral("Expiry Date:"), document_date(h.value(QStringLiteral("expiry_date"))));
    } else {
        detail(QStringLiteral("Credit Note Number:"), escaped(or_na(number_of(d))));
        // The number comes from the joined invoice, so a credit note without one has no such row.
        if (!field_text(h, "invoice_number").isEmpty())
            detail(QStringLiteral("Against Invoice:"), escaped(field_text(h, "invoice_number")));
        // The HTML page shows this date as stored, whereas the PDF turns it into dd/mm/yyyy.
        detail(QStringLiteral("Date:"), escaped(or_na(field_text(h, "credit_note_date"))));
    }
    if (!field_text(h, "reference").isEmpty())
        detail(QStringLiteral("Reference:"), escaped(field_text(h, "reference")));
    detail(QStringLiteral("Status:"), QStringLiteral("<b>") + escaped(or_na(field_text(h, "status"))) + QStringLiteral("</b>"));
    html += QStringLiteral("</table></td></tr></table>");
    return html;
}

// Lines and the total.
QString lines_and_total_html(const SalesDocument& d)
{
    const QString title = d.title_colour;
    const QString header = d.header_colour;
    QString html;
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" style=\"border: 1px solid #e0e0e0; "
                           "border-collapse: collapse; margin-top: 30px; margin-bottom: 30px;\">"
                           "<tr style=\"background: %1; color: white; font-size: 13px; font-weight: 600;\">"
                           "<th align=\"left\" style=\"padding: 12px 15px; white-space: nowrap;\">N/C</th>"
                           "<th align=\"left\" style=\"padding: 12px 15px;\">DESCRIPTION</th>"
                           "<th align=\"right\" style=\"padding: 12px 15px;\">QTY</th>"
                           "<th align=\"right\" style=\"padding: 12px 15px;\">UNIT PRICE</th>"
                           "<th align=\"right\" style=\"padding: 12px 15px;\">TOTAL</th></tr>")
                .arg(header);
    // The heading and the total row are still printed when there are no lines.
    if (d.lines.isEmpty())
        html += QStringLiteral("<tr><td colspan=\"5\" align=\"center\" style=\"color: #95a5a6; padding: 20px;\">"
                               "No line items</td></tr>");
    // Takes the alignment, any extra style and the content. The three are filled in one call, so a
    // description containing "%2" is printed unchanged.
    const QString cell = QStringLiteral("<td align=\"%1\" style=\"padding: 14px 15px; border-bottom: 1px solid #e0e0e0;"
                                        "%2\">%3</td>");
    // Quantities are formatted without the currency symbol, prices and totals with it. A missing
    // number reads as 0.
    for (const Record& line : d.lines) {
        html += QStringLiteral("<tr style=\"background: white; font-size: 13px; color: %1;\">").arg(title) +
                cell.arg(QStringLiteral("left"), QStringLiteral(" white-space: nowrap;"), escaped(field_text(line, "account_code"))) +
                cell.arg(QStringLiteral("left"), QString(), escaped(field_text(line, "description"))) +
                cell.arg(QStringLiteral("right"), QString(),
                         format_amount(line.value(QStringLiteral("quantity")).toDouble())) +
                cell.arg(QStringLiteral("right"), QString(), money(d, line.value(QStringLiteral("unit_price")).toDouble())) +
                cell.arg(QStringLiteral("right"), QString(), money(d, line.value(QStringLiteral("total")).toDouble())) +
                QStringLiteral("</tr>");
    }
    const QString total_cell = QStringLiteral("<td align=\"right\" style=\"padding: 16px 15px; border-top: 2px solid "
                                              "#2980b9;\">%1</td>");
    // Three empty cells, the label and the amount make five, matching the five column headings;
    // adding a column means changing the repeat count and the colspan of the empty row too.
    html += QStringLiteral("<tr style=\"background: %1; color: white; font-weight: bold;\">").arg(header) +
            total_cell.arg(QString()).repeated(3) + total_cell.arg(QStringLiteral("TOTAL:")) +
            total_cell.arg(money(d, d.total)) + QStringLiteral("</tr></table>");
    return html;
}

// Each block disappears together with its frame and heading when its text is empty, so the result
// can be an empty string.
QString terms_and_footer_html(const SalesDocument& d)
{
    const QString header = d.header_colour;
    QString html;
    if (!d.terms_text.isEmpty())
        html += QStringLiteral("<div style=\"margin-top: 30px; padding: 15px; background: #f8f9fa; border-left: 4px solid "
                               "%1; border-radius: 4px;\"><b>Terms &amp; Conditions:</b><br>%2</div>")
                    .arg(header, d.terms_text);
    if (!d.footer_text.isEmpty())
        html += QStringLiteral("<div style=\"margin-top: 20px; padding: 10px; text-align: center; font-size: 11px; "
                               "color: #7f8c8d; border-top: 1px solid #ecf0f1;\">%1</div>")
                    .arg(d.footer_text);
    return html;
}

}  // namespace

// Joins the fragments in page order, with the optional header text above the company band. Each
// helper returns closed markup, so blocks can be moved without leaving tags open. Nothing is read
// from the database here.
QString sales_document_html(const SalesDocument& d)
{
    QString html = QStringLiteral("<html><body style=\"font-family: 'Segoe UI', Tahoma, Geneva, Verdana, sans-serif; "
                                  "background: white; padding: 20px;\">");
    if (!d.header_text.isEmpty())
        html += QStringLiteral("<div style=\"background: #f8f9fa; padding: 10px; border-radius: 4px; "
                               "margin-bottom: 20px;\">%1</div>")
                    .arg(d.header_text);
    return html + header_band_html(d) + bill_to_html(d) + lines_and_total_html(d) + terms_and_footer_html(d) +
           QStringLiteral("</body></html>");
}

QString sales_document_pdf_file_name(const SalesDocument& document)
{
    const QString number = number_of(document);
    // An empty number becomes "N/A" before the clean-up for file names, because the slash in "N/A"
    // cannot stand in a file name either.
    return layout_of(document.kind).file_prefix + safe_file_name_part(or_na(number)) + QStringLiteral(".pdf");
}

// Builds the whole page as one HTML text with sizes in millimetres and points, then prints it to
// the device. The page start, header and table of lines come from the shared trade::frame helpers;
// the credit note's information block is laid out here.
void write_sales_document_pdf(const SalesDocument& d, QIODevice& device)
{
    const Layout& layout = layout_of(d.kind);
    const Record& h = d.header;
    const QString title = d.title_colour;
    const QString header = d.header_colour;
    const bool estimate = is_estimate(d);

    QString html = trade::frame::pdf_page_start(d.header_text, 10);
    trade::frame::PdfHeader top;
    // A null image stands for "no logo". The same test further down decides whether an image is
    // registered for the page.
    top.logo = d.show_logo ? document_pdf::load_logo(d.logo_data, d.logo_path) : QImage();
    top.logo_resource = kLogoResource;
    top.company_name = d.company_name;
    // The PDF lists the address and the email; the website appears only on the HTML estimate.
    top.company_lines = non_blank_lines(d.company_address);
    if (!d.company_email.isEmpty())
        top.company_lines.append(d.company_email);
    top.title = layout.title;
    top.title_colour = title;
    top.header_colour = header;
    // The two columns add up to 180 mm for either kind (95 + 85 or 90 + 90), the width also used
    // for the credit note's block and the terms box. Change one side and the other has to make up
    // the difference.
    top.left_mm = estimate ? 95 : 90;
    top.right_mm = estimate ? 85 : 90;
    top.before_bar_mm = layout.before_bar;
    top.after_bar_mm = layout.after_bar;
    html += trade::frame::pdf_header(top);

    // The information block.
    if (estimate) {
        // An estimate without a status is printed as "Draft" here, while the HTML page prints
        // "N/A".
        const QString status = field_text(h, "status");
        QVector<QPair<QString, QString>> details = {
            {QStringLiteral("Estimate #:"), or_na(number_of(d))},
            {QStringLiteral("Date:"), document_date(h.value(QStringLiteral("estimate_date")))},
            {QStringLiteral("Expiry Date:"), document_date(h.value(QStringLiteral("expiry_date")))},
            {QStringLiteral("Status:"), status.isEmpty() ? QStringLiteral("Draft") : status}};
        if (!field_text(h, "reference").isEmpty())
            details.append({QStringLiteral("Reference:"), field_text(h, "reference")});
        html += trade::frame::pdf_bill_to(h, QStringLiteral("ESTIMATE DETAILS"), details, title);
    } else {
        const QString grey = QStringLiteral("font-size: 10pt; font-weight: bold; color: #7f8c8d;");
        const QString body = QStringLiteral("font-size: 10pt;");
        // The right-hand cell is collected first, since the invoice and reference paragraphs are
        // optional, and then placed in the table in one piece.
        QString right = paragraph(grey, QStringLiteral("Credit Note Details")) +
                        paragraph(body, QStringLiteral("Credit Note #: ") + escaped(or_na(number_of(d))));
        if (!field_text(h, "invoice_number").isEmpty())
            right += paragraph(body, QStringLiteral("Against Invoice: ") + escaped(field_text(h, "invoice_number")));
        right += paragraph(body, QStringLiteral("Date: ") + escaped(pdf_note_date(field_text(h, "credit_note_date"))));
        if (!field_text(h, "reference").isEmpty())
            right += paragraph(body, QStringLiteral("Reference: ") + escaped(field_text(h, "reference")));
        right += paragraph(body, QStringLiteral("Status: <b>") + escaped(field_text(h, "status")) + QStringLiteral("</b>"));
        // The first three values are widths (180 mm split into 95 and 85) and the last two are the
        // cells' contents, so the placeholders do not appear in numerical order. The left cell
        // names the customer only, without the contact details the HTML page gives.
        html += QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"0\"><tr>"
                               "<td width=\"%2\" valign=\"top\">%4</td>"
                               "<td width=\"%3\" valign=\"top\" align=\"right\">%5</td></tr></table>")
                    .arg(mm(180), mm(95), mm(85),
                         paragraph(grey, QStringLiteral("Bill To")) +
                             paragraph(body, escaped(or_na(field_text(h, "customer_name")))),
                         right);
    }
    html += spacer(layout.after_details);
    // The total is handed over separately from the lines, so the figure printed is the document's
    // own total.
    html += trade::frame::pdf_items_table(d.lines, d.symbol, header, d.total) + spacer(5);

    // The spacer belongs to the condition, so a document without terms has no gap in their place.
    // The footer below works the same way.
    if (!d.terms_text.isEmpty())
        html += spacer(10) +
                QStringLiteral("<table width=\"%1\" border=\"%2\" cellspacing=\"0\" cellpadding=\"%3\" "
                               "style=\"border-color: %4; border-style: solid;\" bgcolor=\"#f8f9fa\"><tr><td>"
                               "<b>Terms &amp; Conditions:</b><br>%5</td></tr></table>")
                    .arg(mm(180), pt(0.5), pt(12), header, d.terms_text);
    if (!d.footer_text.isEmpty())
        html += spacer(10) +
                QStringLiteral("<p align=\"right\" style=\"margin-top: 0; font-size: 9pt; color: #7f8c8d;\">%1</p>")
                    .arg(d.footer_text);
    html += QStringLiteral("</body></html>");

    // Maps the resource name used in the markup to the picture itself. Without a logo the map
    // stays empty.
    QHash<QString, QImage> images;
    if (!top.logo.isNull())
        images.insert(kLogoResource, top.logo);
    document_pdf::write_html_pdf(html, layout.title + QLatin1Char(' ') + number_of(d), images, device);
}

// Collects the receipt's texts without printing or storing anything. Receipt, customer and invoice
// come from the caller; the currency, the bank account and the company's details are looked up
// here.
PaymentReceiptPdf load_receipt_document(DatabaseService& db, const Record& receipt, const Record& customer,
                                        const std::optional<Record>& invoice, const QString& company_name)
{
    PaymentReceiptPdf pdf;
    pdf.party_label = QStringLiteral("Payment From");
    pdf.party_name = field_text(customer, "name");
    pdf.receipt_number = field_text(receipt, "receipt_number");
    const QString date = field_text(receipt, "receipt_date");
    // A hyphen marks a date stored as "YYYY-MM-DD", so "2024-03-05" becomes "05/03/2024". A date
    // without a hyphen, such as "05/03/2024", passes through unchanged.
    pdf.payment_date = date.contains(QLatin1Char('-')) ? pdf_note_date(date) : date;
    pdf.document_label = QStringLiteral("Invoice Number");
    // A payment not tied to an invoice keeps the label but gets no number.
    if (invoice)
        pdf.document_number = field_text(*invoice, "invoice_number");
    pdf.payment_method = field_text(receipt, "payment_method");
    QString currency = field_text(receipt, "currency").trimmed();
    // A receipt with a blank currency is taken to be in the home currency; this has to be settled
    // before the symbol is looked up for the amount.
    if (currency.isEmpty())
        currency = home_currency(db);
    pdf.amount = format_money(receipt.value(QStringLiteral("amount")).toDouble(), currency_symbol(db, currency));
    const QVariant bank_id = receipt.value(QStringLiteral("bank_account_id"));
    // Null and an empty text both mean that no bank account was chosen. An id that matches no
    // account also leaves the field empty.
    if (!bank_id.isNull() && !bank_id.toString().isEmpty()) {
        const Records bank = db.query(QStringLiteral("SELECT name, account_number FROM bank_accounts WHERE id = ?"), {bank_id});
        if (!bank.isEmpty()) {
            pdf.bank_account = field_text(bank.first(), "name");
            const QString number = field_text(bank.first(), "account_number").trimmed();
            // With the number "123" the account reads "Current (123)"; with a blank number the
            // name stands alone, without empty brackets.
            if (!number.isEmpty())
                pdf.bank_account += QStringLiteral(" (") + number + QLatin1Char(')');
        }
    }
    pdf.reference = field_text(receipt, "reference");
    // The name is the caller's and does not depend on the company settings. When no settings
    // exist, address, email and logo are left unset and the receipt is still returned.
    pdf.company_name = company_name;
    if (const std::optional<Record> company = db.get_company_settings()) {
        pdf.company_address = field_text(*company, "company_address");
        pdf.company_email = field_text(*company, "company_email");
        // The logo is loaded whenever settings exist; estimate_show_logo has no effect on
        // receipts.
        pdf.logo = document_pdf::load_logo(company->value(QStringLiteral("logo_data")).toByteArray(),
                                           field_text(*company, "logo_path"));
    }
    return pdf;
}

}  // namespace sales
