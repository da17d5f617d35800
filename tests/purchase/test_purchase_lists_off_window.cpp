/*
 * Runs two tests twice, with direct and with threaded readings, against ten bills chosen for their
 * awkward balances, dates and states. The fixture's constructor fixes today's date, writes the
 * bills, payments and notes, and only then opens the page. How a tab reads is picked before it
 * comes to the front, because showing it starts the reading; a threaded run must then finish its
 * readings before rows can be compared. Expected rows are literal text shared by both runs, so
 * changing one bill or the dollar rate shifts several totals at once.
 */
#include "core/app_clock.h"
#include "storage/database.h"
#include "support/dialog_driver.h"
#include "support/ledger_tab_drivers.h"
#include "support/purchase_page_fixture.h"
#include "support/table_cells.h"
#include "support/trade_reports_steps.h"
#include "widgets/aged_report.h"
#include "widgets/decimal_spin_box.h"
#include "windows/purchase_ledger/bill_list_model.h"
#include "windows/purchase_ledger/bills_tab.h"
#include "windows/purchase_ledger/creditors_reports_tab.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::PurchaseBook;
using testing_support::retype;

namespace {

// Overdue days are counted from this date: BILL000001, due 31 March, is 91 days late on 30 June,
// which puts it just inside "Over 90 Days".
const QDate kToday(2025, 6, 30);

// The Bills tab and the creditors reports show the same rows and figures whether they are read
// on the window's thread or, as on a large book, on a thread of their own (the parameter).
class PurchaseListsOffWindowTest : public testing_support::PurchasePageFixture,
                                   public ::testing::WithParamInterface<bool> {
protected:
    PurchaseListsOffWindowTest()
    {
        // The clock is fixed before the page opens, since ages and overdue states follow from it.
        app_clock::set_now_function([] { return QDateTime(kToday, QTime(12, 0)); });
        // The rate starts before the first dollar bill, so dollar amounts convert at 0.8: $45.50
        // gives £36.40.
        book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-01-01"), 0.8);
        const qint64 bank = book.add_bank_account(QStringLiteral("Current"), PurchaseBook::current_account());
        // Returns the new bill's id, so a payment can be hung on it in the same expression. The
        // due date is written afterwards as plain text, which is what lets the value "soon" in.
        const auto bill = [this](const QString& number, qint64 supplier, const QString& date, const QString& due,
                                 double amount, const QString& currency = QStringLiteral("GBP"),
                                 const QString& status = QStringLiteral("Outstanding")) {
            const qint64 id = book.add_bill(number, supplier, date, {{PurchaseBook::rent(), 1, amount}}, currency, status);
            db().execute(QStringLiteral("UPDATE purchase_bills SET due_date = ? WHERE id = ?"), {due, id});
            return id;
        };
        // Partly paid and overdue; in dollars, partly paid; paid with an applied note; a draft
        // and a deleted note that do not count; overpaid; a penny; converted from an order;
        // archived; a draft; an unreadable due date; two of one date, kept in id order.
        book.add_payment(bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-03-01"),
                              QStringLiteral("2025-03-31"), 20.0),
                         QStringLiteral("PAY-00001"), QStringLiteral("2025-04-10"), 5.0, bank);
        // The last argument is the payment's own exchange rate: $30 counts as £24 in the paid
        // total, and the remaining $70 as £56 in the reports.
        book.add_payment(bill(QStringLiteral("BILL000002"), usd, QStringLiteral("2025-02-01"),
                              QStringLiteral("2025-06-15"), 100.0, QStringLiteral("USD")),
                         QStringLiteral("PAY-00002"), QStringLiteral("2025-05-20"), 30.0, bank, 0.8);
        const qint64 noted = bill(QStringLiteral("BILL000003"), gbp, QStringLiteral("2025-01-10"),
                                  QStringLiteral("2025-02-09"), 50.0);
        // 40 paid and 10 credited settle the 50 exactly, which the list shows as Paid/DN with a
        // balance of £0.00.
        book.add_payment(noted, QStringLiteral("PAY-00003"), QStringLiteral("2025-02-01"), 40.0, bank);
        book.add_debit_note(noted, QStringLiteral("DN-00001"), QStringLiteral("2025-02-02"), 10.0, PurchaseBook::rent());
        const qint64 unnoted = bill(QStringLiteral("BILL000004"), gbp, QStringLiteral("2025-04-01"),
                                    QStringLiteral("2025-05-01"), 30.0);
        book.add_debit_note(unnoted, QStringLiteral("DN-00002"), QStringLiteral("2025-04-02"), 10.0,
                            PurchaseBook::rent(), QStringLiteral("Draft"));
        // This note has the status Applied, so only its deletion keeps it out; counted, it would
        // bring the balance down from £30.00 to £25.00.
        book.add_debit_note(unnoted, QStringLiteral("DN-00003"), QStringLiteral("2025-04-03"), 5.0,
                            PurchaseBook::rent(), QStringLiteral("Applied"), true);
        // 17 paid on a bill of 12 leaves -£5.00. The overpayment is kept as a negative balance and
        // lowers the aged totals; it is not cut off at zero.
        book.add_payment(bill(QStringLiteral("BILL000005"), gbp, QStringLiteral("2025-05-01"),
                              QStringLiteral("2025-05-31"), 12.0),
                         QStringLiteral("PAY-00004"), QStringLiteral("2025-05-02"), 17.0, bank);
        bill(QStringLiteral("BILL000006"), gbp, QStringLiteral("2025-05-01"), QStringLiteral("2025-05-31"), 0.01);
        const qint64 converted = bill(QStringLiteral("BILL000007"), usd, QStringLiteral("2025-06-01"),
                                      QStringLiteral("2099-01-01"), 45.5, QStringLiteral("USD"));
        // The link is written in both directions. The order needs the bill's id and the bill the
        // order's, so the bill is made first and completed by the UPDATE. The list shows the link
        // as an arrow and the order's number.
        const qint64 order = book.add_purchase_order(QStringLiteral("PO000001"), usd, QStringLiteral("2025-05-01"),
                                                     QStringLiteral("Converted"), converted);
        db().execute(QStringLiteral("UPDATE purchase_bills SET converted_from_po_id = ? WHERE id = ?"),
                     {order, converted});
        bill(QStringLiteral("BILL000008"), gbp, QStringLiteral("2025-06-01"), QStringLiteral("2099-01-01"), 1234.56,
             QStringLiteral("GBP"), QStringLiteral("Archived"));
        bill(QStringLiteral("BILL000009"), usd, QStringLiteral("2025-06-01"), QStringLiteral("2099-01-01"), 7.0,
             QStringLiteral("USD"), QStringLiteral("Draft"));
        bill(QStringLiteral("BILL000010"), gbp, QStringLiteral("2025-02-01"), QStringLiteral("soon"), 99.0);
        open_page();
        page->resize(1200, 800);
        page->show();
    }
    // The clock function is global and would outlast the fixture, leaving later tests in the same
    // process in June 2025.
    ~PurchaseListsOffWindowTest() override { app_clock::set_now_function({}); }

    bool off_window() const { return GetParam(); }

    // The Bills tab shown and its list read, on its thread when the parameter says.
    testing_support::BillsTabDriver bills()
    {
        const testing_support::BillsTabDriver tab = drive(page->bills_tab());
        if (off_window())
            tab.read_off_window();
        // Index 1 is the Bills tab. The way of reading has to be chosen above, since this change
        // of tab starts the reading.
        drive(*page).tabs()->setCurrentIndex(1);
        if (off_window()) {
            EXPECT_TRUE(tab.reading());
            EXPECT_EQ(tab.bill_model()->rowCount(), 0) << "nothing shows until the thread answers";
            tab.finish_readings();
        }
        // Holds for both runs: a direct reading is over once the tab has changed, a threaded one
        // after finish_readings().
        EXPECT_FALSE(tab.reading());
        return tab;
    }

    // Only chooses how the reports are read. The test shows the tab itself, which starts a
    // reading, and then calls answer().
    testing_support::TradeReportsTabDriver reports()
    {
        const testing_support::TradeReportsTabDriver tab = drive(page->reports_tab());
        if (off_window())
            tab.read_off_window();
        return tab;
    }

    // Finishes the reports' readings when they are on their threads.
    void answer(const testing_support::TradeReportsTabDriver& tab)
    {
        // Called after each step that starts a reading. A threaded run insists that one is under
        // way, so a step that read nothing fails here and not later on old rows.
        if (off_window()) {
            EXPECT_TRUE(tab.reading());
            tab.finish_readings();
        }
        EXPECT_FALSE(tab.reading());
    }

    // Turns the shown rows into one string each, from the display text, so the format of dates and
    // money is compared too. Column 0 is left out. Empty cells keep their separators, hence the
    // bare tail of the expected rows.
    static QStringList model_rows(const QAbstractItemModel* model)
    {
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 1; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            rows << cells.join(QLatin1String(" | "));
        }
        return rows;
    }

};

// Rows run by bill date, so BILL000003 of 10 January comes first. Amounts stay in each bill's own
// currency here, and the due date "soon" is shown as it stands without making its bill overdue.
TEST_P(PurchaseListsOffWindowTest, TheBillsTabShowsTheSameRowsFiltersAndTicks)
{
    const testing_support::BillsTabDriver tab = bills();
    EXPECT_EQ(model_rows(tab.bill_model()),
              QStringList({
                  "1 | BILL000003 | SUP001 - Acme Supplies | 10/01/2025 | 09/02/2025 | £50.00 | £0.00 | Paid/DN |  | ",
                  "2 | BILL000002 | SUP002 - Yankee Parts | 01/02/2025 | 15/06/2025 | $100.00 | $70.00 | Partially Paid (Overdue) |  | ",
                  "3 | BILL000010 | SUP001 - Acme Supplies | 01/02/2025 | soon | £99.00 | £99.00 | Outstanding |  | ",
                  "4 | BILL000001 | SUP001 - Acme Supplies | 01/03/2025 | 31/03/2025 | £20.00 | £15.00 | Partially Paid (Overdue) |  | ",
                  "5 | BILL000004 | SUP001 - Acme Supplies | 01/04/2025 | 01/05/2025 | £30.00 | £30.00 | Overdue |  | ",
                  "6 | BILL000005 | SUP001 - Acme Supplies | 01/05/2025 | 31/05/2025 | £12.00 | -£5.00 | Paid |  | ",
                  "7 | BILL000006 | SUP001 - Acme Supplies | 01/05/2025 | 31/05/2025 | £0.01 | £0.01 | Overdue |  | ",
                  "8 | BILL000007 | SUP002 - Yankee Parts | 01/06/2025 | 01/01/2099 | $45.50 | $45.50 | Outstanding ← PO000001 |  | ",
                  "9 | BILL000008 | SUP001 - Acme Supplies | 01/06/2025 | 01/01/2099 | £1,234.56 | £1,234.56 | Archived |  | ",
                  "10 | BILL000009 | SUP002 - Yankee Parts | 01/06/2025 | 01/01/2099 | $7.00 | $7.00 | Draft |  | ",
              }));

    // A search, then the balance filter, each on what was read.
    retype(tab.bill_search_input(), QStringLiteral("yankee"));
    // Yankee Parts has BILL000002, BILL000007 and BILL000009. The search is cleared next, so the
    // balance filter works on all ten bills.
    EXPECT_EQ(tab.bill_model()->rowCount(), 3);
    tab.bill_search_input()->clear();
    tab.bill_balance_checkbox()->setChecked(true);
    tab.bill_balance_operator()->setCurrentText(QStringLiteral(">"));
    tab.bill_balance_value()->setValue(50.0);
    // Above 50 are the balances $70.00, £99.00 and £1,234.56.
    EXPECT_EQ(model_rows(tab.bill_model()).size(), 3) << model_rows(tab.bill_model()).join('\n').toStdString();

    // Every shown row ticked: the strip's figures in pounds.
    tab.bill_balance_checkbox()->setChecked(false);
    // Both filters are off again, so the select-all box reaches all ten bills.
    tab.bill_select_all_checkbox()->setChecked(true);
    EXPECT_EQ(tab.selected_bills().size(), 10);
    // The dollar bills, 152.50 in all, count as £122.00 of the total. Paid is 5 + 24 + 40 + 17 =
    // 86, with the $30 payment taken at 0.8, and the balance is 1567.57 - 86 - 10 = 1471.57.
    EXPECT_EQ(tab.bill_running_total_label()->text(),
              QStringLiteral("Selected: 10 bill(s) | Total: £1,567.57 | Paid: £86.00 | Debit Notes: £10.00 | "
                             "Balance: £1,471.57"));
}

// Goes through the aged report, the drill-down from its total and the historic report. All their
// figures are in pounds, with dollar bills converted.
TEST_P(PurchaseListsOffWindowTest, TheCreditorsReportsShowTheSameFiguresAndDrillDowns)
{
    const testing_support::TradeReportsTabDriver tab = reports();
    drive(*page).tabs()->setCurrentIndex(drive(*page).tabs()->count() - 1);
    answer(tab);
    // After the name come current, the four overdue bands and the total. For Yankee Parts, current
    // is 36.40 + 5.60 = 42.00. The settled BILL000003, the penny of BILL000006 and BILL000010 with
    // its unreadable due date are in none of the figures.
    EXPECT_EQ(testing_support::row_lines(tab.aging_table()),
              QStringList({
                  "SUP001 - Acme Supplies | £1,234.56 | -£5.00 | £30.00 | £0.00 | £15.00 | £1,274.56",
                  "SUP002 - Yankee Parts | £42.00 | £56.00 | £0.00 | £0.00 | £0.00 | £98.00",
                  "TOTAL | £1,276.56 | £51.00 | £30.00 | £0.00 | £15.00 | £1,372.56",
              }));
    // Column 6 is the total column, so this cell stands for every supplier and every age, and its
    // drill-down lists all the bills behind the report.
    const int total_row = testing_support::row_of(tab.aging_table(), QStringLiteral("TOTAL"));
    const testing_support::AgedDrillDownSeen seen =
        testing_support::double_click_aged_cell(page->reports_tab(), dialogs, total_row, 6);
    EXPECT_EQ(seen.title, QStringLiteral("All Outstanding Bills"));
    // These seven balances add up to the £1,372.56 of the cell that was clicked. Bills are grouped
    // by supplier, which is why BILL000002 follows BILL000008.
    EXPECT_EQ(seen.row_lines(), QStringList({
                          "BILL000001 | 01/03/2025 | 31/03/2025 | £15.00 | 91 | Over 90 Days",
                          "BILL000004 | 01/04/2025 | 01/05/2025 | £30.00 | 60 | 31-60 Days",
                          "BILL000005 | 01/05/2025 | 31/05/2025 | -£5.00 | 30 | 1-30 Days",
                          "BILL000008 | 01/06/2025 | 01/01/2099 | £1,234.56 | 0 | Current",
                          "BILL000002 | 01/02/2025 | 15/06/2025 | £56.00 | 15 | 1-30 Days",
                          "BILL000007 | 01/06/2025 | 01/01/2099 | £36.40 | 0 | Current",
                          "BILL000009 | 01/06/2025 | 01/01/2099 | £5.60 | 0 | Current",
                      }));

    // Showing the historic report starts a reading of its own, which is finished before the date
    // is changed.
    tab.reports_sub_tabs()->setCurrentIndex(1);
    answer(tab);
    retype(tab.historic_date_input(), QStringLiteral("30/04/2025"));
    // Reads again for the typed date, so a second answer() is needed before the table is compared.
    page->reports_tab().load_historic_creditors_report();
    answer(tab);
    // The position as it stood on 30 April. BILL000001 is down to 15 by its payment of 10 April
    // and is 30 days late. BILL000002 is still the full $100, or £80, because its payment came on
    // 20 May. BILL000004 falls due a day later, so it shows 0 days. BILL000003 was already settled
    // in February.
    EXPECT_EQ(testing_support::row_lines(tab.historic_table()),
              QStringList({
                  "SUP001 - Acme Supplies | BILL000004 | 01/04/2025 | 01/05/2025 | £30.00 |  | 0",
                  "SUP001 - Acme Supplies | BILL000001 | 01/03/2025 | 31/03/2025 | £15.00 | 10/04/2025 | 30",
                  "SUP002 - Yankee Parts | BILL000002 | 01/02/2025 | 15/06/2025 | £80.00 |  | 0",
                  "TOTAL |  |  |  | £125.00 |  | ",
              }));
}

INSTANTIATE_TEST_SUITE_P(WindowAndThread, PurchaseListsOffWindowTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the runs in the test output, so a failure tells which way of
                             // reading broke.
                             return info.param ? "OffTheWindow" : "OnTheWindow";
                         });

}  // namespace
