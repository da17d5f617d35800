#include "windows/sales_ledger/sales_ledger_page.h"

#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/sales/estimate_conversion.h"
#include "services/sales/invoice_document.h"
#include "windows/sales_ledger/estimate_conversion_dialog.h"

#include <QLineEdit>

void SalesLedgerPage::convert_estimate_to_invoice(const Record& estimate)
{
    if (!ensure_can_modify())
        return;
    EstimateConversionDialog dialog(estimate.value(QStringLiteral("estimate_number")).toString(), this);
    if (dialog.exec() != QDialog::Accepted || dialog.finish() == EstimateConversionDialog::Finish::Cancel)
        return;
    const sales::EstimateConversion result = sales::convert_estimate_to_invoice(
        *db, estimate.value(QStringLiteral("id")).toLongLong(), dialog.invoice_date_input->text());
    if (!result.ok) {
        show_user_message(this, result.message);
        return;
    }

    const QString invoice_text = QStringLiteral("Invoice ") + result.invoice_number;
    if (dialog.finish() == EstimateConversionDialog::Finish::MarkAsSent) {
        user_interaction().information(this, QStringLiteral("Success"),
                                       invoice_text + QStringLiteral(" created and marked as sent!"));
    } else {
        // The invoice is made and posted by now; the e-mail's failure undoes nothing.
        std::optional<sales::InvoiceDocument> document;
        try {
            document = sales::load_invoice_document(*db, result.invoice_id);
        } catch (const std::exception&) {
        }
        if (!document) {
            user_interaction().information(this, QStringLiteral("Success"), invoice_text + QStringLiteral(" created!"));
        } else {
            QString reason;
            if (send_invoice_email(document->invoice, document->lines, document->company_name, &reason))
                user_interaction().information(this, QStringLiteral("Success"),
                                               invoice_text + QStringLiteral(" created and emailed to customer!"));
            else
                user_interaction().warning(this, QStringLiteral("Email Error"),
                                           invoice_text + QStringLiteral(" created successfully, but email failed:\n") +
                                               reason);
        }
    }
    load_estimates();
    load_invoices();
}
