/*
 * Takes a payment to a supplier from the clicked record through a dialog into the database. Both
 * kinds first check that the page may be modified, load what their dialog needs, and announce a
 * banking change once the payment is stored. They differ in when they store it: a bill payment is
 * recorded after its dialog has been accepted, an on-account payment by a callback handed to its
 * dialog. The page, the database and the exchange rates all come from the context.
 */
#include "windows/purchase_ledger/supplier_payment_actions.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "net/exchange_rate_service.h"
#include "services/purchase/supplier_payments.h"
#include "services/trade_ledgers/settlement.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/purchase_ledger/payment_dialogs.h"
#include "windows/purchase_ledger/purchase_ledger_context.h"
#include "windows/trade_ledgers/settlement_dialog.h"

// Wraps the real work so that a std::exception ends in a console line and a message box instead of
// escaping into Qt's event loop.
void SupplierPaymentActions::record_payment_for_bill(const Record& bill)
{
    try {
        _record_payment_for_bill_impl(bill);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Record Payment failed with an unexpected error: ") + error_text(error));
        user_interaction().critical(&context.page(), QStringLiteral("Record Payment Error"),
                                    QStringLiteral("Record Payment failed with an unexpected error:\n") +
                                        error_text(error) +
                                        QStringLiteral("\n\nDetails have been logged to the console."));
    }
}

void SupplierPaymentActions::_record_payment_for_bill_impl(const Record& bill)
{
    BasePage& page = context.page();
    if (!page.ensure_can_modify())
        return;
    const qint64 bill_id = bill.value(QStringLiteral("id")).toLongLong();
    // A missing or non-numeric id converts to 0, so this one test covers absent, unreadable and
    // negative ids.
    if (bill_id <= 0) {
        user_interaction().critical(&page, QStringLiteral("Error"),
                                    QStringLiteral("Invalid bill data. Cannot record payment."));
        return;
    }
    const purchase::BillPaymentContext due = purchase::load_bill_payment_context(context.database(), bill_id);
    if (due.supplier_id == 0) {
        user_interaction().critical(&page, QStringLiteral("Error"),
                                    QStringLiteral("Bill is missing supplier information. Cannot record payment."));
        return;
    }
    // Asked before the dialog opens, so nobody fills in a payment that the bill's state already
    // rules out.
    if (const std::optional<UserMessage> refusal = purchase::bill_payment_refusal(due)) {
        show_user_message(&page, *refusal);
        return;
    }

    // The rate callback holds `due` by reference; that works because `due` is declared before the
    // dialog in this same function and so outlives it.
    BillPaymentDialog dialog(
        due, trade::load_settlement_bank_accounts(context.database()),
        [this, &due](const QDate& date) {
            return purchase::proposed_payment_rate(context.database(), context.exchange_rates(), due, date);
        },
        &page);
    if (dialog.exec() != QDialog::Accepted)
        return;
    purchase::BillPaymentInput input = dialog.input();
    // The dialog's input is completed with the current user here, before it is recorded.
    input.user_name = page.current_user_name();
    const purchase::PaymentOutcome outcome = purchase::record_bill_payment(context.database(), input);
    // A refused payment ends here: no receipt, no announcement and no reload.
    if (!outcome.ok) {
        show_user_message(&page, outcome.message);
        return;
    }

    // The payment is stored by now, so a failing receipt is caught on the spot and only logged.
    // Left to the outer handler, it would report a stored payment as failed and skip the
    // announcement and the reload.
    if (dialog.email_chosen()) {
        try {
            context.send_payment_receipt_email(
                {{QStringLiteral("payment_number"), outcome.payment_number},
                 {QStringLiteral("supplier_id"), due.supplier_id},
                 {QStringLiteral("amount"), outcome.amount},
                 {QStringLiteral("payment_date"), outcome.payment_date},
                 {QStringLiteral("payment_method"), input.method},
                 {QStringLiteral("reference"), input.reference},
                 {QStringLiteral("bill_number"), due.bill_number},
                 {QStringLiteral("bank_account_id"), input.bank_account_id ? QVariant(*input.bank_account_id) : QVariant()}},
                bill);
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error sending payment receipt: ") + error_text(error));
        }
    }
    user_interaction().information(&page, QStringLiteral("Success"), outcome.success_text);
    // With bank account 5 the announcement names just that account, {5}; a payment without an
    // account passes a default ChangedRecords.
    page.announce(BookChange::banking,
                  input.bank_account_id ? ChangedRecords(QSet<qint64>{*input.bank_account_id}) : ChangedRecords());
    context.load_bills();
}

void SupplierPaymentActions::record_prepayment_for_supplier(const Record& supplier)
{
    BasePage& page = context.page();
    if (!page.ensure_can_modify())
        return;
    try {
        // No value means there is nothing to open the dialog with, and the method ends without a
        // message of its own.
        const std::optional<QVector<trade::SettlementBankAccount>> accounts =
            on_account_bank_accounts(&page, context.database(), purchase_on_account_dialog());
        if (!accounts)
            return;
        const qint64 supplier_id = supplier.value(QStringLiteral("id")).toLongLong();
        const purchase::SupplierCurrency currency = purchase::supplier_payment_currency(context.database(), supplier_id);
        // Set by the callback when a payment is stored and read after the dialog closes, hence
        // declared outside both.
        std::optional<qint64> written_account;
        // The callback needs the dialog as parent for its messages, yet is itself a constructor
        // argument of that dialog. It captures this pointer by reference and finds it filled in
        // when it runs.
        PrepaymentDialog* shown = nullptr;
        PrepaymentDialog dialog(
            supplier_id, supplier.value(QStringLiteral("name")).toString(), currency.symbol, *accounts,
            [&](const purchase::PrepaymentInput& input) {
                const purchase::PaymentOutcome outcome =
                    purchase::record_prepayment(context.database(), context.exchange_rates(), input);
                // Returning false tells the dialog that nothing was recorded; true is returned
                // only after the payment is stored and the user told.
                if (!outcome.ok) {
                    show_user_message(shown, outcome.message);
                    return false;
                }
                written_account = input.bank_account_id;
                user_interaction().information(shown, QStringLiteral("Success"),
                                               outcome.success_text + QStringLiteral("\nBank: ") +
                                                   shown->bank_account_text() +
                                                   QStringLiteral("\nDate: ") + input.date_text);
                return true;
            },
            &page);
        // Has to come before exec, since the callback dereferences the pointer to read the bank
        // account's text.
        shown = &dialog;
        if (dialog.exec() != QDialog::Accepted)
            return;
        page.announce(BookChange::banking,
                      written_account ? ChangedRecords(QSet<qint64>{*written_account}) : ChangedRecords());
    } catch (const std::exception& error) {
        context.show_failure(QStringLiteral("record payment"), error);
    }
}
