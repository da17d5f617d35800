#include "windows/purchase_ledger/purchase_order_dialog.h"

#include "core/dates.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/entry_fields.h"
#include "windows/purchase_ledger/attachment_field.h"
#include "windows/purchase_ledger/document_dialog_parts.h"
#include "windows/purchase_ledger/purchase_line_grid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PurchaseOrderDialog::PurchaseOrderDialog(DatabaseService& db, const std::optional<Record>& po, QWidget* parent)
    : QDialog(parent), db_(db)
{
    if (po && po->contains(QStringLiteral("id")))
        po_id_ = po->value(QStringLiteral("id")).toLongLong();
    setWindowTitle(po_id_ ? QStringLiteral("Edit Purchase Order") : QStringLiteral("Add Purchase Order"));
    setModal(true);
    resize(700, 500);
    home_ = home_currency(db_);
    suppliers_ = purchase::load_active_suppliers(db_);

    _build_form();
    if (po_id_) {
        connect(lines_table, &PurchaseLineGrid::total_changed, this, [this] { rows_touched_ = true; });
        _load_order(*po_id_);
    } else {
        lines_table->add_line();
        connect(lines_table, &PurchaseLineGrid::total_changed, this, [this] { rows_touched_ = true; });
    }
    _update_total();
    connect(lines_table, &PurchaseLineGrid::total_changed, this, [this] { _update_total(); });
    // Only now: an edited order shows its stored expected date until its PO date is changed.
    connect(po_date_input, &QLineEdit::textChanged, this, [this] {
        if (const std::optional<QString> date = parse_date_input(po_date_input->text()))
            expected_date_input->setText(
                purchase::proposed_expected_date(date_from_text(*date)).toString(QStringLiteral("dd/MM/yyyy")));
    });
    connect(supplier_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { _on_supplier_changed(); });
}

void PurchaseOrderDialog::_build_form()
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    supplier_combo = create_supplier_combo(suppliers_);
    form->addRow(QStringLiteral("Supplier:"), supplier_combo);

    po_number_input = new QLineEdit;
    po_number_input->setEnabled(!po_id_);
    form->addRow(QStringLiteral("PO Number:"), po_number_input);

    const QDate today = QDate::currentDate();
    po_date_input = create_date_input(today);
    form->addRow(QStringLiteral("PO Date:"), po_date_input);
    expected_date_input = create_date_input(purchase::proposed_expected_date(today));
    form->addRow(QStringLiteral("Expected Date:"), expected_date_input);
    reference_input = new QLineEdit;
    form->addRow(QStringLiteral("Reference:"), reference_input);
    attachment = new AttachmentField;
    form->addRow(QStringLiteral("Attachment:"), attachment);
    layout->addLayout(form);

    const PurchaseLinesSection section =
        add_purchase_lines_section(this, layout, db_, QStringLiteral("Purchase Order Lines:"));
    lines_table = section.grid;
    add_line_btn = section.add_line_btn;
    total_label = section.total_label;
    ok_button = section.ok_button;
    lines_table->set_symbol(currency_symbol(db_, home_));
    lines_table->set_rate_source(
        [this] { return purchase::pricing_rate(db_, current_currency(), po_date_input->text()); });
}

void PurchaseOrderDialog::_load_order(qint64 po_id)
{
    const Records rows = db_.query(QStringLiteral("SELECT * FROM purchase_orders WHERE id = ?"), {po_id});
    if (rows.isEmpty())
        throw DatabaseError(QStringLiteral("Purchase order not found."));
    const Record& po = rows.first();
    const int supplier_index = supplier_combo->findData(QVariant(po.value(QStringLiteral("supplier_id")).toLongLong()));
    if (supplier_index > 0)
        supplier_combo->setCurrentIndex(supplier_index);
    lines_table->set_symbol(currency_symbol(db_, current_currency()));
    po_number_input->setText(po.value(QStringLiteral("po_number")).toString());
    const QString po_date = format_date_for_display(po.value(QStringLiteral("po_date")));
    if (!po_date.isEmpty())
        po_date_input->setText(po_date);
    expected_date_input->setText(format_date_for_display(po.value(QStringLiteral("expected_date"))));
    reference_input->setText(po.value(QStringLiteral("reference")).toString());
    attachment->set_path(po.value(QStringLiteral("attachment_path")).toString());
    PurchaseLineGrid::StoredLineRules rules;
    rules.keep_chart_account = true;
    rules.link_item_by_name = true;
    for (const Record& line :
         db_.query(QStringLiteral("SELECT * FROM purchase_order_lines WHERE po_id = ? ORDER BY id"), {po_id}))
        lines_table->put_line(line, rules);
}

QString PurchaseOrderDialog::current_currency() const
{
    return picked_supplier_currency(supplier_combo, suppliers_, home_);
}

void PurchaseOrderDialog::_on_supplier_changed()
{
    // A new sign alone does not fill a row.
    const bool touched = rows_touched_;
    lines_table->set_symbol(currency_symbol(db_, current_currency()));
    lines_table->reprice_items();
    rows_touched_ = touched;
    _update_total();
}

void PurchaseOrderDialog::_update_total()
{
    const QString symbol = lines_table->symbol();
    if (!rows_touched_)
        total_label->setText(QStringLiteral("Subtotal: ") + symbol + QStringLiteral("0.00 | Total: ") + symbol +
                             QStringLiteral("0.00"));
    else
        total_label->setText(QStringLiteral("Total: ") + format_money(lines_table->total(), symbol));
}

purchase::PurchaseOrderInput PurchaseOrderDialog::collect_input() const
{
    purchase::PurchaseOrderInput input;
    input.po_id = po_id_;
    if (!po_id_)
        input.po_number = po_number_input->text();
    if (supplier_combo->currentIndex() > 0)
        input.supplier_id = supplier_combo->currentData().toLongLong();
    input.po_date_text = po_date_input->text();
    input.expected_date_text = expected_date_input->text();
    input.reference = reference_input->text();
    input.attachment_path = attachment->path();
    input.lines = lines_table->lines();
    return input;
}

void PurchaseOrderDialog::accept()
{
    try {
        const purchase::PurchaseOrderInput input = collect_input();
        if (const std::optional<UserMessage> refusal = purchase::purchase_order_refusal(db_, input)) {
            show_user_message(this, *refusal);
            return;
        }
        if (!lines_table->confirm_missing_nominal_codes(this))
            return;
        saved = purchase::save_purchase_order(db_, input);
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error"),
                                   QStringLiteral("Failed to save purchase order:\n") + error_text(error));
        return;
    }
    if (!saved.ok) {
        show_user_message(this, saved.message);
        return;
    }
    QDialog::accept();
}
