#pragma once

#include "services/sales/invoice_list.h"
#include "storage/opening_state.h"
#include "storage/sqlite_connection.h"
#include "windows/trade_ledgers/document_tab_parts.h"

#include <QSet>
#include <QVector>
#include <QWidget>

#include <functional>

class BasePage;
class InvoiceListModel;
class PrefixedAmountInput;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QThread;
class QVBoxLayout;
namespace testing_support {
class InvoicesTabDriver;
}

// The sales page's "Invoices" tab: the list with its automatic posting, search, filters, ticks,
// running total and the bulk-action selector. What a row or a bulk action does is the page's:
// the tab asks for it through its signals.
class InvoicesTab : public QWidget {
    Q_OBJECT
public:
    explicit InvoicesTab(BasePage& page);
    // Waits for a reading of the list under way.
    ~InvoicesTab() override;

    // Posts what "Invoiced" invoices still lack, reads every invoice, then filters; a failure
    // is shown and empties the table. On a large book the invoices are read on a thread of their
    // own through a reader of the book, and the table shows them once read: the window stays free.
    void load_invoices();
    void filter_invoices();
    void apply_invoice_filters();
    void on_filters_enabled_changed(int state);
    void clear_invoice_filters();
    void on_select_all_changed(int state);
    void on_invoice_checkbox_changed(qint64 invoice_id, int state);
    void update_select_all_checkbox();
    void on_bulk_action_selected(int index);
    void update_running_total();
    void update_bulk_action_visibility();
    // Unticks every invoice and updates what shows the ticks.
    void clear_ticks();
    // Puts the bulk-action selector back on "-- Select Action --".
    void reset_bulk_action();
    // The ticked invoice ids in the order of the last load (newest first), so bulk actions and
    // their dialogs go through the invoices in a fixed order.
    QVector<qint64> ticked_in_list_order() const;
    // The search box, which the developer tools' audit looks for.
    const QLineEdit* search_field() const { return invoice_search_input; }

    QSet<qint64> selected_invoices;

signals:
    void add_requested();
    void preview_requested(qint64 invoice_id);
    void mark_as_sent_requested(const Record& invoice);
    // "delete", "receipt" or "mark_sent", with invoices ticked.
    void bulk_action_requested(const QString& action);

private:
    friend class testing_support::InvoicesTabDriver;

    QLineEdit* invoice_search_input = nullptr;
    QCheckBox* enable_filters_checkbox = nullptr;
    QWidget* filter_options_widget = nullptr;
    QLineEdit* invoice_date_from = nullptr;
    QLineEdit* invoice_date_to = nullptr;
    QCheckBox* invoice_total_checkbox = nullptr;
    QComboBox* invoice_total_operator = nullptr;
    PrefixedAmountInput* invoice_total_value = nullptr;
    QCheckBox* invoice_balance_checkbox = nullptr;
    QComboBox* invoice_balance_operator = nullptr;
    PrefixedAmountInput* invoice_balance_value = nullptr;
    QWidget* running_total_widget = nullptr;
    QLabel* running_total_label = nullptr;
    QLabel* bulk_action_label = nullptr;
    QComboBox* bulk_action_combo = nullptr;
    QTableView* invoices_table = nullptr;
    InvoiceListModel* invoice_model = nullptr;
    // Laid over the header of the tick column.
    SelectAllBox* select_all_checkbox = nullptr;
    // The last load, newest invoice date first.
    QVector<sales::InvoiceListEntry> all_invoices;

    // The reading of the list under way on its own thread, if any.
    QThread* list_thread_ = nullptr;
    // The book and its version when that reading began: a list read from a book since replaced or
    // written to is read again.
    const DatabaseService* reading_book_ = nullptr;
    DataVersion reading_version_;
    // A load asked for while a reading was under way: its answer is read again.
    bool read_again_ = false;
    // Reads on a thread whatever the book's size (tests).
    bool background_reads_ = false;

    bool _reads_in_background();
    void _read_in_background();
    void _background_read_done(QVector<sales::InvoiceListEntry> entries, const QString& error);
    // Shows the list `read` gives; its failure is shown and empties the table.
    void _show_loaded(const std::function<QVector<sales::InvoiceListEntry>()>& read);

    // Fills the table with the invoices at `positions` in `all_invoices`, in that order.
    void _display_filtered_invoices(const QVector<int>& positions);
    void _add_select_all_checkbox();
    // The filter box and its hidden panel of dates and amount tests.
    void _build_invoice_filters(QVBoxLayout* layout);
    // The selector of bulk actions, shown while invoices are ticked.
    void _build_bulk_actions(QVBoxLayout* layout);
    // The list with its tick and button columns.
    void _build_invoices_table(QVBoxLayout* layout);
    // The period of the running total's ledger figures: the dashboard's when it reads, else
    // this calendar year.
    sales::ReferencePeriod _reference_period();

    BasePage& page;
};
