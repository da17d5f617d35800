#pragma once

#include "storage/sqlite_connection.h"

#include <QDialog>

#include <optional>

class DatabaseService;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QTextEdit;

// The form of a customer or a supplier: "Add {kind}" (no record) or "Edit {kind}" (a record, its
// code and currency shown but not changeable), with the rows "Code:", "Name:", "Contact Name:",
// "Email:", "Phone:", "Address:" and "Currency:", then OK and Cancel. A new one starts on the
// home currency; an existing one keeps the currency its documents are in. The ledger's own
// dialog adds its rows before "Currency:" and hands the fields to its service.
class PartyDialog : public QDialog {
    Q_OBJECT
public:
    PartyDialog(DatabaseService& db, const std::optional<Record>& party, const QString& kind,
                QWidget* parent = nullptr);

    QLineEdit* code_input = nullptr;
    QLineEdit* name_input = nullptr;
    QLineEdit* contact_input = nullptr;
    QLineEdit* email_input = nullptr;
    QLineEdit* phone_input = nullptr;
    QTextEdit* address_input = nullptr;
    QComboBox* currency_combo = nullptr;

protected:
    // Adds a row of the ledger's own before "Currency:".
    void add_row_before_currency(const QString& label, QWidget* field);

private:
    QFormLayout* form_ = nullptr;
};
