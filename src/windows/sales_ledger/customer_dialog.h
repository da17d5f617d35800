#pragma once

#include "services/sales/customers.h"
#include "windows/party_dialog.h"

#include <optional>

class DatabaseService;
class PrefixedAmountInput;

// "Add Customer" (no record) or "Edit Customer" (a customer record): the customer's form with
// its credit limit. Collects the fields; the page stores them.
class CustomerDialog : public PartyDialog {
    Q_OBJECT
public:
    CustomerDialog(DatabaseService& db, const std::optional<Record>& customer, QWidget* parent = nullptr);

    sales::CustomerInput input() const;

    PrefixedAmountInput* credit_limit_input = nullptr;
};
