/*
 * Asks for the date of the bill a purchase order is to become; it converts nothing itself and
 * leaves the caller to read bill_date() once the dialog is accepted.
 */
#include "windows/purchase_ledger/convert_po_dialog.h"

#include "widgets/entry_fields.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ConvertPoDialog::ConvertPoDialog(const QString& po_number, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Convert Purchase Order to Bill"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(QStringLiteral("Convert purchase order ") + po_number + QStringLiteral(" to bill?"));
    // Left to itself a QLabel guesses the format, and an order number containing something like
    // "<b>" would be drawn as markup.
    question->setTextFormat(Qt::PlainText);
    layout->addWidget(question);
    auto* form = new QFormLayout;
    bill_date_input = create_date_input(QDate::currentDate());
    form->addRow(QStringLiteral("Bill date:"), bill_date_input);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // OK closes the dialog without looking at the date.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Returns the field's text unparsed, so the caller has to check that it is a date.
QString ConvertPoDialog::bill_date() const { return bill_date_input->text(); }
