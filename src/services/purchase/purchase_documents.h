#pragma once

#include "storage/sqlite_connection.h"

#include <QImage>
#include <QString>
#include <QVector>

#include <optional>

class DatabaseService;
class QIODevice;

// The bill, purchase order and debit note as documents: one model read once from the database
// and drawn twice, as the preview's HTML page and as the A4 PDF. The three differ only in the
// data of their layout (titles, colours, detail rows, totals); stored texts are escaped.
namespace purchase {

enum class DocumentKind { Bill, PurchaseOrder, DebitNote };

struct PurchaseDocument {
    DocumentKind kind = DocumentKind::Bill;
    // The document's row with its supplier's `supplier_name`, `supplier_code`, `email`, `phone`,
    // `address`, `contact_name`, `supplier_currency`, and (order, note) the linked `bill_number`.
    Record header;
    Records lines;  // id order
    QString number;

    QString company_name;
    QString company_address;
    QString company_email;
    QImage logo;
    int logo_width = 120;
    int logo_height = 40;

    QString home_currency;
    QString currency;  // the document's, else its supplier's, else the home currency
    QString symbol;    // before every amount, pages and PDFs alike
    QString header_colour;
    QString title_colour;

    double total = 0.0;
    // Bill only: its counted debit notes and its payments, as stored.
    double debited = 0.0;
    double paid = 0.0;
    double balance() const;
    // Bill only: "1 USD = 0.7900 GBP" when the bill is foreign and its rate is not 1; else empty.
    QString exchange_rate_text;
};

// None when there is no such document.
std::optional<PurchaseDocument> load_purchase_document(DatabaseService& db, DocumentKind kind, qint64 id);

// "Bill not found", "Purchase order not found." or "Debit note not found.".
QString document_not_found_text(DocumentKind kind);

// The document's page for the preview, every stored text escaped; the logo is the resource
// `document_pdf::logo_resource`.
QString purchase_document_html(const PurchaseDocument& document);
inline QString generate_bill_preview_html(const PurchaseDocument& bill) { return purchase_document_html(bill); }
inline QString generate_po_html(const PurchaseDocument& po) { return purchase_document_html(po); }
inline QString generate_debit_note_html(const PurchaseDocument& note) { return purchase_document_html(note); }

// "Bill_{number}.pdf", "PO_{number}.pdf", "DebitNote_{number}.pdf", the number kept to letters,
// digits, ".", "_" and "-" ("N/A" when missing).
QString purchase_document_pdf_file_name(const PurchaseDocument& document);
// Throws std::runtime_error when the PDF cannot be painted.
void write_purchase_document_pdf(const PurchaseDocument& document, QIODevice& device);

// The previews' conditional buttons.
// "Record Payment": payments leave something of the total (debit notes are not subtracted).
bool offers_record_payment(const PurchaseDocument& bill);
// "Convert to Bill": the order is not converted (by status, bill number or bill id).
bool offers_conversion(const PurchaseDocument& order);
// "Apply to Bill": the note has a bill and is not applied in either form.
bool offers_application(const PurchaseDocument& note);
// Sending a draft note that has a bill applies it to that bill once it is sent.
bool sending_applies(const PurchaseDocument& note);

// One row of a bill's activity tab.
struct ActivityRow {
    QString when;  // "dd/mm/yyyy HH:MM:SS" from a stored "YYYY-MM-DD HH:MM:SS"
    QString type;
    QString description;
    QString user;
    QString colour;  // "#rrggbb" of the type, empty for the default
};
QVector<ActivityRow> bill_activity_rows(DatabaseService& db, qint64 bill_id);

}  // namespace purchase
