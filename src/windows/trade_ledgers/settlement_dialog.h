#pragma once

#include "services/sales/customer_receipts.h"
#include "services/trade_ledgers/settlement.h"

#include <QDialog>

#include <functional>
#include <optional>

class PrefixedAmountInput;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace testing_support {
class TradeDialogsDriver;
}

// The choices the settlement dialogs offer: the payment methods (`count` of them), and the bank
// accounts after "-- Select Bank Account --", each shown by `shown`, its data the account's id.
QComboBox* settlement_method_choice(int count = 5);
QComboBox* settlement_bank_choice(const QVector<sales::ReceiptBankAccount>& bank_accounts,
                                  const std::function<QString(const sales::ReceiptBankAccount&)>& shown);
// "{name} ({account number}) - {currency}", each part in brackets only when there is one.
QString settlement_bank_text(const sales::ReceiptBankAccount& account);

// What differs between a receipt of one invoice and a payment of one bill, as the dialog sees it.
// The titles and labels come from the ledger's nouns ("Record Receipt for Invoice ...",
// "Customer: ...", "Invoice date rate: ...").
struct SettlementDialogDescription {
    explicit SettlementDialogDescription(const trade::TradeLedger& of) : ledger(of) {}

    const trade::TradeLedger& ledger;
    // Shown for a document without a number ("N/A"); empty shows it empty.
    QString missing_number;
    // Shown for a document whose party has no name ("Unknown supplier"); empty shows it empty.
    QString missing_party;
    // The amount may not go above what is outstanding; else above it, up to the larger of the
    // total and 999,999,999.99.
    bool amount_capped_at_outstanding = true;
    // The text of a box asking to e-mail the party; empty gives no box.
    QString email_choice;
    bool trim_reference = false;
};
const SettlementDialogDescription& sales_settlement_dialog();
const SettlementDialogDescription& purchase_settlement_dialog();

// Money received or paid against one document. For a document outside the home currency it asks
// the day's rate, proposed by `propose_rate` for the typed date. It only collects; the page
// records after it closed.
class SettlementDialog : public QDialog {
    Q_OBJECT
public:
    // The rate proposed for a date; may throw, which leaves the field as it is.
    using RateProposal = std::function<double(const QDate&)>;

    // The document's `number`, its party's name and the `rate` it is posted at go with its figures.
    SettlementDialog(const SettlementDialogDescription& description, const trade::SettlementDocument& document,
                     const QString& number, const QString& party_name, double rate,
                     const QVector<sales::ReceiptBankAccount>& bank_accounts, RateProposal propose_rate,
                     QWidget* parent = nullptr);

    trade::SettlementEntry entry() const;
    // Whether the e-mail box is there and ticked.
    bool email_chosen() const;
    // Fills the rate field with the proposal for a whole dd/mm/yyyy date; a failure leaves it as
    // it is.
    void update_exchange_rate();

private:
    friend class testing_support::TradeDialogsDriver;

    QLabel* party_label = nullptr;
    QLabel* document_label = nullptr;
    QLabel* outstanding_label = nullptr;
    QLabel* rate_note = nullptr;      // foreign documents only
    QLineEdit* rate_input = nullptr;  // foreign documents only
    // Fires once, just after the dialog is built, to propose the first rate.
    QTimer* rate_timer = nullptr;
    QLineEdit* date_input = nullptr;
    PrefixedAmountInput* amount_input = nullptr;
    QComboBox* method_combo = nullptr;
    QComboBox* bank_account_combo = nullptr;
    QLineEdit* reference_input = nullptr;
    QCheckBox* email_checkbox = nullptr;  // where the ledger offers one

    bool trim_reference_ = false;
    RateProposal propose_rate_;
};
