// The invoice's PDF and its printing.
#include "core/error_text.h"
#include "documents/document_pdf.h"
#include "documents/printer_provider.h"
#include "documents/user_interaction.h"
#include "services/sales/invoice_document.h"
#include "services/sales/invoice_pdf.h"
#include "storage/database.h"
#include "windows/sales_ledger/sales_ledger_page.h"

#include <QPageSize>
#include <QPrinter>

// Returns the path of the written PDF. An empty optional means that no file came of it, either
// because no path was chosen or because an error occurred, which the user has then already been
// told about. With `save_only` the success message is left out, while an error is still shown.
std::optional<QString> SalesLedgerPage::export_invoice_pdf(const Record& invoice, const Records& lines,
                                                           const QString& company_name, bool save_only)
{
    const QString file_name = sales::invoice_pdf_file_name(invoice.value(QStringLiteral("invoice_number")).toString());
    QString path;
    try {
        path = _document_pdf_path(file_name, save_only, QStringLiteral("Export Invoice to PDF"),
                                  QStringLiteral("PDF Files (*.pdf)"));
        // An empty path means no file was settled on. That is no error, so it ends without a
        // message and before the document is built.
        if (path.isEmpty())
            return std::nullopt;
        const sales::InvoiceDocument document = sales::invoice_document_as_given(*db, invoice, lines, company_name);
        document_pdf::save_pdf(path, [&](QIODevice& file) { sales::write_invoice_pdf(document, file); });
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("PDF failed:\n") + error_text(error));
        return std::nullopt;
    }
    if (!save_only)
        user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Invoice PDF saved:\n") + path);
    return path;
}

// Builds the same document as the PDF export, from the record and lines handed in, and draws it on
// a printer instead of into a file. Declining the printer choice ends it silently.
void SalesLedgerPage::print_invoice(const Record& invoice, const Records& lines, const QString& company_name)
{
    try {
        // The invoice's PDF pages, in the print layout every document shares.
        const sales::InvoiceDocument document = sales::invoice_document_as_given(*db, invoice, lines, company_name);
        QPrinter printer(QPrinter::HighResolution);
        // The paper size goes in before the printer is handed to the chooser, so a different size
        // picked there is not overwritten here.
        printer.setPageSize(QPageSize(QPageSize::A4));
        if (!choose_printer(printer, this, QStringLiteral("Print")))
            return;
        sales::print_invoice_pages(document, printer);
        user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Invoice sent to printer!"));
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Print failed:\n") + error_text(error));
    }
}
