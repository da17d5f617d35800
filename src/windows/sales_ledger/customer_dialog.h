#pragma once

#include "services/sales/customers.h"

#include <QDialog>

#include <optional>

class DatabaseService;
class PrefixedAmountInput;
class QComboBox;
class QLineEdit;
class QTextEdit;

// "Add Customer" (no record) or "Edit Customer" (a customer record, its code and currency
// shown read-only). Collects the fields; the page stores them.
class CustomerDialog : public QDialog {
    Q_OBJECT
public:
    CustomerDialog(DatabaseService& db, const std::optional<Record>& customer, QWidget* parent = nullptr);

    sales::CustomerInput input() const;

    QLineEdit* code_input = nullptr;
    QLineEdit* name_input = nullptr;
    QLineEdit* contact_input = nullptr;
    QLineEdit* email_input = nullptr;
    QLineEdit* phone_input = nullptr;
    QTextEdit* address_input = nullptr;
    PrefixedAmountInput* credit_limit_input = nullptr;
    QComboBox* currency_combo = nullptr;
};
