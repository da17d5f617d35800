/*
 * Static templates that read one widget from whichever sales dialog they are given, each checked
 * against the dialog type only when a test calls it. Most read the member directly. Five of them
 * first ask a compile-time trait of TradeDialogsDriver whether the dialog uses the shared trade
 * form, and pass the call on if it does. Tests can therefore use the same call for both kinds of
 * dialog.
 */
#pragma once

#include "support/trade_dialogs_driver.h"
#include "windows/sales_ledger/bulk_receipt_dialog.h"
#include "windows/sales_ledger/credit_note_dialog.h"
#include "windows/sales_ledger/estimate_conversion_dialog.h"
#include "windows/sales_ledger/estimate_dialog.h"
#include "windows/sales_ledger/invoice_dialog.h"
#include "windows/sales_ledger/receipt_dialogs.h"

namespace testing_support {

// The sales dialogs' widgets for a test, which each dialog keeps private: `customer_combo(dialog)`
// and the like, for whichever of the invoice, estimate, credit-note, conversion and receipt
// dialogs has that widget (the shared settlement dialog's through the trade dialogs driver; the
// line-grid dialogs' grid, totals and OK through the line-grid driver).
class SalesDialogsDriver {
public:
    template <class Dialog>
    static auto customer_combo(const Dialog& dialog) { return dialog.customer_combo; }
    template <class Dialog>
    static auto invoice_combo(const Dialog& dialog) { return dialog.invoice_combo; }
    template <class Dialog>
    static auto invoice_number_input(const Dialog& dialog) { return dialog.invoice_number_input; }
    template <class Dialog>
    static auto invoice_date_input(const Dialog& dialog) { return dialog.invoice_date_input; }
    template <class Dialog>
    static auto due_date_input(const Dialog& dialog) { return dialog.due_date_input; }
    template <class Dialog>
    static auto currency_label(const Dialog& dialog) { return dialog.currency_label; }
    template <class Dialog>
    static auto exchange_rate_label(const Dialog& dialog) { return dialog.exchange_rate_label; }
    template <class Dialog>
    static auto rate_notice_label(const Dialog& dialog) { return dialog.rate_notice_label; }
    template <class Dialog>
    static auto date_input(const Dialog& dialog)
    {
        // This has to be `if constexpr`: the branch not taken is never instantiated, so a dialog
        // whose `date_input` this class cannot reach still compiles. The return type is likewise
        // deduced from the chosen branch alone.
        if constexpr (TradeDialogsDriver::shares_form_of<Dialog>)
            return TradeDialogsDriver::date_input(dialog);
        else
            return dialog.date_input;
    }
    template <class Dialog>
    static auto amount_input(const Dialog& dialog)
    {
        // Decided by `settles`, not by `shares_form_of` as for the other four routed widgets. A
        // dialog type for which the two traits differ gets its date by one route and its amount by
        // the other, so they are not interchangeable.
        if constexpr (TradeDialogsDriver::settles<Dialog>)
            return TradeDialogsDriver::amount_input(dialog);
        else
            return dialog.amount_input;
    }
    template <class Dialog>
    static auto method_combo(const Dialog& dialog)
    {
        if constexpr (TradeDialogsDriver::shares_form_of<Dialog>)
            return TradeDialogsDriver::method_combo(dialog);
        else
            return dialog.method_combo;
    }
    template <class Dialog>
    static auto bank_account_combo(const Dialog& dialog)
    {
        // The same trait as for the date and method, so a dialog's bank account comes by the same
        // route as those two.
        if constexpr (TradeDialogsDriver::shares_form_of<Dialog>)
            return TradeDialogsDriver::bank_account_combo(dialog);
        else
            return dialog.bank_account_combo;
    }
    template <class Dialog>
    static auto reference_input(const Dialog& dialog)
    {
        if constexpr (TradeDialogsDriver::shares_form_of<Dialog>)
            return TradeDialogsDriver::reference_input(dialog);
        else
            return dialog.reference_input;
    }
    template <class Dialog>
    static auto question_label(const Dialog& dialog) { return dialog.question_label; }
    template <class Dialog>
    static auto email_button(const Dialog& dialog) { return dialog.email_button; }
    template <class Dialog>
    static auto mark_sent_button(const Dialog& dialog) { return dialog.mark_sent_button; }
    template <class Dialog>
    static auto cancel_button(const Dialog& dialog) { return dialog.cancel_button; }
    template <class Dialog>
    static auto credit_note_number_input(const Dialog& dialog) { return dialog.credit_note_number_input; }
    template <class Dialog>
    static auto reason_input(const Dialog& dialog) { return dialog.reason_input; }
    // Read straight from the dialog, as are the accessors after it. A dialog that names its date
    // `receipt_date_input` needs this call, because `date_input` looks for a member of that exact
    // name.
    template <class Dialog>
    static auto receipt_date_input(const Dialog& dialog) { return dialog.receipt_date_input; }
    // Distinct from `amount_input`, with no trait consulted: the dialog must itself have a
    // `total_amount_input`.
    template <class Dialog>
    static auto total_amount_input(const Dialog& dialog) { return dialog.total_amount_input; }
    template <class Dialog>
    static auto invoice_table(const Dialog& dialog) { return dialog.invoice_table; }
    template <class Dialog>
    static auto ok_button(const Dialog& dialog) { return dialog.ok_button; }
    template <class Dialog>
    static auto estimate_number_input(const Dialog& dialog) { return dialog.estimate_number_input; }
    template <class Dialog>
    static auto estimate_date_input(const Dialog& dialog) { return dialog.estimate_date_input; }
    template <class Dialog>
    static auto expiry_date_input(const Dialog& dialog) { return dialog.expiry_date_input; }
};

}  // namespace testing_support
