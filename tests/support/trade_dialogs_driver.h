#pragma once

#include "widgets/prefixed_amount_input.h"
#include "windows/trade_ledgers/on_account_dialog.h"
#include "windows/trade_ledgers/party_dialog.h"
#include "windows/trade_ledgers/settlement_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>

#include <type_traits>

namespace testing_support {

// The widgets of the dialogs both ledgers share, for a test, which each dialog keeps private:
// `TradeDialogsDriver::date_input(dialog)` and the like, for a settlement dialog (a receipt of an
// invoice, a payment of a bill), a payment on account and a customer or supplier form.
class TradeDialogsDriver {
public:
    // Whether `Dialog` is built on a shared form, whose date, method, bank and reference fields
    // the ledger drivers hand over to this one (its amount only for a settlement).
    template <class Dialog>
    static constexpr bool shares_form_of =
        std::is_base_of_v<SettlementDialog, Dialog> || std::is_base_of_v<OnAccountDialog, Dialog>;
    template <class Dialog>
    static constexpr bool settles = std::is_base_of_v<SettlementDialog, Dialog>;

    static QLabel* party_label(const SettlementDialog& dialog) { return dialog.party_label; }
    static QLabel* document_label(const SettlementDialog& dialog) { return dialog.document_label; }
    static QLabel* outstanding_label(const SettlementDialog& dialog) { return dialog.outstanding_label; }
    static QLabel* rate_note(const SettlementDialog& dialog) { return dialog.rate_note; }
    static QLineEdit* rate_input(const SettlementDialog& dialog) { return dialog.rate_input; }
    static QTimer* rate_timer(const SettlementDialog& dialog) { return dialog.rate_timer; }
    static QLineEdit* date_input(const SettlementDialog& dialog) { return dialog.date_input; }
    static PrefixedAmountInput* amount_input(const SettlementDialog& dialog) { return dialog.amount_input; }
    static QComboBox* method_combo(const SettlementDialog& dialog) { return dialog.method_combo; }
    static QComboBox* bank_account_combo(const SettlementDialog& dialog) { return dialog.bank_account_combo; }
    static QLineEdit* reference_input(const SettlementDialog& dialog) { return dialog.reference_input; }
    static QCheckBox* email_checkbox(const SettlementDialog& dialog) { return dialog.email_checkbox; }

    static QComboBox* bank_account_combo(const OnAccountDialog& dialog) { return dialog.bank_account_combo; }
    static QLineEdit* date_input(const OnAccountDialog& dialog) { return dialog.date_input; }
    static QLineEdit* reference_input(const OnAccountDialog& dialog) { return dialog.reference_input; }
    static QComboBox* method_combo(const OnAccountDialog& dialog) { return dialog.method_combo; }
    static QTextEdit* notes_input(const OnAccountDialog& dialog) { return dialog.notes_input; }

    static QLineEdit* code_input(const PartyDialog& dialog) { return dialog.code_input; }
    static QLineEdit* name_input(const PartyDialog& dialog) { return dialog.name_input; }
    static QLineEdit* contact_input(const PartyDialog& dialog) { return dialog.contact_input; }
    static QLineEdit* email_input(const PartyDialog& dialog) { return dialog.email_input; }
    static QLineEdit* phone_input(const PartyDialog& dialog) { return dialog.phone_input; }
    static QTextEdit* address_input(const PartyDialog& dialog) { return dialog.address_input; }
    static PrefixedAmountInput* credit_limit_input(const PartyDialog& dialog) { return dialog.credit_limit_input; }
    static QComboBox* currency_combo(const PartyDialog& dialog) { return dialog.currency_combo; }
};

}  // namespace testing_support
