#pragma once

#include "services/bank_transactions/bank_write_reach.h"
#include "services/banking/bank_cards.h"
#include "storage/sqlite_connection.h"
#include "windows/banking/bank_register_export.h"
#include "windows/base_page.h"

#include <optional>

class BankAccountCards;
class BankRegisterView;
class BankSelectionBar;
class ClickableCard;
class QLabel;
class QLineEdit;
class QPushButton;

namespace testing_support {
class BankingPageDriver;
}

// The "Banking" page: a card per bank account with its balance, the total of cash and bank
// (BankAccountCards), and under the selected card its transaction register (BankRegisterView)
// with the ticked lines' bulk actions and totals (BankSelectionBar). The rules live in
// services/banking; this page shows them and asks. Files: banking_page.cpp (building, cards, accounts),
// banking_page_register.cpp (register, ticks, bulk actions), banking_page_transactions.cpp
// (entering and editing lines), banking_page_changes.cpp (deletions, transfers) and
// banking_page_files.cpp (imports, exports, samples).
class BankingPage : public BasePage {
    Q_OBJECT
public:
    BankingPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    // The shell's refresh: accounts, then the register of the selected account.
    void refresh() override;
    // Rebuilds the cards, the account count and the total; never throws.
    virtual void load_accounts();
    // Fills the register of the selected account again (empties it when none is selected).
    virtual void load_transactions();

    // Accounts and cards.
    void select_account(qint64 account_id);
    void highlight_selected_card(std::optional<qint64> account_id);
    // Every user who may open the page may delete; the shell's page permissions decide who may.
    bool is_admin() const { return true; }
    void show_add_account_dialog(const std::optional<BankAccountCard>& account = std::nullopt);
    void edit_account(const BankAccountCard& account);
    void delete_account(qint64 account_id);
    ClickableCard* create_account_card(const BankAccountCard& account);
    void reorganize_bank_cards();

    // The register (banking_page_register.cpp).
    void filter_transactions();
    void on_transaction_checkbox_changed(qint64 trans_id, bool checked);
    void update_running_total();
    void update_bulk_action_visibility();
    void update_select_all_checkbox();
    void on_select_all_changed(bool checked);
    void on_bulk_action_selected(int index);
    void bulk_assign_nominal_code();
    void clear_date_filters();
    // The stored running balances of the selected account (nothing when none is selected), or
    // of one account.
    void recalculate_balances();
    void _recalculate_balances_for_account(std::optional<qint64> account_id);
    // Opens the attachment of a register line with the desktop's program.
    void open_attachment(qint64 trans_id);

    // Entering and editing a bank line (banking_page_transactions.cpp): the dialog on the
    // selected account, new or on the line `transaction` (every column of its row).
    void show_add_transaction_dialog(const std::optional<Record>& transaction = std::nullopt);
    void edit_transaction_by_id(qint64 trans_id);
    void edit_transaction(const Record& transaction);

    // Deleting bank lines and inter-bank transfers (banking_page_changes.cpp).
    void delete_transaction(qint64 trans_id);
    void bulk_delete_transactions();
    void show_interbank_transfer_dialog();

    // Files (banking_page_files.cpp): imports of accounts and statements, the samples, the
    // register's CSV and PDF, and the account list to print (no control calls it).
    void import_csv();
    void download_sample_csv();
    void export_csv();
    void export_pdf();
    void print_data();

    // The bank account whose register the page shows; empty when none is selected.
    std::optional<qint64> selected_account_id;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class testing_support::BankingPageDriver;

    // The register's search; the developer's audit finds it by its object name.
    QLineEdit* search_input = nullptr;

    BankAccountCards* account_cards_ = nullptr;
    QWidget* transaction_section = nullptr;
    QLabel* transactions_title = nullptr;
    QLineEdit* date_from = nullptr;
    QLineEdit* date_to = nullptr;
    QPushButton* clear_filters_btn = nullptr;
    QLabel* register_reading_label = nullptr;
    QPushButton* add_transaction_btn = nullptr;
    QPushButton* transfer_btn = nullptr;
    QPushButton* clear_search_btn = nullptr;
    QPushButton* import_csv_btn = nullptr;
    QPushButton* sample_csv_btn = nullptr;
    QPushButton* export_csv_btn = nullptr;
    QPushButton* export_pdf_btn = nullptr;
    BankSelectionBar* selection_bar_ = nullptr;
    BankRegisterView* register_view = nullptr;
    BankRegisterExport register_export_{this};

    void _build_ui();
    void _build_transaction_section(QWidget* parent);
    void _connect_register_controls();
    void _update_year_end_label();
    // No account selected: empty register, exports off, section hidden, plain title.
    void _clear_account_selection();
    // The register could not be read: said in a box, and the table emptied.
    void _show_register_failure(const QString& error);
    // Another page's change to these bank accounts (any, when empty): the cards, and the register
    // of the selected one; with `accounts_changed`, a selected account that is gone is no longer
    // selected.
    void _reload_after_change(const ChangedRecords& accounts, bool accounts_changed);
    // Tells the other pages, in every window, what a write of bank lines changed, after the
    // page has shown it itself.
    void _announce_write(const banking::BankWriteReach& reach);
};

