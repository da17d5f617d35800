/*
 * Passes the word "Supplier" to the shared party dialog and reads its widgets back as one input.
 */
#include "windows/purchase_ledger/supplier_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>

SupplierDialog::SupplierDialog(DatabaseService& db, const std::optional<Record>& supplier, QWidget* parent)
    : PartyDialog(db, supplier, QStringLiteral("Supplier"), parent)
{
}

purchase::SupplierInput SupplierDialog::input() const
{
    // Filled by position, in SupplierInput's field order; the currency is the combo's data, not
    // its label.
    return {code_input->text(),  name_input->text(),           contact_input->text(),
            email_input->text(), phone_input->text(),          address_input->toPlainText(),
            currency_combo->currentData().toString()};
}
