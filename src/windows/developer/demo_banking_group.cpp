/*
 * Builds the banking controls of the demo data tab and turns their values into calls on a demo
 * data generator. The _load_ methods fill the lists from the database. The two generate methods
 * check permission, fill a list that is still empty, validate the choices and hand a job and a
 * follow-up step to the shared DemoGeneration, which also keeps the quantity boxes. The clean-up
 * of bank journals works apart from that, directly through demo_datasets.
 */
#include "windows/developer/demo_banking_group.h"

#include "core/console.h"
#include "core/error_text.h"
#include "documents/user_interaction.h"
#include "services/developer/demo_datasets.h"
#include "storage/database.h"
#include "windows/base_page.h"
#include "windows/developer/demo_generation.h"
#include "windows/developer/developer_tab_parts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Only the widgets are built here. The currency, account and code lists stay empty until the
// _load_ methods run, either by a direct call or from a generate method that finds its list
// unfilled.
DemoBankingGroup::DemoBankingGroup(DemoGeneration& generation, const QString& default_currency)
    : QGroupBox(QStringLiteral("Banking")), generation(generation), default_currency(default_currency)
{
    auto* banking_row = new QHBoxLayout(this);
    banking_row->addWidget(_build_accounts_group());
    banking_row->addWidget(_build_transactions_group());
}

QGroupBox* DemoBankingGroup::_build_accounts_group()
{
    auto* accounts = new QGroupBox(QStringLiteral("Bank Accounts"));
    auto* accounts_layout = new QVBoxLayout(accounts);
    accounts_layout->addWidget(developer_plain_label(
        QStringLiteral("Create bank accounts with auto-allocated CoA codes from Bank & Cash category (5000-5499)")));
    auto* currency_row = new QHBoxLayout;
    currency_row->addWidget(new QLabel(QStringLiteral("Currency:")));
    bank_currency_combo = new QComboBox;
    currency_row->addWidget(bank_currency_combo);
    currency_row->addWidget(new QLabel(QStringLiteral("Quantity:")));
    auto* bank_accounts_spin = new QSpinBox;
    bank_accounts_spin->setRange(1, 100);
    bank_accounts_spin->setValue(3);
    // The box is handed over under a key and no member is kept for it, so generate_bank_accounts
    // must ask for exactly "bank_accounts" to read it back.
    generation.add_quantity_spin(QStringLiteral("bank_accounts"), bank_accounts_spin);
    currency_row->addWidget(bank_accounts_spin);
    accounts_layout->addLayout(currency_row);
    auto* generate_accounts = new QPushButton(QStringLiteral("Generate Bank Accounts"));
    connect(generate_accounts, &QPushButton::clicked, this, &DemoBankingGroup::generate_bank_accounts);
    accounts_layout->addWidget(generate_accounts, 0, Qt::AlignLeft);
    accounts_layout->addStretch(1);
    return accounts;
}

QGroupBox* DemoBankingGroup::_build_transactions_group()
{
    auto* transactions = new QGroupBox(QStringLiteral("Bank Transactions"));
    auto* transactions_layout = new QVBoxLayout(transactions);
    transactions_layout->addWidget(developer_plain_label(QStringLiteral(
        "Generate Money In/Out transactions. Select bank account, nominal code, and transaction type.")));
    auto* account_row = new QHBoxLayout;
    account_row->addWidget(new QLabel(QStringLiteral("Bank Account:")));
    bank_account_combo = new QComboBox;
    account_row->addWidget(bank_account_combo, 1);
    transactions_layout->addLayout(account_row);
    transactions_layout->addWidget(new QLabel(QStringLiteral("Chart of Accounts (Select Multiple):")));
    nominal_code_list = new QListWidget;
    // In this mode a click toggles one row and leaves the others selected, so several codes can be
    // picked without holding a key.
    nominal_code_list->setSelectionMode(QAbstractItemView::MultiSelection);
    nominal_code_list->setMaximumHeight(150);
    transactions_layout->addWidget(nominal_code_list);
    auto* select_row = new QHBoxLayout;
    auto* select_all = new QPushButton(QStringLiteral("Select All"));
    auto* deselect_all = new QPushButton(QStringLiteral("Deselect All"));
    // The lambdas fix the argument. Connected directly, the slot would receive the button's own
    // checked state, which is false for a plain push button, and "Select All" would clear the
    // list.
    connect(select_all, &QPushButton::clicked, this, [this] { _select_all_coa(true); });
    connect(deselect_all, &QPushButton::clicked, this, [this] { _select_all_coa(false); });
    select_row->addWidget(select_all);
    select_row->addWidget(deselect_all);
    select_row->addStretch(1);
    transactions_layout->addLayout(select_row);
    auto* type_row = new QHBoxLayout;
    type_row->addWidget(new QLabel(QStringLiteral("Type:")));
    trans_type_combo = new QComboBox;
    trans_type_combo->addItems({QStringLiteral("Money In"), QStringLiteral("Money Out")});
    type_row->addWidget(trans_type_combo);
    type_row->addWidget(new QLabel(QStringLiteral("Quantity:")));
    auto* transactions_spin = new QSpinBox;
    transactions_spin->setRange(1, 1000);
    transactions_spin->setValue(10);
    // The same key is used in generate_bank_transactions to read the quantity.
    generation.add_quantity_spin(QStringLiteral("bank_transactions"), transactions_spin);
    type_row->addWidget(transactions_spin);
    type_row->addStretch(1);
    transactions_layout->addLayout(type_row);
    auto* generate_lines = new QPushButton(QStringLiteral("Generate Bank Transactions"));
    connect(generate_lines, &QPushButton::clicked, this, &DemoBankingGroup::generate_bank_transactions);
    auto* cleanup = new QPushButton(QStringLiteral("🧹 Cleanup Duplicate Journal Entries"));
    cleanup->setToolTip(
        QStringLiteral("Delete system-generated journal entries from bank transactions to fix duplication in reports"));
    connect(cleanup, &QPushButton::clicked, this, &DemoBankingGroup::cleanup_system_journal_entries);
    auto* bank_buttons = new QHBoxLayout;
    bank_buttons->addWidget(generate_lines);
    bank_buttons->addWidget(cleanup);
    bank_buttons->addStretch(1);
    transactions_layout->addLayout(bank_buttons);
    return transactions;
}

void DemoBankingGroup::_load_currencies()
{
    QStringList codes;
    try {
        for (const Record& row : generation.page.db->query(QStringLiteral("SELECT code FROM currencies ORDER BY code")))
            codes << row.value(QStringLiteral("code")).toString();
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading currencies: ") + error_text(error));
    }
    // This covers both an empty currencies table and a failed query, so the combo has at least one
    // entry after loading.
    if (codes.isEmpty())
        codes << QStringLiteral("GBP");
    bank_currency_combo->clear();
    bank_currency_combo->addItems(codes);
    // findText gives -1 when the default currency is not in the list, and the first code then
    // stays chosen. With EUR, GBP, USD and a default of GBP it gives 1.
    const int home = bank_currency_combo->findText(default_currency);
    if (home >= 0)
        bank_currency_combo->setCurrentIndex(home);
}

// Rebuilds the combo from scratch, so a reload drops the earlier choice and returns to the
// placeholder. If the query fails, the placeholder is still there.
void DemoBankingGroup::_load_bank_accounts()
{
    bank_account_combo->clear();
    // The placeholder carries an invalid QVariant instead of an id. generate_bank_transactions
    // relies on this to tell "nothing chosen" from a real account, and on the placeholder counting
    // as one entry.
    bank_account_combo->addItem(QStringLiteral("-- Select Bank Account --"), QVariant());
    try {
        for (const Record& row : generation.page.db->query(QStringLiteral("SELECT id, name FROM bank_accounts ORDER BY name")))
            bank_account_combo->addItem(row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("id")));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading bank accounts: ") + error_text(error));
    }
    bank_account_combo->setCurrentIndex(0);
}

void DemoBankingGroup::_load_nominal_codes()
{
    try {
        // The query runs before fill_account_list is entered, so when it throws, the list keeps
        // the rows it had. Only codes with is_active = 1 are offered.
        fill_account_list(nominal_code_list, generation.page.db->query(QStringLiteral(
                                                 "SELECT code, name FROM chart_of_accounts WHERE is_active = 1 ORDER BY code")));
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error loading nominal codes: ") + error_text(error));
    }
}

void DemoBankingGroup::_select_all_coa(bool select)
{
    if (select)
        nominal_code_list->selectAll();
    else
        nominal_code_list->clearSelection();
}

void DemoBankingGroup::generate_bank_accounts()
{
    if (!generation.page.ensure_can_modify())
        return;
    // The group may be used before its currencies were loaded, so they are fetched on demand here,
    // and the text is read only afterwards.
    if (bank_currency_combo->currentText().isEmpty())
        _load_currencies();
    const QString currency = bank_currency_combo->currentText();
    if (currency.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Error"), QStringLiteral("Please select a currency"));
        return;
    }
    const int n = generation.quantity_spin(QStringLiteral("bank_accounts"))->value();
    // The job captures copies of the currency and quantity, so it works with the values read at
    // the click. The second callback reloads the account combo so that new accounts can be picked
    // for transactions.
    generation.run(this, QStringLiteral("bank accounts"),
                   [=](demo_reset::ModuleGenerator& g) { return g.generate_bank_accounts(currency, n); },
                   [this] { _load_bank_accounts(); });
}

void DemoBankingGroup::generate_bank_transactions()
{
    if (!generation.page.ensure_can_modify())
        return;
    // A count of 1 means that only the placeholder is there. With two accounts loaded the count is
    // 3 and no reload takes place, which keeps the user's choice.
    if (bank_account_combo->count() <= 1)
        _load_bank_accounts();
    if (nominal_code_list->count() == 0)
        _load_nominal_codes();
    const QVariant account = bank_account_combo->currentData();
    const QStringList codes = selected_codes(nominal_code_list);
    // Holds the first problem found. A missing account is reported before missing codes, so the
    // user sees one message at a time.
    QString check;
    if (!account.isValid() || account.isNull())
        check = QStringLiteral("Please select a bank account");
    else if (codes.isEmpty())
        check = QStringLiteral("Please select at least one Chart of Accounts code");
    if (!check.isEmpty()) {
        user_interaction().warning(this, QStringLiteral("Error"), check);
        return;
    }
    const qint64 account_id = account.toLongLong();
    const QString type = trans_type_combo->currentText();
    const int n = generation.quantity_spin(QStringLiteral("bank_transactions"))->value();
    // The account id, codes, type and quantity are captured by value. New bank lines change what
    // the accounts hold, so the follow-up step recalculates the balances.
    generation.run(this, QStringLiteral("bank transactions"),
                   [=](demo_reset::ModuleGenerator& g) { return g.generate_bank_transactions(account_id, codes, type, n); },
                   [this] { _recalculate_all_bank_balances(); }, true);
}

// Errors end here in the log and are not passed on to generation.run, which is given this method
// as a follow-up step.
void DemoBankingGroup::_recalculate_all_bank_balances()
{
    try {
        demo_datasets::recalculate_all_bank_balances(*generation.page.db);
    } catch (const std::exception& error) {
        console::print(QStringLiteral("Error recalculating all bank balances: ") + error_text(error));
    }
}

void DemoBankingGroup::cleanup_system_journal_entries()
{
    UserInteraction& ui = user_interaction();
    try {
        // Counting comes first because it changes nothing: with no entries found, the user is told
        // so without a permission check or a question.
        const int count = demo_datasets::count_bank_journals(*generation.page.db);
        if (count == 0) {
            ui.information(this, QStringLiteral("No Entries Found"),
                           QStringLiteral("No system-generated journal entries found.\n\nYour database is already clean!"));
            return;
        }
        // Permission is checked before the question, so nobody confirms a deletion that is then
        // refused.
        if (!generation.page.ensure_can_modify())
            return;
        if (!ui.ask_yes_no(this, QStringLiteral("Cleanup System Journal Entries"),
                           QStringLiteral("This will delete %1 system-generated journal entry/entries that were created "
                                          "for bank transactions.\n\nThese entries cause duplication in reports because "
                                          "bank transactions already represent the complete double-entry.\n\nThis action "
                                          "cannot be undone. Continue?")
                               .arg(count)))
            return;
        // The messages below report the number returned by the deletion itself, not the earlier
        // count, which was taken before the user answered.
        const int deleted = demo_datasets::delete_bank_journals(*generation.page.db);
        ui.information(this, QStringLiteral("Cleanup Complete"),
                       QStringLiteral("Successfully deleted %1 system-generated journal entry/entries.\n\nThis should fix "
                                      "the duplication issue in your reports.\n\nPlease refresh your reports to see the "
                                      "corrected balances.")
                           .arg(deleted));
        generation._update_status(QStringLiteral("Cleaned up %1 duplicate journal entries").arg(deleted));
    } catch (const std::exception& error) {
        ui.critical(this, QStringLiteral("Error"), QStringLiteral("Failed to cleanup system journal entries:\n") + error_text(error));
    }
}
