#pragma once

#include <QString>

class QIODevice;
class QPagedPaintDevice;

namespace sales {

struct InvoiceDocument;

// "Invoice_INV-00001.pdf": the name proposed for, and used by, an invoice's PDF.
QString invoice_pdf_file_name(const QString& invoice_number);

// The invoice as an A4 PDF with 15 mm margins, written to `device`. Every stored text is
// escaped; the logo comes from the stored image or an existing file (addresses are not
// fetched). Throws std::runtime_error when the PDF cannot be painted.
void write_invoice_pdf(const InvoiceDocument& document, QIODevice& device);
// The same pages painted on a printer.
void print_invoice_pages(const InvoiceDocument& document, QPagedPaintDevice& printer);

}  // namespace sales
