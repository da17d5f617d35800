/*
 * Gathers an invoice and everything printed with it into an InvoiceDocument, then turns that
 * struct into one HTML page. load_invoice_document does the queries and works out the totals,
 * symbol and colours; generate_invoice_html joins four sections built from the struct without
 * going back to the database. invoice_document_as_given puts a caller's own invoice, lines and
 * company name into a loaded document. copy_estimate_lines_if_missing changes stored data, so it
 * has to run before the load for its lines to appear.
 */
#include "services/sales/invoice_document.h"

#include "core/amount_text.h"
#include "core/error_text.h"
#include "core/rounding.h"
#include "documents/document_pdf.h"
#include "services/sales/invoice_status.h"
#include "storage/database.h"
#include "storage/money.h"
#include "storage/record_text.h"

#include <QStringList>

#include <stdexcept>

namespace sales {

namespace {

using document_pdf::escaped;

// The fixed look of an invoice that is no longer a draft, and the fallback for a draft without
// colours of its own.
const QString kHeaderColour = QStringLiteral("#3498db");
const QString kTitleColour = QStringLiteral("#2c3e50");

// Line breaks of a stored address kept, everything else escaped.
QString escaped_lines(const QString& value) { return escaped(value).replace(QLatin1Char('\n'), QStringLiteral("<br>")); }

// A setting with a stored empty value counts as missing.
QString setting(DatabaseService& db, const QString& key, const QString& fallback)
{
    const QString value = db.get_app_setting(key, fallback);
    return value.isEmpty() ? fallback : value;
}

}  // namespace

// An empty result means there is no rate to show, and bill_to_html then leaves the whole row out.
QString exchange_rate_text(const InvoiceDocument& document)
{
    const QString currency = field_text(document.invoice, "currency");
    if (is_home_currency(currency, document.home_currency))
        return QString();
    const QVariant stored_rate = document.invoice.value(QStringLiteral("exchange_rate"));
    // A NULL rate is shown as 1. With a rate of 0.85 on a EUR invoice in a GBP book, the text
    // reads "1 EUR = 0.8500 GBP".
    const double rate = stored_rate.isNull() ? 1.0 : stored_rate.toDouble();
    return QStringLiteral("1 ") + currency + QStringLiteral(" = ") + format_amount(rate, 4) + QLatin1Char(' ') +
           document.home_currency;
}

// Returns the tail of a payment entry, leading space included, such as " to Current (1234) (Ref:
// A1)". The values are already escaped, so a caller must add it to the page as it is; escaping
// again would show the entities.
QString receipt_destination_html(const Record& receipt)
{
    QString destination;
    // The account number appears only along with a bank name; the reference stands on its own.
    if (!field_text(receipt, "bank_name").isEmpty()) {
        destination += QStringLiteral(" to ") + escaped(field_text(receipt, "bank_name"));
        if (!field_text(receipt, "bank_account_number").isEmpty())
            destination += QStringLiteral(" (") + escaped(field_text(receipt, "bank_account_number")) + QLatin1Char(')');
    }
    if (!field_text(receipt, "reference").isEmpty())
        destination += QStringLiteral(" (Ref: ") + escaped(field_text(receipt, "reference")) + QLatin1Char(')');
    return destination;
}

// A total of 120 with 20 credited and 50 paid leaves 50.00. Rounding comes last, after the sums,
// so it also clears the tiny remainders that adding doubles leaves. More credited and paid than
// the total gives a negative balance.
double InvoiceDocument::balance() const { return round_money(total - credited - paid); }

std::optional<InvoiceDocument> load_invoice_document(DatabaseService& db, qint64 invoice_id)
{
    // NULLIF turns an empty currency into NULL so that COALESCE moves on: the invoice's, then the
    // customer's, then GBP. The LEFT JOIN keeps an invoice whose customer row is gone; its
    // customer fields are then NULL.
    const Records rows = db.query(
        QStringLiteral("SELECT i.*, c.name AS customer_name, c.code AS customer_code, c.email, c.phone, "
                       "c.contact_name, c.address, COALESCE(NULLIF(i.currency, ''), NULLIF(c.currency, ''), 'GBP') "
                       "AS currency FROM sales_invoices i LEFT JOIN customers c ON c.id = i.customer_id "
                       "WHERE i.id = ?"),
        {invoice_id});
    // Having no such invoice is the one case answered with nullopt; an invoice without lines,
    // receipts or notes still loads.
    if (rows.isEmpty())
        return std::nullopt;
    InvoiceDocument document;
    document.invoice = rows.first();
    document.lines = db.query(QStringLiteral("SELECT * FROM sales_invoice_lines WHERE invoice_id = ? ORDER BY id"),
                              {invoice_id});
    // The LEFT JOIN keeps a receipt without a bank account. Dropping it would make `paid` too
    // small and the balance too high.
    document.receipts = db.query(
        QStringLiteral("SELECT r.*, b.name AS bank_name, b.account_number AS bank_account_number FROM sales_receipts r "
                       "LEFT JOIN bank_accounts b ON b.id = r.bank_account_id WHERE r.invoice_id = ? "
                       "ORDER BY r.receipt_date, r.id"),
        {invoice_id});
    // The condition is built for the alias `cn`, which must stay the alias in this query. The list
    // it filters feeds both the credited total and the payment section, so the two agree on which
    // notes count.
    document.credit_notes = db.query(QStringLiteral("SELECT * FROM sales_credit_notes cn WHERE cn.invoice_id = ? AND ") +
                                         counted_credit_note_condition(QStringLiteral("cn")) +
                                         QStringLiteral(" ORDER BY cn.credit_note_date, cn.id"),
                                     {invoice_id});

    // The cast assigns only the DocumentCompany part of the document, leaving the invoice, lines,
    // receipts and notes loaded above untouched.
    static_cast<DocumentCompany&>(document) = load_document_company(db, 150, 50);
    document.home_currency = home_currency(db);

    // Decides who controls the look: a draft follows the user's settings below, while any other
    // status gets the fixed colours and its logo shown. The comparison ignores case, so "draft"
    // and "Draft" are alike.
    document.draft = field_text(document.invoice, "status").compare(QLatin1String("draft"), Qt::CaseInsensitive) == 0;
    document.show_logo = !document.draft || setting(db, QStringLiteral("invoice_show_logo"), QStringLiteral("1")) ==
                                                QLatin1String("1");
    // The default is handed on twice: to `setting` for a missing or empty value, and to
    // document_colour along with whatever was stored.
    document.header_colour =
        document.draft ? document_colour(setting(db, QStringLiteral("invoice_header_color"), kHeaderColour), kHeaderColour)
                       : kHeaderColour;
    document.title_colour =
        document.draft ? document_colour(setting(db, QStringLiteral("invoice_title_color"), kTitleColour), kTitleColour)
                       : kTitleColour;
    if (document.draft)
        document.header_text = db.get_app_setting(QStringLiteral("invoice_header_text"));

    // Uses the currency settled by the query, so it also fits an invoice whose own currency is
    // empty.
    document.symbol = currency_symbol(db, field_text(document.invoice, "currency"));
    document.total = document.invoice.value(QStringLiteral("total")).toDouble();
    // Receipt and credit note amounts are added as stored, without conversion, and left unrounded
    // until balance() is taken.
    for (const Record& receipt : document.receipts)
        document.paid += receipt.value(QStringLiteral("amount")).toDouble();
    for (const Record& note : document.credit_notes)
        document.credited += note.value(QStringLiteral("total")).toDouble();
    return document;
}

InvoiceDocument invoice_document_as_given(DatabaseService& db, const Record& invoice, const Records& lines,
                                          const QString& company_name)
{
    // The stored invoice is loaded first because the receipts, credit notes and company details
    // come from the database. A record without an `id` reads as 0.
    std::optional<InvoiceDocument> document = load_invoice_document(db, invoice.value(QStringLiteral("id")).toLongLong());
    // Unlike load_invoice_document, a missing invoice is an exception here, so the caller always
    // gets a whole document back.
    if (!document)
        throw std::runtime_error("Invoice not found.");
    // Only these three members are replaced. The total, paid and credited sums, symbol, draft flag
    // and colours still come from the stored row, so a status or total changed in `invoice` does
    // not alter them.
    document->invoice = invoice;
    document->lines = lines;
    document->company_name = company_name;
    return *document;
}

// Returns how many lines were copied. Zero covers an invoice that is not found, has lines already
// or did not come from an estimate, and also an estimate without lines.
int copy_estimate_lines_if_missing(DatabaseService& db, qint64 invoice_id)
{
    // NOT EXISTS makes a second call harmless: once the invoice has a line, the query gives no row
    // and nothing is copied twice.
    const Records invoice = db.query(
        QStringLiteral("SELECT converted_from_estimate_id FROM sales_invoices WHERE id = ? AND NOT EXISTS "
                       "(SELECT 1 FROM sales_invoice_lines l WHERE l.invoice_id = sales_invoices.id)"),
        {invoice_id});
    if (invoice.isEmpty() || invoice.first().value(QStringLiteral("converted_from_estimate_id")).isNull())
        return 0;
    // Read in id order and inserted in that order, because load_invoice_document also sorts the
    // lines by id.
    const Records lines =
        db.query(QStringLiteral("SELECT * FROM sales_estimate_lines WHERE estimate_id = ? ORDER BY id"),
                 {invoice.first().value(QStringLiteral("converted_from_estimate_id"))});
    // The lines go in together or not at all. A half-finished copy would count as "has lines" in
    // the query above, and the rest would never be added.
    TransactionScope scope(db);
    for (const Record& line : lines)
        db.execute(QStringLiteral("INSERT INTO sales_invoice_lines (invoice_id, description, quantity, unit_price, "
                                  "total, account_code) VALUES (?, ?, ?, ?, ?, ?)"),
                   {invoice_id, field_text(line, "description"), line.value(QStringLiteral("quantity")),
                    line.value(QStringLiteral("unit_price"), 0.0), line.value(QStringLiteral("total"), 0.0),
                    line.value(QStringLiteral("account_code"))});
    scope.commit();
    return lines.size();
}

namespace {

// The symbol is escaped here and the result is ready for the page, so callers must not escape it
// again.
QString money_text(const InvoiceDocument& d, double amount) { return format_money(amount, escaped(d.symbol)); }

// Opens the html and body elements that generate_invoice_html closes, so this section has to come
// first and cannot stand alone.
QString company_header_html(const InvoiceDocument& d)
{
    QString html = QStringLiteral(
                       "<html><body style=\"font-family: 'Segoe UI', Tahoma, Geneva, Verdana, sans-serif; "
                       "background: white; padding: 20px;\">"
                       "<table width=\"100%\" style=\"border-bottom: 3px solid %1; margin-bottom: 40px;\" "
                       "cellpadding=\"0\"><tr><td width=\"60%\" style=\"padding-bottom: 20px;\">")
                       .arg(d.header_colour);
    if (d.show_logo) {
        const QString source = logo_page_source(d.logo_data, d.logo_path, PageLogo::AddressOrFile);
        // Each marker is filled wherever it occurs, so the width and height go into both the
        // attributes and the style: 120 gives width="120" and max-width: 120px.
        if (!source.isEmpty())
            html += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" style=\"max-width: %2px; max-height: "
                                   "%3px;\"><br>")
                        .arg(escaped(source))
                        .arg(d.logo_width)
                        .arg(d.logo_height);
    }
    html += QStringLiteral("<div style=\"font-size: 28px; font-weight: bold; color: %1;\">%2</div>")
                .arg(d.title_colour, escaped(d.company_name));
    // Only filled-in details join the list, so a missing address or website leaves no blank line.
    QStringList details;
    if (!d.company_address.isEmpty())
        details.append(escaped_lines(d.company_address));
    if (!d.company_email.isEmpty())
        details.append(QStringLiteral("Email: ") + escaped(d.company_email));
    if (!d.company_website.isEmpty())
        details.append(QStringLiteral("Web: ") + escaped(d.company_website));
    html += QStringLiteral("<div style=\"font-size: 12px; color: #7f8c8d; line-height: 1.6;\">%1</div>")
                .arg(details.join(QStringLiteral("<br>")));
    // Ends the left cell left open above, adds the right one and closes the table, so what follows
    // starts below the header.
    html += QStringLiteral("</td><td width=\"40%\" align=\"right\" valign=\"top\" style=\"padding-bottom: 20px;\">"
                           "<span style=\"font-size: 42px; font-weight: bold; color: %1; letter-spacing: 2px;\">"
                           "INVOICE</span></td></tr></table>")
                .arg(d.header_colour);
    return html;
}

// Bill to, and the invoice's details.
QString bill_to_html(const InvoiceDocument& d)
{
    const Record& invoice = d.invoice;
    const QString title = d.title_colour;
    const QString section = QStringLiteral("font-size: 14px; font-weight: bold; text-transform: uppercase; "
                                           "letter-spacing: 1px; color: %1;")
                                .arg(title);
    const QString customer_name = field_text(invoice, "customer_name");
    // The name line is always there, with "N/A" when it is empty or the customer row was not
    // found; the other customer details are left out when empty.
    QStringList customer = {QStringLiteral("<b>") + (customer_name.isEmpty() ? QStringLiteral("N/A") : escaped(customer_name)) +
                            QStringLiteral("</b>")};
    // Given in printing order. Only an address is likely to run over several lines, but all four
    // take the same path, which turns line breaks into <br>.
    for (const char* key : {"contact_name", "address", "email", "phone"}) {
        if (!field_text(invoice, key).isEmpty())
            customer.append(escaped_lines(field_text(invoice, key)));
    }
    // The style %1 is used for both headings. The inner details table stays open for the rows that
    // `detail` adds and is closed at the end of the function.
    QString html = QStringLiteral("<table width=\"100%\" style=\"margin-bottom: 30px;\"><tr><td width=\"50%\" valign=\"top\">"
                                  "<div style=\"%1\">Bill To</div><div style=\"font-size: 13px; color: #34495e; "
                                  "line-height: 1.8;\">%2</div></td>"
                                  "<td width=\"50%\" valign=\"top\" style=\"padding-left: 40px;\"><div style=\"%1\">"
                                  "Invoice Details</div><table width=\"100%\">")
                       .arg(section, customer.join(QStringLiteral("<br>")));
    // Appends a row to `html` and puts the value in as markup, so stored text must be escaped by
    // the caller, as the calls below do for number, reference, rate and status.
    const auto detail = [&](const QString& label, const QString& value) {
        html += QStringLiteral("<tr><td style=\"font-weight: 600; color: %1;\">%2</td><td align=\"right\">%3</td></tr>")
                    .arg(title, label, value);
    };
    detail(QStringLiteral("Invoice Number:"), escaped(field_text(invoice, "invoice_number")));
    detail(QStringLiteral("Invoice Date:"), document_date(invoice.value(QStringLiteral("invoice_date"))));
    detail(QStringLiteral("Due Date:"), document_date(invoice.value(QStringLiteral("due_date"))));
    if (!field_text(invoice, "reference").isEmpty())
        detail(QStringLiteral("Reference:"), escaped(field_text(invoice, "reference")));
    // Empty for an invoice in the home currency, which therefore shows no rate row.
    const QString rate = exchange_rate_text(d);
    if (!rate.isEmpty())
        detail(QStringLiteral("Exchange Rate:"), escaped(rate));
    const QString status = field_text(invoice, "status");
    detail(QStringLiteral("Status:"), QStringLiteral("<b>") + (status.isEmpty() ? QStringLiteral("N/A") : escaped(status)) +
                                          QStringLiteral("</b>"));
    html += QStringLiteral("</table></td></tr></table>");
    return html;
}

// Lines and summary.
QString lines_and_summary_html(const InvoiceDocument& d)
{
    const QString title = d.title_colour;
    // Five columns are set up here. The colspan of 5 in the empty row and of 4 plus one cell in
    // the summary rows depend on that number and must change with it.
    QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"8\" style=\"border: 1px solid "
                                  "#e0e0e0; margin-top: 30px; margin-bottom: 30px;\"><tr style=\"background: %1; color: "
                                  "white; font-size: 13px; font-weight: 600;\">"
                                  "<th align=\"left\" style=\"white-space: nowrap; min-width: 52px;\">N/C</th>"
                                  "<th align=\"left\">DESCRIPTION</th><th align=\"right\">QTY</th>"
                                  "<th align=\"right\">UNIT PRICE</th><th align=\"right\">TOTAL</th></tr>")
                       .arg(d.header_colour);
    if (d.lines.isEmpty())
        html += QStringLiteral("<tr><td colspan=\"5\" align=\"center\" style=\"color: #95a5a6; padding: 20px;\">"
                               "No line items</td></tr>");
    for (const Record& line : d.lines) {
        // The values go in through a single arg call, which replaces the markers in one pass. With
        // chained calls, a description containing "%5" would have that piece filled with a later
        // value.
        html += QStringLiteral("<tr style=\"font-size: 13px; color: %1;\"><td style=\"white-space: nowrap; "
                               "border-bottom: 1px solid #e0e0e0;\">%2</td><td style=\"border-bottom: 1px solid "
                               "#e0e0e0;\">%3</td><td align=\"right\" style=\"border-bottom: 1px solid #e0e0e0;\">%4"
                               "</td><td align=\"right\" style=\"border-bottom: 1px solid #e0e0e0;\">%5</td>"
                               "<td align=\"right\" style=\"border-bottom: 1px solid #e0e0e0;\">%6</td></tr>")
                    .arg(title, escaped(field_text(line, "account_code")), escaped(field_text(line, "description")),
                         format_amount(line.value(QStringLiteral("quantity")).toDouble()),
                         money_text(d, line.value(QStringLiteral("unit_price")).toDouble()),
                         money_text(d, line.value(QStringLiteral("total")).toDouble()));
    }
    // Amounts are shown as positive numbers and the "Less:" labels carry the sign. For 120 with 20
    // credited and 50 paid, the rows read 120, 20, 50 and a balance of 50.
    const auto summary = [&](const QString& style, const QString& label, double amount) {
        html += QStringLiteral("<tr style=\"%1\"><td colspan=\"4\" align=\"right\">%2</td><td align=\"right\">%3</td>"
                               "</tr>")
                    .arg(style, label, money_text(d, amount));
    };
    summary(QStringLiteral("background: #fff9e6; font-weight: bold; color: #333;"), QStringLiteral("TOTAL:"), d.total);
    // The credit and payment rows appear only above zero; the total and the balance are always
    // printed.
    if (d.credited > 0)
        summary(QStringLiteral("background: #fff3cd; color: #856404;"), QStringLiteral("Less: Credit Notes:"), d.credited);
    if (d.paid > 0)
        summary(QStringLiteral("background: #d1ecf1; color: #0c5460;"), QStringLiteral("Less: Payments:"), d.paid);
    summary(QStringLiteral("background: #e74c3c; border-top: 2px solid #c0392b; color: white; font-size: 15px; "
                           "font-weight: bold;"),
            QStringLiteral("BALANCE OUTSTANDING:"), d.balance());
    html += QStringLiteral("</table>");
    return html;
}

QString payment_information_html(const InvoiceDocument& d)
{
    // Needs both a settlement status and something to list. An invoice with receipts but another
    // status therefore shows its payments in the summary table and not here.
    if (!is_settlement_status(field_text(d.invoice, "status")) || (d.receipts.isEmpty() && d.credit_notes.isEmpty()))
        return QString();
    QString html = QStringLiteral("<div style=\"background: #e8f5e9; border-left: 4px solid #4caf50; border-radius: 4px; "
                                  "padding: 20px; margin-top: 40px;\"><div style=\"font-size: 14px; font-weight: bold; "
                                  "color: #2e7d32;\">Payment Information</div><div style=\"font-size: 13px; "
                                  "color: #1b5e20;\">");
    QStringList items;
    // A receipt is stored in the invoice's currency, whatever the bank it went into.
    for (const Record& receipt : d.receipts) {
        QString item = QStringLiteral("• Payment of ") + money_text(d, receipt.value(QStringLiteral("amount")).toDouble()) +
                       QStringLiteral(" (") + escaped(field_text(d.invoice, "currency")) + QStringLiteral(") on ") +
                       document_date(receipt.value(QStringLiteral("receipt_date"))) +
                       QStringLiteral(" via ") + escaped(field_text(receipt, "payment_method"));
        // The destination is already markup, so it is joined on unescaped.
        items.append(item + receipt_destination_html(receipt));
    }
    // Credit notes follow after the receipts, each group in its own date order, so the list as a
    // whole is not sorted by date.
    for (const Record& note : d.credit_notes)
        items.append(QStringLiteral("• Credit Note ") + escaped(field_text(note, "credit_note_number")) +
                     QStringLiteral(" for ") + money_text(d, note.value(QStringLiteral("total")).toDouble()) +
                     QStringLiteral(" on ") + document_date(note.value(QStringLiteral("credit_note_date"))));
    // Closes the inner text block and the box around it.
    return html + items.join(QStringLiteral("<br>")) + QStringLiteral("</div></div>");
}

}  // namespace

// The order is fixed at both ends: the header section opens the page and the last piece closes it.
// The sections between close the tables and blocks they open, and the payment section may be
// empty.
QString generate_invoice_html(const InvoiceDocument& d)
{
    return company_header_html(d) + bill_to_html(d) + lines_and_summary_html(d) + payment_information_html(d) +
           QStringLiteral("</body></html>");
}

}  // namespace sales
