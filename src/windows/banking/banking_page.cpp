/*
 * Ties the account cards, the register and the selection bar to the database and to the other
 * pages. Picking a card sets selected_account_id, which the title, the register and the export
 * buttons follow; losing that account runs _clear_account_selection, which undoes these. Edits to
 * the date and search boxes, like a reload, go through filter_transactions. Account writes here
 * run in one order: permission, the write, the message, this page's reload, then an announcement.
 * Changes announced elsewhere come in through _reload_after_change.
 */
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
#include "windows/banking/bank_labels.h"
#include "windows/banking/bank_account_cards.h"
#include "windows/banking/bank_account_dialog.h"
#include "windows/banking/bank_register_view.h"
#include "windows/banking/bank_selection_bar.h"
#include "windows/main_window.h"
#include "windows/page_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kPlainTitleStyle = QStringLiteral("font-size: 18px; font-weight: bold; color: #2c3e50;");
const QString kSelectedTitleStyle = QStringLiteral("font-size: 18px; font-weight: bold; color: #1976d2;");

// With this mask an empty box still returns its two slashes from text(), so isEmpty does not tell
// whether a date was typed.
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
    // Bank accounts written elsewhere (another window's banking page included): the cards, and
    // the register of the selected one when it is among them (its currency may have changed); one
    // deleted there is no longer selected here.
    reload_records_on({BookChange::accounts}, [this](const ChangedRecords& accounts) {
        _reload_after_change(accounts, true);
    });
    // Bank lines written elsewhere: the cards, and the register when it shows one of their
    // accounts.
    reload_records_on({BookChange::banking}, [this](const ChangedRecords& accounts) {
        _reload_after_change(accounts, false);
    });
    // Widgets first: load_accounts fills account_cards_ and switches the export buttons, which
    // _build_ui creates.
    _build_ui();
    load_accounts();
}

// Runs after a change told by another part of the program. An accounts value without a set of ids
// stands for a change of unknown reach and counts as touching the selected account; a set counts
// only if it holds that account. accounts_changed says the account itself may be gone, not just
// its lines.
void BankingPage::_reload_after_change(const ChangedRecords& accounts, bool accounts_changed)
{
    // The reload of the cards greys the export buttons until a card is clicked: another page's
    // write leaves them as they were while the account they export is still shown.
    const bool csv_enabled = export_csv_btn->isEnabled();
    const bool pdf_enabled = export_pdf_btn->isEnabled();
    // The write that came before stands whatever happens here.
    try {
        // Cards first, so that holds below looks at the accounts as they are now. An account whose
        // card is gone loses its selection; otherwise its register is read again with the present
        // filters.
        load_accounts();
        if (selected_account_id && (!accounts || accounts->contains(*selected_account_id))) {
            if (accounts_changed && !account_cards_->holds(*selected_account_id))
                _clear_account_selection();
            else
                load_transactions();
        }
    } catch (const std::exception& error) {
        // Goes to the console with no message box, as the change was not made on this page.
        console::print(QStringLiteral("Error refreshing banking page: ") + error_text(error));
    }
    // A selection cleared above leaves the buttons off; the states saved at the top go back only
    // while an account is still selected.
    if (selected_account_id) {
        export_csv_btn->setEnabled(csv_enabled);
        export_pdf_btn->setEnabled(pdf_enabled);
    }
}

void BankingPage::_build_ui()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = page_scroll_area(this);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(10);
    account_cards_ = new BankAccountCards(content);
    layout->addWidget(account_cards_);
    _update_year_end_label();
    // Called without an account, the dialog adds one; edit_account passes the card's account to
    // the same method.
    connect(account_cards_, &BankAccountCards::add_requested, this, [this] { show_add_account_dialog(); });
    connect(account_cards_, &BankAccountCards::account_selected, this, &BankingPage::select_account);
    connect(account_cards_, &BankAccountCards::edit_requested, this, &BankingPage::edit_account);
    connect(account_cards_, &BankAccountCards::delete_requested, this, &BankingPage::delete_account);

    _build_transaction_section(content);
    layout->addWidget(transaction_section, 1);
}

void BankingPage::_build_transaction_section(QWidget* parent)
{
    transaction_section = new QWidget(parent);
    auto* layout = new QVBoxLayout(transaction_section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    transactions_title = bank_plain_label(QStringLiteral("Transactions"), transaction_section);
    transactions_title->setStyleSheet(kPlainTitleStyle);
    layout->addWidget(transactions_title);

    auto* dates = new QHBoxLayout();
    dates->addWidget(bank_plain_label(QStringLiteral("From:"), transaction_section));
    date_from = date_box(transaction_section);
    dates->addWidget(date_from);
    dates->addWidget(bank_plain_label(QStringLiteral("To:"), transaction_section));
    date_to = date_box(transaction_section);
    dates->addWidget(date_to);
    clear_filters_btn = new QPushButton(QStringLiteral("Clear"), transaction_section);
    dates->addWidget(clear_filters_btn);
    // Shown while a search or sort is read away from the window; the rows shown until then stay.
    // Not while an answer shown is read again for a write it missed: its rows stand.
    register_reading_label = bank_plain_label(QString(), transaction_section);
    register_reading_label->setStyleSheet(QStringLiteral("color: #7f8c8d;"));
    register_reading_label->hide();
    dates->addWidget(register_reading_label);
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
    // Nothing to export until select_account has shown an account; load_accounts switches them off
    // too.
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

    selection_bar_ = new BankSelectionBar(transaction_section);
    layout->addWidget(selection_bar_);

    register_view = new BankRegisterView(transaction_section);
    layout->addWidget(register_view, 1);
    // Hidden until an account is selected. The signals are connected last, when the widgets they
    // join exist and their setup can no longer start a filter.
    transaction_section->hide();
    _connect_register_controls();
}

void BankingPage::_connect_register_controls()
{
    // Each edit of a box runs the filter, while typing too, so filter_transactions meets
    // half-typed dates.
    connect(date_from, &QLineEdit::textChanged, this, &BankingPage::filter_transactions);
    connect(date_to, &QLineEdit::textChanged, this, &BankingPage::filter_transactions);
    connect(search_input, &QLineEdit::textChanged, this, &BankingPage::filter_transactions);
    connect(clear_filters_btn, &QPushButton::clicked, this, &BankingPage::clear_date_filters);
    // Clearing raises textChanged, which runs the filter; a box already empty raises nothing.
    connect(clear_search_btn, &QPushButton::clicked, search_input, &QLineEdit::clear);
    connect(add_transaction_btn, &QPushButton::clicked, this, [this] { show_add_transaction_dialog(); });
    connect(transfer_btn, &QPushButton::clicked, this, &BankingPage::show_interbank_transfer_dialog);
    connect(import_csv_btn, &QPushButton::clicked, this, &BankingPage::import_csv);
    connect(sample_csv_btn, &QPushButton::clicked, this, &BankingPage::download_sample_csv);
    connect(export_csv_btn, &QPushButton::clicked, this, &BankingPage::export_csv);
    connect(export_pdf_btn, &QPushButton::clicked, this, &BankingPage::export_pdf);
    // The pick comes to the page first; the bar raises one of the two signals below only once its
    // own on_bulk_action_selected is called.
    connect(selection_bar_, &BankSelectionBar::action_activated, this, &BankingPage::on_bulk_action_selected);
    connect(selection_bar_, &BankSelectionBar::delete_chosen, this, &BankingPage::bulk_delete_transactions);
    connect(selection_bar_, &BankSelectionBar::nominal_code_chosen, this, &BankingPage::bulk_assign_nominal_code);
    connect(register_view, &BankRegisterView::ticks_changed, this, [this] {
        update_running_total();
        update_bulk_action_visibility();
    });
    connect(register_view, &BankRegisterView::delete_requested, this, &BankingPage::delete_transaction);
    connect(register_view, &BankRegisterView::edit_requested, this, &BankingPage::edit_transaction_by_id);
    connect(register_view, &BankRegisterView::attachment_requested, this, &BankingPage::open_attachment);
    // The wording follows the search box, not what started the reading: with text in it a sort
    // also says Searching. Spaces alone count as no search.
    connect(register_view, &BankRegisterView::reading_changed, this, [this](bool reading) {
        register_reading_label->setText(search_input->text().trimmed().isEmpty() ? QStringLiteral("Sorting...")
                                                                                 : QStringLiteral("Searching..."));
        register_reading_label->setVisible(reading);
    });
    connect(register_view, &BankRegisterView::read_failed, this, &BankingPage::_show_register_failure);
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
    // Stays as it is when there is no closing or the lookup fails. A stored date that cannot be
    // parsed is shown as stored.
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
    account_cards_->show_year_end(shown);
}

// Reads the card data in full before touching the page, so a failure leaves the old cards, title
// and buttons as they were. On success it ends with the export buttons off; callers that want them
// on must set them afterwards.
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

    account_cards_->show_accounts(summary, is_admin());
    reorganize_bank_cards();
    // The cards have just been shown anew, so the selected one is marked again. This also reads
    // the title again, which picks up a changed name or number.
    if (selected_account_id)
        highlight_selected_card(selected_account_id);
    export_csv_btn->setEnabled(false);
    export_pdf_btn->setEnabled(false);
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
    return account_cards_->create_card(account, is_admin());
}

// Lays the cards out for the width of the page, and so runs after each load and each resize.
void BankingPage::reorganize_bank_cards() { account_cards_->reorganize(width()); }

void BankingPage::resizeEvent(QResizeEvent* event)
{
    BasePage::resizeEvent(event);
    reorganize_bank_cards();
}

void BankingPage::select_account(qint64 account_id)
{
    try {
        // Set first, because the reading below goes by this member. The export buttons come on
        // last, once the filter has run without throwing; a failure on the way drops the selection
        // instead of leaving a half-shown account.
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

// Leaves the page as before a first pick: no account, an empty register, exports off, the section
// hidden and no card marked. The id goes first, so nothing that runs during the rest still sees
// the old account.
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
    // The plain title is set first, so each early return below leaves it standing: no account, no
    // card for it, a failed query or no row.
    transactions_title->setText(QStringLiteral("Transactions"));
    transactions_title->setStyleSheet(kPlainTitleStyle);
    const bool matched = account_cards_->highlight(account_id);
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
    // Number and bank are left out when empty. With name Current, number 1234 and bank North the
    // title reads: Transactions - Current (1234) - North.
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

// Adds an account when none is given, else edits the one passed. The write runs through the
// callback given to the dialog; the steps after exec run only for an accepted dialog, and take the
// message and a new account's id from the outcome it kept.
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
    // The callback copies account, and its presence picks update over add.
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
    // Its chart account too; an edit may change the currency its register shows.
    announce(BookChange::accounts, QSet<qint64>{account ? account->id : dialog.outcome().account_id});
}

void BankingPage::edit_account(const BankAccountCard& account) { show_add_account_dialog(account); }

// Passes three gates before anything is deleted: the right to modify, check_account_deletion and
// the user's yes. An exception from the check is reported here, while the result of
// delete_bank_account is read from ok and message.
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
    if (!check.ok) {
        user_interaction().warning(this, QStringLiteral("Delete Account"), check.message);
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
    // Cleared before the cards load, or load_accounts would try to highlight an account that is
    // gone. An empty selection never equals an id, so it passes over this.
    if (selected_account_id == account_id)
        _clear_account_selection();
    load_accounts();
    // Its lines went with it.
    announce(BookChange::accounts, QSet<qint64>{account_id});
}

// Tells other pages about a write to bank lines. Banking is told each time with the touched
// accounts, so that a page showing another account can skip its register; journals, sales and
// purchases are told only when the reach flags them, and without ids.
void BankingPage::_announce_write(const banking::BankWriteReach& reach)
{
    announce(BookChange::banking, reach.accounts);
    if (reach.journals)
        announce(BookChange::journals);
    if (reach.sales)
        announce(BookChange::sales);
    if (reach.purchases)
        announce(BookChange::purchases);
}
