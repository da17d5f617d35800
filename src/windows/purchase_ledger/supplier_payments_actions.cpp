// Supplier payments: against one bill, and on account from the Suppliers tab.
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include "core/amount_text.h"
#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "net/exchange_rate_service.h"
#include "services/purchase/supplier_payments.h"
#include "services/trade_ledgers/settlement.h"
#include "storage/database.h"
#include "windows/purchase_ledger/payment_dialogs.h"
#include "windows/trade_ledgers/settlement_dialog.h"

#include <QCheckBox>
#include <QComboBox>

// The outer guard of a bill payment: the steps are in the _impl method, and a std::exception they
// let through is logged and shown here.
void PurchaseLedgerPage::record_payment_for_bill(const Record& bill)
{
    try {
        _record_payment_for_bill_impl(bill);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Record Payment failed with an unexpected error: ") + error_text(error));
        user_interaction().critical(this, QStringLiteral("Record Payment Error"),
                                    QStringLiteral("Record Payment failed with an unexpected error:\n") +
                                        error_text(error) +
                                        QStringLiteral("\n\nDetails have been logged to the console."));
    }
}

void PurchaseLedgerPage::_record_payment_for_bill_impl(const Record& bill)
{
    if (!ensure_can_modify())
        return;
    const qint64 bill_id = bill.value(QStringLiteral("id")).toLongLong();
    // toLongLong gives 0 for a missing or unreadable value, so a record without a usable id stops
    // here, before the database is asked.
    if (bill_id <= 0) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Invalid bill data. Cannot record payment."));
        return;
    }
    const purchase::BillPaymentContext context = purchase::load_bill_payment_context(*db, bill_id);
    // A supplier id of 0 stands for a bill without a supplier, and the payment and its receipt
    // both need one.
    if (context.supplier_id == 0) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Bill is missing supplier information. Cannot record payment."));
        return;
    }
    // A returned message is a reason not to pay this bill; an empty optional lets the dialog open.
    if (const std::optional<UserMessage> refusal = purchase::bill_payment_refusal(context)) {
        show_user_message(this, *refusal);
        return;
    }

    // The dialog gets a function for the rate instead of a fixed figure, so a rate can be proposed
    // for whichever date it passes in. The function refers to `context`, which must therefore
    // outlive the dialog.
    BillPaymentDialog dialog(
        context, trade::load_settlement_bank_accounts(*db),
        [this, &context](const QDate& date) {
            return purchase::proposed_payment_rate(*db, exchange_rate_service.get(), context, date);
        },
        this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    purchase::BillPaymentInput input = dialog.input();
    // The user comes from the page, not from the dialog, and must be set before the input is
    // recorded.
    input.user_name = current_user_name();
    const purchase::PaymentOutcome outcome = purchase::record_bill_payment(*db, input);
    // Returning here keeps everything below, from the receipt to the reload, for payments that
    // were really stored.
    if (!outcome.ok) {
        show_user_message(this, outcome.message);
        return;
    }

    // The dialog has been accepted but still exists as a local object, so its checkbox can still
    // be read.
    if (dialog.email_checkbox->isChecked()) {
        try {
            // Number, amount and date come from the outcome, that is, as the payment was recorded;
            // method, reference and bank account come from the input. A payment without a bank
            // account sends an invalid QVariant in that field.
            send_payment_receipt_email(
                {{QStringLiteral("payment_number"), outcome.payment_number},
                 {QStringLiteral("supplier_id"), context.supplier_id},
                 {QStringLiteral("amount"), outcome.amount},
                 {QStringLiteral("payment_date"), outcome.payment_date},
                 {QStringLiteral("payment_method"), input.method},
                 {QStringLiteral("reference"), input.reference},
                 {QStringLiteral("bill_number"), context.bill_number},
                 {QStringLiteral("bank_account_id"), input.bank_account_id ? QVariant(*input.bank_account_id) : QVariant()}},
                bill);
        } catch (const std::exception& error) {
            // Logged and no more: the payment stands without its receipt, and the success message,
            // the announcement and the reload still follow.
            console::print(QStringLiteral("Error sending payment receipt: ") + error_text(error));
        }
    }
    user_interaction().information(this, QStringLiteral("Success"), outcome.success_text);
    // Names the one bank account the payment touched, or passes a default ChangedRecords when the
    // input has none.
    announce(BookChange::banking,
             input.bank_account_id ? ChangedRecords(QSet<qint64>{*input.bank_account_id}) : ChangedRecords());
    load_bills();
}

// Unlike a bill payment, this one is stored while its dialog is running: the dialog calls the
// function below with the input, and the page only announces the result afterwards.
void PurchaseLedgerPage::record_prepayment_for_supplier(const Record& supplier)
{
    if (!ensure_can_modify())
        return;
    try {
        // An empty optional stops the method quietly before the supplier's currency is looked up.
        const std::optional<QVector<trade::SettlementBankAccount>> accounts =
            on_account_bank_accounts(this, *db, purchase_on_account_dialog());
        if (!accounts)
            return;
        const qint64 supplier_id = supplier.value(QStringLiteral("id")).toLongLong();
        const purchase::SupplierCurrency currency = purchase::supplier_payment_currency(*db, supplier_id);
        // Carries the account out of the callback: the input it came from is gone once the dialog
        // closes, but the announcement needs it.
        std::optional<qint64> written_account;
        // Null only while the dialog is being constructed; the callback sees the later value
        // because it captures by reference.
        PrepaymentDialog* shown = nullptr;
        PrepaymentDialog dialog(
            supplier_id, supplier.value(QStringLiteral("name")).toString(), currency.symbol, *accounts,
            [&](const purchase::PrepaymentInput& input) {
                const purchase::PaymentOutcome outcome =
                    purchase::record_prepayment(*db, exchange_rate_service.get(), input);
                // The message takes the dialog as its parent, and false reports the payment as not
                // recorded, leaving `written_account` unset.
                if (!outcome.ok) {
                    show_user_message(shown, outcome.message);
                    return false;
                }
                written_account = input.bank_account_id;
                user_interaction().information(shown, QStringLiteral("Success"),
                                               outcome.success_text + QStringLiteral("\nBank: ") +
                                                   shown->bank_account_combo->currentText() +
                                                   QStringLiteral("\nDate: ") + input.date_text);
                return true;
            },
            this);
        // Set between construction and exec, so the callback has a real dialog for its messages
        // and its bank account text.
        shown = &dialog;
        if (dialog.exec() != QDialog::Accepted)
            return;
        announce(BookChange::banking,
                 written_account ? ChangedRecords(QSet<qint64>{*written_account}) : ChangedRecords());
    } catch (const std::exception& error) {
        // Covers the account list, the currency and the dialog with its callback alike, so they
        // share one failure message.
        _show_failure(QStringLiteral("record payment"), error);
    }
}
