// The estimate and credit-note previews with their PDFs, and the receipt PDF.
#include "core/console.h"
#include "core/error_text.h"
#include "core/file_paths.h"
#include "documents/document_pdf.h"
#include "documents/user_interaction.h"
#include "services/sales/document_lists.h"
#include "services/sales/sales_documents.h"
#include "storage/database.h"
#include "windows/sales_ledger/preview_parts.h"
#include "windows/sales_ledger/sales_ledger_page.h"

#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

using sales::SalesDocumentKind;

namespace {

bool is_estimate(SalesDocumentKind kind) { return kind == SalesDocumentKind::Estimate; }

}  // namespace

// Chooses where a PDF goes: a temporary folder when save_only is set, otherwise a path the user
// picks. The title and filter matter only for the second case. An empty result means the user
// cancelled; a temporary folder that can't be created throws instead, so callers need to handle
// both.
QString SalesLedgerPage::_document_pdf_path(const QString& file_name, bool save_only, const QString& title,
                                            const QString& filter)
{
    if (save_only) {
        // A fresh private folder; the previous one goes with its file.
        auto folder = std::make_unique<QTemporaryDir>();
        // Checked before the member is replaced, so a failed creation leaves the previous folder
        // and its file in place.
        if (!folder->isValid())
            throw std::runtime_error(folder->errorString().toStdString());
        // The member keeps the folder alive after this method returns, because QTemporaryDir
        // deletes its directory when destroyed. A returned path therefore holds only until the
        // next save_only export, of any document kind, replaces the folder.
        temporary_pdf_folder = std::move(folder);
        return QDir(temporary_pdf_folder->path()).filePath(file_name);
    }
    const QString path = user_interaction().ask_save_path(this, title, file_name, filter);
    // An empty path is passed on untouched, since the callers test for emptiness to detect a
    // cancelled save; only a real choice gets the extension.
    return path.isEmpty() ? path : with_pdf_extension(path);
}

// Shared by the estimate and credit-note exports. It builds the document from the records passed
// in, picks a path, writes the file and returns that path. No value means the user cancelled or
// the export failed. With save_only there are no message boxes, so the caller has to report the
// outcome.
std::optional<QString> SalesLedgerPage::_export_sales_document_pdf(SalesDocumentKind kind, const Record& record,
                                                                   const Records& lines, const QString& company_name,
                                                                   bool save_only)
{
    const bool estimate = is_estimate(kind);
    try {
        const sales::SalesDocument document = sales::sales_document_as_given(*db, kind, record, lines, company_name);
        const QString path = _document_pdf_path(
            sales::sales_document_pdf_file_name(document), save_only,
            estimate ? QStringLiteral("Export Estimate to PDF") : QStringLiteral("Export Credit Note to PDF"),
            estimate ? QStringLiteral("PDF Files (*.pdf)") : QStringLiteral("PDF Files (*.pdf);;All Files (*)"));
        // Cancelling the save dialog is not an error: it leaves before anything is written and
        // shows no message.
        if (path.isEmpty())
            return std::nullopt;
        document_pdf::save_pdf(path, [&](QIODevice& file) { sales::write_sales_document_pdf(document, file); });
        if (!save_only)
            user_interaction().information(this, QStringLiteral("Success"),
                                           (estimate ? QStringLiteral("Estimate PDF saved:\n")
                                                     : QStringLiteral("Credit note exported to PDF:\n")) +
                                               path);
        return path;
    } catch (const std::exception& error) {
        // A save_only estimate export passes its exception on, so that caller must be ready to
        // catch it. A save_only credit note instead logs to the console and returns no value.
        // Interactive exports of either kind log the error, show it and return no value.
        if (save_only && estimate)
            throw;
        console::print(QStringLiteral("Error exporting PDF: ") + error_text(error));
        if (!save_only)
            user_interaction().critical(this, QStringLiteral("PDF Export Error"),
                                        QStringLiteral("Failed to export PDF:\n") + error_text(error));
        return std::nullopt;
    }
}

std::optional<QString> SalesLedgerPage::export_estimate_pdf(const Record& estimate, const Records& lines,
                                                            const QString& company_name, bool save_only)
{
    return _export_sales_document_pdf(SalesDocumentKind::Estimate, estimate, lines, company_name, save_only);
}

std::optional<QString> SalesLedgerPage::export_credit_note_pdf(const Record& cn, const Records& lines,
                                                               const QString& company_name, bool save_only)
{
    return _export_sales_document_pdf(SalesDocumentKind::CreditNote, cn, lines, company_name, save_only);
}

// Unlike the other two exports, this one shows no success or failure message even when the user
// picked the path. Errors go to the console, and the caller gets no value both for a failure and
// for a cancelled dialog, so it can't tell the two apart from the result.
std::optional<QString> SalesLedgerPage::export_receipt_pdf(const Record& receipt, const Record& customer,
                                                           const std::optional<Record>& invoice,
                                                           const QString& company_name, bool save_only)
{
    try {
        const PaymentReceiptPdf document = sales::load_receipt_document(*db, receipt, customer, invoice, company_name);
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

void SalesLedgerPage::preview_estimate(const Record& estimate) { _preview_sales_document(SalesDocumentKind::Estimate, estimate); }

void SalesLedgerPage::preview_credit_note(const Record& credit_note)
{
    _preview_sales_document(SalesDocumentKind::CreditNote, credit_note);
}

// Shows a modal preview of an estimate or credit note. Only the id is taken from the given record;
// everything displayed, exported or e-mailed comes from the document loaded here, so a stale list
// row does not affect it. A missing id converts to 0 and is looked up like any other.
void SalesLedgerPage::_preview_sales_document(SalesDocumentKind kind, const Record& record)
{
    const bool estimate = is_estimate(kind);
    try {
        const std::optional<sales::SalesDocument> document =
            sales::load_sales_document(*db, kind, record.value(QStringLiteral("id")).toLongLong());
        // No document for this id is an expected outcome with its own warning, kept apart from the
        // exceptions handled at the end.
        if (!document) {
            user_interaction().warning(this, QStringLiteral("Error"), sales::sales_document_not_found_text(kind));
            return;
        }
        const Record header = document->header;
        const Records lines = document->lines;
        const QString company_name = document->company_name;
        const qint64 id = header.value(QStringLiteral("id")).toLongLong();
        const QString number =
            header.value(estimate ? QStringLiteral("estimate_number") : QStringLiteral("credit_note_number")).toString();

        QDialog dialog(this);
        dialog.setObjectName(estimate ? QStringLiteral("estimate_preview") : QStringLiteral("credit_note_preview"));
        dialog.setWindowTitle((estimate ? QStringLiteral("Estimate Preview - ") : QStringLiteral("Credit Note Preview - ")) +
                              (number.isEmpty() ? QStringLiteral("N/A") : number));
        dialog.resize(800, 900);
        auto* layout = new QVBoxLayout(&dialog);
        auto* buttons = new QHBoxLayout;
        // Holds work to be done once the preview has closed. It stays empty unless the convert
        // button fills it, so every other way of closing just ends the method.
        std::function<void()> after_close;
        // The button actions may refer to the dialog and after_close by reference because both
        // live on this stack frame, and exec() blocks here for as long as the buttons can be
        // clicked.
        const auto add = [&](const QString& text, const QString& style, const std::function<void()>& action) {
            add_preview_button(buttons, &dialog, text, style, action);
        };
        // Conversion is offered for estimates only, and not once the status and linked invoice id
        // show that it has already happened.
        if (estimate && !sales::is_converted_estimate(header.value(QStringLiteral("status")).toString(),
                                                      header.value(QStringLiteral("converted_to_invoice_id"))))
            add(QStringLiteral("💰 Convert to Invoice"),
                button_style(QStringLiteral("#27ae60"), QStringLiteral("#229954"), QStringLiteral("white")),
                [this, header, &dialog, &after_close] {
                    // Conversion opens a dialog of its own, so it is only recorded here and the
                    // preview is accepted first. The header is copied into the stored function,
                    // which leaves it independent of the button's own captures.
                    after_close = [this, header] { convert_estimate_to_invoice(header); };
                    dialog.accept();
                });
        add(QStringLiteral("📄 Export PDF"),
            button_style(QStringLiteral("#3498db"), QStringLiteral("#2980b9"), QStringLiteral("black")),
            [this, kind, header, lines, company_name] {
                // Passing false for save_only makes this the interactive export, which asks for a
                // path and reports the result itself; the returned path is not needed.
                _export_sales_document_pdf(kind, header, lines, company_name, false);
            });
        add(estimate ? QStringLiteral("📧 Email Estimate") : QStringLiteral("📧 Email Credit Note"),
            button_style(QStringLiteral("#9b59b6"), QStringLiteral("#8e44ad"), QStringLiteral("black")),
            [this, estimate, header] {
                if (estimate)
                    _safe_send_estimate_email(header);
                else
                    send_credit_note_email(header);
            });
        buttons->addStretch();
        add(QStringLiteral("Close"), QString(), [&dialog] { dialog.reject(); });
        layout->addLayout(buttons);

        // Stretch 1 gives the page view the spare height when the dialog is resized.
        layout->addWidget(document_page_view(QStringLiteral("sales_document"), sales::sales_document_html(*document)), 1);

        // The activity panel is added for estimates only; a credit note's preview ends with the
        // page view.
        if (estimate)
            add_document_activity_panel(layout, *db, QStringLiteral("estimate"), id);

        dialog.exec();
        // Runs after exec() has returned, so the conversion dialog does not open on top of a
        // preview that is still showing.
        if (after_close)
            after_close();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    (estimate ? QStringLiteral("Failed to preview estimate:\n")
                                              : QStringLiteral("Failed to preview credit note:\n")) +
                                        error_text(error));
    }
}
