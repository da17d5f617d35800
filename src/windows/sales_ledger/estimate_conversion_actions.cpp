// Converting an estimate into an invoice that is posted at once, then e-mailing it or reporting
// it as sent.
#include "windows/sales_ledger/estimate_conversion_actions.h"

#include "documents/user_interaction.h"
#include "services/sales/estimate_conversion.h"
#include "services/sales/invoice_document.h"
#include "windows/base_page.h"
#include "windows/sales_ledger/estimate_conversion_dialog.h"
#include "windows/sales_ledger/sales_ledger_context.h"

// Runs the whole conversion: permission check, dialog, creation of the invoice, then the chosen
// finish. Leaving before the service call changes nothing. After it succeeds the invoice exists,
// so later problems only alter the message shown.
void EstimateConversionActions::convert_estimate_to_invoice(const Record& estimate)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    if (!page.ensure_can_modify())
        return;
    EstimateConversionDialog dialog(estimate.value(QStringLiteral("estimate_number")).toString(), &page);
    // Closing or cancelling the dialog fails the first test. The second also stops an accepted
    // dialog whose finish was never set, as Cancel is the initial value.
    if (dialog.exec() != QDialog::Accepted || dialog.finish() == EstimateConversionDialog::Finish::Cancel)
        return;
    const sales::EstimateConversion result = sales::convert_estimate_to_invoice(
        db, estimate.value(QStringLiteral("id")).toLongLong(), dialog.invoice_date());
    // A refused conversion shows the service's own message and returns without reloading the
    // lists.
    if (!result.ok) {
        show_user_message(&page, result.message);
        return;
    }

    const QString invoice_text = QStringLiteral("Invoice ") + result.invoice_number;
    if (dialog.finish() == EstimateConversionDialog::Finish::MarkAsSent) {
        user_interaction().information(&page, QStringLiteral("Success"),
                                       invoice_text + QStringLiteral(" created and marked as sent!"));
    } else {
        // The invoice is made and posted by now; the e-mail's failure undoes nothing.
        std::optional<sales::InvoiceDocument> document;
        // A load failure is swallowed on purpose: it leaves the document empty, and the user is
        // then told that the invoice was created, with no mention of an e-mail.
        try {
            document = sales::load_invoice_document(db, result.invoice_id);
        } catch (const std::exception&) {
        }
        if (!document) {
            user_interaction().information(&page, QStringLiteral("Success"), invoice_text + QStringLiteral(" created!"));
        } else {
            QString reason;
            // The reason is filled in by the call and used only when it returns false.
            if (context.send_invoice_email(document->invoice, document->lines, document->company_name, &reason))
                user_interaction().information(&page, QStringLiteral("Success"),
                                               invoice_text + QStringLiteral(" created and emailed to customer!"));
            else
                user_interaction().warning(&page, QStringLiteral("Email Error"),
                                           invoice_text + QStringLiteral(" created successfully, but email failed:\n") +
                                               reason);
        }
    }
    // Reached by every finish after a successful conversion, including a failed e-mail, because
    // both lists may now be out of date.
    context.load_estimates();
    context.load_invoices();
}
