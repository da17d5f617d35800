/*
 * Builds the form for one trading party and leaves the typed values in its public fields for the
 * caller to read. The constructor fills each field from the record or leaves it empty, lists the
 * currencies and picks one. Nothing is saved here: OK and Cancel are wired to accept and reject.
 * The currency row has to stay last, since rows added later are placed by counting back from the
 * end.
 */
#include "windows/party_dialog.h"

#include "services/sales/customers.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/readable_combo.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

PartyDialog::PartyDialog(DatabaseService& db, const std::optional<Record>& party, const QString& kind, QWidget* parent)
    : QDialog(parent)
{
    const bool editing = party.has_value();
    setWindowTitle((editing ? QStringLiteral("Edit ") : QStringLiteral("Add ")) + kind);
    resize(450, 400);
    // Gives an empty string for a new party, so the lines below serve both cases.
    auto field = [&](const char* column) { return editing ? party->value(QLatin1String(column)).toString() : QString(); };

    auto* layout = new QVBoxLayout(this);
    form_ = new QFormLayout;
    code_input = new QLineEdit(field("code"));
    code_input->setReadOnly(editing);
    form_->addRow(QStringLiteral("Code:"), code_input);
    name_input = new QLineEdit(field("name"));
    form_->addRow(QStringLiteral("Name:"), name_input);
    contact_input = new QLineEdit(field("contact_name"));
    form_->addRow(QStringLiteral("Contact Name:"), contact_input);
    email_input = new QLineEdit(field("email"));
    form_->addRow(QStringLiteral("Email:"), email_input);
    phone_input = new QLineEdit(field("phone"));
    form_->addRow(QStringLiteral("Phone:"), phone_input);
    address_input = new QTextEdit;
    // Pasted formatting is dropped, so the address stays plain text.
    address_input->setAcceptRichText(false);
    address_input->setPlainText(field("address"));
    address_input->setMaximumHeight(60);
    form_->addRow(QStringLiteral("Address:"), address_input);

    currency_combo = new QComboBox;
    apply_readable_combo_stylesheet(currency_combo);
    for (const Record& currency : trade::load_currencies(db)) {
        const QString code = currency.value(QStringLiteral("code")).toString();
        currency_combo->addItem(code + QStringLiteral(" - ") + currency.value(QStringLiteral("name")).toString(), code);
    }
    // The item data is the bare code, so the lookup does not depend on the label with the name. No
    // match gives -1 and leaves the first currency selected.
    const int index = currency_combo->findData(editing ? field("currency") : home_currency(db));
    if (index >= 0)
        currency_combo->setCurrentIndex(index);
    currency_combo->setEnabled(!editing);
    form_->addRow(QStringLiteral("Currency:"), currency_combo);
    layout->addLayout(form_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void PartyDialog::add_row_before_currency(const QString& label, QWidget* field)
{
    // With the seven rows built above, rowCount() - 1 is 6, the index of the currency row, so the
    // new row takes 6 and the currency moves to 7. Further calls therefore appear in call order.
    form_->insertRow(form_->rowCount() - 1, label, field);
}
