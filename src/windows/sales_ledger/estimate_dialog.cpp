#include "windows/sales_ledger/estimate_dialog.h"

#include "core/dates.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "ledger/numbering.h"
#include "storage/database.h"
#include "storage/database_schema.h"
#include "storage/money.h"
#include "widgets/entry_fields.h"
#include "windows/sales_ledger/sales_line_grid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

EstimateDialog::EstimateDialog(DatabaseService& db, const std::optional<Record>& estimate, QWidget* parent)
    : QDialog(parent), db_(db)
{
    if (estimate && estimate->contains(QStringLiteral("id")))
        estimate_id_ = estimate->value(QStringLiteral("id")).toLongLong();
    setWindowTitle(estimate_id_ ? QStringLiteral("Edit Estimate") : QStringLiteral("Add Estimate"));
    setModal(true);
    resize(700, 500);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    customer_combo = new QComboBox;
    customer_combo->addItem(QStringLiteral("-- Select Customer --"));
    for (const sales::CustomerChoice& customer : sales::load_invoice_customers(db_)) {
        customer_combo->addItem(customer.code + QStringLiteral(" - ") + customer.name, customer.id);
        customer_currencies_.insert(customer.id, customer.currency);
    }
    make_searchable_combo(customer_combo);
    form->addRow(QStringLiteral("Customer:"), customer_combo);

    estimate_number_input = new QLineEdit;
    if (estimate_id_) {
        estimate_number_input->setText(estimate->value(QStringLiteral("estimate_number")).toString());
        estimate_number_input->setEnabled(false);
    } else {
        estimate_number_input->setText(NumberingHelper::generate_next_number(db_, QStringLiteral("estimate")));
        estimate_number_input->setReadOnly(true);
        estimate_number_input->setStyleSheet(QStringLiteral("background-color: #f0f0f0; color: #666;"));
    }
    form->addRow(QStringLiteral("Estimate Number:"), estimate_number_input);

    const QDate today = QDate::currentDate();
    estimate_date_input = create_date_input(today);
    form->addRow(QStringLiteral("Estimate Date:"), estimate_date_input);
    expiry_date_input = create_date_input(sales::estimate_expiry_for(today));
    form->addRow(QStringLiteral("Expiry Date:"), expiry_date_input);
    reference_input = new QLineEdit;
    form->addRow(QStringLiteral("Reference:"), reference_input);

    auto* attachment_row = new QHBoxLayout;
    attachment_input = new QLineEdit;
    attachment_input->setReadOnly(true);
    attachment_input->setPlaceholderText(QStringLiteral("No attachment"));
    attachment_row->addWidget(attachment_input);
    browse_button = new QPushButton(QStringLiteral("Browse..."));
    browse_button->setAutoDefault(false);
    connect(browse_button, &QPushButton::clicked, this, [this] {
        const QString path = user_interaction().ask_open_path(
            this, QStringLiteral("Select Document"), QString(),
            QStringLiteral("All Files (*.*);;PDF Files (*.pdf);;Image Files (*.png *.jpg *.jpeg);;"
                           "Word Documents (*.doc *.docx)"));
        if (!path.isEmpty())
            _set_attachment(path);
    });
    attachment_row->addWidget(browse_button);
    clear_attachment_button = new QPushButton(QStringLiteral("Clear"));
    clear_attachment_button->setAutoDefault(false);
    clear_attachment_button->setEnabled(false);
    connect(clear_attachment_button, &QPushButton::clicked, this, [this] { _set_attachment(QString()); });
    attachment_row->addWidget(clear_attachment_button);
    form->addRow(QStringLiteral("Attachment:"), attachment_row);
    layout->addLayout(form);

    lines_table = new SalesLineGrid(sales::load_income_accounts(db_), sales::load_line_items(db_),
                                    home_currency_symbol(db_), [this](double home_price) {
                                        return sales::line_item_price(db_, home_price, _currency(), _rate_date());
                                    });
    const LineGridSection section =
        add_line_grid_section(this, layout, QStringLiteral("Estimate Lines:"), lines_table);
    add_line_btn = section.add_line;
    totals_label = section.totals;
    ok_button = section.ok;

    connect(lines_table, &SalesLineGrid::lines_changed, this, [this] { _update_totals(); });
    connect(customer_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { _on_customer_changed(); });
    connect(estimate_date_input, &QLineEdit::textChanged, this, [this] { _on_date_changed(); });

    if (estimate_id_) {
        // A customer made inactive since is no longer offered: one must be chosen again.
        const int index = customer_combo->findData(QVariant(estimate->value(QStringLiteral("customer_id")).toLongLong()));
        if (index > 0)
            customer_combo->setCurrentIndex(index);
        const QString date = format_date_for_display(estimate->value(QStringLiteral("estimate_date")));
        if (!date.isEmpty())
            estimate_date_input->setText(date);
        const QString expiry = format_date_for_display(estimate->value(QStringLiteral("expiry_date")));
        expiry_date_input->setText(!expiry.isEmpty() ? expiry
                                                      : date_to_display_text(sales::estimate_expiry_for(today)));
        reference_input->setText(estimate->value(QStringLiteral("reference")).toString());
        _set_attachment(estimate->value(QStringLiteral("attachment_path")).toString());
        lines_table->set_symbol(_symbol());
        _load_lines(*estimate_id_);
    } else {
        lines_table->set_symbol(_symbol());
        lines_table->add_line();
    }
    building_ = false;
    _update_totals();
}

std::optional<qint64> EstimateDialog::_customer_id() const
{
    if (customer_combo->currentIndex() <= 0 ||
        customer_combo->currentText().trimmed() != customer_combo->itemText(customer_combo->currentIndex()))
        return std::nullopt;
    return customer_combo->currentData().toLongLong();
}

QString EstimateDialog::_currency() const
{
    const std::optional<qint64> customer = _customer_id();
    return customer ? customer_currencies_.value(*customer) : home_currency(db_);
}

QString EstimateDialog::_symbol() const { return currency_symbol(db_, _currency()); }

QDate EstimateDialog::_rate_date() const
{
    const QString typed = estimate_date_input->text();
    if (typed.size() != 10)
        return QDate::currentDate();
    return date_from_display_text(typed);
}

void EstimateDialog::_load_lines(qint64 estimate_id)
{
    const bool item_column = schema::table_columns(db_, QStringLiteral("sales_estimate_lines"))
                                 .contains(QStringLiteral("inventory_item_id"));
    const QVector<sales::LineItem>& items = lines_table->items();
    for (const Record& line : db_.query(
             QStringLiteral("SELECT * FROM sales_estimate_lines WHERE estimate_id = ? ORDER BY id"), {estimate_id})) {
        SalesLineGrid::StoredLine stored;
        stored.description = line.value(QStringLiteral("description")).toString();
        const qint64 item_id = item_column ? line.value(QStringLiteral("inventory_item_id")).toLongLong() : 0;
        for (int i = 0; item_id && i < items.size(); ++i) {
            if (items.at(i).id == item_id)
                stored.item_position = i;
        }
        if (!stored.item_position)
            stored.item_position = sales::find_item_for_description(items, stored.description);
        stored.account_code = line.value(QStringLiteral("account_code")).toString();
        if (!stored.account_code.isEmpty())
            stored.account_label = sales::account_label(db_, stored.account_code);
        stored.quantity = line.value(QStringLiteral("quantity")).toDouble();
        stored.unit_price = line.value(QStringLiteral("unit_price")).toDouble();
        lines_table->put_line(stored);
    }
}

void EstimateDialog::_set_attachment(const QString& path)
{
    attachment_input->setText(path);
    clear_attachment_button->setEnabled(!path.isEmpty());
}

void EstimateDialog::_on_customer_changed()
{
    if (building_)
        return;
    lines_table->set_symbol(_symbol());
    lines_table->reprice_item_lines();
    _update_totals();
}

void EstimateDialog::_on_date_changed()
{
    if (building_)
        return;
    const std::optional<QString> date = parse_date_input(estimate_date_input->text());
    if (date)
        expiry_date_input->setText(date_to_display_text(sales::estimate_expiry_for(date_from_text(*date))));
}

void EstimateDialog::_update_totals()
{
    const QString amount = format_money(lines_table->total(), _symbol());
    totals_label->setText(QStringLiteral("Subtotal: ") + amount + QStringLiteral(" | Total: ") + amount);
}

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
    input.attachment_path = attachment_input->text();
    input.lines = lines_table->lines();
    return input;
}

void EstimateDialog::accept()
{
    try {
        const sales::EstimateInput input = collect_input();
        const sales::EntryCheck check = sales::validate_estimate(db_, input);
        if (!check.ok) {
            user_interaction().warning(this, check.title, check.message);
            return;
        }
        saved = sales::save_estimate(db_, input);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to save estimate:\n") + error_text(error));
        return;
    }
    if (!saved.ok) {
        show_user_message(this, saved.message);
        return;
    }
    QDialog::accept();
}
