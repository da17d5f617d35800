#pragma once

#include "storage/sqlite_connection.h"

#include <QByteArray>
#include <QString>

#include <optional>

class DatabaseService;

// What goes on a sales invoice document, in which order and with which amounts: read once from
// the database and drawn by the preview and print (HTML) and by the PDF.
namespace sales {

// The company as a document heads it, from the newest company settings.
struct DocumentCompany {
    QString company_name;  // "Company Name" when there is none
    QString company_address;
    QString company_email;
    QString company_website;
    QByteArray logo_data;
    QString logo_path;
    int logo_width = 120;
    int logo_height = 40;
};
// The logo's size is `default_width` × `default_height` where the settings have none.
DocumentCompany load_document_company(DatabaseService& db, int default_width, int default_height);

struct InvoiceDocument : DocumentCompany {
    // The invoice row with `customer_name`, `customer_code`, `email`, `phone`, `contact_name`,
    // `address` of its customer and `currency` (the invoice's, else the customer's, else "GBP").
    Record invoice;
    Records lines;  // id order
    // Each with `bank_name`, `bank_account_number`, `bank_currency` (else the invoice's) and
    // `bank_symbol` of its bank account.
    Records receipts;
    // The counted credit notes (not deleted, neither "Draft" nor "Reversed"), the ones the list's
    // balance subtracts.
    Records credit_notes;

    QString home_currency;

    bool draft = false;
    bool show_logo = true;
    QString header_colour;
    QString title_colour;
    QString header_text;  // PDF of a draft only

    QString symbol;  // before every amount of the document
    double total = 0.0;
    double credited = 0.0;
    double paid = 0.0;
    double balance() const;
};

// Where a page's logo may come from when no stored image is shown: a web address as it is or an
// existing file embedded with the type of its extension; or only an existing file, embedded as
// "png", also in place of a stored image that does not read.
enum class PageLogo { AddressOrFile, FileOnly };

// The logo as an <img> source for a document page: the stored image as a data address (its type
// from its first bytes), else `path` as `fallback` says; empty when there is none.
QString logo_page_source(const QByteArray& data, const QString& path, PageLogo fallback);

// "#rgb" or "#rrggbb"; anything else gives `fallback`, so a setting cannot break the document.
QString document_colour(const QString& setting, const QString& fallback);

// The document of the invoice; none when it does not exist. The company name is the settings'
// business name, "Company Name" when there is none. Colours and the logo switch of the document
// settings apply to drafts only.
std::optional<InvoiceDocument> load_invoice_document(DatabaseService& db, qint64 invoice_id);

// The document as a caller (the preview) holds it: its invoice record, lines and company name,
// with the receipts, notes and settings read now. Throws std::runtime_error "Invoice not found."
// when the invoice is gone.
InvoiceDocument invoice_document_as_given(DatabaseService& db, const Record& invoice, const Records& lines,
                                          const QString& company_name);

// A converted invoice without lines gets its estimate's lines, once, in one transaction. Returns
// how many were written.
int copy_estimate_lines_if_missing(DatabaseService& db, qint64 invoice_id);

// "1 USD = 0.7900 GBP" for an invoice outside the home currency (a missing rate taken as 1);
// empty for a home-currency invoice.
QString exchange_rate_text(const InvoiceDocument& document);

// " to {bank} ({account number}) (Ref: {reference})" of a receipt's payment line, each part only
// when set, escaped.
QString receipt_destination_html(const Record& receipt);

// A stored date as dd/mm/yyyy, "N/A" when empty.
QString document_date(const QVariant& stored);

// The document as HTML for the preview and printing; every stored text escaped.
QString generate_invoice_html(const InvoiceDocument& document);

}  // namespace sales
