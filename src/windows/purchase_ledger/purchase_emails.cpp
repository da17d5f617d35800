/*
 * Sends purchase orders, debit notes and payment receipts to suppliers as e-mails with a PDF
 * attached. Each send finds the supplier's address before it builds anything, and stops with a
 * warning if there is none. It then builds the message, has the PDF written into a temporary
 * folder, attaches it by path and passes the message to the mail service that the page context
 * supplies. A PDF that can't be made costs the message its attachment but does not stop it.
 * Exceptions thrown while building or sending end in a warning box, not in the caller.
 */
#include "windows/purchase_ledger/purchase_emails.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/document_pdf.h"
#include "documents/user_interaction.h"
#include "net/document_email.h"
#include "net/email_service.h"
#include "services/purchase/debit_notes.h"
#include "services/purchase/purchase_documents.h"
#include "services/purchase/purchase_email.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/purchase_ledger/purchase_ledger_context.h"
#include "windows/trade_ledgers/sending_email_window.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// False for a blank path, a missing file and a folder, so callers can pass a path that was never
// set. Trimming serves only the blank test; the file check uses the path as given.
bool is_file(const QString& path) { return !path.trimmed().isEmpty() && QFileInfo(path).isFile(); }

}  // namespace

void PurchaseEmails::send_po_email(const purchase::PurchaseDocument& po)
{
    BasePage* page = &context.page();
    const std::optional<purchase::SupplierAddress> to =
        purchase::supplier_address(context.database(), po.header.value(QStringLiteral("supplier_id")));
    if (!to) {
        user_interaction().warning(page, QStringLiteral("Error"), QStringLiteral("Supplier email address not found."));
        return;
    }
    // Declared outside the try so that the catch block can close it too.
    SendingEmailWindow progress(page);
    try {
        DocumentEmail email = purchase::purchase_order_email(po, *to, po.company_name);
        const QString stored = po.header.value(QStringLiteral("attachment_path")).toString().trimmed();
        QString stored_file;
        // A stored attachment that has gone from disk is only logged, and the order is still sent
        // without it.
        if (is_file(stored))
            stored_file = stored;
        else if (!stored.isEmpty())
            console::print(QStringLiteral("Warning: PO stored attachment not found: ") + stored);

        // The message holds paths, not file contents, and QTemporaryDir deletes its folder when it
        // goes out of scope. It must therefore stay alive until send_document_email() has run.
        QTemporaryDir folder;
        QString pdf;
        if (folder.isValid()) {
            // Passing a folder makes the export write there without asking for a file name. If it
            // returns nothing, pdf stays empty and the attachment loop drops it.
            if (const std::optional<QString> path = context.export_po_pdf(po, folder.path()))
                pdf = *path;
        } else {
            console::print(QStringLiteral("Warning: Could not generate PDF: ") + folder.errorString());
        }

        QStringList extra;
        if (user_interaction().ask_yes_no(page, QStringLiteral("Attach Files"),
                                          QStringLiteral("Would you like to attach additional files to this email?"))) {
            for (const QString& path : user_interaction().ask_open_paths(
                     page, QStringLiteral("Select Files to Attach"), QString(),
                     QStringLiteral("All Files (*.*);;PDF Files (*.pdf);;Image Files (*.png *.jpg *.jpeg);;"
                                    "Word Documents (*.doc *.docx)"))) {
                if (is_file(path))
                    extra.append(path);
                else
                    console::print(QStringLiteral("Warning: File not found or not a file: ") + path);
            }
        }
        // One filter for all three sources, in the order generated PDF, stored file, extra files.
        // With no PDF, a stored a.pdf and an extra b.png the list is "", a.pdf, b.png, and the
        // last two are attached if they exist.
        for (const QString& path : QStringList{pdf, stored_file} + extra) {
            if (is_file(path)) {
                email.attachments.append(path);
                console::print(QStringLiteral("Attaching: ") + path);
            }
        }

        // Shown only now, after the questions about extra files, so the wait message does not
        // stand beside a dialog that needs an answer.
        progress.show(QStringLiteral("Sending purchase order to ") + to->email +
                      QStringLiteral("...\n\nPlease wait..."));
        send_document_email(context.email(), email);
        progress.close();
        user_interaction().information(page, QStringLiteral("Success"),
                                       QStringLiteral("Purchase order sent to ") + to->email + QLatin1Char('!'));
    } catch (const std::exception& error) {
        // An exception from before show() lands here as well, so close() has to work on a window
        // that was never shown. It comes before the warning so that the wait message is gone when
        // the box appears.
        progress.close();
        user_interaction().warning(page, QStringLiteral("Error"), QStringLiteral("Failed to send email:\n") + error_text(error));
    }
}

void PurchaseEmails::send_debit_note_email(const purchase::PurchaseDocument& note)
{
    BasePage* page = &context.page();
    // Worked out once, before sending, because the same answer decides the permission check, the
    // attempt to apply the note and the reload of the bills.
    const bool applies = purchase::sending_applies(note);
    // Sending a linked draft applies it: a write, so the Read Only role is refused up front.
    if (applies && !page->ensure_can_modify())
        return;
    const std::optional<purchase::SupplierAddress> to =
        purchase::supplier_address(context.database(), note.header.value(QStringLiteral("supplier_id")));
    if (!to) {
        user_interaction().warning(page, QStringLiteral("Error"), QStringLiteral("Supplier email address not found."));
        return;
    }
    // Filled inside the try but shown after it, so the success box and the reloads are reached
    // only when the catch block has not returned.
    QString message;
    try {
        DocumentEmail email = purchase::debit_note_email(note, *to, note.company_name);
        QTemporaryDir folder;
        if (folder.isValid()) {
            if (const std::optional<QString> pdf = context.export_debit_note_pdf(note, folder.path()))
                email.attachments.append(*pdf);
        } else {
            console::print(QStringLiteral("Warning: Could not generate PDF: ") + folder.errorString());
        }
        send_document_email(context.email(), email);
        message = QStringLiteral("Debit note sent to ") + to->email + QLatin1Char('!');
        if (applies) {
            bool applied = false;
            // The e-mail has already gone at this point. A failure to apply is caught here because
            // the outer catch would report the sending itself as failed; applied stays false and
            // the user is told to apply the note by hand.
            try {
                applied = purchase::_apply_debit_note_silently(context.database(), note.header.value(QStringLiteral("id")).toLongLong());
            } catch (const std::exception& error) {
                console::print(QStringLiteral("Warning: Could not auto-apply debit note: ") + error_text(error));
            }
            if (applied)
                message = QStringLiteral("Debit note sent to ") + to->email +
                          QStringLiteral(" and automatically applied to bill!");
            else
                message += QStringLiteral("\n\nNote: Could not auto-apply to bill. Please apply manually.");
        }
    } catch (const std::exception& error) {
        user_interaction().warning(page, QStringLiteral("Error"), QStringLiteral("Failed to send email:\n") + error_text(error));
        return;
    }
    user_interaction().information(page, QStringLiteral("Success"), message);
    // The notes reload after every successful send. The bills reload whenever applying was tried,
    // even if it did not succeed.
    context.load_debit_notes();
    if (applies)
        context.load_bills();
}

void PurchaseEmails::send_payment_receipt_email(const Record& payment_data, const Record& bill)
{
    BasePage* page = &context.page();
    const std::optional<purchase::SupplierAddress> to =
        purchase::supplier_address(context.database(), payment_data.value(QStringLiteral("supplier_id")));
    if (!to) {
        user_interaction().warning(page, QStringLiteral("Error"),
                                   QStringLiteral("Supplier email address not found. Receipt not sent."));
        return;
    }
    try {
        // Loaded inside the try, so a receipt that can't be read from the database is reported
        // like a failed send.
        const purchase::PaymentReceipt receipt = purchase::load_payment_receipt(context.database(), payment_data, bill);
        DocumentEmail email = purchase::payment_receipt_email(receipt, *to);
        QTemporaryDir folder;
        // Without a usable temporary folder the receipt goes out with no PDF.
        if (folder.isValid()) {
            if (const std::optional<QString> pdf = export_payment_receipt_pdf(receipt, folder.path())) {
                if (is_file(*pdf))
                    email.attachments.append(*pdf);
                else
                    console::print(QStringLiteral("Warning: PDF file does not exist at path: ") + *pdf);
            }
        }
        send_document_email(context.email(), email);
    } catch (const std::exception& error) {
        user_interaction().warning(page, QStringLiteral("Error"),
                                   QStringLiteral("Failed to send receipt email:\n") + error_text(error));
        return;
    }
    user_interaction().information(page, QStringLiteral("Success"),
                                   QStringLiteral("Payment receipt sent to ") + to->email + QLatin1Char('!'));
}

// Logs a failure and returns nullopt instead of throwing, which lets the receipt e-mail go on
// without its PDF. The folder belongs to the caller, and the returned path is good only as long as
// that folder exists.
std::optional<QString> PurchaseEmails::export_payment_receipt_pdf(const purchase::PaymentReceipt& receipt,
                                                                      const QString& folder)
{
    const QString path = QDir(folder).filePath(purchase::payment_receipt_file_name(receipt));
    try {
        document_pdf::save_pdf(path, [&](QIODevice& file) { purchase::write_payment_receipt_pdf(receipt, file); });
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error generating payment receipt PDF: ") + error_text(error));
        return std::nullopt;
    }
    return path;
}
