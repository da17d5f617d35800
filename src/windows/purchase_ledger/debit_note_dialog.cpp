#include "windows/purchase_ledger/debit_note_dialog.h"

#include "core/dates.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "ledger/numbering.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/entry_fields.h"
#include "windows/purchase_ledger/document_dialog_parts.h"
#include "windows/purchase_ledger/purchase_line_grid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

DebitNoteDialog::DebitNoteDialog(DatabaseService& db, const std::optional<Record>& debit_note,
                                 const std::optional<Record>& bill, QWidget* parent)
    : QDialog(parent), db_(db)
{
    if (debit_note && debit_note->contains(QStringLiteral("id")))
        debit_note_id_ = debit_note->value(QStringLiteral("id")).toLongLong();
    setWindowTitle(debit_note_id_ ? QStringLiteral("Edit Debit Note") : QStringLiteral("Add Debit Note"));
    setModal(true);
    resize(700, 500);
    suppliers_ = purchase::load_active_suppliers(db_);
    _build_form();

    if (debit_note_id_) {
        const Records notes =
            db_.query(QStringLiteral("SELECT * FROM purchase_debit_notes WHERE id = ?"), {*debit_note_id_});
        if (notes.isEmpty())
            throw DatabaseError(QStringLiteral("Debit note not found."));
        const Record& note = notes.first();
        _pick(supplier_combo, note.value(QStringLiteral("supplier_id")));
        _fill_bills();
        _pick(bill_combo, note.value(QStringLiteral("bill_id")));
        debit_note_number_input->setText(note.value(QStringLiteral("debit_note_number")).toString());
        const QString date = format_date_for_display(note.value(QStringLiteral("debit_note_date")));
        if (!date.isEmpty())
            date_input->setText(date);
        reason_input->setText(note.value(QStringLiteral("reference")).toString());
        _put_lines(db_.query(
            QStringLiteral("SELECT * FROM purchase_debit_note_lines WHERE debit_note_id = ? ORDER BY id"),
            {*debit_note_id_}));
        // The stored currency, values as stored.
        QString currency = note.value(QStringLiteral("currency")).toString().trimmed();
        if (currency.isEmpty())
            currency = home_currency(db_);
        lines_table->set_symbol(currency_symbol(db_, currency));
    } else if (bill) {
        // A bill whose supplier is no longer active is picked neither as supplier nor as bill.
        _pick(supplier_combo, bill->value(QStringLiteral("supplier_id")));
        _fill_bills();
        _pick(bill_combo, bill->value(QStringLiteral("id")));
        _put_lines(_bill_lines(bill->value(QStringLiteral("id")).toLongLong()));
        // Copied rows keep the bill's prices: only the sign follows.
        lines_table->set_symbol(currency_symbol(db_, current_currency()));
    } else {
        lines_table->add_line();
    }
    _update_total();
    connect(supplier_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { _on_supplier_changed(); });
    connect(bill_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { _on_bill_changed(); });
}

void DebitNoteDialog::_build_form()
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    supplier_combo = create_supplier_combo(suppliers_);
    form->addRow(QStringLiteral("Supplier:"), supplier_combo);

    bill_combo = new QComboBox;
    bill_combo->addItem(QStringLiteral("-- None --"));
    form->addRow(QStringLiteral("Bill (Optional):"), bill_combo);

    debit_note_number_input = new QLineEdit;
    if (debit_note_id_) {
        debit_note_number_input->setEnabled(false);
    } else {
        debit_note_number_input->setText(NumberingHelper::generate_next_number(db_, QStringLiteral("debit_note")));
        debit_note_number_input->setReadOnly(true);
        debit_note_number_input->setStyleSheet(QStringLiteral("background-color: #f0f0f0; color: #666;"));
    }
    form->addRow(QStringLiteral("Debit Note Number:"), debit_note_number_input);

    date_input = create_date_input(QDate::currentDate());
    form->addRow(QStringLiteral("Date:"), date_input);
    reason_input = new QLineEdit;
    form->addRow(QStringLiteral("Reason:"), reason_input);
    layout->addLayout(form);

    const PurchaseLinesSection section =
        add_purchase_lines_section(this, layout, db_, QStringLiteral("Debit Note Lines:"));
    lines_table = section.grid;
    add_line_btn = section.add_line_btn;
    total_label = section.total_label;
    ok_button = section.ok_button;
    lines_table->set_symbol(currency_symbol(db_, home_currency(db_)));
    lines_table->set_rate_source(
        [this] { return purchase::pricing_rate(db_, current_currency(), date_input->text()); });
    connect(lines_table, &PurchaseLineGrid::total_changed, this, [this] { _update_total(); });
}

void DebitNoteDialog::_pick(QComboBox* combo, const QVariant& id)
{
    if (id.isNull())
        return;
    const int index = combo->findData(QVariant(id.toLongLong()));
    if (index > 0)
        combo->setCurrentIndex(index);
}

std::optional<qint64> DebitNoteDialog::_picked(const QComboBox* combo) const
{
    if (combo->currentIndex() <= 0)
        return std::nullopt;
    return combo->currentData().toLongLong();
}

void DebitNoteDialog::_fill_bills()
{
    const QSignalBlocker blocker(bill_combo);
    bill_combo->clear();
    bill_combo->addItem(QStringLiteral("-- None --"));
    if (const std::optional<qint64> supplier = _picked(supplier_combo)) {
        for (const purchase::BillChoice& bill : purchase::supplier_bill_choices(db_, *supplier))
            bill_combo->addItem(bill.bill_number, bill.id);
    }
    bill_combo->setCurrentIndex(0);
}

Records DebitNoteDialog::_bill_lines(qint64 bill_id) const
{
    return db_.query(QStringLiteral("SELECT * FROM purchase_bill_lines WHERE bill_id = ? ORDER BY id"), {bill_id});
}

void DebitNoteDialog::_put_lines(const Records& lines)
{
    for (const Record& line : lines)
        lines_table->put_line(line);
}

QString DebitNoteDialog::current_currency() const
{
    return purchase::debit_note_currency(db_, _picked(supplier_combo), _picked(bill_combo));
}

void DebitNoteDialog::_apply_currency()
{
    lines_table->set_symbol(currency_symbol(db_, current_currency()));
    lines_table->reprice_items();
}

void DebitNoteDialog::_on_supplier_changed()
{
    _fill_bills();
    _apply_currency();
}

void DebitNoteDialog::_on_bill_changed()
{
    _apply_currency();
    const std::optional<qint64> bill = _picked(bill_combo);
    if (!bill)
        return;
    lines_table->setRowCount(0);
    _put_lines(_bill_lines(*bill));
    _update_total();
}

void DebitNoteDialog::_update_total()
{
    const QString sum = format_money(lines_table->total(), lines_table->symbol());
    total_label->setText(QStringLiteral("Subtotal: ") + sum + QStringLiteral(" | Total: ") + sum);
}

purchase::DebitNoteInput DebitNoteDialog::collect_input() const
{
    purchase::DebitNoteInput input;
    input.debit_note_id = debit_note_id_;
    if (!debit_note_id_)
        input.debit_note_number = debit_note_number_input->text();
    input.supplier_id = _picked(supplier_combo);
    input.bill_id = _picked(bill_combo);
    input.date_text = date_input->text();
    input.reason = reason_input->text();
    input.lines = lines_table->lines();
    return input;
}

void DebitNoteDialog::accept()
{
    try {
        const purchase::DebitNoteInput input = collect_input();
        if (const std::optional<UserMessage> refusal = purchase::debit_note_input_refusal(input)) {
            show_user_message(this, *refusal);
            return;
        }
        if (!lines_table->confirm_missing_nominal_codes(this))
            return;
        saved = purchase::save_debit_note(db_, input);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to save debit note:\n") + error_text(error) +
                                        QStringLiteral("\n\nCheck console for full details."));
        return;
    }
    if (!saved.ok) {
        show_user_message(this, saved.message);
        return;
    }
    QDialog::accept();
}
