#pragma once

#include "services/purchase/bill_register.h"
#include "services/purchase/bill_repair_check.h"
#include "windows/trade_ledgers/document_tab_parts.h"

#include <QSet>
#include <QVector>
#include <QWidget>

class BasePage;
class BillListModel;
class DecimalSpinBox;
class LatestJobRunner;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QVBoxLayout;
namespace testing_support {
class BillsTabDriver;
}

// The purchase page's "Bills" tab: the register with the repairs of bill postings, its search,
// filters, ticks with their header box and the running total. Adding and previewing a bill are
// the page's: the tab asks for them through its signals.
class BillsTab : public QWidget {
    Q_OBJECT
public:
    explicit BillsTab(BasePage& page);

    // Runs the repairs due, reads every bill and shows them through the filters. On a large book
    // the bills are read on a thread through a reader of the book, and show once read: the
    // window stays free meanwhile.
    void load_bills();
    // Starts the repairs' searches ahead of a load (a large book's, while the tab is not the one
    // showing).
    void check_repairs_ahead();
    void filter_bills();
    void apply_bill_filters();
    void on_bill_filters_enabled_changed(int state);
    void clear_bill_filters();
    void on_bill_checkbox_changed(qint64 bill_id, int state);
    void on_bill_select_all_changed(int state);
    void update_bill_select_all_checkbox();
    void update_bill_running_total();

    // The ticked bill ids, for the exports.
    const QSet<qint64>& ticked_bills() const { return selected_bills; }
    // Forgets the ticks without touching the list: they name bills of a database gone.
    void forget_ticks() { selected_bills.clear(); }
    // The search box, which the developer tools' audit looks for.
    const QLineEdit* search_field() const { return bill_search_input; }

signals:
    void add_requested();
    void preview_requested(const purchase::BillRow& bill);

private:
    friend class testing_support::BillsTabDriver;

    void _repair_after_answer();
    // Reads every bill, on the tab's thread on a large book, and shows them.
    void _read_bills();
    // Keeps `bills` as the loaded list and shows it through the search and filters.
    void _show_bills(QVector<purchase::BillRow> bills);

    QLineEdit* bill_search_input = nullptr;
    QTableView* bills_table = nullptr;
    BillListModel* bill_model = nullptr;
    QVector<purchase::BillRow> all_bills;
    // Some bill of the last load has its file: the list shows the clip column.
    bool bills_with_attachment = false;
    QSet<qint64> selected_bills;
    purchase::BillRepairCheck repair_check;
    // A load came before the searches ahead answered: their answer runs the repairs.
    bool repairs_after_answer = false;
    // A large book's bills are read here, off the window; the list shows them once read.
    LatestJobRunner* bill_reader = nullptr;
    // The running total of the ticked bills, worked out here on a large book.
    LatestJobRunner* bill_total_reader = nullptr;
    // Reads on the thread whatever the book's size (tests).
    bool reads_always_off_window = false;
    QCheckBox* enable_bill_filters_checkbox = nullptr;
    QWidget* bill_filter_panel = nullptr;
    QDateEdit* bill_date_from = nullptr;
    QDateEdit* bill_date_to = nullptr;
    QCheckBox* bill_total_checkbox = nullptr;
    QComboBox* bill_total_operator = nullptr;
    DecimalSpinBox* bill_total_value = nullptr;
    QCheckBox* bill_balance_checkbox = nullptr;
    QComboBox* bill_balance_operator = nullptr;
    DecimalSpinBox* bill_balance_value = nullptr;
    QPushButton* clear_bill_filters_btn = nullptr;
    QLabel* bill_running_total_label = nullptr;
    SelectAllBox* bill_select_all_checkbox = nullptr;

    // The filter panel, running-total strip and bill table under the search row.
    void _build_bill_register(QVBoxLayout* layout);
    // The hidden panel of dates and amount tests the filter box shows.
    void _build_bill_filter_panel(QVBoxLayout* layout);
    // The bill table with its tick and preview columns.
    void _build_bills_table(QVBoxLayout* layout);
    // Fills the table with the bills at `positions` in `all_bills`, in that order.
    void _display_filtered_bills(const QVector<int>& positions);
    void _add_bill_select_all_checkbox();
    // Places the select-all box once the header has its size.
    void _place_bill_select_all_checkbox_later();

    BasePage& page;
};
