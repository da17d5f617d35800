#pragma once

#include "services/trade_ledgers/party_register.h"
#include "storage/sqlite_connection.h"

#include <QDialog>

#include <optional>

class DatabaseService;
class PrefixedAmountInput;
class QComboBox;
class QLineEdit;
class QTextEdit;

namespace testing_support {
class TradeDialogsDriver;
}

// The form of a customer or a supplier: "Add {party}" (no record) or "Edit {party}" (a record, its
// code and currency shown but not changeable), with the rows "Code:", "Name:", "Contact Name:",
// "Email:", "Phone:", "Address:", "Credit Limit:" where the register has one, and "Currency:",
// then OK and Cancel. A new one starts on the home currency; an existing one keeps the currency
// its documents are in. Collects the fields; the tab stores them.
class PartyDialog : public QDialog {
    Q_OBJECT
public:
    PartyDialog(DatabaseService& db, const trade::PartyRegister& reg, const std::optional<Record>& party,
                QWidget* parent = nullptr);

    trade::PartyInput input() const;

private:
    friend class testing_support::TradeDialogsDriver;

    QLineEdit* code_input = nullptr;
    QLineEdit* name_input = nullptr;
    QLineEdit* contact_input = nullptr;
    QLineEdit* email_input = nullptr;
    QLineEdit* phone_input = nullptr;
    QTextEdit* address_input = nullptr;
    PrefixedAmountInput* credit_limit_input = nullptr;  // customers only
    QComboBox* currency_combo = nullptr;
};
