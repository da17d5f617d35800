/*
 * Seeds a small sales book under a fixed clock, opens the sales ledger page on it and compares the
 * debtors reports, row by row as text, with literal figures. The test runs once with the reading
 * done on the window's thread and once on threads of its own, and both runs are held to the same
 * rows, so a difference between the two ways fails one of them. The constructor does the seeding;
 * the test then asks for a report, settles it through answer() and only after that reads the
 * table.
 */
#include "core/app_clock.h"
#include "storage/database.h"
#include "support/dialog_driver.h"
#include "support/ledger_tab_drivers.h"
#include "support/sales_book.h"
#include "support/scripted_user_interaction.h"
#include "support/table_cells.h"
#include "support/trade_reports_steps.h"
#include "windows/sales_ledger/debtors_reports_tab.h"
#include "windows/sales_ledger/sales_ledger_page.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

using testing_support::drive;
using testing_support::SalesBook;
using Line = testing_support::SalesBook::InvoiceLine;

namespace {

// Days overdue are counted up to this date: an invoice due 31/05/2025 is 30 days late and one due
// 31/03/2025 is 91.
const QDate kToday(2025, 6, 30);

// The debtors reports show the same figures whether worked out on the window's thread or, as on
// a large book, on a thread of their own (the parameter).
class DebtorsReportsOffWindowTest : public ::testing::TestWithParam<bool> {
protected:
    DebtorsReportsOffWindowTest()
    {
        // The clock is fixed before the page is built, so the page starts out on the test's date.
        app_clock::set_now_function([] { return QDateTime(kToday, QTime(12, 0)); });
        book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-01-01"), 0.85);
        const qint64 acme = book.add_customer(QStringLiteral("C001"), QStringLiteral("Acme"));
        const qint64 zenith = book.add_customer(QStringLiteral("C002"), QStringLiteral("Zenith"), QStringLiteral("EUR"));
        const auto invoice = [this](const QString& number, qint64 customer, const QString& date, const QString& due,
                                    double amount, const QString& currency = QStringLiteral("GBP"), double rate = 1.0,
                                    const QString& status = QStringLiteral("Invoiced")) {
            const qint64 id = book.add_invoice(number, customer, date, {Line{SalesBook::sales(), 1.0, amount}}, currency,
                                               rate, status);
            // add_invoice is given no due date, so it is written straight to the row; the ageing
            // depends on it.
            book.db().execute(QStringLiteral("UPDATE sales_invoices SET due_date = ? WHERE id = ?"), {due, id});
            return id;
        };
        // Partly received; in euros at a stored rate with a receipt; credited, with a draft and
        // a deleted note; half a penny left; a draft no journal posts; overdue by 91 days.
        book.add_receipt(invoice(QStringLiteral("INV-00001"), acme, QStringLiteral("2025-05-01"),
                                 QStringLiteral("2025-05-31"), 300.0),
                         QStringLiteral("RCP-00001"), QStringLiteral("2025-04-20"), 100.0);
        // 1,000 less 400 received leaves 600 euros, which at 0.85 is £510.00. Due on the fixed day
        // itself, it is 0 days late and counts as Current.
        book.add_receipt(invoice(QStringLiteral("INV-00002"), zenith, QStringLiteral("2025-03-01"),
                                 QStringLiteral("2025-06-30"), 1000.0, QStringLiteral("EUR"), 0.85),
                         QStringLiteral("RCP-00002"), QStringLiteral("2025-05-15"), 400.0, QStringLiteral("EUR"));
        const qint64 credited = invoice(QStringLiteral("INV-00003"), acme, QStringLiteral("2025-02-01"),
                                        QStringLiteral("2025-03-01"), 80.0);
        // Only this note counts: 80 less 30 leaves the £50.00 that both reports expect.
        book.add_credit_note(credited, QStringLiteral("CN-00001"), QStringLiteral("2025-02-10"), 30.0);
        book.add_credit_note(credited, QStringLiteral("CN-00002"), QStringLiteral("2025-02-11"), 20.0,
                             QStringLiteral("Draft"));
        book.add_credit_note(credited, QStringLiteral("CN-00003"), QStringLiteral("2025-02-12"), 10.0,
                             QStringLiteral("Applied"), QStringLiteral("GBP"), true);
        // 10.005 less 10 leaves 0.005, and neither report expects a row for it.
        book.add_receipt(invoice(QStringLiteral("INV-00004"), acme, QStringLiteral("2025-04-01"),
                                 QStringLiteral("2025-05-01"), 10.005),
                         QStringLiteral("RCP-00003"), QStringLiteral("2025-04-02"), 10.0);
        invoice(QStringLiteral("INV-00005"), zenith, QStringLiteral("2025-06-01"), QStringLiteral("2025-07-01"), 55.0,
                QStringLiteral("GBP"), 1.0, QStringLiteral("Draft"));
        invoice(QStringLiteral("INV-00006"), zenith, QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"), 42.0);
        page = std::make_unique<SalesLedgerPage>(book.shared(), nullptr);
        page->resize(1200, 800);
        page->show();
    }
    // The clock function outlives the fixture, so it is cleared for whatever test runs next.
    ~DebtorsReportsOffWindowTest() override { app_clock::set_now_function({}); }

    // The reports tab's reading finished, when it runs on the threads.
    void answer(const testing_support::TradeReportsTabDriver& tab)
    {
        // In the threaded run the reading must still be open here, which shows that it was not
        // done on the window's thread. It has to be finished before a table is looked at.
        if (GetParam()) {
            EXPECT_TRUE(tab.reading());
            tab.finish_readings();
        }
        EXPECT_FALSE(tab.reading());
    }


    SalesBook book;
    testing_support::ScriptedUserInteraction ui;
    testing_support::ModalDialogDrivers dialogs;
    // Declared last and so destroyed first, while the book and the scripted answers still exist.
    std::unique_ptr<SalesLedgerPage> page;
};

TEST_P(DebtorsReportsOffWindowTest, TheAgedAndHistoricTablesShowTheSameFigures)
{
    const testing_support::TradeReportsTabDriver tab = drive(page->reports_tab());
    // Chosen before the tab is shown, because showing it starts the first reading.
    if (GetParam())
        tab.read_off_window();
    // Relies on the reports tab being the last one on the page.
    drive(*page).tabs()->setCurrentIndex(drive(*page).tabs()->count() - 1);
    answer(tab);
    EXPECT_EQ(testing_support::row_lines(tab.aging_table()), QStringList({
                                                 "C001 - Acme | £0.00 | £200.00 | £0.00 | £0.00 | £50.00 | £250.00",
                                                 "C002 - Zenith | £510.00 | £0.00 | £0.00 | £0.00 | £42.00 | £552.00",
                                                 "TOTAL | £510.00 | £200.00 | £0.00 | £0.00 | £92.00 | £802.00",
                                             }));
    const int total_row = testing_support::row_of(tab.aging_table(), QStringLiteral("TOTAL"));
    // Column 6 holds the row's total, so on the TOTAL row the double click lists both customers'
    // invoices of every age: 200 + 50 + 510 + 42 = 802.
    const testing_support::AgedDrillDownSeen seen =
        testing_support::double_click_aged_cell(page->reports_tab(), dialogs, total_row, 6);
    EXPECT_EQ(seen.row_lines(), QStringList({
                          "INV-00001 | 01/05/2025 | 31/05/2025 | £200.00 | 30 | 1-30 Days",
                          "INV-00003 | 01/02/2025 | 01/03/2025 | £50.00 | 121 | Over 90 Days",
                          "INV-00002 | 01/03/2025 | 30/06/2025 | £510.00 | 0 | Current",
                          "INV-00006 | 01/03/2025 | 31/03/2025 | £42.00 | 91 | Over 90 Days",
                      }));

    // Turning to the historic reports starts a reading of its own. It is settled before the date
    // is retyped, so the last answer() deals with the new date's reading alone.
    tab.reports_sub_tabs()->setCurrentIndex(1);
    answer(tab);
    testing_support::retype(tab.historic_date_input(), QStringLiteral("30/04/2025"));
    page->reports_tab().load_historic_debtors_report();
    answer(tab);
    // At 30/04/2025 INV-00001 is not yet raised and the receipt of 15/05 not yet taken, so
    // INV-00002 stands at 1,000 x 0.85 = £850.00. The last column counts days past the due date
    // and is negative before it: due 30/06 gives -61.
    EXPECT_EQ(testing_support::row_lines(tab.historic_table()),
              QStringList({
                  "C002 - Zenith | INV-00002 | 01/03/2025 | 30/06/2025 | £850.00 | None | -61",
                  "C002 - Zenith | INV-00006 | 01/03/2025 | 31/03/2025 | £42.00 | None | 30",
                  "C001 - Acme | INV-00003 | 01/02/2025 | 01/03/2025 | £50.00 | None | 60",
                  "TOTAL |  |  |  | £942.00 |  | ",
              }));
}

INSTANTIATE_TEST_SUITE_P(WindowAndThread, DebtorsReportsOffWindowTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Becomes the end of the test's name, so a failure tells which of the
                             // two ways broke.
                             return info.param ? "OffTheWindow" : "OnTheWindow";
                         });

}  // namespace
