/*
 * Fills in, prices and saves one invoice: a new one, a stored one or a copy. The constructor
 * builds the form and loads the record before it connects the date and line signals and drops
 * building_, so loading neither moves the due date nor reprices stored lines. The customer decides
 * the currency, and currency and invoice date decide the rate, which _rate() takes from the stored
 * invoice, from its cache or from a lookup. That rate feeds both the label and the item prices. On
 * saving, collect_input() gathers the fields as typed and save_invoice() judges them.
 */
#include "windows/sales_ledger/invoice_dialog.h"

#include "services/sales/entry_rates.h"
#include "services/sales/invoice_journal.h"
#include "services/trade_ledgers/document_entry.h"
#include "storage/database.h"
#include "core/dates.h"
#include "storage/money.h"
#include "documents/user_interaction.h"
#include "net/rate_fetch_notice.h"
#include "widgets/entry_fields.h"
#include "widgets/fitted_line_edit.h"
#include "widgets/prefixed_amount_input.h"
#include "widgets/rate_notice_label.h"
#include "windows/trade_ledgers/line_grid.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Ten characters when filled in, the length _rate_date() waits for before it tries to read the
// typed text.
const QString kDisplayDate = QStringLiteral("dd/MM/yyyy");

// False both for no record and for a copy, which is a record without `id`; code that must tell
// those two apart also looks at whether there is a record.
bool has_id(const std::optional<Record>& record)
{
    return record && record->contains(QStringLiteral("id"));
}

// Built on first use and kept until the program ends, so the reference given to the base class
// stays valid.
const DocumentDialogRules& invoice_rules()
{
    static const DocumentDialogRules rules{QStringLiteral("Invoice"), false, false, QString()};
    return rules;
}

}  // namespace

InvoiceDialog::InvoiceDialog(DatabaseService& db, ExchangeRateService* rate_service,
                             const std::optional<Record>& invoice, const QString& user_name, QWidget* parent)
    : LineGridDocumentDialog(db, invoice_rules(), has_id(invoice), parent),
      rate_service_(rate_service),
      user_name_(user_name)
{
    // A copy starts from a stored invoice, and says so.
    if (invoice && !editing_)
        setWindowTitle(QStringLiteral("Edit Invoice"));
    // The home currency and the customers have to be there before _build_form(), which puts them
    // into the customer row and the currency label.
    home_ = home_currency(db_);
    customers_ = sales::load_invoice_customers(db_);

    _build_form(invoice);
    if (invoice) {
        _load_record(*invoice);
    } else {
        // The first empty line is added after the symbol is set, so it starts in the right
        // currency.
        lines_table->set_symbol(_symbol());
        add_line();
    }
    // Connected only after loading, or showing the stored invoice date would overwrite the stored
    // due date: an invoice of 01/03 due on 15/03 would open as due on 31/03.
    connect(invoice_date_input, &QLineEdit::textChanged, this, [this] { _on_invoice_date_changed(); });
    connect(lines_table, &LineGrid::lines_changed, this, [this] { _update_total(); });
    // From now on a change of customer reprices the item lines.
    building_ = false;
}

void InvoiceDialog::_build_form(const std::optional<Record>& invoice)
{
    customer_combo = _add_party_row(QStringLiteral("Customer"), customers_);
    // Already connected while _load_record() picks the customer, hence the building_ test in the
    // handler. The labels that handler writes to are created further down, so the index must not
    // change before then.
    connect(customer_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { _on_customer_changed(); });

    invoice_number_input = _number_input(QStringLiteral("invoice"));
    if (editing_) {
        invoice_id_ = invoice->value(QStringLiteral("id")).toLongLong();
        // The rate the invoice was stored with. _rate() prefers it while the currency stays the
        // same, so opening an old invoice does not convert it at another rate.
        kept_rate_ = sales::kept_invoice_rate(db_, *invoice_id_);
        // Read from the stored row, not from the record passed in, so that it belongs to the kept
        // rate.
        kept_currency_ = sales::load_invoice_row(db_, *invoice_id_).value(QStringLiteral("currency")).toString();
        invoice_number_input->setText(invoice->value(QStringLiteral("invoice_number")).toString());
    } else if (invoice) {
        // A copy's number is the next free one too, and cannot be typed over.
        invoice_number_input->setEnabled(false);
    }
    form_->addRow(QStringLiteral("Invoice Number:"), invoice_number_input);

    // The starting due date is 30 days from today, the same distance _on_invoice_date_changed()
    // keeps.
    const DatedRows dated = _add_dated_rows(QStringLiteral("Invoice Date"), QStringLiteral("Due Date"),
                                            QDate::currentDate().addDays(30));
    invoice_date_input = dated.date;
    due_date_input = dated.following;

    auto* currency_row = new QHBoxLayout;
    currency_label = new QLabel(QStringLiteral("Currency: ") + home_);
    currency_label->setStyleSheet(QStringLiteral("font-weight: bold; color: #2c3e50;"));
    currency_row->addWidget(currency_label);
    currency_row->addStretch();
    exchange_rate_label = new QLabel(QStringLiteral("Exchange Rate: 1.0000"));
    exchange_rate_label->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 10px;"));
    currency_row->addWidget(exchange_rate_label);
    form_->addRow(currency_row);
    rate_notice_label = make_rate_notice_label();
    form_->addRow(rate_notice_label);

    _add_lines(new LineGrid(invoice_line_grid_rules(), sales::load_income_accounts(db_),
                            trade::load_line_items(db_, trade::ItemsOffered::ActiveOnly), home_currency_symbol(db_)));
    // The grid hands over an item's price in the home currency and gets back the price in the
    // invoice's currency.
    lines_table->set_item_price([this](double home_price) { return _item_price(home_price); });
    total_label->setText(_subtotal_and_total_text(0.0, _symbol()));
}

void InvoiceDialog::_load_record(const Record& invoice)
{
    // findData() gives -1 for a customer that is not offered. The test below also leaves out index
    // 0, so in both cases the combo stays as it was.
    const int customer_index =
        customer_combo->findData(QVariant(invoice.value(QStringLiteral("customer_id")).toLongLong()));
    if (customer_index > 0)
        customer_combo->setCurrentIndex(customer_index);
    _show_stored_date(invoice_date_input, invoice.value(QStringLiteral("invoice_date")));
    _show_stored_date(due_date_input, invoice.value(QStringLiteral("due_date")));
    reference_input->setText(invoice.value(QStringLiteral("reference")).toString());
    // Picking the customer may have updated the label already, but with the date the form started
    // with; now the stored date is in place.
    _update_exchange_rate_label();
    total_label->setText(_subtotal_and_total_text(0.0, _symbol()));
    lines_table->set_symbol(_symbol());

    Records lines;
    // A copy has no id to query by, so it brings its lines along in the record; a stored invoice
    // has them read from the database.
    if (invoice.contains(QStringLiteral("_copied_lines"))) {
        for (const QVariant& line : invoice.value(QStringLiteral("_copied_lines")).toList())
            lines.append(line.toMap());
    } else if (invoice_id_) {
        lines = db_.query(QStringLiteral("SELECT * FROM sales_invoice_lines WHERE invoice_id = ?"), {*invoice_id_});
    }
    for (const Record& line : lines) {
        LineGrid::StoredLine stored;
        // A missing or null item id reads as 0 and leaves item_id unset, which makes it a line
        // without an item.
        if (const qint64 item_id = line.value(QStringLiteral("inventory_item_id")).toLongLong())
            stored.item_id = item_id;
        stored.account_code = line.value(QStringLiteral("account_code")).toString();
        stored.description = line.value(QStringLiteral("description")).toString();
        stored.quantity = line.value(QStringLiteral("quantity")).toDouble();
        // Taken over as stored, with no conversion: the price is already in the invoice's
        // currency.
        stored.unit_price = line.value(QStringLiteral("unit_price")).toDouble();
        lines_table->put_line(stored);
    }
    // lines_changed is not connected yet, so the lines just put in have not updated the total.
    _update_total();
    // Once more when the dialog has been laid out.
    QTimer::singleShot(100, this, [this] { _update_total(); });
}

int InvoiceDialog::add_line() { return lines_table->add_line(); }


std::optional<sales::CustomerChoice> InvoiceDialog::_current_customer() const
{
    return picked_party(customer_combo, customers_);
}

QString InvoiceDialog::_current_currency() const { return picked_party_currency(customer_combo, customers_, home_); }

QString InvoiceDialog::_symbol() const { return currency_symbol(db_, _current_currency()); }

// A date still being typed counts as today: "05/03/202" has nine characters. Ten characters that
// cannot be read, such as "31/02/2024", give no date, and then the label shows 1.0000 and item
// prices stay unconverted.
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

// Always gives a rate above zero: a lookup that yields 0 or less is replaced by 1.0, so prices are
// not converted with a useless number. Without a readable date it uses today's rate.
double InvoiceDialog::_rate_for_rows()
{
    const QString currency = _current_currency();
    if (is_home_currency(currency, home_))
        return 1.0;
    const double rate = _rate(currency, _rate_date().value_or(QDate::currentDate()));
    return rate > 0.0 ? rate : 1.0;
}

// Converts only with a customer picked, a foreign currency and a usable date; if one of these is
// missing, the home price is returned unchanged.
double InvoiceDialog::_item_price(double home_price)
{
    if (_current_customer() && !is_home_currency(_current_currency(), home_) && _rate_date())
        return sales::price_in_currency(home_price, _rate_for_rows());
    return home_price;
}

double InvoiceDialog::_rate(const QString& currency, const QDate& date)
{
    // The kept rate wins whatever the date is: moving the date of a stored invoice does not change
    // its rate, but a customer with another currency does.
    if (kept_rate_ && currency.compare(kept_currency_, Qt::CaseInsensitive) == 0)
        return *kept_rate_;
    // One lookup for each currency and day while the dialog is open, shared by the label and the
    // rows. Whatever the lookup returns is kept, so the same pair is not asked for twice.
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
    // There is nothing to convert, or no day to convert at: a notice left from an earlier currency
    // or date has to go as well.
    if (is_home_currency(currency, home_) || !date) {
        show_rate_notice(rate_notice_label, QString());
        exchange_rate_label->setText(QStringLiteral("Exchange Rate: 1.0000"));
        return;
    }
    const double rate = _rate(currency, *date);
    // Asked after the rate: asking may have found the service unreachable just now.
    show_rate_notice(rate_notice_label, rate_fetch_notice::entry_text(db_, currency, *date));
    // Four decimals in every case: a rate of 0.85 is shown as 0.8500.
    exchange_rate_label->setText(QStringLiteral("Exchange Rate: ") + QString::number(rate, 'f', 4) +
                                 QStringLiteral(" (") + currency + QStringLiteral(" to ") + home_ + QLatin1Char(')'));
}

void InvoiceDialog::_on_customer_changed()
{
    _update_exchange_rate_label();
    // While a record is being loaded only the label follows; repricing then would replace the
    // stored prices with current ones.
    if (building_)
        return;
    // Item lines take the item's price at the rate for the rows; the others keep theirs.
    const double rate = _rate_for_rows();
    // The rate was fetched once above and is captured by value, so all item lines are converted
    // with the same figure. The symbol changes with them, to keep prices and sign in one currency.
    lines_table->set_symbol(_symbol());
    lines_table->reprice_items([rate](double home_price) { return sales::price_in_currency(home_price, rate); });
    _update_total();
}

// The due date follows each readable invoice date and replaces whatever was typed there:
// 15/01/2024 gives 14/02/2024. An unreadable date leaves it alone. The lines are not repriced
// here; a change of customer does that.
void InvoiceDialog::_on_invoice_date_changed()
{
    _update_exchange_rate_label();
    const std::optional<QString> date = parse_date_input(invoice_date_input->text());
    if (date)
        due_date_input->setText(date_from_text(*date).addDays(30).toString(kDisplayDate));
}

void InvoiceDialog::_update_total() { total_label->setText(_total_text(lines_table->total(), _symbol())); }

// Passes the fields on as typed. The number is given only for an invoice without an id, so a
// stored one is not renumbered from here, and without a picked customer customer_id is left unset.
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
    input.lines = lines_table->lines();
    return input;
}

bool InvoiceDialog::_check_and_save()
{
    // Overwritten on every attempt, so after the dialog is accepted it holds the result of the
    // save that succeeded.
    saved = sales::save_invoice(db_, collect_input(), rate_service_, user_name_);
    _show_unsaved(saved);
    return saved.ok;
}
