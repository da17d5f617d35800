#pragma once

#include "documents/payment_receipt_pdf.h"
#include "services/sales/invoice_document.h"
#include "storage/sqlite_connection.h"

#include <QByteArray>
#include <QString>

#include <optional>

class DatabaseService;
class QIODevice;

// The estimate and the credit note as documents: one model read once from the database and drawn
// twice, as the preview's HTML page and as the A4 PDF. The two differ only in the data of their
// layout (title, colours, company and detail blocks, widths); stored texts are escaped, the
// administrator's header, terms and footer texts of an estimate keep their markup.
namespace sales {

enum class SalesDocumentKind { Estimate, CreditNote };

struct SalesDocument : DocumentCompany {
    SalesDocumentKind kind = SalesDocumentKind::Estimate;
    // The document's row with its customer's `customer_name`, `customer_code`, `email`, `phone`,
    // `contact_name`, `address`, and (credit note) the linked `invoice_number`.
    Record header;
    Records lines;  // id order

    bool draft = false;  // an estimate whose status is "draft" in any letter case
    bool show_logo = true;
    QString header_colour;
    QString title_colour;
    // Draft estimates only.
    QString header_text;
    QString terms_text;
    QString footer_text;

    QString symbol;  // the document currency's sign, before every amount of page and PDF
    double total = 0.0;
};

// None when there is no such document.
std::optional<SalesDocument> load_sales_document(DatabaseService& db, SalesDocumentKind kind, qint64 id);

// "Estimate not found." or "Credit note not found.".
QString sales_document_not_found_text(SalesDocumentKind kind);

// The stored document with a caller's record over its row (which brings the customer's fields
// when the record lacks them). Throws std::runtime_error with the not-found text when the
// document is gone.
SalesDocument sales_document_over_record(DatabaseService& db, SalesDocumentKind kind, const Record& record);

// The document as a caller (a preview) holds it: its record over the stored row, its lines and
// company name, with the settings read now. Throws as the former.
SalesDocument sales_document_as_given(DatabaseService& db, SalesDocumentKind kind, const Record& record,
                                      const Records& lines, const QString& company_name);

QString sales_document_html(const SalesDocument& document);
inline QString generate_estimate_html(const SalesDocument& estimate) { return sales_document_html(estimate); }
inline QString generate_credit_note_html(const SalesDocument& cn) { return sales_document_html(cn); }

// "Estimate_{number}.pdf" or "CreditNote_{number}.pdf", the number kept to letters, digits, ".",
// "_" and "-" ("N/A" when missing).
QString sales_document_pdf_file_name(const SalesDocument& document);
// Throws std::runtime_error when the PDF cannot be painted.
void write_sales_document_pdf(const SalesDocument& document, QIODevice& device);

// A customer's receipt as its PDF shows it: `receipt` a sales_receipts record, `customer` with
// its `name`, `invoice` with its `invoice_number` (none without one). The amount carries the
// receipt currency's sign; the bank account is named when it still exists.
PaymentReceiptPdf load_receipt_document(DatabaseService& db, const Record& receipt, const Record& customer,
                                        const std::optional<Record>& invoice, const QString& company_name);

}  // namespace sales
