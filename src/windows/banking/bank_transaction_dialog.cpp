/*
 * Collects one bank line in a form and hands it over through the save callback; the dialog itself
 * writes nothing to the database. The constructor builds the widgets, connects them and, for an
 * existing line, fills them from its record. The nominal code has three sources that work
 * together: the list's selection, chosen_code_ from the last click, and line_code_ from the
 * record, which is chosen again whenever a search shows it. input() gathers the fields, and _save
 * closes the dialog when the callback agrees.
 */
#include "windows/banking/bank_transaction_dialog.h"

#include "core/app_clock.h"
#include "core/dates.h"
#include "documents/user_interaction.h"
#include "widgets/amount_input.h"
#include "widgets/entry_fields.h"
#include "windows/banking/bank_labels.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Code and name are kept on each item beside its display text, so searching and saving need not
// take that text apart.
constexpr int kCodeRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;

// Text of spaces alone counts as missing; other text comes back untrimmed.
QString shown_or_na(const QString& value) { return value.trimmed().isEmpty() ? QStringLiteral("N/A") : value; }

}  // namespace

BankTransactionDialog::BankTransactionDialog(const banking::BankAccountHeader& account,
                                             const QVector<NominalAccount>& nominal_accounts,
                                             const std::optional<Record>& transaction, const QString& rate_note,
                                             SaveFunction save, QWidget* parent)
    : QDialog(parent), save_(std::move(save)), transaction_(transaction)
{
    setWindowTitle(transaction ? QStringLiteral("Edit Transaction") : QStringLiteral("Add Transaction"));
    setModal(true);
    resize(500, 500);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_build_account_box(account));
    auto* form = new QFormLayout();
    _build_entry_rows(form);
    _build_attachment_row(form);
    _build_nominal_search_row(form);
    layout->addLayout(form);

    nominal_list = new QListWidget(this);
    nominal_list->setMaximumHeight(150);
    for (const NominalAccount& nominal : nominal_accounts) {
        auto* item = new QListWidgetItem(nominal.text(), nominal_list);
        item->setData(kCodeRole, nominal.code);
        item->setData(kNameRole, nominal.name);
    }
    layout->addWidget(nominal_list);

    rate_note_label = bank_plain_label(QString(), this);
    rate_note_label->setWordWrap(true);
    rate_note_label->setStyleSheet(QStringLiteral("color: #7f8c8d; font-size: 11px; font-style: italic;"));
    layout->addWidget(rate_note_label);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // Needs the buttons, the list and the search box to exist. It comes before _fill, so signals
    // raised while filling already reach their handlers.
    _connect_signals();

    if (transaction) {
        // A record that fails to load is reported and the dialog still opens, with the fields set
        // up to that point.
        try {
            _fill(*transaction);
        } catch (const std::exception& error) {
            user_interaction().critical(this, QStringLiteral("Error"),
                                        QStringLiteral("An error occurred while loading transaction data:\n\n") +
                                            QString::fromUtf8(error.what()));
        }
        // Only an existing line gets the note; for a new one the label stays empty and is hidden
        // below.
        rate_note_label->setText(rate_note);
    }
    rate_note_label->setVisible(!rate_note_label->text().isEmpty());
}

QFrame* BankTransactionDialog::_build_account_box(const banking::BankAccountHeader& account)
{
    auto* account_box = new QFrame(this);
    // QLabel derives from QFrame, so this rule colours the labels in the box as well.
    account_box->setStyleSheet(QStringLiteral("QFrame { background-color: #f0f0f0; border-radius: 4px; }"));
    auto* account_grid = new QFormLayout(account_box);
    const QPair<QString, QString> header_rows[] = {{QStringLiteral("Bank Name:"), account.bank_name},
                                                   {QStringLiteral("Account Number:"), account.account_number},
                                                   {QStringLiteral("Account Name:"), account.name}};
    for (const auto& row : header_rows) {
        QLabel* label = bank_plain_label(row.first, account_box);
        label->setStyleSheet(QStringLiteral("font-weight: bold;"));
        account_grid->addRow(label, bank_plain_label(shown_or_na(row.second), account_box));
    }
    return account_box;
}

void BankTransactionDialog::_build_entry_rows(QFormLayout* form)
{
    date_input = create_date_input(app_clock::now().date(), 0, this);
    date_input->setMinimumHeight(28);
    form->addRow(QStringLiteral("Date:"), date_input);
    description_input = new QLineEdit(this);
    form->addRow(QStringLiteral("Description:"), description_input);
    amount_input = new AmountInput(QStringLiteral("0.00"), QStringLiteral("0.00"), 0.0, 999999999.0, 2, this);
    form->addRow(QStringLiteral("Amount:"), amount_input);

    auto* type_row = new QHBoxLayout();
    money_in_radio = new QRadioButton(QStringLiteral("Money In (Receipt)"), this);
    money_out_radio = new QRadioButton(QStringLiteral("Money Out (Payment)"), this);
    // The group makes the two choices exclude each other whatever else shares their parent, so
    // input() need read only money_in_radio.
    auto* type_group = new QButtonGroup(this);
    type_group->addButton(money_in_radio);
    type_group->addButton(money_out_radio);
    money_in_radio->setChecked(true);
    type_row->addWidget(money_in_radio);
    type_row->addWidget(money_out_radio);
    type_row->addStretch(1);
    form->addRow(QStringLiteral("Type:"), type_row);
}

void BankTransactionDialog::_build_attachment_row(QFormLayout* form)
{
    auto* attachment_row = new QHBoxLayout();
    attachment_input = new QLineEdit(this);
    attachment_input->setReadOnly(true);
    attachment_input->setPlaceholderText(QStringLiteral("No attachment"));
    browse_btn = new QPushButton(QStringLiteral("Browse..."), this);
    clear_attachment_btn = new QPushButton(QStringLiteral("Clear"), this);
    clear_attachment_btn->setEnabled(false);
    // Push buttons in a dialog are auto-default, so Enter in a field could press one of these
    // instead of OK.
    for (QPushButton* button : {browse_btn, clear_attachment_btn})
        button->setAutoDefault(false);
    attachment_row->addWidget(attachment_input, 1);
    attachment_row->addWidget(browse_btn);
    attachment_row->addWidget(clear_attachment_btn);
    form->addRow(QStringLiteral("Attachment:"), attachment_row);
}

void BankTransactionDialog::_build_nominal_search_row(QFormLayout* form)
{
    form->addRow(QStringLiteral("Nominal Code:"), bank_plain_label(QStringLiteral("(click to select)"), this));
    auto* search_row = new QHBoxLayout();
    search_input = new QLineEdit(this);
    search_input->setPlaceholderText(QStringLiteral("Search by Code or Name..."));
    clear_search_btn = new QPushButton(QStringLiteral("Clear"), this);
    clear_search_btn->setAutoDefault(false);
    search_row->addWidget(search_input, 1);
    search_row->addWidget(clear_search_btn);
    form->addRow(QStringLiteral("Search:"), search_row);
}

void BankTransactionDialog::_connect_signals()
{
    connect(browse_btn, &QPushButton::clicked, this, &BankTransactionDialog::_browse_attachment);
    // The field is read-only, so this button is the way to drop an attachment. It empties the path
    // and leaves the file on disk alone.
    connect(clear_attachment_btn, &QPushButton::clicked, this, [this] {
        attachment_input->clear();
        clear_attachment_btn->setEnabled(false);
    });
    connect(search_input, &QLineEdit::textChanged, this, &BankTransactionDialog::apply_search);
    // Emptying the box raises textChanged, so apply_search runs over the list again.
    connect(clear_search_btn, &QPushButton::clicked, search_input, &QLineEdit::clear);
    // Remembered apart from the selection, so the code outlasts a search that hides its item.
    connect(nominal_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { chosen_code_ = item->data(kCodeRole).toString(); });
    // _save reads the code through chosen_code, which prefers the selection, so the item is made
    // current before saving.
    connect(nominal_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        chosen_code_ = item->data(kCodeRole).toString();
        nominal_list->setCurrentItem(item);
        _save();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &BankTransactionDialog::_save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void BankTransactionDialog::_fill(const Record& transaction)
{
    // A date that cannot be read leaves the field at the value it was built with.
    const QDate date = date_from_text(transaction.value(QStringLiteral("transaction_date")).toString());
    if (date.isValid())
        date_input->setText(date.toString(QStringLiteral("dd/MM/yyyy")));
    description_input->setText(transaction.value(QStringLiteral("description")).toString());
    const QString attachment = transaction.value(QStringLiteral("attachment_path")).toString();
    if (!attachment.isEmpty()) {
        attachment_input->setText(attachment);
        clear_attachment_btn->setEnabled(true);
    }
    const double amount = transaction.value(QStringLiteral("amount")).toDouble();
    // The record holds a signed amount and the form splits it: -25.50 becomes 25.50 with Money
    // Out, while zero counts as Money In.
    amount_input->setValue(std::abs(amount));
    (amount < 0 ? money_out_radio : money_in_radio)->setChecked(true);
    const QVariant code = transaction.value(QStringLiteral("nominal_code"));
    line_code_ = code.isNull() ? QString() : code.toString();
    _select_line_code();
}

// The line's own code is chosen and shown whenever the list shows it.
void BankTransactionDialog::_select_line_code()
{
    if (line_code_.isEmpty())
        return;
    for (int row = 0; row < nominal_list->count(); ++row) {
        QListWidgetItem* item = nominal_list->item(row);
        // Hidden rows are passed over, so a search that hides the line's own code leaves the
        // choice as it was.
        if (item->isHidden() || item->data(kCodeRole).toString() != line_code_)
            continue;
        nominal_list->setCurrentItem(item);
        nominal_list->scrollToItem(item);
        chosen_code_ = line_code_;
        return;
    }
}

// Hides items instead of removing them, so their data and order last through a search. It ends by
// choosing the line's own code again when that is shown, which takes the place of a code clicked
// before.
void BankTransactionDialog::apply_search(const QString& text)
{
    for (int row = 0; row < nominal_list->count(); ++row) {
        QListWidgetItem* item = nominal_list->item(row);
        const NominalAccount account{item->data(kCodeRole).toString(), item->data(kNameRole).toString()};
        item->setHidden(!nominal_account_matches(account, text));
    }
    _select_line_code();
}

QString BankTransactionDialog::chosen_code() const
{
    // The selection comes first because arrow keys move it without an itemClicked. When a search
    // has hidden the selected item, the remembered code answers: on a new line, clicking 4000 and
    // then searching for something else still gives 4000.
    const QList<QListWidgetItem*> selected = nominal_list->selectedItems();
    if (!selected.isEmpty() && !selected.first()->isHidden())
        return selected.first()->data(kCodeRole).toString();
    return chosen_code_;
}

void BankTransactionDialog::_browse_attachment()
{
    const QString path = user_interaction().ask_open_path(
        this, QStringLiteral("Select Document"), QString(),
        QStringLiteral("All Files (*.*);;PDF Files (*.pdf);;Image Files (*.png *.jpg *.jpeg);;"
                       "Word Documents (*.doc *.docx)"));
    // An empty path means nothing was picked, and the present attachment stays.
    if (path.isEmpty())
        return;
    attachment_input->setText(path);
    clear_attachment_btn->setEnabled(true);
}

banking::BankTransactionInput BankTransactionDialog::input() const
{
    banking::BankTransactionInput input;
    // The record being edited, or nothing for a new line. The amount below goes without a sign;
    // money_in carries the direction.
    input.original = transaction_;
    input.date_text = date_input->text();
    input.description = description_input->text();
    input.amount = amount_input->value();
    input.money_in = money_in_radio->isChecked();
    input.chosen_code = chosen_code();
    input.attachment_path = attachment_input->text();
    return input;
}

void BankTransactionDialog::_save()
{
    // An empty callback counts as a refusal. On one the dialog stays open with its fields as they
    // were, so the user can correct them and try again.
    if (save_ && save_(input()))
        accept();
}
