/*
 * Enters a new purchase order or edits a stored one, on top of the shared line grid dialog. The
 * constructor builds the form, fills it from the database or with one blank row, and connects the
 * change handlers in a deliberate order so that filling does not count as user input. Later
 * supplier and date changes flow into the currency sign, prices and expected date. Saving gathers
 * the widgets into one input, and the result stays in `saved` for the caller.
 */
#include "windows/purchase_ledger/purchase_order_dialog.h"

#include "core/dates.h"
#include "documents/user_interaction.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/entry_fields.h"
#include "windows/trade_ledgers/attachment_field.h"
#include "windows/purchase_ledger/document_dialog_parts.h"
#include "windows/trade_ledgers/line_grid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The static lives until the program ends, so the reference handed to the base class cannot
// dangle.
const DocumentDialogRules& purchase_order_rules()
{
    static const DocumentDialogRules rules{QStringLiteral("Purchase Order"), true, true, QString()};
    return rules;
}

}  // namespace

// Only the record's `id` is used; the order itself is read afresh from the database. A record
// without an `id` opens as a new order.
PurchaseOrderDialog::PurchaseOrderDialog(DatabaseService& db, const std::optional<Record>& po, QWidget* parent)
    : LineGridDocumentDialog(db, purchase_order_rules(), po && po->contains(QStringLiteral("id")), parent)
{
    // Must be set before _build_form, which locks the PO number when there is an id.
    if (editing_)
        po_id_ = po->value(QStringLiteral("id")).toLongLong();
    home_ = home_currency(db_);
    suppliers_ = purchase::load_active_suppliers(db_);

    _build_form();
    // The order of connecting differs on purpose: loading stored lines should mark the rows as
    // touched, while the blank first row of a new order should not.
    if (po_id_) {
        connect(lines_table, &LineGrid::lines_changed, this, [this] { rows_touched_ = true; });
        _load_order(*po_id_);
    } else {
        lines_table->add_line();
        connect(lines_table, &LineGrid::lines_changed, this, [this] { rows_touched_ = true; });
    }
    _update_total();
    // Qt calls slots in the order they were connected, so rows_touched_ is already set when this
    // one works out the total.
    connect(lines_table, &LineGrid::lines_changed, this, [this] { _update_total(); });
    // Only now: an edited order shows its stored expected date until its PO date is changed.
    connect(po_date_input, &QLineEdit::textChanged, this, [this] {
        // This runs at each keystroke; while the text does not parse as a date, the expected date
        // stays as it was.
        if (const std::optional<QString> date = parse_date_input(po_date_input->text()))
            expected_date_input->setText(
                purchase::proposed_expected_date(date_from_text(*date)).toString(QStringLiteral("dd/MM/yyyy")));
    });
    // Connected after loading, because choosing the stored supplier would otherwise reprice the
    // stored lines from the catalogue.
    connect(supplier_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { _on_supplier_changed(); });
}

void PurchaseOrderDialog::_build_form()
{
    QFormLayout* form = form_;
    supplier_combo = _add_party_row(QStringLiteral("Supplier"), suppliers_);

    po_number_input = new QLineEdit;
    po_number_input->setEnabled(!po_id_);
    form->addRow(QStringLiteral("PO Number:"), po_number_input);

    const DatedRows dated = _add_dated_rows(QStringLiteral("PO Date"), QStringLiteral("Expected Date"),
                                            purchase::proposed_expected_date(QDate::currentDate()));
    po_date_input = dated.date;
    expected_date_input = dated.following;
    _add_attachment_row();

    // The grid gets a callback for the currency, so it can ask for the supplier's currency at the
    // time it is needed. The date input is passed in too and so must exist by now.
    _add_lines(create_purchase_line_grid(db_, [this] { return current_currency(); }, po_date_input));
    lines_table->set_symbol(currency_symbol(db_, home_));
}

void PurchaseOrderDialog::_load_order(qint64 po_id)
{
    const Records rows = db_.query(QStringLiteral("SELECT * FROM purchase_orders WHERE id = ?"), {po_id});
    // Thrown out of the constructor, so no dialog opens; PurchaseOrderActions reports it.
    if (rows.isEmpty())
        throw DatabaseError(QStringLiteral("Purchase order not found."));
    const Record& po = rows.first();
    const int supplier_index = supplier_combo->findData(QVariant(po.value(QStringLiteral("supplier_id")).toLongLong()));
    // A supplier that is not among the active ones gives -1, and the combo then stays on its first
    // entry.
    if (supplier_index > 0)
        supplier_combo->setCurrentIndex(supplier_index);
    // Done by hand since the supplier handler is not connected yet, and before the lines are put
    // in, so they get the right sign.
    lines_table->set_symbol(currency_symbol(db_, current_currency()));
    po_number_input->setText(po.value(QStringLiteral("po_number")).toString());
    _show_stored_date(po_date_input, po.value(QStringLiteral("po_date")));
    // The expected date shows as stored, even when none was.
    expected_date_input->setText(format_date_for_display(po.value(QStringLiteral("expected_date"))));
    reference_input->setText(po.value(QStringLiteral("reference")).toString());
    attachment->set_path(po.value(QStringLiteral("attachment_path")).toString());
    PurchaseStoredLineRules rules;
    rules.keep_chart_account = true;
    rules.link_item_by_name = true;
    // Ordering by id gives the rows a stable sequence.
    for (const Record& line :
         db_.query(QStringLiteral("SELECT * FROM purchase_order_lines WHERE po_id = ? ORDER BY id"), {po_id}))
        put_purchase_line(db_, lines_table, line, rules);
}

QString PurchaseOrderDialog::current_currency() const
{
    return picked_party_currency(supplier_combo, suppliers_, home_);
}

void PurchaseOrderDialog::_on_supplier_changed()
{
    // A new sign alone does not fill a row.
    const bool touched = rows_touched_;
    lines_table->set_symbol(currency_symbol(db_, current_currency()));
    // Items are priced again at the new currency's rate; rows without an item are for the grid to
    // leave alone.
    lines_table->reprice_items();
    // Both grid calls can set the flag through lines_changed, so the earlier value is put back
    // before the total is drawn.
    rows_touched_ = touched;
    _update_total();
}

// Until a row has been touched, a new order shows a zero subtotal and total instead of the grid's
// sum.
void PurchaseOrderDialog::_update_total()
{
    const QString symbol = lines_table->symbol();
    total_label->setText(rows_touched_ ? _total_text(lines_table->total(), symbol)
                                       : _subtotal_and_total_text(0.0, symbol));
}

purchase::PurchaseOrderInput PurchaseOrderDialog::collect_input() const
{
    purchase::PurchaseOrderInput input;
    input.po_id = po_id_;
    // The number is passed for a new order only; when editing, its field is disabled and po_id
    // identifies the order.
    if (!po_id_)
        input.po_number = po_number_input->text();
    input.supplier_id = picked_id(supplier_combo);
    input.po_date_text = po_date_input->text();
    input.expected_date_text = expected_date_input->text();
    input.reference = reference_input->text();
    input.attachment_path = attachment->path();
    input.lines = lines_table->lines();
    return input;
}

bool PurchaseOrderDialog::_check_and_save()
{
    // The whole outcome is stored, not just success, because the caller shows its message after
    // the dialog closes.
    saved = purchase::save_purchase_order(db_, collect_input(), _save_question());
    _show_unsaved(saved);
    return saved.ok;
}
