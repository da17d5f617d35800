/*
 * Reads private controls out of the banking dialogs through one stateless class of static function
 * templates. A test passes the dialog itself to an accessor, which deduces the dialog's type and
 * returns that dialog's member of the same name. Nothing is stored between calls, so there is no
 * driver object to create or keep alive, but the returned pointers are good only while the dialog
 * exists.
 */
#pragma once

#include "windows/banking/bank_account_dialog.h"
#include "windows/banking/bank_transaction_dialog.h"
#include "windows/banking/interbank_transfer_dialog.h"
#include "windows/banking/nominal_code_dialog.h"

namespace testing_support {

// The banking dialogs' widgets for a test, which each dialog keeps private: `date_input(dialog)`
// and the like, for whichever of the transaction, transfer, account and nominal code dialogs has
// that widget.
class BankingDialogsDriver {
public:
    // The body is compiled only for the dialog types a test really passes, so a dialog without
    // this member is no problem until a test asks for it, and then the build fails at that call
    // rather than the test at run time. Private access comes from each dialog befriending this one
    // class.
    template <class Dialog>
    static auto date_input(const Dialog& dialog) { return dialog.date_input; }
    // `auto` returns the member by value: a pointer member is copied and still points at the live,
    // editable widget even though the dialog is taken as const.
    template <class Dialog>
    static auto description_input(const Dialog& dialog) { return dialog.description_input; }
    template <class Dialog>
    static auto amount_input(const Dialog& dialog) { return dialog.amount_input; }
    template <class Dialog>
    static auto money_in_radio(const Dialog& dialog) { return dialog.money_in_radio; }
    template <class Dialog>
    static auto money_out_radio(const Dialog& dialog) { return dialog.money_out_radio; }
    template <class Dialog>
    static auto attachment_input(const Dialog& dialog) { return dialog.attachment_input; }
    template <class Dialog>
    static auto browse_btn(const Dialog& dialog) { return dialog.browse_btn; }
    template <class Dialog>
    static auto clear_attachment_btn(const Dialog& dialog) { return dialog.clear_attachment_btn; }
    template <class Dialog>
    static auto search_input(const Dialog& dialog) { return dialog.search_input; }
    template <class Dialog>
    static auto clear_search_btn(const Dialog& dialog) { return dialog.clear_search_btn; }
    template <class Dialog>
    static auto nominal_list(const Dialog& dialog) { return dialog.nominal_list; }
    template <class Dialog>
    static auto rate_note_label(const Dialog& dialog) { return dialog.rate_note_label; }
    template <class Dialog>
    static auto buttons(const Dialog& dialog) { return dialog.buttons; }
    // The return type follows the member's declaration, so changing a dialog's control to another
    // class needs no edit here, though tests that use the old class's functions will stop
    // compiling.
    template <class Dialog>
    static auto from_combo(const Dialog& dialog) { return dialog.from_combo; }
    template <class Dialog>
    static auto to_combo(const Dialog& dialog) { return dialog.to_combo; }
    template <class Dialog>
    static auto rate_input(const Dialog& dialog) { return dialog.rate_input; }
    template <class Dialog>
    static auto gain_loss_label(const Dialog& dialog) { return dialog.gain_loss_label; }
    template <class Dialog>
    static auto charges_input(const Dialog& dialog) { return dialog.charges_input; }
    template <class Dialog>
    static auto reference_input(const Dialog& dialog) { return dialog.reference_input; }
    template <class Dialog>
    static auto info_label(const Dialog& dialog) { return dialog.info_label; }
    template <class Dialog>
    static auto name_input(const Dialog& dialog) { return dialog.name_input; }
    template <class Dialog>
    static auto number_input(const Dialog& dialog) { return dialog.number_input; }
    template <class Dialog>
    static auto bank_input(const Dialog& dialog) { return dialog.bank_input; }
    template <class Dialog>
    static auto currency_combo(const Dialog& dialog) { return dialog.currency_combo; }
    template <class Dialog>
    static auto account_list(const Dialog& dialog) { return dialog.account_list; }
};

}  // namespace testing_support
