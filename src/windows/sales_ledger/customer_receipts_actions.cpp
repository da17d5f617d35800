// Customer receipts outside the single-invoice receipt: in bulk over the ticked invoices, on
// account, the general receipt and deleting a receipt.
#include "windows/sales_ledger/sales_ledger_page.h"

#include "services/sales/customer_receipts.h"
#include "core/console.h"
#include "storage/database.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "storage/money.h"
#include "documents/user_interaction.h"
#include "windows/main_window.h"
#include "windows/sales_ledger/bulk_receipt_dialog.h"
#include "windows/sales_ledger/invoices_tab.h"
#include "windows/sales_ledger/receipt_dialogs.h"
#include "windows/trade_ledgers/settlement_dialog.h"

#include <QComboBox>

// Runs the receipt actions of the sales page. The recording methods show a dialog, pass its input
// to the sales services and, once something is written, report success and reload the invoices;
// deleting asks for a confirmation instead of input. ensure_can_modify has to agree before the
// database is touched, and the work runs in a try block so that an exception ends in
// _show_failure. A refusal from a recording service is a returned value, not an exception: it is
// shown to the user and the action stops there.
void SalesLedgerPage::bulk_record_receipt()
{
    if (invoices_tab().selected_invoices.isEmpty() || !ensure_can_modify())
        return;
    try {
        // The lookup can return fewer invoices than were ticked, or none when all are settled; the
        // empty case ends here, which also makes first() below valid.
        const QVector<sales::OutstandingInvoice> invoices =
            sales::outstanding_invoices(*db, invoices_tab().ticked_in_list_order());
        if (invoices.isEmpty()) {
            user_interaction().warning(this, QStringLiteral("No Outstanding Balance"),
                                       QStringLiteral("Selected invoices have no outstanding balance."));
            invoices_tab().clear_ticks();
            return;
        }
        QVector<double> balances;
        // Starts from the first invoice's currency and is emptied for good once another differs,
        // ignoring case. GBP, gbp, EUR keeps GBP through the second invoice and is emptied by the
        // third, so the total takes the home sign.
        QString currency = invoices.first().currency;
        for (const sales::OutstandingInvoice& invoice : invoices) {
            balances << invoice.balance;
            if (invoice.currency.compare(currency, Qt::CaseInsensitive) != 0)
                currency.clear();
        }
        const CurrencySymbols symbols(*db);
        // The total is in the invoices' currency when they share one, else in the home currency.
        const QString total_sign = currency.isEmpty() ? home_currency_symbol(*db) : symbols.of(currency);
        BulkReceiptDialog dialog(invoices, sales::load_receipt_bank_accounts(*db), symbols, total_sign, this);
        if (dialog.exec() != QDialog::Accepted)
            return;

        const sales::BulkReceiptInput input = dialog.input();
        // The date and bank account are optionals that record_bulk_receipt receives dereferenced
        // without a test, so this check has to stay ahead of that call.
        if (const std::optional<UserMessage> refusal = sales::check_bulk_receipt(*db, input)) {
            show_user_message(&dialog, *refusal);
            return;
        }
        // With balances of 100.00 and 50.00 and a total of 170.00, the question names 20.00 as the
        // excess. Answering no leaves the ticks as they were.
        const double excess = sales::receipt_excess(input.total, balances);
        if (excess > 0.0 &&
            !user_interaction().ask_yes_no(
                this, QStringLiteral("Receipt Exceeds Balances"),
                QStringLiteral("The total amount of ") + format_money(input.total, total_sign) +
                    QStringLiteral(" is ") + format_money(excess, total_sign) +
                    QStringLiteral(" more than the outstanding balances of the selected invoices.\n\n"
                                   "The excess will not be recorded against any invoice. Record the receipt anyway?")))
            return;

        // The amounts written are the dialog's allocations to invoices, not the typed total, so an
        // accepted excess goes to no invoice.
        const sales::BulkReceiptResult result =
            sales::record_bulk_receipt(*db, *parse_date_input(input.receipt_date), *input.bank_account_id,
                                       dialog.allocations());
        // Invoices can fail one by one: each failure is shown, and the rest still count in
        // `recorded`. When none was recorded the ticks stay, ready for another try.
        for (const QString& failure : result.failures)
            user_interaction().warning(this, QStringLiteral("Error"), failure);
        if (result.recorded == 0)
            return;
        invoices_tab().clear_ticks();
        user_interaction().information(this, QStringLiteral("Success"),
                                       QStringLiteral("Receipt recorded for ") + QString::number(result.recorded) +
                                           QStringLiteral(" invoice(s)!"));
        // Names the one bank account that received the money, so listeners can tell which register
        // changed.
        announce(BookChange::banking, QSet<qint64>{*input.bank_account_id});
        load_invoices();
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("record receipts"), error);
    }
}

void SalesLedgerPage::record_customer_payment(const Record& customer)
{
    if (!ensure_can_modify())
        return;
    try {
        const std::optional<QVector<sales::ReceiptBankAccount>> accounts =
            on_account_bank_accounts(this, *db, sales_on_account_dialog());
        // An empty optional means there is no account list to offer, and the action ends without a
        // further message from here.
        if (!accounts)
            return;
        const QString home_sign = home_currency_symbol(*db);
        PaymentOnAccountDialog dialog(customer.value(QStringLiteral("name")).toString(), *accounts, home_sign, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const sales::ReceiptWriteResult result =
            sales::record_payment_on_account(*db, dialog.input(customer.value(QStringLiteral("id")).toLongLong()));
        if (!result.ok) {
            // The dialog has already closed, but the object lives until the method returns, so it
            // can still be the parent of the message.
            show_user_message(&dialog, result.refusal);
            return;
        }
        // Number and amount come from the service's result, as written; the bank's name is read
        // from the dialog's combo box, which still holds the choice after exec.
        user_interaction().information(this, QStringLiteral("Success"),
                                       QStringLiteral("Payment recorded!\nReceipt Number: ") + result.receipt_number +
                                           QStringLiteral("\nAmount: ") + format_money(result.amount, home_sign) +
                                           QStringLiteral("\nBank: ") + dialog.bank_account_combo->currentText());
        load_invoices();
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("record payment"), error);
    }
}

// The Record argument is unnamed and unused, so the dialog opens the same way whether or not a
// caller passes one.
void SalesLedgerPage::show_add_receipt_dialog(const std::optional<Record>&)
{
    if (!ensure_can_modify())
        return;
    try {
        AddReceiptDialog dialog(*db, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const sales::ReceiptWriteResult result = sales::add_receipt(*db, dialog.input());
        if (!result.ok) {
            show_user_message(&dialog, result.refusal);
            return;
        }
        user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Receipt added!"));
        load_invoices();
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("add receipt"), error);
    }
}

void SalesLedgerPage::delete_receipt(qint64 receipt_id)
{
    if (!ensure_can_modify())
        return;
    try {
        // Any refusal is worked out first and handed to the confirmation, which returns false when
        // the deletion must not go ahead.
        if (!_confirm_deletion(sales::receipt_deletion_refusal(*db, receipt_id), QStringLiteral("Delete Receipt"),
                               QStringLiteral("Are you sure you want to delete this receipt?")))
            return;
        const sales::ReceiptDeletion deletion = sales::delete_receipt(*db, receipt_id);
        // The entry goes into the invoice's activity, so a receipt whose deletion reports no
        // invoice id logs nothing here.
        if (deletion.invoice_id)
            log_document_activity(QStringLiteral("invoice"), *deletion.invoice_id, QStringLiteral("Receipt Deleted"),
                                  deletion.activity_description);
    } catch (const std::exception& error) {
        _show_failure(QStringLiteral("delete receipt"), error);
        // The success message, the announcement and the reload stand after the try block; without
        // this return they would also run after a failure.
        return;
    }
    user_interaction().information(this, QStringLiteral("Success"), QStringLiteral("Receipt deleted!"));
    announce(BookChange::banking);
    load_invoices();
}
