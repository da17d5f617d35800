/*
 * Fills and runs the form for one debit note, either stored, copied from a bill or blank. The
 * constructor sets the picks and lines first and connects the combo signals last, so loading does
 * not set off the reactions meant for the user's changes. After that, a new supplier refills the
 * bill list and reprices the lines, and a new bill replaces the lines with its own. The currency
 * is worked out from the current picks whenever it is needed, and saving collects the fields into
 * one input for the purchase service.
 */
#include "windows/purchase_ledger/debit_note_dialog.h"

#include "core/dates.h"
#include "documents/user_interaction.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/entry_fields.h"
#include "windows/purchase_ledger/document_dialog_parts.h"
#include "windows/trade_ledgers/line_grid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Built on the first call and kept for the life of the program, so the reference handed to the
// base class outlives the dialogs using it.
const DocumentDialogRules& debit_note_rules()
{
    static const DocumentDialogRules rules{QStringLiteral("Debit Note"), true, false,
                                           QStringLiteral("\n\nCheck console for full details.")};
    return rules;
}

}  // namespace

DebitNoteDialog::DebitNoteDialog(DatabaseService& db, const std::optional<Record>& debit_note,
                                 const std::optional<Record>& bill, QWidget* parent)
    : LineGridDocumentDialog(db, debit_note_rules(), debit_note && debit_note->contains(QStringLiteral("id")), parent)
{
    // A record without an id does not count as editing: debit_note_id_ stays empty and the form
    // starts from the bill, or from one blank line.
    if (editing_)
        debit_note_id_ = debit_note->value(QStringLiteral("id")).toLongLong();
    suppliers_ = purchase::load_active_suppliers(db_);
    _build_form();

    if (debit_note_id_) {
        // Only the id is taken from the caller's record; the fields are read again, so a partial
        // record such as the list's is enough. A note that no longer exists throws here and the
        // dialog does not open.
        const Records notes =
            db_.query(QStringLiteral("SELECT * FROM purchase_debit_notes WHERE id = ?"), {*debit_note_id_});
        if (notes.isEmpty())
            throw DatabaseError(QStringLiteral("Debit note not found."));
        const Record& note = notes.first();
        _pick(supplier_combo, note.value(QStringLiteral("supplier_id")));
        // The supplier has to be picked before this call and the bill after it, since the bill
        // list holds only the picked supplier's bills.
        _fill_bills();
        _pick(bill_combo, note.value(QStringLiteral("bill_id")));
        debit_note_number_input->setText(note.value(QStringLiteral("debit_note_number")).toString());
        const QString date = format_date_for_display(note.value(QStringLiteral("debit_note_date")));
        // A stored date that gives no display text leaves the field as the form built it.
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
    // Called directly because the currency sign may have been set after the lines went in, and the
    // total text carries that sign.
    _update_total();
    // Connected only now: had _on_bill_changed run during the picks above, it would have replaced
    // a stored note's lines with those of its bill.
    connect(supplier_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { _on_supplier_changed(); });
    connect(bill_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { _on_bill_changed(); });
}

void DebitNoteDialog::_build_form()
{
    // Unlike the credit note's invoice list, the bill list keeps the plain combo style.
    const NoteRows rows =
        _add_note_rows(QStringLiteral("Supplier"), suppliers_, QStringLiteral("Bill"), false, QStringLiteral("debit_note"));
    supplier_combo = rows.party;
    bill_combo = rows.document;
    debit_note_number_input = rows.number;
    date_input = rows.date;
    reason_input = rows.reason;

    // The grid asks for the currency through the function each time, so it follows later picks.
    // The combos and date field must exist by now, as current_currency reads the combos and the
    // grid is given the date field.
    _add_lines(create_purchase_line_grid(db_, [this] { return current_currency(); }, date_input));
    lines_table->set_symbol(currency_symbol(db_, home_currency(db_)));
    connect(lines_table, &LineGrid::lines_changed, this, [this] { _update_total(); });
}

void DebitNoteDialog::_pick(QComboBox* combo, const QVariant& id)
{
    if (id.isNull())
        return;
    // findData gives -1 for an id that is not listed, and row 0 of the bill list is "-- None --",
    // so only an index from 1 up is picked. Otherwise the current choice stays.
    const int index = combo->findData(QVariant(id.toLongLong()));
    if (index > 0)
        combo->setCurrentIndex(index);
}

void DebitNoteDialog::_fill_bills()
{
    // Clearing and refilling would change the current index and run _on_bill_changed; the blocker
    // holds the signal back until this method returns.
    const QSignalBlocker blocker(bill_combo);
    bill_combo->clear();
    bill_combo->addItem(QStringLiteral("-- None --"));
    if (const std::optional<qint64> supplier = picked_id(supplier_combo)) {
        for (const purchase::BillChoice& bill : purchase::supplier_bill_choices(db_, *supplier))
            bill_combo->addItem(bill.bill_number, bill.id);
    }
    bill_combo->setCurrentIndex(0);
}

Records DebitNoteDialog::_bill_lines(qint64 bill_id) const
{
    return db_.query(QStringLiteral("SELECT * FROM purchase_bill_lines WHERE bill_id = ? ORDER BY id"), {bill_id});
}

// Does not empty the grid first; a caller replacing lines must do that, as _on_bill_changed does.
void DebitNoteDialog::_put_lines(const Records& lines)
{
    for (const Record& line : lines)
        put_purchase_line(db_, lines_table, line);
}

QString DebitNoteDialog::current_currency() const
{
    return purchase::debit_note_currency(db_, picked_id(supplier_combo), picked_id(bill_combo));
}

void DebitNoteDialog::_apply_currency()
{
    lines_table->set_symbol(currency_symbol(db_, current_currency()));
    lines_table->reprice_items();
}

void DebitNoteDialog::_on_supplier_changed()
{
    // The bill falls back to "-- None --" without a signal, so the lines already in the grid stay.
    // The currency then comes from the new supplier, and the lines are repriced.
    _fill_bills();
    _apply_currency();
}

void DebitNoteDialog::_on_bill_changed()
{
    // Must come before the lines are copied: repricing afterwards would overwrite the bill's own
    // prices with catalogue ones. Going back to "-- None --" stops after this step and keeps the
    // lines.
    _apply_currency();
    const std::optional<qint64> bill = picked_id(bill_combo);
    if (!bill)
        return;
    lines_table->setRowCount(0);
    _put_lines(_bill_lines(*bill));
    _update_total();
}

void DebitNoteDialog::_update_total()
{
    total_label->setText(_subtotal_and_total_text(lines_table->total(), lines_table->symbol()));
}

purchase::DebitNoteInput DebitNoteDialog::collect_input() const
{
    purchase::DebitNoteInput input;
    input.debit_note_id = debit_note_id_;
    // The number is handed over only for a new note; when editing, the field's text is not passed
    // on.
    if (!debit_note_id_)
        input.debit_note_number = debit_note_number_input->text();
    input.supplier_id = picked_id(supplier_combo);
    input.bill_id = picked_id(bill_combo);
    input.date_text = date_input->text();
    input.reason = reason_input->text();
    input.lines = lines_table->lines();
    return input;
}

bool DebitNoteDialog::_check_and_save()
{
    // The result is kept in the public member so that the caller can show it after the dialog
    // closes. A failed save is shown here and returns false.
    saved = purchase::save_debit_note(db_, collect_input(), _save_question());
    _show_unsaved(saved);
    return saved.ok;
}
