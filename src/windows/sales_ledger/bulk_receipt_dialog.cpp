/*
 * Collects one receipt for several invoices: a date, a total, a bank account and an amount for
 * each invoice. A change of the total spreads it over the rows and then recalculates what remains,
 * while an edited amount recalculates only the remainders and leaves the total alone. Table rows,
 * invoices_ and signs_ share one order, and every lookup by row relies on it, so the table must
 * not be sorted or the lists changed on their own. Once the dialog has closed, the caller reads
 * input() and allocations().
 */
#include "windows/sales_ledger/bulk_receipt_dialog.h"

#include "storage/money.h"
#include "widgets/entry_fields.h"
#include "widgets/prefixed_amount_input.h"
#include "windows/trade_ledgers/settlement_dialog.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

BulkReceiptDialog::BulkReceiptDialog(const QVector<sales::OutstandingInvoice>& invoices,
                                     const QVector<sales::ReceiptBankAccount>& bank_accounts,
                                     const CurrencySymbols& symbols, const QString& total_sign, QWidget* parent)
    : QDialog(parent), invoices_(invoices)
{
    setWindowTitle(QStringLiteral("Record Receipt - Bulk"));
    setModal(true);
    resize(700, 500);
    // Has to be filled before the table is built, as the money cells look up their sign by row.
    for (const sales::OutstandingInvoice& invoice : invoices_)
        signs_ << symbols.of(invoice.currency);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Recording receipt for ") + QString::number(invoices_.size()) +
                               QStringLiteral(" invoice(s). Enter receipt details:"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; padding: 10px;"));
    layout->addWidget(heading);

    auto* form = new QFormLayout;
    receipt_date_input = new QLineEdit;
    // The mask fixes the slashes and takes digits only, but does not check that they form a real
    // date.
    receipt_date_input->setInputMask(QStringLiteral("99/99/9999;_"));
    receipt_date_input->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    receipt_date_input->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    receipt_date_input->setFixedWidth(100);
    form->addRow(QStringLiteral("Receipt Date:"), receipt_date_input);

    double sum = 0.0;
    for (const sales::OutstandingInvoice& invoice : invoices_)
        sum += invoice.balance;
    total_amount_input = create_amount_input(QStringLiteral("0.00"), QStringLiteral("0.00"), 0.01,
                                             AmountInput::kDefaultMaximum, 2, total_sign);
    total_amount_input->setFixedWidth(150);
    // Adding doubles can leave a tiny tail, as 0.1 + 0.2 does, so the sum is rounded before it
    // becomes the suggested total. This runs before textChanged is connected; otherwise
    // distribute() would reach for a table that does not exist yet.
    total_amount_input->setValue(round_money(sum));
    form->addRow(QStringLiteral("Total Amount:"), total_amount_input);

    bank_account_combo = settlement_bank_choice(bank_accounts, [](const sales::ReceiptBankAccount& account) {
        return account.bank_name.isEmpty() ? account.name
                                           : account.name + QStringLiteral(" (") + account.bank_name + QLatin1Char(')');
    });
    form->addRow(QStringLiteral("Bank Account:"), bank_account_combo);
    layout->addLayout(form);

    auto* details = new QLabel(QStringLiteral("Invoice Details:"));
    details->setStyleSheet(QStringLiteral("font-weight: bold; padding-top: 10px;"));
    layout->addWidget(details);

    invoice_table = new QTableWidget(invoices_.size(), ColumnCount);
    invoice_table->setHorizontalHeaderLabels({QStringLiteral("Invoice #"), QStringLiteral("Outstanding Balance"),
                                              QStringLiteral("Amount"), QStringLiteral("Remaining")});
    invoice_table->horizontalHeader()->setStretchLastSection(true);
    invoice_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // These triggers hold for the whole table; which cells really open is decided by each item's
    // flags below.
    invoice_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    for (int row = 0; row < invoices_.size(); ++row) {
        const sales::OutstandingInvoice& invoice = invoices_.at(row);
        // Takes the editable flag off, which leaves the Amount cells as the only ones the user can
        // type in.
        auto fixed = [](const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            return item;
        };
        invoice_table->setItem(row, Number, fixed(invoice.invoice_number));
        invoice_table->setItem(row, Outstanding, fixed(format_money(invoice.balance, signs_.at(row))));
        // Starts at the full balance with nothing remaining; distribute() at the end of the
        // constructor replaces both when the total is above zero.
        invoice_table->setItem(row, Amount, new QTableWidgetItem(format_money(invoice.balance, signs_.at(row))));
        invoice_table->setItem(row, Remaining, fixed(format_money(0.0, signs_.at(row))));
    }
    invoice_table->verticalHeader()->hide();
    invoice_table->resizeColumnsToContents();
    layout->addWidget(invoice_table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_button = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(total_amount_input, &QLineEdit::textChanged, this, [this] { distribute(); });
    // The table emits itemChanged for changes made in code as well as for typing. The flag keeps
    // those out, and the column test ignores cells other than Amount.
    connect(invoice_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!updating_ && item->column() == Amount)
            update_remainders();
    });
    // The total was set before its signal was connected, so the first spread has to be called by
    // hand.
    distribute();
}

QString BulkReceiptDialog::_amount_text(int row) const
{
    // The sign is optional in the cell: with the sign "£", both "£12.50" and "12.50" give "12.50".
    // Only a sign at the very start is removed, and the rest is returned unparsed.
    QString text = invoice_table->item(row, Amount)->text().trimmed();
    if (!signs_.at(row).isEmpty() && text.startsWith(signs_.at(row)))
        text = text.mid(signs_.at(row).size());
    return text;
}

void BulkReceiptDialog::distribute()
{
    const double total = total_amount_input->value();
    // While a new total is being typed the field can pass through zero; the amounts then stay
    // until there is a usable figure.
    if (total <= 0.0)
        return;
    QVector<double> balances;
    for (const sales::OutstandingInvoice& invoice : invoices_)
        balances << invoice.balance;
    // Balances go in by row and the amounts are written back by the same index. Amounts typed by
    // hand are overwritten, as each change of the total spreads it afresh.
    const QVector<double> amounts = sales::distribute_receipt(total, balances);
    // Without the flag every setText would start update_remainders() while later rows still held
    // their old amounts.
    updating_ = true;
    for (int row = 0; row < amounts.size(); ++row)
        invoice_table->item(row, Amount)->setText(format_money(amounts.at(row), signs_.at(row)));
    updating_ = false;
    // Called after the flag is cleared, because update_remainders() sets and clears the same flag
    // itself and would end the guard early if called inside the loop.
    update_remainders();
}

void BulkReceiptDialog::update_remainders()
{
    // Writing the text and the colour of a Remaining cell emits itemChanged too, so the guard is
    // needed here as well.
    updating_ = true;
    for (int row = 0; row < invoices_.size(); ++row) {
        const std::optional<double> amount = sales::read_receipt_amount(_amount_text(row));
        if (!amount)
            continue;
        // A balance of 100.00 with 40.00 entered leaves 60.00, in red. With 120.00 entered the
        // difference is -20.00, which is raised to 0.00 and shown in black, so an overpayment is
        // not visible in this column.
        const double remaining = std::max(0.0, round_money(invoices_.at(row).balance - *amount));
        QTableWidgetItem* item = invoice_table->item(row, Remaining);
        item->setText(format_money(remaining, signs_.at(row)));
        item->setForeground(remaining > 0.0 ? QColor(Qt::red) : QColor(Qt::black));
    }
    updating_ = false;
}

sales::BulkReceiptInput BulkReceiptDialog::input() const
{
    sales::BulkReceiptInput in;
    // The date goes out as the text in the field, not parsed.
    in.receipt_date = receipt_date_input->text();
    in.bank_account_id = picked_id(bank_account_combo);
    // The total field is read on its own and need not equal the sum of the Amount cells, since
    // editing a cell does not change it.
    in.total = total_amount_input->value();
    for (const sales::OutstandingInvoice& invoice : invoices_)
        in.invoice_ids.append(invoice.id);
    return in;
}

QVector<sales::ReceiptAllocation> BulkReceiptDialog::allocations() const
{
    QVector<sales::ReceiptAllocation> result;
    // The amount stays text, so an entry that is no number reaches the caller as typed instead of
    // turning into zero.
    for (int row = 0; row < invoices_.size(); ++row)
        result.append({invoices_.at(row).id, _amount_text(row)});
    return result;
}
