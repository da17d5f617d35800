/*
 * Gives tests a way into the widgets, lists and background readings of the sales and purchase
 * ledger windows. A driver holds only a reference or pointer to its tab and looks members up at
 * each call, so it shows the tab's present state and must not outlive it. Where a tab reads its
 * data on a thread, the test first switches that on, then triggers a reading, and then waits for
 * it through the driver. The invoices tab is waited for by its thread, the bills and reports tabs
 * by their reader objects.
 */
#pragma once

#include "support/reading_answers.h"
#include "windows/purchase_ledger/bills_tab.h"
#include "windows/purchase_ledger/debit_notes_tab.h"
#include "windows/purchase_ledger/purchase_orders_tab.h"
#include "windows/sales_ledger/credit_notes_tab.h"
#include "windows/sales_ledger/estimates_tab.h"
#include "windows/sales_ledger/invoices_tab.h"
#include "windows/trade_ledgers/archives_tab.h"
#include "windows/trade_ledgers/deleted_items_tab.h"
#include "windows/trade_ledgers/party_tab.h"
#include "windows/trade_ledgers/trade_ledger_page.h"
#include "windows/trade_ledgers/trade_reports_tab.h"

#include <QCoreApplication>
#include <QThread>

// The ledger pages and their tabs keep their widgets and lists private; a test reaches them through these
// drivers, made with `drive(tab)`. The tabs both ledgers share (parties, reports, archives,
// deleted items) have one driver for either ledger.
namespace testing_support {

// The header's buttons and the tab widget of either ledger page.
class TradeLedgerPageDriver {
public:
    // `explicit` keeps a page from turning into a driver unasked; tests go through `drive`.
    explicit TradeLedgerPageDriver(TradeLedgerPage& page) : page_(page) {}
    QTabWidget* tabs() const { return page_.tabs; }
    QPushButton* import_btn() const { return page_.import_btn; }
    QPushButton* export_btn() const { return page_.export_btn; }
    QPushButton* export_pdf_btn() const { return page_.export_pdf_btn; }
    QPushButton* sample_btn() const { return page_.sample_btn; }

private:
    // Private members are open only to friends, so renaming a driver class means renaming it in
    // the friend declaration of the class it drives as well.
    TradeLedgerPage& page_;
};

class PartyTabDriver {
public:
    explicit PartyTabDriver(PartyTab& tab) : tab_(tab) {}
    // Read through table_cells.h; its buttons clicked through table_buttons.h.
    QTableView* table() const { return tab_.table; }
    QLineEdit* search_input() const { return tab_.search_input; }
    // The tab's own list, not a copy: the method is const, yet that covers only the driver, so a
    // test can change the parties in place. Doing so does not by itself redraw the table.
    trade::PartyList& all_parties() const { return tab_.all_parties; }

private:
    // A reference member cannot be pointed elsewhere, so a driver stays with one tab for life and
    // a second tab needs a second driver.
    PartyTab& tab_;
};

// Two reports sit in this tab, each with a reader of its own, so the methods about readings deal
// with both. Switching to off-window reading sets a flag on the tab that no driver method clears
// again.
class TradeReportsTabDriver {
public:
    explicit TradeReportsTabDriver(TradeReportsTab& tab) : tab_(tab) {}
    QTabWidget* reports_sub_tabs() const { return tab_.reports_sub_tabs; }
    QLineEdit* aging_search_input() const { return tab_.aging_search_input; }
    QTableWidget* aging_table() const { return tab_.aging_table; }
    QLineEdit* historic_date_input() const { return tab_.historic_date_input; }
    QLineEdit* historic_search_input() const { return tab_.historic_search_input; }
    QTableView* historic_table() const { return tab_.historic_table; }
    // Works the reports out on their threads whatever the book's size.
    void read_off_window() const { tab_.reads_always_off_window = true; }
    // True while either report is still being worked out; it turns false only when both readers
    // are done.
    bool reading() const { return tab_.aging_reader->is_pending() || tab_.historic_reader->is_pending(); }
    void finish_readings() const
    {
        // The namespace is spelled out because this method has the same name as the free function
        // and hides it; without the prefix the compiler would look at the member, which takes no
        // argument.
        testing_support::finish_readings(tab_.aging_reader);
        testing_support::finish_readings(tab_.historic_reader);
    }
    // Blocks until both reports' readings have answered, the answers left for the event loop.
    void wait_for_answers() const
    {
        // The two waits run one after the other, and their order does not matter, as the method
        // returns only when both are over. No events are sent here, so a test can look at the tab
        // between the answer and its delivery.
        tab_.aging_reader->wait_until_answered();
        tab_.historic_reader->wait_until_answered();
    }

private:
    TradeReportsTab& tab_;
};

// The Archives and the Deleted Items tab, one at a time.
class ArchiveTabsDriver {
public:
    // The type of the tab picks the constructor, and each one sets a single pointer and leaves the
    // other null.
    explicit ArchiveTabsDriver(ArchivesTab& tab) : archives_(&tab) {}
    explicit ArchiveTabsDriver(DeletedItemsTab& tab) : deleted_(&tab) {}
    // Needs a driver made from an ArchivesTab, as does archived_items; `archives_` is null in one
    // made from a DeletedItemsTab.
    QTableWidget* archives_table() const { return archives_->archives_table; }
    QVector<trade::ArchivedItem>& archived_items() const { return archives_->archived_items; }
    // The counterpart for a driver made from a DeletedItemsTab, as is deleted_items.
    QTableWidget* deleted_table() const { return deleted_->deleted_table; }
    QVector<trade::ArchivedItem>& deleted_items() const { return deleted_->deleted_items; }

private:
    // Pointers rather than references, because one of the two has nothing to refer to.
    ArchivesTab* archives_ = nullptr;
    DeletedItemsTab* deleted_ = nullptr;
};

// Covers the search box, the filter fields, the bulk action and the list itself. This tab exposes
// its reading as a bare thread pointer, so the waiting is done here and not by the shared
// finish_readings helper.
class InvoicesTabDriver {
public:
    explicit InvoicesTabDriver(InvoicesTab& tab) : tab_(tab) {}
    QLineEdit* invoice_search_input() const { return tab_.invoice_search_input; }
    QCheckBox* enable_filters_checkbox() const { return tab_.enable_filters_checkbox; }
    QWidget* filter_options_widget() const { return tab_.filter_options_widget; }
    // Dates are entered here as text in line edits, whereas the bills tab uses QDateEdit, so the
    // two need different steps in a test.
    QLineEdit* invoice_date_from() const { return tab_.invoice_date_from; }
    QLineEdit* invoice_date_to() const { return tab_.invoice_date_to; }
    QCheckBox* invoice_total_checkbox() const { return tab_.invoice_total_checkbox; }
    QComboBox* invoice_total_operator() const { return tab_.invoice_total_operator; }
    PrefixedAmountInput* invoice_total_value() const { return tab_.invoice_total_value; }
    QCheckBox* invoice_balance_checkbox() const { return tab_.invoice_balance_checkbox; }
    QComboBox* invoice_balance_operator() const { return tab_.invoice_balance_operator; }
    PrefixedAmountInput* invoice_balance_value() const { return tab_.invoice_balance_value; }
    QWidget* running_total_widget() const { return tab_.running_total_widget; }
    QLabel* running_total_label() const { return tab_.running_total_label; }
    QLabel* bulk_action_label() const { return tab_.bulk_action_label; }
    QComboBox* bulk_action_combo() const { return tab_.bulk_action_combo; }
    QTableView* invoices_table() const { return tab_.invoices_table; }
    InvoiceListModel* invoice_model() const { return tab_.invoice_model; }
    SelectAllBox* select_all_checkbox() const { return tab_.select_all_checkbox; }
    // A live reference to the tab's list. A later reading may change its contents, so take a copy
    // when comparing before and after.
    QVector<sales::InvoiceListEntry>& all_invoices() const { return tab_.all_invoices; }
    // Reads the list on a thread whatever the book's size.
    void read_in_background() const { tab_.background_reads_ = true; }
    // A thread pointer that is set counts as a reading under way, even if the thread has finished
    // and its result has not been delivered yet.
    bool reading() const { return tab_.list_thread_ != nullptr; }
    // Waits for the readings under way and shows what they read.
    void wait_for_list() const
    {
        // Loops because delivering one result may start another reading, which leaves a new thread
        // here. It ends when the tab has reset the pointer, and that happens through the calls
        // delivered below.
        while (tab_.list_thread_) {
            // Blocks until the thread has finished, so that what it posted to the tab is in the
            // queue before the next line empties it.
            tab_.list_thread_->wait();
            // Delivers only queued calls, and only those addressed to the tab; paint events and
            // the events of other objects stay in the queue. It has to run on the thread the tab
            // lives in.
            QCoreApplication::sendPostedEvents(&tab_, QEvent::MetaCall);
        }
    }

private:
    InvoicesTab& tab_;
};

// Offers the bills list with its filters, selection and reader. Like the reports driver it can
// force reading off the window, but there is one reader to wait for instead of two.
class BillsTabDriver {
public:
    explicit BillsTabDriver(BillsTab& tab) : tab_(tab) {}
    QLineEdit* bill_search_input() const { return tab_.bill_search_input; }
    QCheckBox* enable_bill_filters_checkbox() const { return tab_.enable_bill_filters_checkbox; }
    QWidget* bill_filter_panel() const { return tab_.bill_filter_panel; }
    // A QDateEdit holds a date at all times, so a test sets a QDate here and cannot type free text
    // as in the invoice filters.
    QDateEdit* bill_date_from() const { return tab_.bill_date_from; }
    QDateEdit* bill_date_to() const { return tab_.bill_date_to; }
    QCheckBox* bill_total_checkbox() const { return tab_.bill_total_checkbox; }
    QComboBox* bill_total_operator() const { return tab_.bill_total_operator; }
    DecimalSpinBox* bill_total_value() const { return tab_.bill_total_value; }
    QCheckBox* bill_balance_checkbox() const { return tab_.bill_balance_checkbox; }
    QComboBox* bill_balance_operator() const { return tab_.bill_balance_operator; }
    DecimalSpinBox* bill_balance_value() const { return tab_.bill_balance_value; }
    QPushButton* clear_bill_filters_btn() const { return tab_.clear_bill_filters_btn; }
    QLabel* bill_running_total_label() const { return tab_.bill_running_total_label; }
    QTableView* bills_table() const { return tab_.bills_table; }
    BillListModel* bill_model() const { return tab_.bill_model; }
    SelectAllBox* bill_select_all_checkbox() const { return tab_.bill_select_all_checkbox; }
    QVector<purchase::BillRow>& all_bills() const { return tab_.all_bills; }
    // The tab's own set of ids. Inserting an id twice keeps it once, and a change made here does
    // not go through the checkboxes.
    QSet<qint64>& selected_bills() const { return tab_.selected_bills; }
    purchase::BillRepairCheck& repair_check() const { return tab_.repair_check; }
    // Reads the bills on the tab's thread whatever the book's size.
    void read_off_window() const { tab_.reads_always_off_window = true; }
    // Asks the reader itself, where the invoices driver tests a thread pointer.
    bool reading() const { return tab_.bill_reader->is_pending(); }
    // Qualified for the same reason as in the reports driver: the member hides the free function
    // of that name.
    void finish_readings() const { testing_support::finish_readings(tab_.bill_reader); }
    // Blocks until the list's reading has answered, its answer left waiting for the event loop.
    void wait_for_list_answer() const { tab_.bill_reader->wait_until_answered(); }

private:
    BillsTab& tab_;
};

// The tab uses general member names such as `search_input` and `document_table`; the accessors put
// the document's name in front, so that tests for estimates and credit notes read differently.
class EstimatesTabDriver {
public:
    explicit EstimatesTabDriver(EstimatesTab& tab) : tab_(tab) {}
    QLineEdit* estimate_search_input() const { return tab_.search_input; }
    QCheckBox* enable_estimate_filters_checkbox() const { return tab_.enable_filters_checkbox; }
    QLineEdit* estimate_date_from() const { return tab_.date_from; }
    QLineEdit* estimate_date_to() const { return tab_.date_to; }
    QWidget* estimate_running_total_widget() const { return tab_.running_total_widget; }
    QLabel* estimate_running_total_label() const { return tab_.running_total_label; }
    // Read through table_cells.h; its buttons clicked through table_buttons.h.
    QTableView* estimates_table() const { return tab_.document_table; }
    // Refers to the entries the tab holds, so it stays valid only as long as the tab.
    QVector<sales::EstimateListEntry>& all_estimates() const { return tab_.all_estimates; }

private:
    EstimatesTab& tab_;
};

// Maps the same general member names as the estimates driver and adds the selection, which that
// one does not offer.
class CreditNotesTabDriver {
public:
    explicit CreditNotesTabDriver(CreditNotesTab& tab) : tab_(tab) {}
    QLineEdit* credit_note_search_input() const { return tab_.search_input; }
    QCheckBox* enable_cn_filters_checkbox() const { return tab_.enable_filters_checkbox; }
    QLineEdit* cn_date_from() const { return tab_.date_from; }
    QLineEdit* cn_date_to() const { return tab_.date_to; }
    QWidget* cn_running_total_widget() const { return tab_.running_total_widget; }
    QLabel* cn_running_total_label() const { return tab_.running_total_label; }
    // Read through table_cells.h; its buttons clicked through table_buttons.h.
    QTableView* credit_notes_table() const { return tab_.document_table; }
    // Ids of the selected notes, held by the tab and open to change by a test.
    QSet<qint64>& selected_credit_notes() const { return tab_.selected_credit_notes; }
    QVector<sales::CreditNoteListEntry>& all_credit_notes() const { return tab_.all_credit_notes; }

private:
    CreditNotesTab& tab_;
};

// Exposes no list, only the search box and the table, so a test sees the orders through the
// table's model.
class PurchaseOrdersTabDriver {
public:
    explicit PurchaseOrdersTabDriver(PurchaseOrdersTab& tab) : tab_(tab) {}
    QLineEdit* po_search_input() const { return tab_.po_search_input; }
    QTableView* po_table() const { return tab_.po_table; }

private:
    PurchaseOrdersTab& tab_;
};

// As with purchase orders, the rows are read from the table and narrowed by typing into the search
// box.
class DebitNotesTabDriver {
public:
    explicit DebitNotesTabDriver(DebitNotesTab& tab) : tab_(tab) {}
    QLineEdit* debit_note_search_input() const { return tab_.debit_note_search_input; }
    QTableView* debit_notes_table() const { return tab_.debit_notes_table; }

private:
    DebitNotesTab& tab_;
};

// The overload is chosen by the declared type of the argument, so a tab held as a plain QWidget
// has to be cast first. Taking a non-const reference rules out temporaries, which would leave the
// driver pointing at a destroyed tab.
inline TradeLedgerPageDriver drive(TradeLedgerPage& page) { return TradeLedgerPageDriver(page); }
inline PartyTabDriver drive(PartyTab& tab) { return PartyTabDriver(tab); }
inline TradeReportsTabDriver drive(TradeReportsTab& tab) { return TradeReportsTabDriver(tab); }
// This overload and the next return the same driver class; which of its accessors may be called
// depends on the tab passed in.
inline ArchiveTabsDriver drive(ArchivesTab& tab) { return ArchiveTabsDriver(tab); }
inline ArchiveTabsDriver drive(DeletedItemsTab& tab) { return ArchiveTabsDriver(tab); }
inline InvoicesTabDriver drive(InvoicesTab& tab) { return InvoicesTabDriver(tab); }
inline BillsTabDriver drive(BillsTab& tab) { return BillsTabDriver(tab); }
inline EstimatesTabDriver drive(EstimatesTab& tab) { return EstimatesTabDriver(tab); }
inline CreditNotesTabDriver drive(CreditNotesTab& tab) { return CreditNotesTabDriver(tab); }
inline PurchaseOrdersTabDriver drive(PurchaseOrdersTab& tab) { return PurchaseOrdersTabDriver(tab); }
// A new tab needs its driver class and one more overload here, kept `inline` because several test
// files may include this header.
inline DebitNotesTabDriver drive(DebitNotesTab& tab) { return DebitNotesTabDriver(tab); }

}  // namespace testing_support
