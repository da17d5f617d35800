#include "windows/banking/banking_page.h"

#include "core/app_clock.h"
#include "core/console.h"
#include "core/dates.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/banking/bank_accounts.h"
#include "storage/database.h"
#include "storage/money.h"
#include "widgets/entry_fields.h"
#include "widgets/flow_layout.h"
#include "windows/banking/bank_account_card.h"
#include "windows/banking/bank_account_dialog.h"
#include "windows/banking/bank_register_view.h"
#include "windows/main_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kPlainTitleStyle = QStringLiteral("font-size: 18px; font-weight: bold; color: #2c3e50;");
const QString kSelectedTitleStyle = QStringLiteral("font-size: 18px; font-weight: bold; color: #1976d2;");

QLabel* plain_label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit* date_box(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    box->setInputMask(QStringLiteral("99/99/9999"));
    box->setMinimumWidth(95);
    check_typed_date(box);
    return box;
}

}  // namespace

BankingPage::BankingPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window)
    : BasePage(std::move(db_service), parent_window)
{
    reload_on({BookChange::accounts}, [this] { load_accounts(); });
    // Bank lines written elsewhere: the cards, and the register when it shows one of their
    // accounts. The write that came before stands whatever happens here.
    reload_records_on({BookChange::banking}, [this](const ChangedRecords& accounts) {
        try {
            load_accounts();
            if (selected_account_id && (!accounts || accounts->contains(*selected_account_id)))
                load_transactions();
        } catch (const std::exception& error) {
            console::print(QStringLiteral("Error refreshing banking page: ") + error_text(error));
        }
    });
    _build_ui();
    load_accounts();
}

void BankingPage::_build_ui()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(10);

    auto* header = new QHBoxLayout();
    auto* title_column = new QVBoxLayout();
    QLabel* title = plain_label(QStringLiteral("Banking"), content);
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: bold; color: #2c3e50;"));
    title_column->addWidget(title);
    year_end_label = plain_label(QString(), content);
    year_end_label->setStyleSheet(QStringLiteral("color: #7f8c8d;"));
    title_column->addWidget(year_end_label);
    header->addLayout(title_column);
    // The count, the total and the button take the width left, aligned right, and wrap onto a
    // second row rather than widen the page past a small screen.
    auto* header_flow = new FlowLayout;
    account_count_label = plain_label(QStringLiteral("Accounts: 0"), content);
    account_count_label->setStyleSheet(QStringLiteral("font-size: 14px; color: #2c3e50;"));
    header_flow->addWidget(account_count_label);
    total_label = plain_label(QStringLiteral("Total Cash & Bank: ") + format_money(0, QStringLiteral("£")), content);
    total_label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold; color: white; "
                                              "background-color: #27ae60; border-radius: 12px; padding: 6px 14px;"));
    header_flow->addWidget(total_label);
    add_account_btn = new QPushButton(QStringLiteral("Add Bank Account"), content);
    add_account_btn->setStyleSheet(QStringLiteral("QPushButton { background-color: #3498db; color: white; "
                                                  "border: none; border-radius: 4px; padding: 8px 16px; "
                                                  "font-weight: bold; } QPushButton:hover { background-color: #2980b9; }"));
    connect(add_account_btn, &QPushButton::clicked, this, [this] { show_add_account_dialog(); });
    header_flow->addWidget(add_account_btn);
    header->addLayout(header_flow, 1);
    layout->addLayout(header);
    _update_year_end_label();

    QLabel* guide = plain_label(
        QStringLiteral("Quick Guide: Add or select a bank account, then click on the bank card to view more menu "
                       "options including recording transactions, viewing transaction history, and managing account "
                       "details."),
        content);
    guide->setWordWrap(true);
    guide->setStyleSheet(QStringLiteral("background-color: #e8f4fd; color: #1565c0; border: 1px solid #bbdefb; "
                                        "border-radius: 4px; padding: 8px;"));
    layout->addWidget(guide);

    cards_container = new QWidget(content);
    cards_grid = new QGridLayout(cards_container);
    cards_grid->setContentsMargins(0, 0, 0, 0);
    cards_grid->setAlignment(Qt::AlignTop);
    layout->addWidget(cards_container);

    _build_transaction_section(content);
    layout->addWidget(transaction_section, 1);
}

void BankingPage::_build_transaction_section(QWidget* parent)
{
    transaction_section = new QWidget(parent);
    auto* layout = new QVBoxLayout(transaction_section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    transactions_title = plain_label(QStringLiteral("Transactions"), transaction_section);
    transactions_title->setStyleSheet(kPlainTitleStyle);
    layout->addWidget(transactions_title);

    auto* dates = new QHBoxLayout();
    dates->addWidget(plain_label(QStringLiteral("From:"), transaction_section));
    date_from = date_box(transaction_section);
    dates->addWidget(date_from);
    dates->addWidget(plain_label(QStringLiteral("To:"), transaction_section));
    date_to = date_box(transaction_section);
    dates->addWidget(date_to);
    clear_filters_btn = new QPushButton(QStringLiteral("Clear"), transaction_section);
    dates->addWidget(clear_filters_btn);
    dates->addStretch(1);
    layout->addLayout(dates);

    auto* actions = new QHBoxLayout();
    add_transaction_btn = new QPushButton(QStringLiteral("Add Transaction"), transaction_section);
    transfer_btn = new QPushButton(QStringLiteral("Interbank Transfer"), transaction_section);
    search_input = new QLineEdit(transaction_section);
    search_input->setObjectName(QStringLiteral("bankingSearch"));
    search_input->setPlaceholderText(QStringLiteral("Search transactions..."));
    search_input->setMinimumWidth(200);
    clear_search_btn = new QPushButton(QStringLiteral("Clear"), transaction_section);
    import_csv_btn = new QPushButton(QStringLiteral("Import CSV"), transaction_section);
    sample_csv_btn = new QPushButton(QStringLiteral("Download Sample CSV"), transaction_section);
    export_csv_btn = new QPushButton(QStringLiteral("Export CSV"), transaction_section);
    export_csv_btn->setToolTip(QStringLiteral("Export data to CSV"));
    export_pdf_btn = new QPushButton(QStringLiteral("Export PDF"), transaction_section);
    export_pdf_btn->setToolTip(QStringLiteral("Export to PDF"));
    export_csv_btn->setEnabled(false);
    export_pdf_btn->setEnabled(false);
    for (QWidget* widget : {static_cast<QWidget*>(add_transaction_btn), static_cast<QWidget*>(transfer_btn),
                            static_cast<QWidget*>(search_input), static_cast<QWidget*>(clear_search_btn)})
        actions->addWidget(widget);
    // The file buttons take the width left, aligned right, and wrap onto a second row rather
    // than widen the page past a small screen.
    auto* files = new FlowLayout;
    for (QPushButton* button : {import_csv_btn, sample_csv_btn, export_csv_btn, export_pdf_btn})
        files->addWidget(button);
    actions->addLayout(files, 1);
    layout->addLayout(actions);

    auto* bulk = new QHBoxLayout();
    bulk_action_label = plain_label(QStringLiteral("Bulk Actions:"), transaction_section);
    bulk_action_combo = new QComboBox(transaction_section);
    bulk_action_combo->addItem(QStringLiteral("-- Select Action --"), QString());
    bulk_action_combo->addItem(QStringLiteral("Delete Selected"), QStringLiteral("delete"));
    bulk_action_combo->addItem(QStringLiteral("Assign Nominal Code"), QStringLiteral("nominal"));
    bulk_action_label->hide();
    bulk_action_combo->hide();
    bulk->addWidget(bulk_action_label);
    bulk->addWidget(bulk_action_combo);
    bulk->addStretch(1);
    layout->addLayout(bulk);

    selection_total_label = plain_label(QString(), transaction_section);
    selection_total_label->setStyleSheet(QStringLiteral("background-color: #fff8e1; color: #2c3e50; font-weight: bold; "
                                                        "border: 1px solid #ffe082; border-radius: 4px; padding: 6px;"));
    selection_total_label->hide();
    layout->addWidget(selection_total_label);

    register_view = new BankRegisterView(transaction_section);
    layout->addWidget(register_view, 1);
    transaction_section->hide();
    _connect_register_controls();
}

void BankingPage::_connect_register_controls()
{
    connect(date_from, &QLineEdit::textChanged, this, &BankingPage::filter_transactions);
    connect(date_to, &QLineEdit::textChanged, this, &BankingPage::filter_transactions);
    connect(search_input, &QLineEdit::textChanged, this, &BankingPage::filter_transactions);
    connect(clear_filters_btn, &QPushButton::clicked, this, &BankingPage::clear_date_filters);
    connect(clear_search_btn, &QPushButton::clicked, search_input, &QLineEdit::clear);
    connect(add_transaction_btn, &QPushButton::clicked, this, [this] { show_add_transaction_dialog(); });
    connect(transfer_btn, &QPushButton::clicked, this, &BankingPage::show_interbank_transfer_dialog);
    connect(import_csv_btn, &QPushButton::clicked, this, &BankingPage::import_csv);
    connect(sample_csv_btn, &QPushButton::clicked, this, &BankingPage::download_sample_csv);
    connect(export_csv_btn, &QPushButton::clicked, this, &BankingPage::export_csv);
    connect(export_pdf_btn, &QPushButton::clicked, this, &BankingPage::export_pdf);
    connect(bulk_action_combo, QOverload<int>::of(&QComboBox::activated), this, &BankingPage::on_bulk_action_selected);
    connect(register_view, &BankRegisterView::ticks_changed, this, [this] {
        update_running_total();
        update_bulk_action_visibility();
    });
    connect(register_view, &BankRegisterView::delete_requested, this, &BankingPage::delete_transaction);
    connect(register_view, &BankRegisterView::edit_requested, this, &BankingPage::edit_transaction_by_id);
    connect(register_view, &BankRegisterView::attachment_requested, this, &BankingPage::open_attachment);
}

void BankingPage::refresh()
{
    _update_year_end_label();
    load_accounts();
    if (selected_account_id)
        load_transactions();
}

void BankingPage::_update_year_end_label()
{
    QString shown = QStringLiteral("Not set");
    try {
        if (const auto closing = db->get_latest_year_end_closing()) {
            const QString stored = closing->value(QStringLiteral("year_end_date")).toString();
            const QDate date = date_from_text(stored);
            shown = date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : stored;
        }
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Banking year-end date error: ") + error_text(error));
    }
    year_end_label->setText(QStringLiteral("Latest Year-End Routine: ") + shown);
}

void BankingPage::load_accounts()
{
    BankCardsSummary summary;
    try {
        summary = load_bank_account_cards(*db, date_to_text(app_clock::now().date()));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Banking load_accounts error: ") + error_text(error));
        user_interaction().warning(this, QStringLiteral("Banking"),
                                   QStringLiteral("Could not load bank account cards.\n\n") + error_text(error));
        return;
    }

    for (ClickableCard* card : account_cards) {
        cards_grid->removeWidget(card);
        card->hide();
        // Later: the press or button that started this reload may still be running in the card.
        card->deleteLater();
    }
    account_cards.clear();
    account_records = summary.cards;
    for (const BankAccountCard& account : account_records)
        account_cards.append(create_account_card(account));
    reorganize_bank_cards();
    if (selected_account_id)
        highlight_selected_card(selected_account_id);

    _update_account_labels(summary);
    export_csv_btn->setEnabled(false);
    export_pdf_btn->setEnabled(false);
}

void BankingPage::_update_account_labels(const BankCardsSummary& summary)
{
    account_count_label->setText(QStringLiteral("Accounts: ") + QString::number(summary.cards.size()));
    total_label->setText(QStringLiteral("Total Cash & Bank: ") +
                         format_money(summary.total, get_currency_symbol(summary.home_currency)));
}

void BankingPage::load_transactions()
{
    if (!selected_account_id) {
        register_view->clear();
        return;
    }
    filter_transactions();
}

ClickableCard* BankingPage::create_account_card(const BankAccountCard& account)
{
    const qint64 id = account.id;
    return build_account_card(
        account, is_admin(), [this](qint64 account_id) { select_account(account_id); },
        [this, account] { edit_account(account); }, [this, id] { delete_account(id); }, cards_container);
}

void BankingPage::reorganize_bank_cards()
{
    if (account_cards.isEmpty())
        return;
    const CardGridShape shape = bank_card_grid_shape(width());
    for (ClickableCard* card : account_cards)
        cards_grid->removeWidget(card);
    cards_grid->setSpacing(shape.spacing);
    for (int i = 0; i < account_cards.size(); ++i) {
        // Top-aligned; each card fills its column's width.
        cards_grid->addWidget(account_cards[i], i / shape.columns, i % shape.columns, Qt::AlignTop);
        account_cards[i]->show();
    }
    // Equal columns; a column count that shrank leaves no stretch behind.
    for (int column = 0; column < 4; ++column)
        cards_grid->setColumnStretch(column, column < shape.columns ? 1 : 0);
}

void BankingPage::resizeEvent(QResizeEvent* event)
{
    BasePage::resizeEvent(event);
    reorganize_bank_cards();
}

void BankingPage::select_account(qint64 account_id)
{
    try {
        selected_account_id = account_id;
        highlight_selected_card(account_id);
        transaction_section->show();
        filter_transactions();
        export_csv_btn->setEnabled(true);
        export_pdf_btn->setEnabled(true);
    } catch (const std::exception& error) {
        user_interaction().warning(this, QStringLiteral("Error Loading Account"),
                                   QStringLiteral("An error occurred while loading the account:\n\n") +
                                       error_text(error) + QStringLiteral("\n\nPlease try again or contact support."));
        _clear_account_selection();
    }
}

void BankingPage::_clear_account_selection()
{
    selected_account_id.reset();
    register_view->clear();
    export_csv_btn->setEnabled(false);
    export_pdf_btn->setEnabled(false);
    transaction_section->hide();
    highlight_selected_card(std::nullopt);
}

void BankingPage::highlight_selected_card(std::optional<qint64> account_id)
{
    transactions_title->setText(QStringLiteral("Transactions"));
    transactions_title->setStyleSheet(kPlainTitleStyle);
    bool matched = false;
    for (ClickableCard* card : account_cards) {
        const bool selected = account_id && card->account_id() == *account_id;
        matched = matched || selected;
        card->set_look(!account_id ? ClickableCard::Look::Plain
                                   : selected ? ClickableCard::Look::Selected : ClickableCard::Look::Dimmed);
    }
    if (!account_id || !matched)
        return;
    Records rows;
    try {
        rows = db->query(QStringLiteral("SELECT name, account_number, bank_name FROM bank_accounts WHERE id = ?"),
                         {*account_id});
    } catch (const std::exception& error) {
        // The plain title stays; the cards are what matters here.
        console::print(QStringLiteral("Banking highlight error: ") + error_text(error));
    }
    if (rows.isEmpty())
        return;
    const Record& account = rows.first();
    QString title = QStringLiteral("Transactions - ") + account.value(QStringLiteral("name")).toString();
    const QString number = account.value(QStringLiteral("account_number")).toString();
    const QString bank = account.value(QStringLiteral("bank_name")).toString();
    if (!number.isEmpty())
        title += QStringLiteral(" (") + number + QLatin1Char(')');
    if (!bank.isEmpty())
        title += QStringLiteral(" - ") + bank;
    transactions_title->setText(title);
    transactions_title->setStyleSheet(kSelectedTitleStyle);
}

void BankingPage::show_add_account_dialog(const std::optional<BankAccountCard>& account)
{
    if (!ensure_can_modify())
        return;
    QVector<CurrencyChoice> currencies;
    QString home;
    try {
        currencies = list_currencies(*db);
        home = home_currency(*db);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"), error_text(error));
        return;
    }
    BankAccountDialog dialog(
        currencies, account, home,
        [this, account](const BankAccountFields& fields) {
            return account ? update_bank_account(*db, account->id, fields) : add_bank_account(*db, fields);
        },
        this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    user_interaction().information(this, QStringLiteral("Success"), dialog.outcome().message);
    load_accounts();
}

void BankingPage::edit_account(const BankAccountCard& account) { show_add_account_dialog(account); }

void BankingPage::delete_account(qint64 account_id)
{
    if (!ensure_can_modify())
        return;
    AccountDeletionCheck check;
    try {
        check = check_account_deletion(*db, account_id);
    } catch (const std::exception& error) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete account:\n") + error_text(error));
        return;
    }
    if (!check.refusal.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Delete Account"), check.refusal);
        return;
    }
    if (!user_interaction().ask_yes_no(this, QStringLiteral("Delete Account"),
                                       delete_account_question(check.transaction_count)))
        return;
    const BankAccountOutcome outcome = delete_bank_account(*db, account_id);
    if (!outcome.ok) {
        user_interaction().critical(this, QStringLiteral("Error"),
                                    QStringLiteral("Failed to delete account:\n") + outcome.message);
        return;
    }
    user_interaction().information(this, QStringLiteral("Success"), outcome.message);
    if (selected_account_id == account_id)
        _clear_account_selection();
    load_accounts();
}
