// Customer receipts: in bulk over the ticked invoices, against one invoice from its preview, on
// account, the general receipt and deleting a receipt.
#include "windows/sales_ledger/customer_receipt_actions.h"

#include "core/dates.h"
#include "core/error_text.h"
#include "core/rounding.h"
#include "documents/user_interaction.h"
#include "services/sales/customer_receipts.h"
#include "services/sales/invoice_receipt.h"
#include "storage/database.h"
#include "storage/money.h"
#include "windows/base_page.h"
#include "windows/sales_ledger/bulk_receipt_dialog.h"
#include "windows/sales_ledger/invoices_tab.h"
#include "windows/sales_ledger/receipt_dialogs.h"
#include "windows/sales_ledger/sales_ledger_context.h"
#include "windows/trade_ledgers/on_account_dialog.h"

// Nothing is written until the dialog is accepted, the input has passed its check and any excess
// has been confirmed. The ticks are kept when the user cancels or the input is refused, so the
// same invoices can be tried again; they are cleared when none of them has a balance or once at
// least one receipt is recorded.
void CustomerReceiptActions::bulk_record_receipt()
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    if (context.invoices_tab().selected_invoices.isEmpty() || !page.ensure_can_modify())
        return;
    try {
        const QVector<sales::OutstandingInvoice> invoices =
            sales::outstanding_invoices(db, context.invoices_tab().ticked_in_list_order());
        if (invoices.isEmpty()) {
            user_interaction().warning(&page, QStringLiteral("No Outstanding Balance"),
                                       QStringLiteral("Selected invoices have no outstanding balance."));
            context.invoices_tab().clear_ticks();
            return;
        }
        QVector<double> balances;
        // Starts as the first invoice's currency and is emptied by the first one that differs,
        // ignoring case. GBP, gbp, EUR ends up empty, and a further GBP does not bring it back,
        // since it no longer matches either. Empty therefore means mixed currencies.
        QString currency = invoices.first().currency;
        for (const sales::OutstandingInvoice& invoice : invoices) {
            balances << invoice.balance;
            if (invoice.currency.compare(currency, Qt::CaseInsensitive) != 0)
                currency.clear();
        }
        const CurrencySymbols symbols(db);
        // The total is in the invoices' currency when they share one, else in the home currency.
        const QString total_sign = currency.isEmpty() ? home_currency_symbol(db) : symbols.of(currency);
        BulkReceiptDialog dialog(invoices, sales::load_receipt_bank_accounts(db), symbols, total_sign, &page);
        if (dialog.exec() != QDialog::Accepted)
            return;

        const sales::BulkReceiptInput input = dialog.input();
        // Must come before the recording: the date and the bank account are dereferenced there
        // without another test. The dialog has already closed, so a refusal ends the action.
        if (const std::optional<UserMessage> refusal = sales::check_bulk_receipt(db, input)) {
            show_user_message(&dialog, *refusal);
            return;
        }
        // With balances of 100 and 50 and a total of 170, the question names an excess of 20.
        // Answering No records nothing.
        const double excess = sales::receipt_excess(input.total, balances);
        if (excess > 0.0 &&
            !user_interaction().ask_yes_no(
                &page, QStringLiteral("Receipt Exceeds Balances"),
                QStringLiteral("The total amount of ") + format_money(input.total, total_sign) +
                    QStringLiteral(" is ") + format_money(excess, total_sign) +
                    QStringLiteral(" more than the outstanding balances of the selected invoices.\n\n"
                                   "The excess will not be recorded against any invoice. Record the receipt anyway?")))
            return;

        // What gets recorded are the dialog's amounts per invoice, not the typed total, which is
        // why an excess ends up on no invoice.
        const sales::BulkReceiptResult result =
            sales::record_bulk_receipt(db, *parse_date_input(input.receipt_date), *input.bank_account_id,
                                       dialog.allocations());
        // Some invoices can fail while others are recorded. Each failure is shown, and the success
        // message counts only the recorded ones.
        for (const QString& failure : result.failures)
            user_interaction().warning(&page, QStringLiteral("Error"), failure);
        if (result.recorded == 0)
            return;
        context.invoices_tab().clear_ticks();
        user_interaction().information(&page, QStringLiteral("Success"),
                                       QStringLiteral("Receipt recorded for ") + QString::number(result.recorded) +
                                           QStringLiteral(" invoice(s)!"));
        // The receipts have changed the bank account too, so the banking side is told which one
        // before the invoices are loaded again.
        page.announce(BookChange::banking, QSet<qint64>{*input.bank_account_id});
        context.load_invoices();
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("record receipts"), error);
    }
}

void CustomerReceiptActions::record_customer_payment(const Record& customer)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    if (!page.ensure_can_modify())
        return;
    try {
        // No value ends the action here, before a dialog is built. The list is dereferenced for
        // the dialog below.
        const std::optional<QVector<sales::ReceiptBankAccount>> accounts =
            on_account_bank_accounts(&page, db, sales_on_account_dialog());
        if (!accounts)
            return;
        const QString home_sign = home_currency_symbol(db);
        PaymentOnAccountDialog dialog(customer.value(QStringLiteral("name")).toString(), *accounts, home_sign, &page);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The payment belongs to the customer and names no invoice. Its amount is shown in the
        // home currency, both in the dialog and in the message afterwards.
        const sales::ReceiptWriteResult result =
            sales::record_payment_on_account(db, dialog.input(customer.value(QStringLiteral("id")).toLongLong()));
        // The dialog object still exists and serves as the message's parent, but it has closed:
        // after a refusal the user has to start again.
        if (!result.ok) {
            show_user_message(&dialog, result.refusal);
            return;
        }
        user_interaction().information(&page, QStringLiteral("Success"),
                                       QStringLiteral("Payment recorded!\nReceipt Number: ") + result.receipt_number +
                                           QStringLiteral("\nAmount: ") + format_money(result.amount, home_sign) +
                                           QStringLiteral("\nBank: ") + dialog.bank_account_text());
        context.load_invoices();
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("record payment"), error);
    }
}

// Unlike the other receipts here, this one starts from no customer or invoice. The dialog gets the
// database itself, and its input goes to the service, which either adds the receipt or gives a
// refusal to show.
void CustomerReceiptActions::show_add_receipt_dialog()
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    if (!page.ensure_can_modify())
        return;
    try {
        AddReceiptDialog dialog(db, &page);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const sales::ReceiptWriteResult result = sales::add_receipt(db, dialog.input());
        if (!result.ok) {
            show_user_message(&dialog, result.refusal);
            return;
        }
        user_interaction().information(&page, QStringLiteral("Success"), QStringLiteral("Receipt added!"));
        context.load_invoices();
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("add receipt"), error);
    }
}

void CustomerReceiptActions::delete_receipt(qint64 receipt_id)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    if (!page.ensure_can_modify())
        return;
    try {
        // The refusal is looked up first and handed over with the question. A false answer stops
        // here, before anything is deleted.
        if (!context.confirm_deletion(sales::receipt_deletion_refusal(db, receipt_id), QStringLiteral("Delete Receipt"),
                                      [] { return QStringLiteral("Are you sure you want to delete this receipt?"); }))
            return;
        const sales::ReceiptDeletion deletion = sales::delete_receipt(db, receipt_id);
        // A receipt that belonged to no invoice has no document to log against, so its deletion
        // leaves no activity entry.
        if (deletion.invoice_id)
            context.log_document_activity(QStringLiteral("invoice"), *deletion.invoice_id,
                                          QStringLiteral("Receipt Deleted"), deletion.activity_description);
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("delete receipt"), error);
        // The success message and the reload stand after the try block. Without this return a
        // failed deletion would also be reported as done.
        return;
    }
    user_interaction().information(&page, QStringLiteral("Success"), QStringLiteral("Receipt deleted!"));
    page.announce(BookChange::banking);
    context.load_invoices();
}

// Takes only the id from the record it is given and loads the form's figures from the database, so
// the outstanding balance is the current one. The order after the save matters: the activity is
// logged and the banking side told before the email question, so declining the email skips nothing
// else.
void CustomerReceiptActions::record_receipt_for_invoice(const Record& invoice)
{
    BasePage& page = context.page();
    DatabaseService& db = context.database();
    if (!page.ensure_can_modify())
        return;
    try {
        const sales::InvoiceReceiptForm form =
            sales::load_invoice_receipt_form(db, invoice.value(QStringLiteral("id")).toLongLong());
        // A settled invoice is turned away before the dialog opens.
        if (is_settled_balance(form.outstanding)) {
            user_interaction().warning(&page, QStringLiteral("No Outstanding Balance"),
                                       QStringLiteral("Invoice ") + form.invoice_number +
                                           QStringLiteral(" has no outstanding balance."));
            return;
        }
        // The dialog gets a function for the rate instead of a fixed figure, so it can ask again
        // for another date. The lambda holds its own copy of the form.
        InvoiceReceiptDialog dialog(form, sales::load_receipt_bank_accounts(db),
                                    [this, form](const QDate& date) {
                                        return sales::proposed_receipt_rate(context.database(), context.exchange_rates(),
                                                                            form, date);
                                    },
                                    &page);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const sales::InvoiceReceiptResult result = sales::record_invoice_receipt(db, dialog.input());
        if (!result.ok) {
            show_user_message(&page, result.refusal);
            return;
        }
        context.log_document_activity(QStringLiteral("invoice"), form.invoice_id, QStringLiteral("Payment Received"),
                                      result.activity_description);
        user_interaction().information(&page, QStringLiteral("Success"), result.success_text);
        page.announce(BookChange::banking, QSet<qint64>{result.bank_account_id});
        if (user_interaction().ask_yes_no(&page, QStringLiteral("Email Receipt"),
                                          QStringLiteral("Would you like to email the receipt to the customer?"),
                                          UserInteraction::Answer::Yes)) {
            // The email needs the stored receipt as a record, while the save returned only its id.
            // If no row is found, the email is skipped.
            const Records receipt =
                db.query(QStringLiteral("SELECT * FROM sales_receipts WHERE id = ?"), {result.receipt_id});
            if (!receipt.isEmpty())
                context.send_receipt_email(receipt.first());
        }
        // Runs whether or not an email was wanted, so the list shows the new balance either way.
        context.load_invoices();
    } catch (const std::exception& error) {
        user_interaction().warning(&page, QStringLiteral("Error"),
                                   QStringLiteral("Failed to record receipt:\n") + error_text(error));
    }
}
