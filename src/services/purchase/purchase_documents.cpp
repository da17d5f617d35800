/*
 * Reads one supplier bill, purchase order or debit note into a PurchaseDocument, then renders that
 * value as an HTML page or a PDF and tells which actions it still offers. Loading runs in a fixed
 * order: header row, lines, company and currency, then colours and, for a bill, the sums paid and
 * debited and the exchange rate. The renderers and the offers_ tests take only the loaded value
 * and no database, so they show the state at the time of loading. What differs between the three
 * kinds sits mostly in the Layout table, the rest in branches on the kind. The activity rows of a
 * bill are separate and read straight from its log.
 */
#include "services/purchase/purchase_documents.h"

#include "core/amount_text.h"
#include "core/dates.h"
#include "core/file_paths.h"
#include "documents/document_pdf.h"
#include "ledger/counted_notes.h"
#include "ledger/document_activity_log.h"
#include "services/purchase/bill_journal.h"
#include "services/purchase/debit_notes.h"
#include "services/purchase/purchase_orders.h"
#include "services/trade_ledgers/document_company.h"
#include "services/trade_ledgers/document_frame.h"
#include "storage/database.h"
#include "storage/money.h"
#include "storage/record_text.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace purchase {

namespace {

using document_pdf::escaped;
using document_pdf::mm;
using document_pdf::paragraph;
using document_pdf::pt;
using document_pdf::spacer;

// Blankness is judged on the trimmed text, but a value that has content comes back untrimmed, with
// its outer spaces.
QString or_na(const QString& value) { return value.trimmed().isEmpty() ? QStringLiteral("N/A") : value; }

// What tells the three documents apart, as data.
struct Layout {
    const char* title;
    // The header column that load_purchase_document copies into the document's number.
    const char* number_column;
    const char* date_column;
    const char* page_font;
    const char* html_supplier_heading;
    const char* html_details_heading;
    const char* pdf_supplier_label;
    const char* pdf_details_label;
    // Headings of the page's item table. They are used side by side with the five alignments in
    // items_html, so a sixth heading would index past that list.
    QStringList html_columns;
    QStringList pdf_columns;
    const char* file_prefix;
    bool title_first;  // the title on the left, the company on the right
    bool supplier_details;  // contact, address, e-mail and phone under the name
    // Decides more than the grid in the PDF: it also shades the first column and sets the body
    // size to 9 instead of 10.
    bool pdf_grid;
};

// Hands out a reference to function-local statics, which live as long as the program, so callers
// may keep it without copying.
const Layout& layout_of(DocumentKind kind)
{
    static const QStringList upper = {QStringLiteral("N/C"), QStringLiteral("DESCRIPTION"), QStringLiteral("QTY"),
                                      QStringLiteral("UNIT PRICE"), QStringLiteral("TOTAL")};
    static const QStringList html_mixed = {QStringLiteral("N/C"), QStringLiteral("Description"),
                                           QStringLiteral("Quantity"), QStringLiteral("Unit Price"),
                                           QStringLiteral("Total")};
    static const QStringList pdf_mixed = {QStringLiteral("N/C"), QStringLiteral("Description"), QStringLiteral("Qty"),
                                          QStringLiteral("Unit Price"), QStringLiteral("Total")};
    // Initialised by position, so the values must follow the order of the struct's fields. The
    // three flags at the end are title_first, supplier_details and pdf_grid: all off for a bill,
    // only the last two on for an order, all on for a debit note.
    static const Layout bill{"BILL", "bill_number", "bill_date", "'Segoe UI', Tahoma, Geneva, Verdana, sans-serif",
                             "BILL FROM", "BILL DETAILS", "From Supplier", "Bill Details", upper, upper, "Bill_",
                             false, false, false};
    static const Layout order{"PURCHASE ORDER", "po_number", "po_date", "Arial, sans-serif", "Supplier:",
                              "PO Details:", "Supplier", "PO Details", html_mixed, pdf_mixed, "PO_", false, true, true};
    static const Layout note{"DEBIT NOTE", "debit_note_number", "debit_note_date", "Arial, sans-serif", "Supplier:",
                             "Debit Note Details:", "Supplier", "Debit Note Details", html_mixed, pdf_mixed,
                             "DebitNote_", true, true, true};
    switch (kind) {
    case DocumentKind::Bill:
        return bill;
    case DocumentKind::PurchaseOrder:
        return order;
    case DocumentKind::DebitNote:
        break;
    }
    // Debit notes leave the switch by break and are answered here, so every path returns a layout,
    // even for a value outside the enum.
    return note;
}

QString setting(DatabaseService& db, const QString& key) { return db.get_app_setting(key, QString()); }

QString date_text(const Record& header, const char* key) { return trade::document_date(header.value(QString::fromLatin1(key))); }

// The details rows of the page (`for_pdf` false) or the PDF, label and plain value.
QVector<QPair<QString, QString>> detail_rows(const PurchaseDocument& d, bool for_pdf)
{
    // Rows are printed in the order they are appended. The values are plain text, and both
    // renderers escape them before they go into markup.
    const Record& h = d.header;
    QVector<QPair<QString, QString>> rows;
    // Adds the reference only when it is not blank. It is a lambda so that each kind can call it
    // at its own place in the order: after the due date on a bill, before the status on the
    // others.
    const auto reference = [&] {
        if (!field_text(h, "reference").trimmed().isEmpty())
            rows.append({QStringLiteral("Reference:"), field_text(h, "reference")});
    };
    switch (d.kind) {
    case DocumentKind::Bill:
        rows.append({QStringLiteral("Bill Number:"), or_na(d.number)});
        rows.append({QStringLiteral("Bill Date:"), date_text(h, "bill_date")});
        rows.append({QStringLiteral("Due Date:"), date_text(h, "due_date")});
        reference();
        // The text is empty for a bill in the home currency, or at a rate of 1, and the row is
        // then left out.
        if (!d.exchange_rate_text.isEmpty())
            rows.append({QStringLiteral("Exchange Rate:"), d.exchange_rate_text});
        // Both renderers recognise this row by the exact label "Status:" and set its value in
        // bold, so a change of the label here has to be made there as well.
        rows.append({QStringLiteral("Status:"), or_na(field_text(h, "status"))});
        break;
    case DocumentKind::PurchaseOrder:
        rows.append({QStringLiteral("PO #:"), or_na(d.number)});
        rows.append({QStringLiteral("Date:"), date_text(h, "po_date")});
        rows.append({QStringLiteral("Expected Date:"), date_text(h, "expected_date")});
        // The PDF of an order carries number and dates only; reference and status appear on the
        // page alone. Debit notes follow the same rule below, while a bill shows them in both.
        if (!for_pdf) {
            reference();
            rows.append({QStringLiteral("Status:"), or_na(field_text(h, "status"))});
        }
        break;
    case DocumentKind::DebitNote:
        rows.append({QStringLiteral("Debit Note #:"), or_na(d.number)});
        rows.append({QStringLiteral("Date:"), date_text(h, "debit_note_date")});
        if (!for_pdf) {
            reference();
            rows.append({QStringLiteral("Status:"), or_na(field_text(h, "status"))});
        }
        break;
    }
    return rows;
}

// Contact, address, e-mail and phone as plain lines, blank ones left out; the caller escapes them.
// A bill gets an empty list because its layout turns supplier details off. The PDF does not use
// this and prints the supplier's name alone.
QStringList supplier_detail_lines(const PurchaseDocument& d)
{
    QStringList lines;
    if (!layout_of(d.kind).supplier_details)
        return lines;
    if (!field_text(d.header, "contact_name").trimmed().isEmpty())
        lines.append(field_text(d.header, "contact_name").trimmed());
    lines += document_pdf::non_blank_lines(field_text(d.header, "address"));
    for (const char* key : {"email", "phone"}) {
        if (!field_text(d.header, key).trimmed().isEmpty())
            lines.append(field_text(d.header, key).trimmed());
    }
    return lines;
}

// Gives a text such as "1 EUR = 1.1000 USD" for a bill in EUR with USD as home currency and a rate
// of 1.1, or an empty string when there is no rate worth showing. It reads the document's currency
// and home currency, so both must be set before the call.
QString bill_exchange_rate_text(DatabaseService& db, const PurchaseDocument& d)
{
    if (is_home_currency(d.currency, d.home_currency))
        return QString();
    // A bill without a date is looked up at today's date, since the rate lookup needs one.
    QString date = field_text(d.header, "bill_date").trimmed();
    if (date.isEmpty())
        date = date_to_text(QDate::currentDate());
    // The rate the bill was posted at, which its payments and notes clear at.
    double rate = 1.0;
    // When no rate can be had, the exception ends here and the rate falls back to 1.0. The next
    // test turns that into an empty text, so the bill still loads, only without the exchange rate
    // row.
    try {
        rate = bill_posting_rate(db, d.currency, d.header.value(QStringLiteral("exchange_rate")), date);
    } catch (const std::exception&) {
        rate = 1.0;
    }
    // Compared with a small tolerance because the rate is a double. A foreign currency that stands
    // exactly at par is treated like the home currency and gets no row.
    if (std::fabs(rate - 1.0) <= 1e-9)
        return QString();
    // Four decimals are shown whatever the stored precision, so 1.23456 reads 1.2346.
    return QStringLiteral("1 ") + d.currency + QStringLiteral(" = ") + QString::number(rate, 'f', 4) +
           QLatin1Char(' ') + d.home_currency;
}

}  // namespace

// Rounded once, after both subtractions, so that 0.30 less 0.10 less 0.20 gives zero and not a
// tiny binary remainder. It can go below zero: 100 with 20 debited and 90 paid gives -10.
double PurchaseDocument::balance() const { return round_money(total - debited - paid); }

QString document_not_found_text(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::Bill:
        return QStringLiteral("Bill not found");
    case DocumentKind::PurchaseOrder:
        return QStringLiteral("Purchase order not found.");
    case DocumentKind::DebitNote:
        break;
    }
    return QStringLiteral("Debit note not found.");
}

namespace {

// Both statements take the document's id as their single bound value.
struct DocumentQueries {
    QString header;
    QString lines;
};

// Suppliers and bills are joined with LEFT JOIN, so a document whose supplier or linked bill has
// no row still loads, with those fields null, instead of counting as not found. Lines are ordered
// by id to keep their sequence stable between loads.
DocumentQueries document_queries(DocumentKind kind)
{
    // The supplier's currency gets its own alias because d.* may bring a currency of the document
    // itself; load_company_and_currency reads the two apart and prefers the document's.
    const QString supplier_fields = QStringLiteral(
        "s.name AS supplier_name, s.code AS supplier_code, s.email, s.phone, s.address, s.contact_name, "
        "s.currency AS supplier_currency");
    DocumentQueries q;
    switch (kind) {
    case DocumentKind::Bill:
        q.header = QStringLiteral("SELECT d.*, ") + supplier_fields +
                   QStringLiteral(" FROM purchase_bills d LEFT JOIN suppliers s ON s.id = d.supplier_id WHERE d.id = ?");
        q.lines = QStringLiteral("SELECT * FROM purchase_bill_lines WHERE bill_id = ? ORDER BY id");
        break;
    case DocumentKind::PurchaseOrder:
        // Here bill_number is that of the bill the order was converted to. offers_conversion takes
        // a non-empty value as a sign that the order is already converted.
        q.header = QStringLiteral("SELECT d.*, ") + supplier_fields +
                   QStringLiteral(", b.bill_number FROM purchase_orders d LEFT JOIN suppliers s ON s.id = d.supplier_id "
                                  "LEFT JOIN purchase_bills b ON b.id = d.converted_to_bill_id WHERE d.id = ?");
        q.lines = QStringLiteral("SELECT description, quantity, unit_price, total, account_code "
                                 "FROM purchase_order_lines WHERE po_id = ? ORDER BY id");
        break;
    case DocumentKind::DebitNote:
        q.header = QStringLiteral("SELECT d.*, ") + supplier_fields +
                   QStringLiteral(", b.bill_number FROM purchase_debit_notes d LEFT JOIN suppliers s ON s.id = d.supplier_id "
                                  "LEFT JOIN purchase_bills b ON b.id = d.bill_id WHERE d.id = ?");
        q.lines = QStringLiteral("SELECT description, quantity, unit_price, total, account_code "
                                 "FROM purchase_debit_note_lines WHERE debit_note_id = ? ORDER BY id");
        break;
    }
    return q;
}

// The company block, the currency and its symbol.
void load_company_and_currency(DatabaseService& db, PurchaseDocument& d)
{
    const trade::DocumentCompany company = trade::load_document_company(db, d.logo_width, d.logo_height);
    d.company_name = company.company_name;
    d.company_address = company.company_address;
    d.company_email = company.company_email;
    d.logo = document_pdf::load_logo(company.logo_data, company.logo_path);
    // A stored size of nothing keeps the default.
    if (company.logo_width > 0)
        d.logo_width = company.logo_width;
    // Width and height are tested separately, so a stored width without a height is paired with
    // the default height.
    if (company.logo_height > 0)
        d.logo_height = company.logo_height;
    // Must be set before the currency below, which falls back on it, and before load_kind_details,
    // which compares the two for the exchange rate.
    d.home_currency = home_currency(db);
    // The first non-blank one wins: the document's currency, then the supplier's, then the home
    // currency. A document with a blank currency from a supplier in EUR is thus shown in EUR.
    d.currency = field_text(d.header, "currency").trimmed();
    if (d.currency.isEmpty())
        d.currency = field_text(d.header, "supplier_currency").trimmed();
    if (d.currency.isEmpty())
        d.currency = d.home_currency;
    // Looked up last, because it belongs to whichever currency the fallbacks settled on.
    d.symbol = currency_symbol(db, d.currency);
}

// Colours by kind and, on a bill, what has been paid and debited against it.
void load_kind_details(DatabaseService& db, PurchaseDocument& d, qint64 id)
{
    // Used when no usable colour is stored in the settings of bills and orders; debit notes take
    // only the title default.
    const QString header_default = QStringLiteral("#3498db");
    const QString title_default = QStringLiteral("#2c3e50");
    switch (d.kind) {
    case DocumentKind::Bill:
        // Bills share the colour settings of invoices, so a change of those settings recolours the
        // bills too.
        d.header_colour = trade::document_colour(setting(db, QStringLiteral("invoice_header_color")), header_default);
        d.title_colour = trade::document_colour(setting(db, QStringLiteral("invoice_title_color")), title_default);
        // A sum over no rows is null in SQL, which IFNULL turns into 0. An aggregate without GROUP
        // BY yields one row even for a bill without payments, which is why first() can be taken
        // directly.
        d.paid = db.query(QStringLiteral("SELECT IFNULL(SUM(amount), 0) AS paid FROM purchase_payments WHERE bill_id = ?"),
                          {id})
                     .first()
                     .value(QStringLiteral("paid"))
                     .toDouble();
        // Only notes that meet counted_note_condition reduce the bill. The alias handed to it must
        // be the one given to the table in this statement, here "n".
        d.debited = db.query(QStringLiteral("SELECT IFNULL(SUM(n.total), 0) AS debited FROM purchase_debit_notes n "
                                            "WHERE n.bill_id = ? AND ") +
                                 counted_note_condition(QStringLiteral("n")),
                             {id})
                        .first()
                        .value(QStringLiteral("debited"))
                        .toDouble();
        // Relies on load_company_and_currency having filled in both currencies.
        d.exchange_rate_text = bill_exchange_rate_text(db, d);
        break;
    case DocumentKind::PurchaseOrder:
        d.header_colour =
            trade::document_colour(setting(db, QStringLiteral("purchase_order_header_color")), header_default);
        d.title_colour = trade::document_colour(setting(db, QStringLiteral("purchase_order_title_color")), title_default);
        break;
    case DocumentKind::DebitNote:
        // Fixed, not read from the settings as the colours of the other two kinds are.
        d.header_colour = QStringLiteral("#e74c3c");
        d.title_colour = title_default;
        break;
    }
}

}  // namespace

// Gives nullopt when no header row has this id. A document without lines is still a document and
// is returned with an empty list.
std::optional<PurchaseDocument> load_purchase_document(DatabaseService& db, DocumentKind kind, qint64 id)
{
    const DocumentQueries queries = document_queries(kind);
    const Records rows = db.query(queries.header, {id});
    if (rows.isEmpty())
        return std::nullopt;
    PurchaseDocument d;
    d.kind = kind;
    d.header = rows.first();
    d.lines = db.query(queries.lines, {id});
    d.number = field_text(d.header, layout_of(kind).number_column);
    // The total is the one stored in the header, not a sum of the lines.
    d.total = d.header.value(QStringLiteral("total")).toDouble();
    // These two calls must stay in this order, since the second needs the currencies the first one
    // sets.
    load_company_and_currency(db, d);
    load_kind_details(db, d, id);
    return d;
}

namespace {

// Header band: the company (logo, name, address and e-mail) and the title.
QString header_band_html(const PurchaseDocument& d)
{
    const Layout& layout = layout_of(d.kind);
    const bool bill = d.kind == DocumentKind::Bill;
    const QString header = d.header_colour;
    const QString title = d.title_colour;
    QString html;
    // The company is aligned to the outer edge: right when the title stands on the left, left
    // otherwise.
    const QString align = layout.title_first ? QStringLiteral("right") : QStringLiteral("left");
    QString company;
    if (!d.logo.isNull()) {
        const QSize box(d.logo_width, d.logo_height);
        // Fits the logo into the box without distorting it, and enlarges a small one: an image of
        // 400 by 200 in a box of 200 by 200 becomes 200 by 100.
        const QSize size = d.logo.size().scaled(box, Qt::KeepAspectRatio);
        // The image is named by a resource name, not a file path, so whoever shows the page has to
        // supply the logo under that name. The first arg call fills %1 and %2 and each later call
        // the lowest marker left, so width must come before height.
        company += QStringLiteral("<p align=\"%1\" style=\"margin: 0 0 10px 0;\"><img src=\"%2\" width=\"%3\" "
                                  "height=\"%4\"></p>")
                       .arg(align, document_pdf::logo_resource)
                       .arg(size.width())
                       .arg(size.height());
    }
    // All strings go in with one arg call, which substitutes in a single pass. A company name that
    // itself holds "%1" is therefore printed as typed, which chained calls would not ensure.
    company += QStringLiteral("<p align=\"%1\" style=\"margin: 0 0 10px 0; font-size: %2px; font-weight: bold; "
                              "color: %3;\">%4</p>")
                   .arg(align, bill ? QStringLiteral("28") : QStringLiteral("24"), title, escaped(d.company_name));
    QStringList info = document_pdf::non_blank_lines(d.company_address);
    if (!d.company_email.trimmed().isEmpty())
        info.append(d.company_email.trimmed());
    // Escaped line by line before the join; escaping the joined text would turn the <br> tags into
    // visible characters.
    for (QString& line : info)
        line = escaped(line);
    if (!info.isEmpty())
        company += QStringLiteral("<p align=\"%1\" style=\"margin: 5px 0 0 0; font-size: 12px; color: #7f8c8d;\">%2</p>")
                       .arg(align, info.join(QStringLiteral("<br>")));
    const QString title_cell =
        QStringLiteral("<td width=\"40%\" valign=\"top\" align=\"%1\"><span style=\"font-size: %2px; font-weight: bold; "
                       "color: %3;\">%4</span></td>")
            .arg(layout.title_first ? QStringLiteral("left") : QStringLiteral("right"),
                 bill ? QStringLiteral("42") : QStringLiteral("32"), header, QString::fromLatin1(layout.title));
    const QString company_cell = QStringLiteral("<td width=\"60%\" valign=\"top\">") + company + QStringLiteral("</td>");
    // The two cells swap places with title_first, but keep their widths of 40 and 60 percent.
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>") +
            (layout.title_first ? title_cell + company_cell : company_cell + title_cell) + QStringLiteral("</tr></table>");
    if (bill)
        html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"margin-top: 20px; "
                               "margin-bottom: 40px;\"><tr><td bgcolor=\"%1\" height=\"3\"></td></tr></table>")
                    .arg(header);
    else
        html += QStringLiteral("<div style=\"margin-bottom: 30px;\"></div>");
    return html;
}

// Info band: supplier on the left, details on the right.
QString info_band_html(const PurchaseDocument& d)
{
    const Layout& layout = layout_of(d.kind);
    const bool bill = d.kind == DocumentKind::Bill;
    const QString title = d.title_colour;
    QString html;
    const QString heading_style = bill ? QStringLiteral("font-size: 14px; font-weight: bold; color: %1; "
                                                        "letter-spacing: 1px; margin-bottom: 10px;")
                                             .arg(title)
                                       : QStringLiteral("font-weight: bold; color: #34495e; margin-top: 15px; "
                                                        "margin-bottom: 5px;");
    QString supplier = QStringLiteral("<p style=\"%1\">%2</p>").arg(heading_style, QString::fromLatin1(layout.html_supplier_heading));
    supplier += QStringLiteral("<p style=\"margin: 0; font-size: 13px; color: #34495e;\"><b>%1</b></p>")
                    .arg(escaped(or_na(field_text(d.header, "supplier_name"))));
    const QStringList details = supplier_detail_lines(d);
    for (const QString& line : details)
        supplier += QStringLiteral("<p style=\"margin: 0;\">%1</p>").arg(escaped(line));
    // Only an order gets this remark. A bill has no detail lines by its layout, and a debit note
    // without any shows the name alone.
    if (details.isEmpty() && d.kind == DocumentKind::PurchaseOrder)
        supplier += QStringLiteral("<p style=\"margin: 0; color: #999;\">No additional supplier information</p>");

    QString rows;
    for (const auto& row : detail_rows(d, false)) {
        const bool status = row.first == QLatin1String("Status:");
        const QString value = status ? QStringLiteral("<b>") + escaped(row.second) + QStringLiteral("</b>")
                                     : escaped(row.second);
        rows += QStringLiteral("<tr><td style=\"padding: 5px; font-weight: 600; color: %1;\">%2</td>"
                               "<td align=\"right\" style=\"padding: 5px;\">%3</td></tr>")
                    .arg(title, row.first, value);
    }
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"margin-bottom: 30px;\"><tr>"
                           "<td width=\"50%\" valign=\"top\">%1</td>"
                           "<td width=\"50%\" valign=\"top\" align=\"right\" style=\"padding-left: 40px;\">"
                           "<p style=\"%2\">%3</p><table cellspacing=\"0\" style=\"font-size: 13px;\">%4</table></td>"
                           "</tr></table>")
                .arg(supplier, heading_style, QString::fromLatin1(layout.html_details_heading), rows);
    return html;
}

// Items, then the total and, on a bill, what stands against it.
QString items_html(const PurchaseDocument& d)
{
    const Layout& layout = layout_of(d.kind);
    const bool bill = d.kind == DocumentKind::Bill;
    const QString header = d.header_colour;
    // The symbol is escaped here because the formatted amount goes straight into markup.
    const auto money = [&](double amount) -> QString { return format_money(amount, escaped(d.symbol)); };
    QString html;
    // One entry per column, used by the headings and by the cells of each line, so a change in the
    // number of columns has to be made here as well.
    const QStringList aligns = {QStringLiteral("left"), QStringLiteral("left"), QStringLiteral("right"),
                                QStringLiteral("right"), QStringLiteral("right")};
    // The marker %1 occurs twice and one arg call fills both, so the margins above and below are
    // equal.
    html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" style=\"border-collapse: collapse; "
                           "margin-top: %1px; margin-bottom: %1px; border: 1px solid #e0e0e0;\"><tr>")
                .arg(bill ? 30 : 20);
    for (int c = 0; c < layout.html_columns.size(); ++c)
        html += QStringLiteral("<th align=\"%1\" bgcolor=\"%2\" style=\"color: white; font-size: 13px; font-weight: 600; "
                               "padding: 12px 15px;%3\">%4</th>")
                    .arg(aligns.at(c), header, c == 0 ? QStringLiteral(" white-space: nowrap;") : QString(),
                         layout.html_columns.at(c));
    html += QStringLiteral("</tr>");
    // Without lines the table is closed here, and the page shows neither total nor balance. The
    // PDF differs: its total row is printed in any case.
    if (d.lines.isEmpty()) {
        html += QStringLiteral("<tr><td colspan=\"5\" align=\"center\" style=\"color: #95a5a6; padding: 20px;\">"
                               "No line items</td></tr></table>");
    } else {
        for (const Record& line : d.lines) {
            const QStringList cells = document_pdf::item_cells(line, d.symbol);
            html += QStringLiteral("<tr>");
            for (int c = 0; c < cells.size(); ++c)
                html += QStringLiteral("<td align=\"%1\" style=\"font-size: 13px; padding: %2; border-bottom: 1px solid "
                                       "#e0e0e0;%3\">%4</td>")
                            .arg(aligns.at(c), bill ? QStringLiteral("14px 15px") : QStringLiteral("10px"),
                                 c == 0 ? QStringLiteral(" white-space: nowrap;") : QString(), cells.at(c));
            html += QStringLiteral("</tr>");
        }
        const QString total_line = d.kind == DocumentKind::DebitNote ? QStringLiteral("#c0392b") : QStringLiteral("#2980b9");
        // One summary row: the label spans four columns and the amount takes the fifth, which ties
        // the row to the five-column layout.
        const auto summary = [&](const QString& label, double amount, const QString& background, const QString& colour,
                                 const QString& line_above) {
            return QStringLiteral("<tr><td colspan=\"4\" align=\"right\" bgcolor=\"%1\" style=\"color: %2; "
                                  "font-weight: bold; padding: 12px 15px 12px 12px;%3\">%4</td>"
                                  "<td align=\"right\" bgcolor=\"%1\" style=\"color: %2; font-weight: bold; "
                                  "padding: 12px 15px 12px 12px;%3\">%5</td></tr>")
                .arg(background, colour, line_above, label, money(amount));
        };
        html += summary(QStringLiteral("TOTAL:"), d.total, header, QStringLiteral("white"),
                        QStringLiteral(" border-top: 2px solid ") + total_line + QLatin1Char(';'));
        if (bill) {
            // Deductions are shown only when above zero, the balance row on every bill that has
            // lines. A bill of 500 with 50 debited and 200 paid lists both and ends with 250
            // outstanding.
            if (d.debited > 0.0)
                html += summary(QStringLiteral("Less: Debit Notes:"), d.debited, QStringLiteral("#fff3cd"),
                                QStringLiteral("#856404"), QString());
            if (d.paid > 0.0)
                html += summary(QStringLiteral("Less: Payments:"), d.paid, QStringLiteral("#d1ecf1"),
                                QStringLiteral("#0c5460"), QString());
            html += summary(QStringLiteral("BALANCE OUTSTANDING:"), d.balance(), QStringLiteral("#e74c3c"),
                            QStringLiteral("white"), QStringLiteral(" border-top: 2px solid #c0392b; font-size: 15px;"));
        }
        html += QStringLiteral("</table>");
    }
    return html;
}

}  // namespace

QString purchase_document_html(const PurchaseDocument& d)
{
    const bool bill = d.kind == DocumentKind::Bill;
    // The bill's font list contains single quotes, so the style attribute has to stay in double
    // quotes.
    const QString html = QStringLiteral("<html><body style=\"font-family: %1; background-color: white; color: %2;\">")
                             .arg(QString::fromLatin1(layout_of(d.kind).page_font),
                                  bill ? QStringLiteral("#2c3e50") : d.title_colour);
    return html + header_band_html(d) + info_band_html(d) + items_html(d) + QStringLiteral("</body></html>");
}

// Joins the kind's prefix, the number and the ending. The "N/A" of a blank number passes through
// safe_file_name_part as well, since its slash would otherwise read as a folder separator.
QString purchase_document_pdf_file_name(const PurchaseDocument& d)
{
    return QString::fromLatin1(layout_of(d.kind).file_prefix) + safe_file_name_part(or_na(d.number)) +
           QStringLiteral(".pdf");
}

// Builds its own markup with the document_pdf helpers instead of reusing the page's, but takes its
// detail rows and item cells from the same functions. It shows no debits, payments or balance,
// even for a bill.
void write_purchase_document_pdf(const PurchaseDocument& d, QIODevice& device)
{
    const Layout& layout = layout_of(d.kind);
    const QString header = d.header_colour;
    const QString small = QStringLiteral("font-size: 10pt; color: #7f8c8d; margin-bottom: %1px;").arg(pt(4));
    const QString body = QStringLiteral("font-size: 10pt; margin-bottom: %1px;").arg(pt(2));
    const QString align = layout.title_first ? QStringLiteral("right") : QStringLiteral("left");

    QString html = trade::frame::pdf_page_start(QString(), 10);
    QStringList info = document_pdf::non_blank_lines(d.company_address);
    if (!d.company_email.trimmed().isEmpty())
        info.append(d.company_email.trimmed());
    const QString company = document_pdf::company_block(d.company_name, info, d.logo, d.title_colour, align);
    const QString title = document_pdf::title(QString::fromLatin1(layout.title), header,
                                              layout.title_first ? QStringLiteral("left") : QStringLiteral("right"));
    // The widths 85 and 95 add up to 180 in either order, as do those of the supplier and details
    // band below; the company keeps the wider part.
    html += layout.title_first ? document_pdf::header_band(85, title, 95, company)
                               : document_pdf::header_band(95, company, 85, title);
    html += document_pdf::rule(header);

    // Supplier and details.
    QString supplier = paragraph(small + QStringLiteral(" font-weight: bold;"),
                                 QString::fromLatin1(layout.pdf_supplier_label)) +
                       paragraph(body, escaped(or_na(field_text(d.header, "supplier_name"))));
    QString details = QStringLiteral("<p align=\"right\" style=\"margin-top: 0; %1 font-weight: bold;\">%2</p>")
                          .arg(small, QString::fromLatin1(layout.pdf_details_label));
    // Asks for the PDF's rows, so the bold status value below occurs on bills only.
    for (const auto& row : detail_rows(d, true)) {
        const QString value = row.first == QLatin1String("Status:")
                                  ? QStringLiteral("<b>") + escaped(row.second) + QStringLiteral("</b>")
                                  : escaped(row.second);
        details += QStringLiteral("<p align=\"right\" style=\"margin-top: 0; %1\">%2 %3</p>").arg(body, row.first, value);
    }
    html += document_pdf::band({{95, supplier}, {85, details}}) + spacer(5);

    // Items and the total row, which stands also without lines.
    document_pdf::ItemTable items;
    items.headings = layout.pdf_columns;
    for (const Record& line : d.lines)
        items.rows.append(document_pdf::item_cells(line, d.symbol));
    items.total = format_money(d.total, escaped(d.symbol));
    items.colour = header;
    items.grid = layout.pdf_grid;
    items.shade_first_column = layout.pdf_grid;
    items.body_size = layout.pdf_grid ? 9 : 10;
    items.total_padding = d.kind == DocumentKind::Bill ? 10 : 12;
    html += document_pdf::item_table(items) + spacer(5) + QStringLiteral("</body></html>");

    // The logo is handed over under the same resource name the markup uses for images. The
    // document's title is the kind and the number, for example "BILL 1001".
    document_pdf::write_html_pdf(html, QString::fromLatin1(layout.title) + QLatin1Char(' ') + d.number,
                                 {{document_pdf::logo_resource, d.logo}}, device);
}

// Goes by the total less payments; debit notes do not enter, unlike in balance(). Rounding keeps a
// binary remainder from counting as money due, as when payments of 0.70 and 0.10 add up to a hair
// under 0.80.
bool offers_record_payment(const PurchaseDocument& bill) { return round_money(bill.total - bill.paid) > 0.0; }

// Each of three signs rules a conversion out: the status, the number of a joined bill, and the
// link to a bill. The link is tested by itself because it can be set while the join finds no bill;
// the status passed along is empty since it has already been compared.
bool offers_conversion(const PurchaseDocument& order)
{
    return field_text(order.header, "status").compare(QLatin1String("converted"), Qt::CaseInsensitive) != 0 &&
           field_text(order.header, "bill_number").isEmpty() &&
           !is_converted_order(QString(), order.header.value(QStringLiteral("converted_to_bill_id")));
}

// Needs a linked bill and a status that is neither of the two wordings for applied, in any letter
// case. Any other status, a blank one included, leaves the note open to be applied.
bool offers_application(const PurchaseDocument& note)
{
    const QString status = field_text(note.header, "status");
    return !note.header.value(QStringLiteral("bill_id")).isNull() &&
           status.compare(QLatin1String("applied"), Qt::CaseInsensitive) != 0 &&
           status.compare(QLatin1String("debit note applied"), Qt::CaseInsensitive) != 0;
}

// Narrower than offers_application: only a draft with a bill qualifies. A note with the status
// "Sent" and a bill can still be applied, but sending it does not do so.
bool sending_applies(const PurchaseDocument& note)
{
    return !note.header.value(QStringLiteral("bill_id")).isNull() &&
           field_text(note.header, "status").compare(QLatin1String("draft"), Qt::CaseInsensitive) == 0;
}

QVector<ActivityRow> bill_activity_rows(DatabaseService& db, qint64 bill_id)
{
    // Anchored at both ends, so only a complete year-month-day time stamp is rewritten, to
    // day/month/year with the time unchanged. Any other text is shown as stored. Being static, the
    // pattern is built once.
    static const QRegularExpression stamp(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}:\\d{2}:\\d{2})$"));
    QVector<ActivityRow> rows;
    for (const Record& entry : get_document_activity_log(db, QStringLiteral("bill"), bill_id)) {
        ActivityRow row;
        row.when = field_text(entry, "created_at");
        const QRegularExpressionMatch match = stamp.match(row.when);
        if (match.hasMatch())
            row.when = match.captured(3) + QLatin1Char('/') + match.captured(2) + QLatin1Char('/') + match.captured(1) +
                       QLatin1Char(' ') + match.captured(4);
        row.type = or_na(field_text(entry, "activity_type"));
        row.description = or_na(field_text(entry, "activity_description"));
        // An entry without a user name is shown as made by "System".
        row.user = field_text(entry, "user_name").trimmed().isEmpty() ? QStringLiteral("System") : field_text(entry, "user_name");
        // The first match decides and letter case counts, so the order matters: a type such as
        // "Payment Deleted" gets the colour of payments, not that of deletions. A type that
        // matches nothing keeps the row's initial colour.
        if (row.type.contains(QLatin1String("Payment")))
            row.colour = QStringLiteral("#008000");
        else if (row.type.contains(QLatin1String("Created")) || row.type.contains(QLatin1String("Updated")))
            row.colour = QStringLiteral("#0000ff");
        else if (row.type.contains(QLatin1String("Status Changed")))
            row.colour = QStringLiteral("#ff8c00");
        else if (row.type.contains(QLatin1String("Deleted")))
            row.colour = QStringLiteral("#ff0000");
        rows.append(row);
    }
    return rows;
}

}  // namespace purchase
