// The sales documents' previews, PDFs and printing.
#include "windows/sales_ledger/sales_document_output.h"

#include "core/console.h"
#include "core/error_text.h"
#include "core/file_paths.h"
#include "documents/document_pdf.h"
#include "documents/user_interaction.h"
#include "documents/printer_provider.h"
#include "services/sales/document_lists.h"
#include "services/sales/invoice_document.h"
#include "services/sales/invoice_journal.h"
#include "services/sales/invoice_pdf.h"
#include "services/sales/sales_documents.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/sales_ledger/preview_parts.h"
#include "windows/sales_ledger/sales_ledger_context.h"

#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

using sales::SalesDocumentKind;

namespace {

bool is_estimate(SalesDocumentKind kind) { return kind == SalesDocumentKind::Estimate; }

// An invoice made from an estimate before its lines were copied gets them now; the preview opens
// either way.
void copy_estimate_lines_or_say_why(DatabaseService& db, qint64 invoice_id)
{
    try {
        sales::copy_estimate_lines_if_missing(db, invoice_id);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error copying estimate lines: ") + error_text(error));
    }
}

}  // namespace

SalesDocumentOutput::SalesDocumentOutput(SalesLedgerContext& context) : context(context) {}

// Defined here, where QTemporaryDir is a complete type. The folder of the last temporary PDF is
// held by this object and goes with it.
SalesDocumentOutput::~SalesDocumentOutput() = default;

// Decides where a PDF goes: into a temporary folder when save_only is set, else where the user
// chooses. An empty path means the user cancelled, and each exporter must test for it before
// writing.
QString SalesDocumentOutput::_document_pdf_path(const QString& file_name, bool save_only, const QString& title,
                                                const QString& filter)
{
    BasePage& page = context.page();
    if (save_only) {
        // A fresh private folder; the previous one goes with its file.
        auto folder = std::make_unique<QTemporaryDir>();
        // Checked before the held folder is replaced, so a failure here leaves the previous PDF in
        // place.
        if (!folder->isValid())
            throw std::runtime_error(folder->errorString().toStdString());
        // One folder serves every kind of document. The path returned by an earlier save_only
        // export stops being valid here, so a caller has to finish with one file before asking for
        // the next.
        temporary_pdf_folder = std::move(folder);
        return QDir(temporary_pdf_folder->path()).filePath(file_name);
    }
    const QString path = user_interaction().ask_save_path(&page, title, file_name, filter);
    return path.isEmpty() ? path : with_pdf_extension(path);
}

// Shared export of estimates and credit notes. Gives the path written, or nothing when the user
// cancelled or the export failed; the exception is a save_only estimate, whose failure is thrown
// on to the caller.
std::optional<QString> SalesDocumentOutput::_export_sales_document_pdf(SalesDocumentKind kind, const Record& record,
                                                                       const Records& lines,
                                                                       const QString& company_name, bool save_only)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    const bool estimate = is_estimate(kind);
    try {
        // Built before the path is asked for, so a document that cannot be put together fails
        // without the user having picked a file name.
        const sales::SalesDocument document = sales::sales_document_as_given(db, kind, record, lines, company_name);
        const QString path = _document_pdf_path(
            sales::sales_document_pdf_file_name(document), save_only,
            estimate ? QStringLiteral("Export Estimate to PDF") : QStringLiteral("Export Credit Note to PDF"),
            estimate ? QStringLiteral("PDF Files (*.pdf)") : QStringLiteral("PDF Files (*.pdf);;All Files (*)"));
        if (path.isEmpty())
            return std::nullopt;
        document_pdf::save_pdf(path, [&](QIODevice& file) { sales::write_sales_document_pdf(document, file); });
        // A save_only export stays silent on success, as the caller goes on with the path.
        if (!save_only)
            user_interaction().information(&page, QStringLiteral("Success"),
                                           (estimate ? QStringLiteral("Estimate PDF saved:\n")
                                                     : QStringLiteral("Credit note exported to PDF:\n")) +
                                               path);
        return path;
    } catch (const std::exception& error) {
        // Rethrown before anything is printed or shown, which leaves the report to the caller. A
        // save_only credit note falls through instead: its failure is printed and the result is
        // empty.
        if (save_only && estimate)
            throw;
        console::print(QStringLiteral("Error exporting PDF: ") + error_text(error));
        if (!save_only)
            user_interaction().critical(&page, QStringLiteral("PDF Export Error"),
                                        QStringLiteral("Failed to export PDF:\n") + error_text(error));
        return std::nullopt;
    }
}

// With save_only set, the caller must be ready for an exception as well as an empty result.
std::optional<QString> SalesDocumentOutput::export_estimate_pdf(const Record& estimate, const Records& lines,
                                                                const QString& company_name, bool save_only)
{
    return _export_sales_document_pdf(SalesDocumentKind::Estimate, estimate, lines, company_name, save_only);
}

std::optional<QString> SalesDocumentOutput::export_credit_note_pdf(const Record& cn, const Records& lines,
                                                                   const QString& company_name, bool save_only)
{
    return _export_sales_document_pdf(SalesDocumentKind::CreditNote, cn, lines, company_name, save_only);
}

// Unlike the other exporters it shows no message, neither for success nor for failure. Cancelling
// and failing both give an empty result, and only a failure leaves a line on the console.
std::optional<QString> SalesDocumentOutput::export_receipt_pdf(const Record& receipt, const Record& customer,
                                                               const std::optional<Record>& invoice,
                                                               const QString& company_name, bool save_only)
{
    DatabaseService& db = context.database();
    try {
        const PaymentReceiptPdf document = sales::load_receipt_document(db, receipt, customer, invoice, company_name);
        const QString path =
            _document_pdf_path(payment_receipt_file_name(document.receipt_number), save_only,
                               QStringLiteral("Export Payment Receipt to PDF"),
                               QStringLiteral("PDF Files (*.pdf);;All Files (*)"));
        if (path.isEmpty())
            return std::nullopt;
        document_pdf::save_pdf(path, [&](QIODevice& file) { write_payment_receipt_pdf(document, file); });
        return path;
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error generating receipt PDF: ") + error_text(error));
        return std::nullopt;
    }
}

void SalesDocumentOutput::preview_estimate(const Record& estimate)
{
    _preview_sales_document(SalesDocumentKind::Estimate, estimate);
}

void SalesDocumentOutput::preview_credit_note(const Record& credit_note)
{
    _preview_sales_document(SalesDocumentKind::CreditNote, credit_note);
}

// Shared preview of estimates and credit notes. It loads the document, builds the dialog with its
// buttons and page, runs it, and afterwards carries out an action that had to wait for the dialog
// to close.
void SalesDocumentOutput::_preview_sales_document(SalesDocumentKind kind, const Record& record)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    const bool estimate = is_estimate(kind);
    try {
        // Only the id of the given record is used; the document is read again, so a row from an
        // outdated list still previews the current figures.
        const std::optional<sales::SalesDocument> document =
            sales::load_sales_document(db, kind, record.value(QStringLiteral("id")).toLongLong());
        if (!document) {
            user_interaction().warning(&page, QStringLiteral("Error"), sales::sales_document_not_found_text(kind));
            return;
        }
        // Copies for the button callbacks, which capture them by value and so export or email
        // exactly what the preview shows.
        const Record header = document->header;
        const Records lines = document->lines;
        const QString company_name = document->company_name;
        const qint64 id = header.value(QStringLiteral("id")).toLongLong();
        const QString number =
            header.value(estimate ? QStringLiteral("estimate_number") : QStringLiteral("credit_note_number")).toString();

        QDialog dialog(&page);
        dialog.setObjectName(estimate ? QStringLiteral("estimate_preview") : QStringLiteral("credit_note_preview"));
        dialog.setWindowTitle((estimate ? QStringLiteral("Estimate Preview - ") : QStringLiteral("Credit Note Preview - ")) +
                              (number.isEmpty() ? QStringLiteral("N/A") : number));
        dialog.resize(800, 900);
        auto* layout = new QVBoxLayout(&dialog);
        auto* buttons = new QHBoxLayout;
        // Stays empty unless a button sets it. Callbacks capture it by reference, which holds
        // because it is a local of this function and the dialog runs inside it.
        std::function<void()> after_close;
        const auto add = [&](const QString& text, const QString& style, const std::function<void()>& action) {
            add_preview_button(buttons, &dialog, text, style, action);
        };
        // An estimate that already counts as converted, judged from its status and linked invoice
        // id, gets no button to convert it again.
        if (estimate && !sales::is_converted_estimate(header.value(QStringLiteral("status")).toString(),
                                                      header.value(QStringLiteral("converted_to_invoice_id"))))
            add(QStringLiteral("💰 Convert to Invoice"),
                button_style(QStringLiteral("#27ae60"), QStringLiteral("#229954"), QStringLiteral("white")),
                [this, header, &dialog, &after_close] {
                    // Only noted here and run after exec() has returned, so that the follow-up
                    // does not open on top of the preview.
                    after_close = [this, header] { context.convert_estimate_to_invoice(header); };
                    dialog.accept();
                });
        add(QStringLiteral("📄 Export PDF"),
            button_style(QStringLiteral("#3498db"), QStringLiteral("#2980b9"), QStringLiteral("black")),
            [this, kind, header, lines, company_name] {
                // Saves under a name the user picks (save_only is false) and leaves the preview
                // open.
                _export_sales_document_pdf(kind, header, lines, company_name, false);
            });
        add(estimate ? QStringLiteral("📧 Email Estimate") : QStringLiteral("📧 Email Credit Note"),
            button_style(QStringLiteral("#9b59b6"), QStringLiteral("#8e44ad"), QStringLiteral("black")),
            [this, estimate, header] {
                if (estimate)
                    context._safe_send_estimate_email(header);
                else
                    context.send_credit_note_email(header);
            });
        buttons->addStretch();
        // Rejects without setting an action, so nothing follows the closing.
        add(QStringLiteral("Close"), QString(), [&dialog] { dialog.reject(); });
        layout->addLayout(buttons);

        // The stretch of 1 gives the page the spare height, leaving the buttons and the activity
        // panel at their own size.
        layout->addWidget(document_page_view(QStringLiteral("sales_document"), sales::sales_document_html(*document)), 1);

        // Only estimates show their activity here; a credit note's preview has no such panel.
        if (estimate)
            add_document_activity_panel(layout, db, QStringLiteral("estimate"), id);

        dialog.exec();
        // Still inside the try, so a failure of the chosen action is reported by the handler below
        // as well.
        if (after_close)
            after_close();
    } catch (const std::exception& error) {
        user_interaction().critical(&page, QStringLiteral("Error"),
                                    (estimate ? QStringLiteral("Failed to preview estimate:\n")
                                              : QStringLiteral("Failed to preview credit note:\n")) +
                                        error_text(error));
    }
}

// For callers that have just an id. The query only confirms that the invoice exists; a record
// holding nothing but the id is enough, because preview_invoice loads the rest itself.
void SalesDocumentOutput::preview_invoice_by_id(qint64 invoice_id)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    try {
        const Records found = db.query(QStringLiteral("SELECT id FROM sales_invoices WHERE id = ?"), {invoice_id});
        if (found.isEmpty()) {
            user_interaction().warning(&page, QStringLiteral("Error"), QStringLiteral("Invoice not found."));
            return;
        }
        preview_invoice(found.first());
    } catch (const std::exception& error) {
        user_interaction().critical(&page, QStringLiteral("Error"),
                                    QStringLiteral("Failed to preview invoice:\n") + error_text(error));
    }
}

// Works like the preview of the other documents, but most of its buttons close the dialog first
// and act afterwards. Which buttons appear depends on the status, the posting and the balance when
// the preview was opened.
void SalesDocumentOutput::preview_invoice(const Record& invoice_record)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    const qint64 invoice_id = invoice_record.value(QStringLiteral("id")).toLongLong();
    try {
        // Has to come before the load, so that lines copied now are already in the document shown.
        copy_estimate_lines_or_say_why(db, invoice_id);
        const std::optional<sales::InvoiceDocument> document = sales::load_invoice_document(db, invoice_id);
        if (!document) {
            user_interaction().warning(&page, QStringLiteral("Error"), QStringLiteral("Invoice not found."));
            return;
        }
        // Copied for the callbacks, which then work on the invoice as loaded here and not on the
        // record passed in, which may hold only an id.
        const Record invoice = document->invoice;
        const Records lines = document->lines;
        const QString company_name = document->company_name;
        const QString number = invoice.value(QStringLiteral("invoice_number")).toString();
        const QString status = invoice.value(QStringLiteral("status")).toString();

        QDialog dialog(&page);
        dialog.setObjectName(QStringLiteral("invoice_preview"));
        dialog.setWindowTitle(QStringLiteral("Invoice Preview - ") + (number.isEmpty() ? QStringLiteral("N/A") : number));
        dialog.resize(1000, 900);
        auto* layout = new QVBoxLayout(&dialog);
        auto* buttons = new QHBoxLayout;
        // After the dialog closes, the chosen action runs on the record the preview read.
        std::function<void()> after_close;
        const auto add = [&](const QString& text, const QString& style, const std::function<void()>& action) {
            add_preview_button(buttons, &dialog, text, style, action);
        };
        // Wraps an action so that a click stores it and closes the dialog; it runs once exec() has
        // returned. The wrapper copies the action but refers to the dialog and to after_close,
        // which both live until this function ends.
        const auto closing = [&](const std::function<void()>& action) {
            return [&dialog, &after_close, action] {
                after_close = action;
                dialog.accept();
            };
        };
        const QString blue = button_style(QStringLiteral("#3498db"), QStringLiteral("#2980b9"), QStringLiteral("white"));
        // Adds up the receipts to see whether anything is still owed. A total of 120 with receipts
        // of 50 and 30 leaves 40, so the payment button is shown; receipts of 120 leave 0 and 130
        // leave -10, and it is not.
        double receipts = 0.0;
        for (const Record& receipt : document->receipts)
            receipts += receipt.value(QStringLiteral("amount")).toDouble();
        if (document->total - receipts > 0)
            add(QStringLiteral("💰 Record Payment"),
                button_style(QStringLiteral("#27ae60"), QStringLiteral("#229954"), QStringLiteral("black")),
                closing([this, invoice] { context.record_receipt_for_invoice(invoice); }));
        // The status alone does not decide: a draft whose number is already posted in the journal
        // is not offered this.
        if (status == QLatin1String("Draft") && !sales::is_invoice_posted(db, number))
            add(QStringLiteral("✅ Mark as Sent"),
                button_style(QStringLiteral("#27ae60"), QStringLiteral("#229954"), QStringLiteral("white")),
                closing([this, invoice] { context.mark_invoice_as_sent(invoice); }));
        add(QStringLiteral("✏️ Modify"), blue, closing([this, invoice] { context.show_add_invoice_dialog(invoice); }));
        add(QStringLiteral("📋 Copy"), blue, closing([this, invoice] { context.copy_invoice(invoice); }));
        add(QStringLiteral("🧾 Credit Note"), blue,
            closing([this, invoice] { context.create_credit_note_from_invoice(invoice); }));
        // Does not go through closing: the dialog is handed over while still open, and
        // delete_invoice_from_preview has it to work with.
        if (status == QLatin1String("Draft"))
            add(QStringLiteral("🗑️ Delete"), blue,
                [this, invoice_id, &dialog] { context.delete_invoice_from_preview(invoice_id, &dialog); });
        // Exports the copies taken when the preview was loaded and leaves the dialog open.
        add(QStringLiteral("📄 PDF"), blue, [this, invoice, lines, company_name] {
            export_invoice_pdf(invoice, lines, company_name);
        });
        // Sending reloads the list itself when it posted the draft.
        add(QStringLiteral("📧 Email"), blue, [this, invoice, lines, company_name, status, &dialog] {
            // The status tested next is the one read when the preview opened. A draft's preview
            // closes after this call whatever came of it, since sending may have posted the draft
            // and the buttons on show would then no longer fit; other invoices stay open.
            context.send_invoice_email(invoice, lines, company_name);
            if (status == QLatin1String("Draft"))
                dialog.accept();
        });
        buttons->addStretch();
        add(QStringLiteral("Close"), QString(), [&dialog] { dialog.reject(); });
        layout->addLayout(buttons);

        layout->addWidget(document_page_view(QStringLiteral("invoice_document"), sales::generate_invoice_html(*document)), 1);

        // Asked for on every invoice, but it adds nothing when the log is empty.
        add_document_activity_panel(layout, db, QStringLiteral("invoice"), invoice_id);

        dialog.exec();
        // Runs the stored action now that the dialog's event loop has ended; empty after Close,
        // PDF, or an email of an invoice that was no draft.
        if (after_close)
            after_close();
    } catch (const std::exception& error) {
        user_interaction().critical(&page, QStringLiteral("Error"),
                                    QStringLiteral("Failed to preview invoice:\n") + error_text(error));
    }
}

// Gives the path written, or nothing when the user cancelled or the export failed. A failure is
// shown in a message even with save_only set, so a caller need not report it again.
std::optional<QString> SalesDocumentOutput::export_invoice_pdf(const Record& invoice, const Records& lines,
                                                               const QString& company_name, bool save_only)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    const QString file_name = sales::invoice_pdf_file_name(invoice.value(QStringLiteral("invoice_number")).toString());
    // Declared outside the try because the success message and the return value need it after the
    // file is written.
    QString path;
    try {
        // Asked for before the document is built, the other way round from estimates and credit
        // notes, so cancelling skips that work.
        path = _document_pdf_path(file_name, save_only, QStringLiteral("Export Invoice to PDF"),
                                  QStringLiteral("PDF Files (*.pdf)"));
        if (path.isEmpty())
            return std::nullopt;
        const sales::InvoiceDocument document = sales::invoice_document_as_given(db, invoice, lines, company_name);
        // save_pdf supplies the open device and the callback only writes the pages to it, so the
        // callback must not keep the device.
        document_pdf::save_pdf(path, [&](QIODevice& file) { sales::write_invoice_pdf(document, file); });
    } catch (const std::exception& error) {
        user_interaction().warning(&page, QStringLiteral("Error"), QStringLiteral("PDF failed:\n") + error_text(error));
        return std::nullopt;
    }
    // Reached only when the file was written, since cancelling and failing have both returned by
    // now.
    if (!save_only)
        user_interaction().information(&page, QStringLiteral("Success"), QStringLiteral("Invoice PDF saved:\n") + path);
    return path;
}

// Prints the invoice from the same kind of document the PDF export builds, so both show the same
// data. The record, lines and company name are taken as passed in by the caller.
void SalesDocumentOutput::print_invoice(const Record& invoice, const Records& lines, const QString& company_name)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    try {
        // The invoice's PDF pages, in the print layout every document shares.
        const sales::InvoiceDocument document = sales::invoice_document_as_given(db, invoice, lines, company_name);
        QPrinter printer(QPrinter::HighResolution);
        // Set before the printer is chosen, so that A4 is the size the choice starts from.
        printer.setPageSize(QPageSize(QPageSize::A4));
        // Cancelling ends quietly, without the success message and without an error.
        if (!choose_printer(printer, &page, QStringLiteral("Print")))
            return;
        sales::print_invoice_pages(document, printer);
        // Says that the pages were handed to the printer; whether they came out on paper is not
        // known here.
        user_interaction().information(&page, QStringLiteral("Success"), QStringLiteral("Invoice sent to printer!"));
    } catch (const std::exception& error) {
        user_interaction().warning(&page, QStringLiteral("Error"), QStringLiteral("Print failed:\n") + error_text(error));
    }
}
