#include "windows/sales_ledger/invoice_dialog.h"

#include "services/sales/entry_rates.h"
#include "services/sales/invoice_journal.h"
#include "core/console.h"
#include "storage/database.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "storage/money.h"
#include "ledger/numbering.h"
#include "documents/user_interaction.h"
#include "net/rate_fetch_notice.h"
#include "widgets/column_fit.h"
#include "widgets/entry_fields.h"
#include "widgets/prefixed_amount_input.h"
#include "widgets/rate_notice_label.h"
#include "widgets/readable_combo.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSelectCustomer = QStringLiteral("-- Select Customer --");
const QString kSelectNominalCode = QStringLiteral("-- Select N/C --");
const QString kSelectItem = QStringLiteral("-- Or Select Item --");
const QString kDisplayDate = QStringLiteral("dd/MM/yyyy");

}  // namespace

InvoiceDialog::InvoiceDialog(DatabaseService& db, ExchangeRateService* rate_service,
                             const std::optional<Record>& invoice, const QString& user_name, QWidget* parent)
    : QDialog(parent), db_(db), rate_service_(rate_service), user_name_(user_name)
{
    setWindowTitle(invoice ? QStringLiteral("Edit Invoice") : QStringLiteral("Add Invoice"));
    resize(700, 500);
    home_ = home_currency(db_);
    customers_ = sales::load_invoice_customers(db_);
    accounts_ = sales::load_income_accounts(db_);
    for (const inventory::ItemKind kind : {inventory::ItemKind::Product, inventory::ItemKind::Service}) {
        for (const inventory::Item& item : inventory::load_items(db_, kind)) {
            items_.insert(item.id, {inventory::kind_word(kind), item});
            item_order_.append(item.id);
        }
    }

    _build_form(invoice);
    if (invoice)
        _load_record(*invoice);
    else
        add_line();
    connect(invoice_date_input, &QLineEdit::textChanged, this, [this] { _on_invoice_date_changed(); });
    building_ = false;
}

void InvoiceDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous() && !fitted_) {
        fitted_ = true;
        _fit_width();
    }
}

void InvoiceDialog::_fit_width()
{
    // Wider than the first 700 px when the grid needs it to show every column and a description
    // field of its usual size, as far as the screen allows. Measured when first shown, in the
    // fonts and styles the cells are drawn with.
    const QMargins margins = layout()->contentsMargins();
    const int description = QLineEdit().sizeHint().width();
    int wanted = table_width_for_contents(lines_table, Description, description) + margins.left() + margins.right();
    if (const QScreen* shown_on = screen())
        wanted = std::min(wanted, shown_on->availableGeometry().width());
    resize(std::max(width(), wanted), height());
}

void InvoiceDialog::_build_form(const std::optional<Record>& invoice)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    customer_combo = new QComboBox;
    customer_combo->addItem(kSelectCustomer);
    for (const sales::CustomerChoice& customer : customers_)
        customer_combo->addItem(customer.code + QStringLiteral(" - ") + customer.name, customer.id);
    make_searchable_combo(customer_combo);
    connect(customer_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { _on_customer_changed(); });
    form->addRow(QStringLiteral("Customer:"), customer_combo);

    invoice_number_input = new QLineEdit;
    const bool editing = invoice && invoice->contains(QStringLiteral("id"));
    if (editing) {
        invoice_id_ = invoice->value(QStringLiteral("id")).toLongLong();
        kept_rate_ = sales::kept_invoice_rate(db_, *invoice_id_);
        kept_currency_ = sales::load_invoice_row(db_, *invoice_id_).value(QStringLiteral("currency")).toString();
        invoice_number_input->setText(invoice->value(QStringLiteral("invoice_number")).toString());
        invoice_number_input->setEnabled(false);
    } else {
        invoice_number_input->setText(NumberingHelper::generate_next_number(db_, QStringLiteral("invoice")));
        invoice_number_input->setReadOnly(true);
        invoice_number_input->setStyleSheet(QStringLiteral("background-color: #f0f0f0; color: #666;"));
        // A copy's number is the next free one too, and cannot be typed over.
        if (invoice)
            invoice_number_input->setEnabled(false);
    }
    form->addRow(QStringLiteral("Invoice Number:"), invoice_number_input);

    const QDate today = QDate::currentDate();
    invoice_date_input = create_date_input(today);
    form->addRow(QStringLiteral("Invoice Date:"), invoice_date_input);
    due_date_input = create_date_input(today.addDays(30));
    form->addRow(QStringLiteral("Due Date:"), due_date_input);
    reference_input = new QLineEdit;
    form->addRow(QStringLiteral("Reference:"), reference_input);

    auto* currency_row = new QHBoxLayout;
    currency_label = new QLabel(QStringLiteral("Currency: ") + home_);
    currency_label->setStyleSheet(QStringLiteral("font-weight: bold; color: #2c3e50;"));
    currency_row->addWidget(currency_label);
    currency_row->addStretch();
    exchange_rate_label = new QLabel(QStringLiteral("Exchange Rate: 1.0000"));
    exchange_rate_label->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 10px;"));
    currency_row->addWidget(exchange_rate_label);
    form->addRow(currency_row);
    rate_notice_label = make_rate_notice_label();
    form->addRow(rate_notice_label);
    layout->addLayout(form);

    auto* lines_title = new QLabel(QStringLiteral("Invoice Lines:"));
    lines_title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(lines_title);
    lines_table = new QTableWidget(0, ColumnCount);
    lines_table->setHorizontalHeaderLabels({QStringLiteral("N/C"), QStringLiteral("Description"), QStringLiteral("Qty"),
                                            QStringLiteral("Unit Price"), QStringLiteral("Total"),
                                            QStringLiteral("Actions"), QStringLiteral("From Item")});
    // Account names, prices and seven-digit totals whole; the description takes what is left.
    fit_columns_with_stretch(lines_table->horizontalHeader(), Description);
    lines_table->verticalHeader()->setDefaultSectionSize(36);
    layout->addWidget(lines_table);

    add_line_btn = new QPushButton(QStringLiteral("Add Line"));
    connect(add_line_btn, &QPushButton::clicked, this, [this] { add_line(); });
    layout->addWidget(add_line_btn, 0, Qt::AlignLeft);

    total_label = new QLabel;
    total_label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    layout->addWidget(total_label);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_button = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &InvoiceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    total_label->setText(QStringLiteral("Subtotal: ") + _symbol() + QStringLiteral("0.00 | Total: ") + _symbol() +
                         QStringLiteral("0.00"));
}

void InvoiceDialog::_load_record(const Record& invoice)
{
    const int customer_index =
        customer_combo->findData(QVariant(invoice.value(QStringLiteral("customer_id")).toLongLong()));
    if (customer_index > 0)
        customer_combo->setCurrentIndex(customer_index);
    const QString invoice_date = format_date_for_display(invoice.value(QStringLiteral("invoice_date")));
    if (!invoice_date.isEmpty())
        invoice_date_input->setText(invoice_date);
    const QString due_date = format_date_for_display(invoice.value(QStringLiteral("due_date")));
    if (!due_date.isEmpty())
        due_date_input->setText(due_date);
    reference_input->setText(invoice.value(QStringLiteral("reference")).toString());
    _update_exchange_rate_label();
    total_label->setText(QStringLiteral("Subtotal: ") + _symbol() + QStringLiteral("0.00 | Total: ") + _symbol() +
                         QStringLiteral("0.00"));

    Records lines;
    if (invoice.contains(QStringLiteral("_copied_lines"))) {
        for (const QVariant& line : invoice.value(QStringLiteral("_copied_lines")).toList())
            lines.append(line.toMap());
    } else if (invoice_id_) {
        lines = db_.query(QStringLiteral("SELECT * FROM sales_invoice_lines WHERE invoice_id = ?"), {*invoice_id_});
    }
    for (const Record& line : lines)
        _put_line(line);
    _update_total();
    // Once more when the dialog has been laid out.
    QTimer::singleShot(100, this, [this] { _update_total(); });
}

void InvoiceDialog::_put_line(const Record& line)
{
    const int row = add_line();
    const qint64 item_id = line.value(QStringLiteral("inventory_item_id")).toLongLong();
    QComboBox* items = item_combo(row);
    const int item_index = items->findData(QVariant(item_id));
    if (item_id && item_index > 0) {
        // The stored values below win over what picking the item puts into the row.
        const QSignalBlocker blocker(items);
        items->setCurrentIndex(item_index);
    }
    QString code = line.value(QStringLiteral("account_code")).toString();
    if (code.isEmpty() && item_index > 0)
        code = items_.value(item_id).item.account_code;
    pick_listed_code(nominal_code_combo(row), code);
    description_input(row)->setText(line.value(QStringLiteral("description")).toString());
    quantity_input(row)->setValue(line.value(QStringLiteral("quantity")).toDouble());
    unit_price_input(row)->setValue(line.value(QStringLiteral("unit_price")).toDouble());
    _update_line_total(row);
}

int InvoiceDialog::add_line()
{
    const int row = lines_table->rowCount();
    lines_table->insertRow(row);

    auto* nominal = new QComboBox;
    nominal->addItem(kSelectNominalCode);
    for (const sales::AccountChoice& account : accounts_)
        nominal->addItem(account.code + QStringLiteral(" - ") + account.name, account.code);
    make_searchable_combo(nominal);
    lines_table->setCellWidget(row, NominalCode, nominal);

    auto* description = new QLineEdit;
    description->setPlaceholderText(QStringLiteral("Type description..."));
    lines_table->setCellWidget(row, Description, description);

    PrefixedAmountInput* quantity =
        create_amount_input(QStringLiteral("0.00"), QStringLiteral("1.00"), 0.0, 999999.0, 2, QString());
    quantity->setValue(1);
    lines_table->setCellWidget(row, Quantity, quantity);

    PrefixedAmountInput* price = create_amount_input(QStringLiteral("0.00"), QStringLiteral("0.00"), 0.0,
                                                     AmountInput::kDefaultMaximum, 2, _symbol() + QLatin1Char(' '));
    lines_table->setCellWidget(row, UnitPrice, price);

    auto* total = new QLabel(_symbol() + QStringLiteral("0.00"));
    total->setTextFormat(Qt::PlainText);
    lines_table->setCellWidget(row, LineTotal, total);

    auto* remove = new QPushButton(QStringLiteral("Delete"));
    remove->setStyleSheet(
        QStringLiteral("QPushButton { font-size: 10px; padding: 2px 8px; background-color: #e74c3c; color: black; }"));
    lines_table->setCellWidget(row, Actions, remove);

    auto* items = new QComboBox;
    items->addItem(kSelectItem);
    const QString home_symbol = home_currency_symbol(db_);
    for (const qint64 id : item_order_) {
        const Item& entry = items_.value(id);
        const inventory::Item& item = entry.item;
        const QString kind =
            entry.kind == QLatin1String("product") ? QStringLiteral("PROD: ") : QStringLiteral("SERV: ");
        items->addItem(kind + item.code + QStringLiteral(" - ") + item.name + QStringLiteral(" (") +
                           format_money(item.unit_price, home_symbol) + QLatin1Char(')'),
                       id);
    }
    apply_readable_combo_stylesheet(items);
    // Wide enough for its first entry, not for the longest item name: the list that opens shows
    // the names whole, and the picked item's texts fill the line's own fields.
    items->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    items->setMinimumContentsLength(kSelectItem.size());
    lines_table->setCellWidget(row, FromItem, items);

    // Each handler finds its row anew: deleting a row above moves it.
    connect(quantity, &QLineEdit::textChanged, this,
            [this, quantity] { _update_line_total(row_of_cell_widget(lines_table, quantity)); });
    connect(price, &QLineEdit::textChanged, this,
            [this, price] { _update_line_total(row_of_cell_widget(lines_table, price)); });
    connect(items, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this, items] { _on_item_picked(row_of_cell_widget(lines_table, items)); });
    connect(remove, &QPushButton::clicked, this, [this, remove] {
        const int at = row_of_cell_widget(lines_table, remove);
        if (at >= 0)
            lines_table->removeRow(at);
        _update_total();
    });
    return row;
}


QComboBox* InvoiceDialog::nominal_code_combo(int row) const { return _cell<QComboBox>(row, NominalCode); }
QLineEdit* InvoiceDialog::description_input(int row) const { return _cell<QLineEdit>(row, Description); }
PrefixedAmountInput* InvoiceDialog::quantity_input(int row) const { return _cell<PrefixedAmountInput>(row, Quantity); }
PrefixedAmountInput* InvoiceDialog::unit_price_input(int row) const
{
    return _cell<PrefixedAmountInput>(row, UnitPrice);
}
QLabel* InvoiceDialog::line_total_label(int row) const { return _cell<QLabel>(row, LineTotal); }
QPushButton* InvoiceDialog::delete_button(int row) const { return _cell<QPushButton>(row, Actions); }
QComboBox* InvoiceDialog::item_combo(int row) const { return _cell<QComboBox>(row, FromItem); }

std::optional<sales::CustomerChoice> InvoiceDialog::_current_customer() const
{
    if (customer_combo->currentIndex() <= 0)
        return std::nullopt;
    const qint64 id = customer_combo->currentData().toLongLong();
    for (const sales::CustomerChoice& customer : customers_) {
        if (customer.id == id)
            return customer;
    }
    return std::nullopt;
}

QString InvoiceDialog::_current_currency() const
{
    const std::optional<sales::CustomerChoice> customer = _current_customer();
    return customer ? customer->currency : home_;
}

QString InvoiceDialog::_symbol() const { return currency_symbol(db_, _current_currency()); }

std::optional<QDate> InvoiceDialog::_rate_date() const
{
    const QString typed = invoice_date_input->text();
    if (typed.size() != 10)
        return QDate::currentDate();
    const std::optional<QString> date = parse_date_input(typed);
    if (!date)
        return std::nullopt;
    return date_from_text(*date);
}

double InvoiceDialog::_rate_for_rows()
{
    const QString currency = _current_currency();
    if (is_home_currency(currency, home_))
        return 1.0;
    const double rate = _rate(currency, _rate_date().value_or(QDate::currentDate()));
    return rate > 0.0 ? rate : 1.0;
}

double InvoiceDialog::_rate(const QString& currency, const QDate& date)
{
    if (kept_rate_ && currency.compare(kept_currency_, Qt::CaseInsensitive) == 0)
        return *kept_rate_;
    const QString key = currency + QLatin1Char('@') + date_to_text(date);
    auto known = rate_cache_.constFind(key);
    if (known == rate_cache_.constEnd())
        known = rate_cache_.insert(key, sales::exchange_rate_for_date(db_, rate_service_, currency, date));
    return *known;
}

void InvoiceDialog::_update_exchange_rate_label()
{
    const QString currency = _current_currency();
    currency_label->setText(QStringLiteral("Currency: ") + currency);
    const std::optional<QDate> date = _rate_date();
    if (is_home_currency(currency, home_) || !date) {
        show_rate_notice(rate_notice_label, QString());
        exchange_rate_label->setText(QStringLiteral("Exchange Rate: 1.0000"));
        return;
    }
    const double rate = _rate(currency, *date);
    // Asked after the rate: asking may have found the service unreachable just now.
    show_rate_notice(rate_notice_label, rate_fetch_notice::entry_text(db_, currency, *date));
    exchange_rate_label->setText(QStringLiteral("Exchange Rate: ") + QString::number(rate, 'f', 4) +
                                 QStringLiteral(" (") + currency + QStringLiteral(" to ") + home_ + QLatin1Char(')'));
}

void InvoiceDialog::_on_customer_changed()
{
    _update_exchange_rate_label();
    if (building_)
        return;
    const double rate = _rate_for_rows();
    const QString symbol = _symbol();
    for (int row = 0; row < lines_table->rowCount(); ++row) {
        PrefixedAmountInput* price = unit_price_input(row);
        const QComboBox* items = item_combo(row);
        const double price_value =
            items->currentIndex() > 0
                ? sales::price_in_currency(items_.value(items->currentData().toLongLong()).item.unit_price, rate)
                : price->value();
        price->_prefix = symbol + QLatin1Char(' ');
        price->setValue(price_value);
        _update_line_total(row);
    }
    _update_total();
}

void InvoiceDialog::_on_invoice_date_changed()
{
    _update_exchange_rate_label();
    const std::optional<QString> date = parse_date_input(invoice_date_input->text());
    if (date)
        due_date_input->setText(date_from_text(*date).addDays(30).toString(kDisplayDate));
}

void InvoiceDialog::_on_item_picked(int row)
{
    if (row < 0)
        return;
    QComboBox* items = item_combo(row);
    if (items->currentIndex() <= 0) {
        nominal_code_combo(row)->setCurrentIndex(0);
        return;
    }
    const inventory::Item item = items_.value(items->currentData().toLongLong()).item;
    description_input(row)->setText(item.description.isEmpty() ? item.name : item.description);
    double price = item.unit_price;
    if (_current_customer() && !is_home_currency(_current_currency(), home_) && _rate_date())
        price = sales::price_in_currency(item.unit_price, _rate_for_rows());
    unit_price_input(row)->setValue(price);
    pick_listed_code(nominal_code_combo(row), item.account_code);
    _update_line_total(row);
    _update_total();
}



void InvoiceDialog::_update_line_total(int row)
{
    if (row < 0)
        return;
    QLabel* label = line_total_label(row);
    if (!label)
        return;
    label->setText(format_money(quantity_input(row)->value() * unit_price_input(row)->value(), _symbol()));
    // The column follows a longer total at once.
    lines_table->resizeColumnToContents(LineTotal);
    _update_total();
}

void InvoiceDialog::_update_total()
{
    double total = 0.0;
    for (int row = 0; row < lines_table->rowCount(); ++row)
        total += quantity_input(row)->value() * unit_price_input(row)->value();
    total_label->setText(QStringLiteral("Total: ") + format_money(total, _symbol()));
}

sales::InvoiceInput InvoiceDialog::collect_input() const
{
    sales::InvoiceInput input;
    input.invoice_id = invoice_id_;
    if (!invoice_id_)
        input.invoice_number = invoice_number_input->text();
    if (const std::optional<sales::CustomerChoice> customer = _current_customer())
        input.customer_id = customer->id;
    input.invoice_date = invoice_date_input->text();
    input.due_date = due_date_input->text();
    input.reference = reference_input->text();
    for (int row = 0; row < lines_table->rowCount(); ++row) {
        sales::InvoiceLineInput line;
        const QComboBox* items = item_combo(row);
        if (items->currentIndex() > 0)
            line.inventory_item_id = items->currentData().toLongLong();
        line.account_code = picked_or_typed_code(nominal_code_combo(row));
        line.description = description_input(row)->text();
        line.quantity = quantity_input(row)->value();
        line.unit_price = unit_price_input(row)->value();
        input.lines.append(line);
    }
    return input;
}

void InvoiceDialog::accept()
{
    try {
        const sales::InvoiceInput input = collect_input();
        const sales::EntryCheck check = sales::validate_invoice(db_, input);
        if (!check.ok) {
            user_interaction().warning(this, check.title, check.message);
            return;
        }
        saved = sales::save_invoice(db_, input, rate_service_, user_name_);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to save invoice:\n") + error_text(error));
        return;
    }
    if (!saved.ok) {
        user_interaction().critical(this, saved.error_title, saved.error_text);
        return;
    }
    QDialog::accept();
}
