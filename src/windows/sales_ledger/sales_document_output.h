#pragma once

#include "services/sales/sales_documents.h"
#include "storage/sqlite_connection.h"

#include <QString>

#include <memory>
#include <optional>

class QTemporaryDir;
class SalesLedgerContext;

// The sales documents on screen and on paper: the invoice, estimate and credit-note previews with
// their action buttons and activity log, their PDFs, the receipt PDF and printing an invoice.
class SalesDocumentOutput {
public:
    explicit SalesDocumentOutput(SalesLedgerContext& context);
    ~SalesDocumentOutput();

    void preview_invoice_by_id(qint64 invoice_id);
    void preview_invoice(const Record& invoice);
    // Records with the document's `id`.
    void preview_estimate(const Record& estimate);
    void preview_credit_note(const Record& credit_note);

    // The exports take the record, lines and company name a preview read. A PDF goes to a file the
    // user chooses (".pdf" added), or with `save_only` quietly into a fresh `temporary_pdf_folder`;
    // the path, none when cancelled or failed. A quiet estimate export passes its failure on; the
    // others print it.
    std::optional<QString> export_invoice_pdf(const Record& invoice, const Records& lines, const QString& company_name,
                                              bool save_only = false);
    std::optional<QString> export_estimate_pdf(const Record& estimate, const Records& lines, const QString& company_name,
                                               bool save_only);
    std::optional<QString> export_credit_note_pdf(const Record& cn, const Records& lines, const QString& company_name,
                                                  bool save_only);
    // `invoice` with its `invoice_number`, none for a receipt on account. No message either way.
    std::optional<QString> export_receipt_pdf(const Record& receipt, const Record& customer,
                                              const std::optional<Record>& invoice, const QString& company_name,
                                              bool save_only);
    void print_invoice(const Record& invoice, const Records& lines, const QString& company_name);

private:
    SalesLedgerContext& context;
    // A private folder (0700) holding the last PDF written to attach; replaced by the next one and
    // removed with it, so documents do not pile up in the shared temporary folder.
    std::unique_ptr<QTemporaryDir> temporary_pdf_folder;

    // Where a document's PDF goes: with `save_only` a fresh private folder replacing the last,
    // else the file the user picks in the save dialog (".pdf" added); empty when cancelled.
    QString _document_pdf_path(const QString& file_name, bool save_only, const QString& title, const QString& filter);
    void _preview_sales_document(sales::SalesDocumentKind kind, const Record& record);
    std::optional<QString> _export_sales_document_pdf(sales::SalesDocumentKind kind, const Record& record,
                                                      const Records& lines, const QString& company_name,
                                                      bool save_only);
};
