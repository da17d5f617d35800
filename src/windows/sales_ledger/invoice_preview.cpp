// The invoice preview: the document with the invoice's action buttons and its activity log.
#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/sales/invoice_document.h"
#include "services/sales/invoice_journal.h"
#include "storage/database.h"
#include "windows/sales_ledger/preview_parts.h"
#include "windows/sales_ledger/sales_ledger_page.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <functional>

// Entry for callers that hold just an id. The query checks that the invoice still exists and
// yields a record with nothing but `id` in it, which is enough because `preview_invoice` reads the
// rest itself.
void SalesLedgerPage::preview_invoice_by_id(qint64 invoice_id)
{
    try {
        const Records found = db->query(QStringLiteral("SELECT id FROM sales_invoices WHERE id = ?"), {invoice_id});
        if (found.isEmpty()) {
            user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Invoice not found."));
            return;
        }
        preview_invoice(found.first());
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to preview invoice:\n") + error_text(error));
    }
}

// Shows the invoice in a modal dialog and then runs the action chosen there. Of `invoice_record`
// just the `id` is used. Number, status, lines and company name come from the document loaded
// below, so a stale or partial record does no harm.
void SalesLedgerPage::preview_invoice(const Record& invoice_record)
{
    const qint64 invoice_id = invoice_record.value(QStringLiteral("id")).toLongLong();
    try {
        // This has a try of its own so that a failed copy does not stop the preview: the error
        // goes to the console and the invoice is shown with the lines it has. It must run before
        // the document is loaded, or freshly copied lines would be absent from the page.
        try {
            sales::copy_estimate_lines_if_missing(*db, invoice_id);
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error copying estimate lines: ") + error_text(error));
        }
        const std::optional<sales::InvoiceDocument> document = sales::load_invoice_document(*db, invoice_id);
        if (!document) {
            user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Invoice not found."));
            return;
        }
        const Record invoice = document->invoice;
        const Records lines = document->lines;
        const QString company_name = document->company_name;
        const QString number = invoice.value(QStringLiteral("invoice_number")).toString();
        const QString status = invoice.value(QStringLiteral("status")).toString();

        QDialog dialog(this);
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
        // Wraps an action so that its button stores it and closes the dialog, and the action
        // starts after `exec()` has returned. The references to `dialog` and `after_close` hold
        // because both live until this method ends. Actions that keep the preview open, such as
        // PDF, are passed to `add` directly.
        const auto closing = [&](const std::function<void()>& action) {
            return [&dialog, &after_close, action] {
                after_close = action;
                dialog.accept();
            };
        };
        const QString blue = button_style(QStringLiteral("#3498db"), QStringLiteral("#2980b9"), QStringLiteral("white"));
        // What is still owed is worked out from the receipts loaded with the document. With a
        // total of 120 and receipts of 50 and 20, 50 remains and the payment button is offered;
        // with receipts of 50 and 70 nothing remains and it is left out.
        double receipts = 0.0;
        for (const Record& receipt : document->receipts)
            receipts += receipt.value(QStringLiteral("amount")).toDouble();
        if (document->total - receipts > 0)
            add(QStringLiteral("💰 Record Payment"),
                button_style(QStringLiteral("#27ae60"), QStringLiteral("#229954"), QStringLiteral("black")),
                closing([this, invoice] { record_receipt_for_invoice(invoice); }));
        // A draft that already has its posting gets no such button. The posting is looked up by
        // invoice number, and just for drafts, as the status is tested first.
        if (status == QLatin1String("Draft") && !sales::is_invoice_posted(*db, number))
            add(QStringLiteral("✅ Mark as Sent"),
                button_style(QStringLiteral("#27ae60"), QStringLiteral("#229954"), QStringLiteral("white")),
                closing([this, invoice] { mark_invoice_as_sent(invoice); }));
        add(QStringLiteral("✏️ Modify"), blue, closing([this, invoice] { show_add_invoice_dialog(invoice); }));
        add(QStringLiteral("📋 Copy"), blue, closing([this, invoice] { copy_invoice(invoice); }));
        add(QStringLiteral("🧾 Credit Note"), blue, closing([this, invoice] { create_credit_note_from_invoice(invoice); }));
        // Deleting does not go through `closing`: the dialog stays open while the delete runs and
        // is handed over, so that the called method can deal with it.
        if (status == QLatin1String("Draft"))
            add(QStringLiteral("🗑️ Delete"), blue, [this, invoice_id, &dialog] { delete_invoice_from_preview(invoice_id, &dialog); });
        add(QStringLiteral("📄 PDF"), blue, [this, invoice, lines, company_name] {
            export_invoice_pdf(invoice, lines, company_name);
        });
        // Sending reloads the list itself when it posted the draft.
        add(QStringLiteral("📧 Email"), blue, [this, invoice, lines, company_name, status, &dialog] {
            send_invoice_email(invoice, lines, company_name);
            // `status` is the value read when the preview was opened. Sending may have changed a
            // draft, so its preview closes instead of staying open with buttons chosen for a
            // draft.
            if (status == QLatin1String("Draft"))
                dialog.accept();
        });
        buttons->addStretch();
        add(QStringLiteral("Close"), QString(), [&dialog] { dialog.reject(); });
        layout->addLayout(buttons);

        layout->addWidget(document_page_view(QStringLiteral("invoice_document"), sales::generate_invoice_html(*document)), 1);

        add_document_activity_panel(layout, *db, QStringLiteral("invoice"), invoice_id);

        // Blocks until the dialog closes. After Close, or any other way out that stored no action,
        // `after_close` is empty and nothing more happens. An exception thrown by the stored
        // action also ends in the handler below.
        dialog.exec();
        if (after_close)
            after_close();
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to preview invoice:\n") + error_text(error));
    }
}
