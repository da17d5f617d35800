#pragma once

#include "services/chart_of_accounts/accounts.h"
#include "documents/import_export.h"
#include "windows/base_page.h"

#include <QHash>
#include <QSet>
#include <QVector>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTableView;
class ChartAccountsModel;
class QVBoxLayout;

namespace testing_support {
class ChartOfAccountsPageDriver;
}

// The "Chart of Accounts" page (id "coa"): the accounts with their category, type, parent and
// locks, filtered by text and by one of the thirteen categories; adding, editing and deleting
// accounts; CSV export and import, a sample file, a PDF and a printout of the chart.
class ChartOfAccountsPage : public BasePage {
    Q_OBJECT
public:
    ChartOfAccountsPage(std::shared_ptr<DatabaseService> db_service, MainWindow* parent_window);

    void refresh() override;
    // Reads every account and its balance, rebuilds the category lists and the table. Database
    // errors reach the caller.
    virtual void load_accounts();

    void load_categories();
    void clear_category_selection();
    // A click on a category: selects it, or clears the filter when it is already selected.
    void handle_category_selection(const QString& category);
    void filter_accounts();
    void display_accounts(const QVector<chart_of_accounts::Account>& accounts);

    chart_of_accounts::CodeRange get_category_range(const QString& category) const;
    QString get_next_available_code(const QString& category);
    double calculate_account_balance(const QString& code);

    // The add dialog without an account, the edit dialog with one.
    void show_add_account_dialog(const std::optional<chart_of_accounts::Account>& account = std::nullopt);
    // Refuses locked accounts, else opens the edit dialog.
    void edit_account(const chart_of_accounts::Account& account);
    void delete_account(const QString& code);

    void export_csv();
    void import_csv();
    void export_pdf();
    void print_data();
    void download_sample_csv();

    // As read by the last load, by code.
    QVector<chart_of_accounts::Account> all_accounts;
    // Balances and codes in use of the last load.
    chart_of_accounts::ChartFigures figures;
    // The home currency's sign the balances are shown with.
    QString currency_symbol;
    // The category filtering the table; empty for none.
    QString selected_category;


protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void init_ui();
    QHBoxLayout* _header_row();
    QHBoxLayout* _search_row();
    QWidget* _category_panel();
    QVBoxLayout* _accounts_column();
    // load_accounts after a change, its failure shown in a box.
    void _reload();
    void _fill_category_list(QListWidget* list, const QVector<chart_of_accounts::CategoryEntry>& entries);
    // The width of the category panel's vertical scroll bar.
    int _scroll_bar_room() const;
    // The category panel beside the table where the table still shows every account's name and
    // type whole there, else above it, the categories flowing along its width.
    void _place_categories();
    // The table's width with every account's name and type whole, the category at its title (the
    // panel names it too) and the other columns at their contents.
    int _table_width_for_names() const;
    void _show_category_selection();
    // Hands the rows of the CSV, PDF and print to `hand_over`; tells the user when there are
    // none, and shows a failure to read them.
    void _hand_over_rows(const QString& empty_title, const QString& empty_text, const QString& error_title,
                         const QString& error_intro, const std::function<void(const TableRows&)>& hand_over);

    friend class testing_support::ChartOfAccountsPageDriver;

    QLineEdit* search_input = nullptr;
    QListWidget* pl_list = nullptr;
    QListWidget* bs_list = nullptr;
    // Holds the category panel; it scrolls when a short window cannot show both lists whole.
    QScrollArea* categories_area = nullptr;
    // The category panel and the table, side by side or one above the other.
    QBoxLayout* categories_body = nullptr;
    // _table_width_for_names, measured at each load and zoom rather than at each resize.
    int table_width_for_names = 0;
    QTableView* accounts_table = nullptr;
    ChartAccountsModel* accounts_model = nullptr;
    QLabel* accounts_count_label = nullptr;
    QPushButton* import_btn = nullptr;
    QPushButton* export_btn = nullptr;
    QPushButton* export_pdf_btn = nullptr;
    QPushButton* print_btn = nullptr;
    QPushButton* sample_btn = nullptr;
    QPushButton* add_btn = nullptr;
};
