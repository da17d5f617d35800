/*
 * Fills a credit-note form from a stored note, from an invoice or from nothing, and passes what it
 * holds to the sales service to be saved. Choosing a customer refills the invoice list, choosing
 * an invoice replaces the lines with those proposed for it, and both lead to a fresh total. The
 * constructor uses the same signals to fill the form, with building_ holding back the line changes
 * until it is done. The currency is not stored: it is worked out again from the invoice and note
 * ids each time a price, a symbol or a total needs it.
 */
#include "windows/sales_ledger/credit_note_dialog.h"

#include "core/dates.h"
#include "documents/user_interaction.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/entry_fields.h"
#include "windows/trade_ledgers/line_grid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// A missing, null or empty-text value gives no id, so a note without an invoice is not mistaken
// for one linked to invoice 0.
std::optional<qint64> id_in(const Record& record, const QString& key)
{
    const QVariant value = record.value(key);
    return value.isNull() || !value.isValid() || value.toString().isEmpty()
               ? std::nullopt
               : std::optional<qint64>(value.toLongLong());
}

const DocumentDialogRules& credit_note_rules()
{
    static const DocumentDialogRules rules{QStringLiteral("Credit Note"), true, false, QString()};
    return rules;
}

}  // namespace

CreditNoteDialog::CreditNoteDialog(DatabaseService& db, const std::optional<Record>& credit_note,
                                   const std::optional<Record>& invoice, const QString& user_name, QWidget* parent)
    : LineGridDocumentDialog(db, credit_note_rules(), credit_note && id_in(*credit_note, QStringLiteral("id")), parent),
      user_name_(user_name)
{
    if (credit_note)
        credit_note_id_ = id_in(*credit_note, QStringLiteral("id"));
    if (invoice)
        opened_from_invoice_id_ = id_in(*invoice, QStringLiteral("id"));

    const NoteRows rows = _add_note_rows(QStringLiteral("Customer"), sales::load_invoice_customers(db_),
                                         QStringLiteral("Invoice"), true, QStringLiteral("credit_note"));
    customer_combo = rows.party;
    invoice_combo = rows.document;
    credit_note_number_input = rows.number;
    if (credit_note_id_)
        credit_note_number_input->setText(credit_note->value(QStringLiteral("credit_note_number")).toString());
    date_input = rows.date;
    reason_input = rows.reason;

    _add_lines(new LineGrid(sales_line_grid_rules(), sales::load_income_accounts(db_), sales::load_line_items(db_),
                            home_currency_symbol(db_)));
    // The grid calls this when it needs an item's price. Currency and date are read at that
    // moment, so a price asked for after the invoice or the date has changed uses the new ones.
    lines_table->set_item_price([this](double home_price) {
        // Today while the date cannot be read.
        const std::optional<QString> typed = parse_date_input(date_input->text());
        const QDate date = typed ? date_from_text(*typed) : QDate::currentDate();
        return sales::line_item_price(db_, home_price, _currency(), date);
    });

    connect(lines_table, &LineGrid::lines_changed, this, [this] { _update_total(); });
    // Connected before the pickers are set below: choosing the customer must fill the invoice
    // list, or the linked invoice could not be found in it.
    connect(customer_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { _fill_invoices(); });
    connect(invoice_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { _on_invoice_changed(); });

    // The record to fill from: the edited note, or the invoice the dialog was opened from.
    std::optional<qint64> customer_id;
    std::optional<qint64> linked_invoice;
    if (credit_note_id_) {
        customer_id = id_in(*credit_note, QStringLiteral("customer_id"));
        linked_invoice = id_in(*credit_note, QStringLiteral("invoice_id"));
        _show_stored_date(date_input, credit_note->value(QStringLiteral("credit_note_date")));
        reason_input->setText(credit_note->value(QStringLiteral("reference")).toString());
    } else if (invoice) {
        customer_id = id_in(*invoice, QStringLiteral("customer_id"));
        linked_invoice = opened_from_invoice_id_;
    }
    if (customer_id) {
        // findData gives -1 when the customer is not offered, so the test for more than 0 skips
        // both a miss and the first entry.
        const int index = customer_combo->findData(QVariant(*customer_id));
        if (index > 0)
            customer_combo->setCurrentIndex(index);
    }
    if (linked_invoice) {
        // The list already holds this customer's invoices, because the handler ran inside
        // setCurrentIndex above. If the linked invoice is not among them the picker stays on "--
        // None --".
        const int index = invoice_combo->findData(QVariant(*linked_invoice));
        if (index > 0)
            invoice_combo->setCurrentIndex(index);
    }
    // Set here because _on_invoice_changed returned early for the choices made above.
    lines_table->set_symbol(currency_symbol(db_, _currency()));
    // An edited note keeps its own stored lines, even when it is linked to an invoice; the
    // invoice's proposal is only for a new note.
    if (credit_note_id_)
        _copy_lines(sales::load_credit_note_lines(db_, *credit_note_id_));
    else if (invoice && opened_from_invoice_id_)
        _copy_lines(sales::proposed_credit_note_lines(db_, *opened_from_invoice_id_));
    else
        lines_table->add_line();
    // From here on a change of customer or invoice replaces the lines.
    building_ = false;
    _update_total();
}

std::optional<qint64> CreditNoteDialog::_chosen_invoice() const
{
    return picked_id(invoice_combo);
}

QString CreditNoteDialog::_currency() const
{
    return sales::credit_note_dialog_currency(db_, _chosen_invoice(), opened_from_invoice_id_, credit_note_id_);
}

void CreditNoteDialog::_fill_invoices()
{
    {
        // clear() and the first addItem() each change the current index. Without the blocker the
        // lines would be rebuilt for those passing states; the one call after the block does it
        // once.
        const QSignalBlocker blocker(invoice_combo);
        invoice_combo->clear();
        invoice_combo->addItem(QStringLiteral("-- None --"));
        if (customer_combo->currentIndex() > 0) {
            for (const sales::CreditNoteInvoiceChoice& invoice :
                 sales::load_credit_note_invoices(db_, customer_combo->currentData().toLongLong()))
                invoice_combo->addItem(invoice.invoice_number, invoice.id);
        }
        invoice_combo->setCurrentIndex(0);
    }
    _on_invoice_changed();
}

void CreditNoteDialog::_on_invoice_changed()
{
    if (building_)
        return;
    lines_table->set_symbol(currency_symbol(db_, _currency()));
    // Every row goes, typed ones included. With "-- None --" chosen nothing is put back and the
    // grid stays empty.
    lines_table->setRowCount(0);
    if (const std::optional<qint64> invoice = _chosen_invoice())
        _copy_lines(sales::proposed_credit_note_lines(db_, *invoice));
    _update_total();
}

void CreditNoteDialog::_copy_lines(const Records& lines)
{
    for (const Record& line : lines) {
        LineGrid::StoredLine stored;
        // A null or missing item id reads as 0, which leaves the stored line without an item.
        if (const qint64 item_id = line.value(QStringLiteral("inventory_item_id")).toLongLong())
            stored.item_id = item_id;
        stored.account_code = line.value(QStringLiteral("account_code")).toString();
        if (!stored.account_code.isEmpty())
            stored.account_label = sales::account_label(db_, stored.account_code);
        stored.description = line.value(QStringLiteral("description")).toString();
        stored.quantity = line.value(QStringLiteral("quantity")).toDouble();
        stored.unit_price = line.value(QStringLiteral("unit_price")).toDouble();
        lines_table->put_line(stored);
    }
}

void CreditNoteDialog::_update_total()
{
    total_label->setText(_total_text(lines_table->total(), currency_symbol(db_, _currency())));
}

sales::CreditNoteInput CreditNoteDialog::collect_input() const
{
    sales::CreditNoteInput input;
    input.credit_note_id = credit_note_id_;
    // The number box is read for a new note only, so text changed there on a stored note does not
    // reach the save.
    if (!credit_note_id_)
        input.credit_note_number = credit_note_number_input->text();
    // The text must still match the chosen entry. If "Smith Ltd" is chosen and the box then reads
    // "Smi", the index still points at Smith Ltd, but no customer is passed on.
    if (customer_combo->currentIndex() > 0 &&
        customer_combo->currentText().trimmed() == customer_combo->itemText(customer_combo->currentIndex())) {
        input.customer_id = customer_combo->currentData().toLongLong();
        input.customer_shown = customer_combo->currentText();
    }
    input.invoice_id = _chosen_invoice();
    input.invoice_shown = input.invoice_id ? invoice_combo->currentText() : QStringLiteral("None");
    input.opened_from_invoice_id = opened_from_invoice_id_;
    input.credit_note_date = date_input->text();
    input.reason = reason_input->text();
    input.lines = lines_table->lines();
    return input;
}

bool CreditNoteDialog::_check_and_save()
{
    // The result is kept in a member so that the caller can read it after the dialog has closed.
    // It goes to _show_unsaved whether or not the save succeeded.
    saved = sales::save_credit_note(db_, collect_input(), user_name_, _save_question());
    _show_unsaved(saved);
    return saved.ok;
}
