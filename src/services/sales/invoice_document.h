#pragma once

#include "services/trade_ledgers/document_company.h"
#include "storage/sqlite_connection.h"

#include <QByteArray>
#include <QString>

#include <optional>

class DatabaseService;

// What goes on a sales invoice document, in which order and with which amounts: read once from
// the database and drawn by the preview and print (HTML) and by the PDF.
namespace sales {

// The sales documents read the shared heading, logo, colours and dates under their own names.
using trade::document_colour;
using trade::document_date;
using trade::DocumentCompany;
using trade::load_document_company;
using trade::logo_page_source;
using trade::PageLogo;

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

// The document as HTML for the preview and printing; every stored text escaped.
QString generate_invoice_html(const InvoiceDocument& document);

}  // namespace sales
