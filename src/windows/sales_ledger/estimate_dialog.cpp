/*
 * Creates or edits an estimate on top of the shared line-grid dialog. The constructor builds the
 * fields, connects their signals, fills in stored or default values and only then clears
 * building_, which lets the customer and date handlers act. From then on a customer change
 * reprices the items, a date change moves the expiry date, and line changes refresh the totals.
 * Saving gathers the fields into one input for the sales service and keeps the result in saved.
 */
#include "windows/sales_ledger/estimate_dialog.h"

#include "core/dates.h"
#include "documents/user_interaction.h"
#include "storage/database.h"
#include "storage/database_schema.h"
#include "storage/money.h"
#include "widgets/entry_fields.h"
#include "windows/trade_ledgers/attachment_field.h"
#include "windows/trade_ledgers/line_grid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Decides between editing and creating: a record without an id, such as one carrying only
// prefilled values, counts as a new estimate.
bool has_id(const std::optional<Record>& record)
{
    return record && record->contains(QStringLiteral("id"));
}

// A function-local static, so the returned reference stays valid for the life of the program.
const DocumentDialogRules& estimate_rules()
{
    static const DocumentDialogRules rules{QStringLiteral("Estimate"), true, false, QString()};
    return rules;
}

}  // namespace

EstimateDialog::EstimateDialog(DatabaseService& db, const std::optional<Record>& estimate, QWidget* parent)
    : LineGridDocumentDialog(db, estimate_rules(), has_id(estimate), parent)
{
    if (editing_)
        estimate_id_ = estimate->value(QStringLiteral("id")).toLongLong();

    QFormLayout* form = form_;
    const QVector<sales::CustomerChoice> customers = sales::load_invoice_customers(db_);
    // Currencies are kept by customer id, so that _currency() can answer without another query
    // each time a price or symbol is needed.
    for (const sales::CustomerChoice& customer : customers)
        customer_currencies_.insert(customer.id, customer.currency);
    customer_combo = _add_party_row(QStringLiteral("Customer"), customers);

    estimate_number_input = _number_input(QStringLiteral("estimate"));
    if (estimate_id_)
        estimate_number_input->setText(estimate->value(QStringLiteral("estimate_number")).toString());
    form->addRow(QStringLiteral("Estimate Number:"), estimate_number_input);

    const QDate today = QDate::currentDate();
    const DatedRows dated =
        _add_dated_rows(QStringLiteral("Estimate Date"), QStringLiteral("Expiry Date"), sales::estimate_expiry_for(today));
    estimate_date_input = dated.date;
    expiry_date_input = dated.following;
    _add_attachment_row();

    _add_lines(new LineGrid(sales_line_grid_rules(), sales::load_income_accounts(db_), sales::load_line_items(db_),
                            home_currency_symbol(db_)));
    // The grid calls this whenever it needs an item's price, so the currency and rate date are
    // read from the fields at that moment, not fixed when the dialog opens.
    lines_table->set_item_price(
        [this](double home_price) { return sales::line_item_price(db_, home_price, _currency(), _rate_date()); });

    // Connected before the fields are filled. The customer and date handlers ignore changes while
    // building_ is set, so loading an estimate doesn't trigger repricing or a new expiry date.
    connect(lines_table, &LineGrid::lines_changed, this, [this] { _update_totals(); });
    connect(customer_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { _on_customer_changed(); });
    connect(estimate_date_input, &QLineEdit::textChanged, this, [this] { _on_date_changed(); });

    if (estimate_id_) {
        // A customer made inactive since is no longer offered: one must be chosen again.
        const int index = customer_combo->findData(QVariant(estimate->value(QStringLiteral("customer_id")).toLongLong()));
        // Position 0 is not a customer and findData gives -1 for no match, so only a positive
        // index is selected.
        if (index > 0)
            customer_combo->setCurrentIndex(index);
        _show_stored_date(estimate_date_input, estimate->value(QStringLiteral("estimate_date")));
        const QString expiry = format_date_for_display(estimate->value(QStringLiteral("expiry_date")));
        // An estimate stored without a usable expiry date gets one counted from today, not from
        // its own estimate date.
        expiry_date_input->setText(!expiry.isEmpty() ? expiry
                                                      : date_to_display_text(sales::estimate_expiry_for(today)));
        reference_input->setText(estimate->value(QStringLiteral("reference")).toString());
        attachment->set_path(estimate->value(QStringLiteral("attachment_path")).toString());
        // Set directly because the customer handler, which normally does this, is held back during
        // building. It has to follow the customer selection, which determines the currency.
        lines_table->set_symbol(_symbol());
        _load_lines(*estimate_id_);
    } else {
        lines_table->set_symbol(_symbol());
        lines_table->add_line();
    }
    // From here on changes come from the user. The totals are then worked out once for the
    // finished form.
    building_ = false;
    _update_totals();
}

// Gives no customer for the first entry, for no selection, or when the typed text no longer
// matches the selected entry. If entry 3 is selected and its text is then overtyped, the index may
// still be 3 but the result is empty, so an old choice isn't used by mistake.
std::optional<qint64> EstimateDialog::_customer_id() const
{
    if (customer_combo->currentIndex() <= 0 ||
        customer_combo->currentText().trimmed() != customer_combo->itemText(customer_combo->currentIndex()))
        return std::nullopt;
    return customer_combo->currentData().toLongLong();
}

// Falls back to the home currency until a customer is properly chosen.
QString EstimateDialog::_currency() const
{
    const std::optional<qint64> customer = _customer_id();
    return customer ? customer_currencies_.value(*customer) : home_currency(db_);
}

QString EstimateDialog::_symbol() const { return currency_symbol(db_, _currency()); }

QDate EstimateDialog::_rate_date() const
{
    const QString typed = estimate_date_input->text();
    // A full dd/mm/yyyy date has 10 characters, so "01/02/2025" is converted while a half-typed
    // "01/02/20", with 8, uses today's rate date instead.
    if (typed.size() != 10)
        return QDate::currentDate();
    return date_from_display_text(typed);
}

// Fills the grid from the stored lines in id order, matching each to an inventory item where
// possible.
void EstimateDialog::_load_lines(qint64 estimate_id)
{
    // The item column is looked up first because the table may lack it; the id then counts as 0
    // and matching relies on the description.
    const bool item_column = schema::table_columns(db_, QStringLiteral("sales_estimate_lines"))
                                 .contains(QStringLiteral("inventory_item_id"));
    const QVector<sales::LineItem>& items = lines_table->items();
    for (const Record& line : db_.query(
             QStringLiteral("SELECT * FROM sales_estimate_lines WHERE estimate_id = ? ORDER BY id"), {estimate_id})) {
        LineGrid::StoredLine stored;
        stored.description = line.value(QStringLiteral("description")).toString();
        const qint64 item_id = item_column ? line.value(QStringLiteral("inventory_item_id")).toLongLong() : 0;
        // The stored id is used only if the grid still offers that item. Otherwise an item
        // matching the description is taken, and failing that the line stays without one.
        if (item_id && lines_table->item_position(item_id))
            stored.item_id = item_id;
        else if (const std::optional<int> named = sales::find_item_for_description(items, stored.description))
            stored.item_id = items.at(*named).id;
        stored.account_code = line.value(QStringLiteral("account_code")).toString();
        if (!stored.account_code.isEmpty())
            stored.account_label = sales::account_label(db_, stored.account_code);
        stored.quantity = line.value(QStringLiteral("quantity")).toDouble();
        stored.unit_price = line.value(QStringLiteral("unit_price")).toDouble();
        lines_table->put_line(stored);
    }
}

void EstimateDialog::_on_customer_changed()
{
    if (building_)
        return;
    // The new symbol and prices go in before the totals, which depend on both.
    lines_table->set_symbol(_symbol());
    lines_table->reprice_items();
    _update_totals();
}

void EstimateDialog::_on_date_changed()
{
    if (building_)
        return;
    // Runs on every keystroke, so text that doesn't parse leaves the expiry date alone. Once it
    // parses, the expiry date is recalculated, replacing one the user typed earlier.
    const std::optional<QString> date = parse_date_input(estimate_date_input->text());
    if (date)
        expiry_date_input->setText(date_to_display_text(sales::estimate_expiry_for(date_from_text(*date))));
}

void EstimateDialog::_update_totals()
{
    total_label->setText(_subtotal_and_total_text(lines_table->total(), _symbol()));
}

// Copies the fields as they stand, without validating them; the customer may be absent and the
// dates are raw text. The number is passed only for a new estimate, so edits to that field on an
// existing one are not sent.
sales::EstimateInput EstimateDialog::collect_input() const
{
    sales::EstimateInput input;
    input.estimate_id = estimate_id_;
    if (!estimate_id_)
        input.estimate_number = estimate_number_input->text();
    input.customer_id = _customer_id();
    input.estimate_date = estimate_date_input->text();
    input.expiry_date = expiry_date_input->text();
    input.reference = reference_input->text();
    input.attachment_path = attachment->path();
    input.lines = lines_table->lines();
    return input;
}

// The result is kept in saved, failed or not, and is passed to _show_unsaved before its ok flag is
// returned.
bool EstimateDialog::_check_and_save()
{
    saved = sales::save_estimate(db_, collect_input());
    _show_unsaved(saved);
    return saved.ok;
}
