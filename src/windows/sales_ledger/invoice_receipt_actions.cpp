// A receipt against one invoice, from the invoice preview.
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "net/exchange_rate_service.h"
#include "services/sales/customer_receipts.h"
#include "services/sales/invoice_receipt.h"
#include "storage/database.h"
#include "windows/sales_ledger/receipt_dialogs.h"
#include "windows/sales_ledger/sales_ledger_page.h"

#include "core/rounding.h"

// Takes a receipt for one invoice from the form to the stored record, then logs it, tells the
// other pages, offers to email it and reloads the list. Cancelling the dialog or a refusal by the
// service ends it before any of these follow-up steps.
void SalesLedgerPage::record_receipt_for_invoice(const Record& invoice)
{
    if (!ensure_can_modify())
        return;
    try {
        // The form is loaded afresh by id, so the outstanding amount tested next comes from the
        // database and not from the record the preview was holding.
        const sales::InvoiceReceiptForm form =
            sales::load_invoice_receipt_form(*db, invoice.value(QStringLiteral("id")).toLongLong());
        if (is_settled_balance(form.outstanding)) {
            user_interaction().warning(this, QStringLiteral("No Outstanding Balance"),
                                       QStringLiteral("Invoice ") + form.invoice_number +
                                           QStringLiteral(" has no outstanding balance."));
            return;
        }
        // The dialog gets a callback for the exchange rate, so it can ask for a proposal for
        // whichever date it passes in. The callback holds its own copy of `form`.
        InvoiceReceiptDialog dialog(form, sales::load_receipt_bank_accounts(*db),
                                    [this, form](const QDate& date) {
                                        return sales::proposed_receipt_rate(*db, exchange_rate_service.get(), form, date);
                                    },
                                    this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const sales::InvoiceReceiptResult result = sales::record_invoice_receipt(*db, dialog.input());
        if (!result.ok) {
            show_user_message(this, result.refusal);
            return;
        }
        log_document_activity(QStringLiteral("invoice"), form.invoice_id, QStringLiteral("Payment Received"),
                              result.activity_description);
        user_interaction().information(this, QStringLiteral("Success"), result.success_text);
        // Announced before the email question, so that listeners need not wait for the user's
        // answer.
        announce(BookChange::banking, QSet<qint64>{result.bank_account_id});
        if (user_interaction().ask_yes_no(this, QStringLiteral("Email Receipt"),
                                          QStringLiteral("Would you like to email the receipt to the customer?"),
                                          UserInteraction::Answer::Yes)) {
            // The email needs the whole stored receipt, while the result carries its id, so the
            // row is read back. If it is not found, the email is skipped.
            const Records receipt =
                db->query(QStringLiteral("SELECT * FROM sales_receipts WHERE id = ?"), {result.receipt_id});
            if (!receipt.isEmpty())
                send_receipt_email(receipt.first());
        }
        // Reached whether or not the receipt was emailed, so the list is read again with the new
        // balance.
        load_invoices();
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to record receipt:\n") + error_text(error));
    }
}
