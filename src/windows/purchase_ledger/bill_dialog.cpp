/*
 * Builds the bill form, keeps its dependent fields in step and hands the result to the purchase
 * service. The constructor works in a fixed order: bill id, home currency and suppliers, then the
 * form, then the stored or copied values, and last the date and supplier handlers. After that, a
 * new bill date moves the due date, a new supplier changes the currency symbol and reprices the
 * items, and both refresh the rate notice. On saving, collect_input gathers the fields for
 * save_bill.
 */
#include "windows/purchase_ledger/bill_dialog.h"

#include "storage/database.h"
#include "core/dates.h"
#include "storage/money.h"
#include "ledger/numbering.h"
#include "net/rate_fetch_notice.h"
#include "widgets/entry_fields.h"
#include "widgets/rate_notice_label.h"
#include "windows/trade_ledgers/attachment_field.h"
#include "windows/purchase_ledger/document_dialog_parts.h"
#include "windows/trade_ledgers/line_grid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const DocumentDialogRules& bill_rules()
{
    // Static, so the returned reference stays valid after the call.
    static const DocumentDialogRules rules{QStringLiteral("Bill"), false, false, QString()};
    return rules;
}

}  // namespace

BillDialog::BillDialog(DatabaseService& db, const std::optional<Record>& bill, const Records& lines_to_copy,
                       const QString& user_name, QWidget* parent)
    : LineGridDocumentDialog(db, bill_rules(), bill && bill->contains(QStringLiteral("id")), parent),
      user_name_(user_name)
{
    // Must come before _build_form, which reads bill_id_ to choose between a locked number field
    // and a newly generated number.
    if (editing_)
        bill_id_ = bill->value(QStringLiteral("id")).toLongLong();
    home_ = home_currency(db_);
    suppliers_ = purchase::load_active_suppliers(db_);

    _build_form();
    if (bill) {
        // An edited bill reads its lines from the database and ignores `lines_to_copy`; ordering
        // by id keeps them in the same order at each opening.
        _load_record(*bill, bill_id_ ? db_.query(QStringLiteral("SELECT * FROM purchase_bill_lines WHERE bill_id = ? "
                                                                "ORDER BY id"),
                                                 {*bill_id_})
                                     : lines_to_copy);
    } else {
        lines_table->add_line();
    }
    // Only now: loading a stored bill keeps its due date.
    connect(bill_date_input, &QLineEdit::textChanged, this, [this] {
        update_due_from_bill_date();
        _update_rate_notice();
    });
    // Also connected after loading, so that selecting the record's supplier does not run
    // reprice_items.
    connect(supplier_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { _on_supplier_changed(); });
    // Neither handler was connected while the form was being filled, so the notice needs this
    // first call.
    _update_rate_notice();
}

void BillDialog::_update_rate_notice()
{
    const std::optional<QString> date = parse_date_input(bill_date_input->text());
    // While the date is half typed and cannot be parsed, today's date is used for the notice.
    show_rate_notice(rate_notice_label,
                     rate_fetch_notice::entry_text(db_, current_currency(),
                                                   date ? date_from_text(*date) : QDate::currentDate()));
}

void BillDialog::_build_form()
{
    QFormLayout* form = form_;
    supplier_combo = _add_party_row(QStringLiteral("Supplier"), suppliers_);

    bill_number_input = new QLineEdit;
    // A stored bill's number is filled in later by _load_record.
    if (bill_id_) {
        bill_number_input->setEnabled(false);
    } else {
        bill_number_input->setText(NumberingHelper::generate_next_number(db_, QStringLiteral("bill")));
    }
    form->addRow(QStringLiteral("Bill Number:"), bill_number_input);

    // The starting due date uses the same 30 days as update_due_from_bill_date, so the two must be
    // changed together.
    const DatedRows dated =
        _add_dated_rows(QStringLiteral("Bill Date"), QStringLiteral("Due Date"), QDate::currentDate().addDays(30));
    bill_date_input = dated.date;
    due_date_input = dated.following;
    _add_attachment_row();
    rate_notice_label = make_rate_notice_label();
    form->addRow(rate_notice_label);

    _add_lines(create_purchase_line_grid(db_, [this] { return current_currency(); }, bill_date_input));
    // No supplier is picked yet, so the lines start with the home currency's symbol.
    lines_table->set_symbol(currency_symbol(db_, home_));
    connect(lines_table, &LineGrid::lines_changed, this, [this] { _update_total(); });
    _update_total();
}

void BillDialog::_load_record(const Record& bill, const Records& lines)
{
    const int supplier_index =
        supplier_combo->findData(QVariant(bill.value(QStringLiteral("supplier_id")).toLongLong()));
    // Row 0 stands for no supplier, and findData gives -1 for one that is not listed, such as a
    // supplier no longer active; in both cases the selection stays as it is.
    if (supplier_index > 0)
        supplier_combo->setCurrentIndex(supplier_index);
    // The supplier handler is not connected yet, so the symbol has to follow the loaded supplier
    // here.
    lines_table->set_symbol(currency_symbol(db_, current_currency()));
    // A copy keeps the number generated in _build_form.
    if (bill_id_)
        bill_number_input->setText(bill.value(QStringLiteral("bill_number")).toString());
    _show_stored_date(bill_date_input, bill.value(QStringLiteral("bill_date")));
    _show_stored_date(due_date_input, bill.value(QStringLiteral("due_date")));
    reference_input->setText(bill.value(QStringLiteral("reference")).toString());
    attachment->set_path(bill.value(QStringLiteral("attachment_path")).toString());
    for (const Record& line : lines)
        put_purchase_line(db_, lines_table, line);
    _update_total();
}

QString BillDialog::current_currency() const
{
    return picked_party_currency(supplier_combo, suppliers_, home_);
}

void BillDialog::_on_supplier_changed()
{
    lines_table->set_symbol(currency_symbol(db_, current_currency()));
    lines_table->reprice_items();
    _update_rate_notice();
}

void BillDialog::update_due_from_bill_date()
{
    // A bill date of 15/01/2025 gives 14/02/2025. Text that cannot be parsed leaves the due date
    // alone; a valid date overwrites even a due date typed by hand.
    if (const std::optional<QString> date = parse_date_input(bill_date_input->text()))
        due_date_input->setText(date_from_text(*date).addDays(30).toString(QStringLiteral("dd/MM/yyyy")));
}

void BillDialog::_update_total()
{
    if (total_label)
        total_label->setText(_total_text(lines_table->total(), lines_table->symbol()));
}

purchase::BillInput BillDialog::collect_input() const
{
    purchase::BillInput input;
    input.bill_id = bill_id_;
    // Passed only for a bill not yet stored; a stored one is identified by its id, and its number
    // field is disabled.
    if (!bill_id_)
        input.bill_number = bill_number_input->text();
    // With row 0 picked, the supplier id and text keep their defaults, which is how the save
    // learns that none was chosen.
    if (supplier_combo->currentIndex() > 0) {
        input.supplier_id = supplier_combo->currentData().toLongLong();
        input.supplier_text = supplier_combo->currentText();
    }
    input.bill_date = bill_date_input->text();
    input.due_date = due_date_input->text();
    input.reference = reference_input->text();
    input.attachment_path = attachment->path();
    input.lines = lines_table->lines();
    return input;
}

bool BillDialog::_check_and_save()
{
    // The result is kept whether or not the save succeeded, because _show_unsaved needs it in
    // either case.
    saved = purchase::save_bill(db_, collect_input(), user_name_, _save_question());
    _show_unsaved(saved);
    return saved.ok;
}
