/*
 * Static templates that each hand back one member of whichever dialog they are given. A template
 * body is checked against `Dialog` only when a test calls it, so one class serves dialogs with
 * different widget sets, and asking for a widget a dialog lacks stops the compilation. Reading the
 * private members needs the dialog class to name this class as a friend. The plain `auto` return
 * type gives a copy of the member, so a pointer member comes back as a pointer to the live widget.
 */
#pragma once

#include "support/trade_dialogs_driver.h"
#include "windows/purchase_ledger/bill_dialog.h"
#include "windows/purchase_ledger/convert_po_dialog.h"
#include "windows/purchase_ledger/debit_note_dialog.h"
#include "windows/purchase_ledger/payment_dialogs.h"
#include "windows/purchase_ledger/purchase_order_dialog.h"

namespace testing_support {

// The purchase dialogs' widgets for a test, which each dialog keeps private:
// `PurchaseDialogsDriver::bill_date_input(dialog)` and the like, for whichever of the bill,
// order, debit note, payment and conversion dialogs has that widget.
class PurchaseDialogsDriver {
public:
    template <class Dialog>
    static auto supplier_combo(const Dialog& dialog) { return dialog.supplier_combo; }
    template <class Dialog>
    static auto bill_combo(const Dialog& dialog) { return dialog.bill_combo; }
    template <class Dialog>
    static auto bill_number_input(const Dialog& dialog) { return dialog.bill_number_input; }
    template <class Dialog>
    static auto bill_date_input(const Dialog& dialog) { return dialog.bill_date_input; }
    template <class Dialog>
    static auto due_date_input(const Dialog& dialog) { return dialog.due_date_input; }
    template <class Dialog>
    static auto rate_notice_label(const Dialog& dialog) { return dialog.rate_notice_label; }
    template <class Dialog>
    static auto debit_note_number_input(const Dialog& dialog) { return dialog.debit_note_number_input; }
    template <class Dialog>
    static auto date_input(const Dialog& dialog) { return dialog.date_input; }
    template <class Dialog>
    static auto reason_input(const Dialog& dialog) { return dialog.reason_input; }
    template <class Dialog>
    static auto po_number_input(const Dialog& dialog) { return dialog.po_number_input; }
    template <class Dialog>
    static auto po_date_input(const Dialog& dialog) { return dialog.po_date_input; }
    template <class Dialog>
    static auto expected_date_input(const Dialog& dialog) { return dialog.expected_date_input; }
    // Reads the dialog's own member, with no detour through TradeDialogsDriver such as
    // SalesDialogsDriver makes for settling dialogs.
    template <class Dialog>
    static auto amount_input(const Dialog& dialog) { return dialog.amount_input; }
};

}  // namespace testing_support
