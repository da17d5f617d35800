#include "core/app_clock.h"
#include "services/sales/invoice_journal.h"
#include "support/dialog_driver.h"
#include "support/ledger_tab_drivers.h"
#include "support/sales_book.h"
#include "support/scripted_user_interaction.h"
#include "support/tab_widgets.h"
#include "support/table_cells.h"
#include "support/trade_reports_steps.h"
#include "support/table_buttons.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/aged_report.h"
#include "windows/trade_ledgers/archives_tab.h"
#include "windows/sales_ledger/debtors_reports_tab.h"
#include "windows/trade_ledgers/deleted_items_tab.h"
#include "windows/sales_ledger/sales_ledger_page.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QFont>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::row_of;
using testing_support::row_texts;
using testing_support::SalesBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;
using Line = testing_support::SalesBook::InvoiceLine;
using Opened = testing_support::AgedDrillDownSeen;

namespace {

// Expected dates and ages in the tests are worked out from this day, so changing it means changing
// them: 45 days back is 16/05/2025.
const QDate kToday(2025, 6, 30);

QString day(int offset_from_today) { return kToday.addDays(offset_from_today).toString(Qt::ISODate); }

// Records the reloads of the lists that other work fills in.
class RecordingSalesPage : public SalesLedgerPage {
public:
    using SalesLedgerPage::SalesLedgerPage;
    // Logs the call and loads nothing, unlike load_invoices below, which also runs the real load.
    // The estimate and credit note lists therefore stay unfilled in these tests.
    void load_estimates() override { calls << QStringLiteral("load_estimates"); }
    void load_credit_notes() override { calls << QStringLiteral("load_credit_notes"); }
    void load_invoices() override
    {
        calls << QStringLiteral("load_invoices");
        SalesLedgerPage::load_invoices();
    }
    // Reloads in the order they happened. Any made by the base constructor are missing, since
    // virtual calls there do not reach this class.
    QStringList calls;
};

class DebtorsAndArchivesPageTest : public ::testing::Test {
protected:
    DebtorsAndArchivesPageTest()
    {
        // Set before the page is built, so whatever the page reads from the clock while it is
        // constructed already sees the fixed day.
        app_clock::set_now_function([] { return QDateTime(kToday, QTime(12, 0)); });
        acme = book.add_customer(QStringLiteral("C001"), QStringLiteral("Acme"));
        zenith = book.add_customer(QStringLiteral("C002"), QStringLiteral("Zenith"));
        page = std::make_unique<RecordingSalesPage>(book.shared(), nullptr);
        page->resize(1200, 800);
        // The tests click on table cells, which have a position to aim at once the page has a size
        // and is shown.
        page->show();
    }
    // The clock is set through a free function and not held by the fixture, so the fixed time
    // would otherwise last into later tests. This runs before the page is destroyed.
    ~DebtorsAndArchivesPageTest() override { app_clock::set_now_function({}); }

    // Makes an invoice from its due date, since that is what the ageing tests care about. The
    // invoice date is put 30 days earlier: due 2025-05-16 gives 2025-04-16. A `due` that is not an
    // ISO date would give an invalid date and an empty string.
    qint64 invoice_due(const QString& number, qint64 customer, double amount, const QString& due,
                       const QString& status = QStringLiteral("Invoiced"))
    {
        const QString date = QDate::fromString(due, Qt::ISODate).addDays(-30).toString(Qt::ISODate);
        const qint64 id =
            book.add_invoice(number, customer, date, {Line{SalesBook::sales(), 1.0, amount}}, QStringLiteral("GBP"),
                             1.0, status);
        // Writes the due date outright, so the age does not depend on how the book would have
        // worked it out.
        book.db().execute(QStringLiteral("UPDATE sales_invoices SET due_date = ? WHERE id = ?"), {due, id});
        return id;
    }

    // Inserts the estimate and its one line straight into the tables. The status is 'Sent' even
    // for a deleted one, so a restore can be checked to bring the old status back.
    qint64 estimate(const QString& number, bool deleted)
    {
        const qint64 id = book.db().execute_return_id(
            QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, total, status, "
                           "is_deleted, created_at) VALUES (?, ?, '2025-03-01', 120, 'Sent', ?, '2025-03-01 09:15:00')"),
            {number, acme, deleted ? 1 : 0});
        book.db().execute(QStringLiteral("INSERT INTO sales_estimate_lines (estimate_id, description, unit_price, total) "
                                         "VALUES (?, 'Work', 120, 120)"),
                          {id});
        return id;
    }

    void show_tab(const QString& title) { testing_support::show_tab(drive(*page).tabs(), title); }

    void show_aged_report()
    {
        show_tab(QStringLiteral("Reports"));
        // Sub-tab 0 holds the aged report and sub-tab 1 the historic one.
        drive(page->reports_tab()).reports_sub_tabs()->setCurrentIndex(0);
    }

    // The drill-down a double-click opens: its title and its rows, or nothing.
    Opened drill_down(int row, int column)
    {
        return testing_support::double_click_aged_cell(page->reports_tab(), dialogs, row, column);
    }

    SalesBook book;
    ScriptedUserInteraction ui;
    testing_support::ModalDialogDrivers dialogs;
    qint64 acme = 0;
    qint64 zenith = 0;
    // Declared last so that it is destroyed first, before the book, the scripted answers and the
    // dialog drivers.
    std::unique_ptr<RecordingSalesPage> page;
};

// ---- Aged debtors ---------------------------------------------------------------------------

TEST_F(DebtorsAndArchivesPageTest, AgedTableShowsCustomersAndTheirTotalRow)
{
    // An invoice due today still counts as current. The next, 45 days late, falls in 31-60 Days,
    // and the third, at 91 days, is just over the edge of Over 90 Days.
    invoice_due(QStringLiteral("INV-00001"), acme, 100.0, day(0));
    invoice_due(QStringLiteral("INV-00002"), acme, 1200.0, day(-45));
    invoice_due(QStringLiteral("INV-00003"), zenith, 50.0, day(-91));
    show_aged_report();

    QTableWidget* table = drive(page->reports_tab()).aging_table();
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headers, QStringList({"Customer", "Current", "1-30 Days", "31-60 Days", "61-90 Days", "Over 90 Days",
                                    "Total"}));
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(row_texts(table, row_of(table, QStringLiteral("C001 - Acme"))),
              QStringList({"C001 - Acme", "£100.00", "£0.00", "£1,200.00", "£0.00", "£0.00", "£1,300.00"}));
    // Each total adds up its column, so the row ends in 1,300.00 + 50.00 = £1,350.00.
    EXPECT_EQ(row_texts(table, row_of(table, QStringLiteral("TOTAL"))),
              QStringList({"TOTAL", "£100.00", "£0.00", "£1,200.00", "£0.00", "£50.00", "£1,350.00"}));
    EXPECT_TRUE(table->item(row_of(table, QStringLiteral("TOTAL")), 1)->font().bold());

    QTest::keyClicks(drive(page->reports_tab()).aging_search_input(), QStringLiteral("zen"));
    // Zenith and the TOTAL row remain, and the total is worked out again from the rows shown:
    // £50.00, not £1,350.00.
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(row_texts(table, row_of(table, QStringLiteral("TOTAL"))).last(), QStringLiteral("£50.00"));
    // The keys are added to the text already there, making "zenxx". With no customer left, the
    // TOTAL row goes as well.
    QTest::keyClicks(drive(page->reports_tab()).aging_search_input(), QStringLiteral("xx"));
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.transcript().toStdString();
}

TEST_F(DebtorsAndArchivesPageTest, DrillDownListsTheInvoicesBehindTheCellWhateverTheSorting)
{
    invoice_due(QStringLiteral("INV-00001"), acme, 100.0, day(0));
    invoice_due(QStringLiteral("INV-00002"), acme, 200.0, day(-45));
    invoice_due(QStringLiteral("INV-00003"), acme, 300.0, day(-120));
    invoice_due(QStringLiteral("INV-00004"), zenith, 50.0, day(-91));
    show_aged_report();
    QTableWidget* table = drive(page->reports_tab()).aging_table();

    // Runs the same drill-downs before and after sorting by the Total column. A lookup tied to the
    // original row positions would pass the first round and could open the wrong customer in the
    // second.
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted);
        if (sorted)
            table->sortItems(6, Qt::AscendingOrder);
        // Rows are looked up by their text each time, because sorting moves them. Column 3 is the
        // 31-60 Days bucket.
        const Opened bucket = drill_down(row_of(table, QStringLiteral("C001 - Acme")), 3);
        EXPECT_EQ(bucket.title, QStringLiteral("Days 31 60 Invoices for C001 - Acme"));
        ASSERT_EQ(bucket.rows.size(), 1);
        // The invoice date, the due date 30 days later, the amount, the days overdue and the
        // bucket: from 16/05/2025 to 30/06/2025 is 45 days.
        EXPECT_EQ(bucket.rows.first(),
                  QStringList({"INV-00002", "16/04/2025", "16/05/2025", "£200.00", "45", "31-60 Days"}));

        // On the TOTAL row a bucket gathers invoices across customers, here one of Acme's and one
        // of Zenith's.
        const Opened all_over_90 = drill_down(row_of(table, QStringLiteral("TOTAL")), 5);
        EXPECT_EQ(all_over_90.title, QStringLiteral("All Over 90 Invoices"));
        ASSERT_EQ(all_over_90.rows.size(), 2);
        EXPECT_EQ(all_over_90.rows[0].first(), QStringLiteral("INV-00003"));
        EXPECT_EQ(all_over_90.rows[1].first(), QStringLiteral("INV-00004"));

        EXPECT_EQ(drill_down(row_of(table, QStringLiteral("C001 - Acme")), 6).title,
                  QStringLiteral("Invoices for C001 - Acme"));
        // The Total column spans the buckets, so all four invoices are listed, the one due today
        // included.
        EXPECT_EQ(drill_down(row_of(table, QStringLiteral("TOTAL")), 6).rows.size(), 4);
    }

    // The TOTAL row under a search lists the customers shown only.
    QTest::keyClicks(drive(page->reports_tab()).aging_search_input(), QStringLiteral("acme"));
    const Opened shown = drill_down(row_of(table, QStringLiteral("TOTAL")), 6);
    EXPECT_EQ(shown.title, QStringLiteral("All Outstanding Invoices"));
    // Acme has three invoices; Zenith's is filtered out along with its row.
    EXPECT_EQ(shown.rows.size(), 3);

    // A zero bucket says so; the first column opens nothing.
    ASSERT_TRUE(ui.messages().isEmpty()) << ui.transcript().toStdString();
    // Column 2 is 1-30 Days, where Acme owes nothing, so a message appears in place of the dialog.
    EXPECT_FALSE(drill_down(row_of(table, QStringLiteral("C001 - Acme")), 2).opened);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("No Invoices"),
                       QStringLiteral("No invoices found for this selection.")));
    EXPECT_FALSE(drill_down(row_of(table, QStringLiteral("C001 - Acme")), 0).opened);
    // Still the one message from the zero bucket: the click on the name column neither opened a
    // dialog nor said anything.
    EXPECT_EQ(ui.messages().size(), 1);
}

// ---- Historic debtors ------------------------------------------------------------------------

TEST_F(DebtorsAndArchivesPageTest, HistoricReportAsOfADate)
{
    const QString pounds = QStringLiteral("GBP");
    const QString invoiced = QStringLiteral("Invoiced");
    const qint64 early = book.add_invoice(QStringLiteral("INV-00001"), acme, QStringLiteral("2024-12-01"),
                                          {Line{SalesBook::sales(), 1.0, 300.0}}, pounds, 1.0, invoiced);
    // Dated after the day the report asks about, so on 31/12/2024 the invoice is still owed in
    // full, 300.00 and not 200.00.
    book.add_receipt(early, QStringLiteral("RCP-00001"), QStringLiteral("2025-01-10"), 100.0);
    book.add_invoice(QStringLiteral("INV-00002"), zenith, QStringLiteral("2024-12-20"),
                     {Line{SalesBook::sales(), 1.0, 75.0}}, pounds, 1.0, invoiced);
    show_tab(QStringLiteral("Reports"));
    drive(page->reports_tab()).reports_sub_tabs()->setCurrentIndex(1);
    QTableView* table = drive(page->reports_tab()).historic_table();

    testing_support::retype(drive(page->reports_tab()).historic_date_input(), QStringLiteral("31/12/2024"));
    // Typing the date is not relied on to load the report; Return asks for it.
    QTest::keyClick(drive(page->reports_tab()).historic_date_input(), Qt::Key_Return);
    ASSERT_EQ(table->model()->rowCount(), 3);
    // The last column counts days past due and goes negative before then: due 19/01/2025, seen
    // from 31/12/2024, is -19.
    EXPECT_EQ(row_texts(table, 0),
              QStringList({"C002 - Zenith", "INV-00002", "20/12/2024", "19/01/2025", "£75.00", "None", "-19"}));
    EXPECT_EQ(testing_support::cell_colour(table, 0, 6), QColor(Qt::darkGreen));
    EXPECT_EQ(row_texts(table, 1),
              QStringList({"C001 - Acme", "INV-00001", "01/12/2024", "31/12/2024", "£300.00", "None", "0"}));
    // Due on the very day of the report, so 0 days: neither early, which is green, nor late.
    EXPECT_EQ(testing_support::cell_colour(table, 1, 6), QColor(Qt::black));
    EXPECT_EQ(row_texts(table, 2), QStringList({"TOTAL", "", "", "", "£375.00", "", ""}));
    EXPECT_TRUE(table->model()->index(2, 3).data(Qt::FontRole).value<QFont>().bold());

    QTest::keyClicks(drive(page->reports_tab()).historic_search_input(), QStringLiteral("nobody"));
    // When nothing matches, one placeholder row takes the place of the invoices and the total, and
    // its text spans all seven columns.
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(testing_support::cell_text(table, 0, 0), QStringLiteral("No data to report"));
    EXPECT_EQ(table->columnSpan(0, 0), 7);
    drive(page->reports_tab()).historic_search_input()->clear();
    EXPECT_EQ(table->model()->rowCount(), 3);
    // The span has to be undone when the rows return, or the first customer's cell would go on
    // covering the rest of its row.
    EXPECT_EQ(table->columnSpan(0, 0), 1);

    // An incomplete date does nothing; an impossible one is refused; neither redraws.
    testing_support::expect_as_of_dates_checked(page->reports_tab(), ui, [this] {
        // The check is given this as its way of asking for the report, the same Return key a user
        // would press in the date field.
        QTest::keyClick(drive(page->reports_tab()).historic_date_input(), Qt::Key_Return);
    });
    EXPECT_EQ(table->model()->rowCount(), 3);
}

// ---- Archives and deleted items ---------------------------------------------------------------

TEST_F(DebtorsAndArchivesPageTest, AnImpossibleAsOfDateIsAnsweredOnce)
{
    show_tab(QStringLiteral("Reports"));
    drive(page->reports_tab()).reports_sub_tabs()->setCurrentIndex(1);
    testing_support::expect_impossible_as_of_date_answered_once(page->reports_tab(), ui);
    // Asking again with "Load Report" is answered again.
    page->reports_tab().load_historic_debtors_report();
    // One warning from the check above and one from this call, so the earlier refusal does not
    // silence a new request.
    EXPECT_EQ(ui.calls_of(Kind::Warning).size(), 2);
}

// Amounts sort by value, not as text ("£1,000.00" is not below "£9.00"), and TOTAL stays last.
TEST_F(DebtorsAndArchivesPageTest, AgedAndHistoricTablesSortByValueWithTotalLast)
{
    invoice_due(QStringLiteral("INV-00001"), acme, 1000.0, day(0));
    invoice_due(QStringLiteral("INV-00002"), zenith, 9.0, day(0));
    show_aged_report();
    QTableWidget* aged = drive(page->reports_tab()).aging_table();
    // Reads the rows in the order displayed, since sorting a QTableWidget moves its items.
    const auto first_column = [](const QTableWidget* table) {
        QStringList cells;
        for (int row = 0; row < table->rowCount(); ++row)
            cells << table->item(row, 0)->text();
        return cells;
    };
    aged->sortByColumn(6, Qt::AscendingOrder);
    EXPECT_EQ(first_column(aged), QStringList({"C002 - Zenith", "C001 - Acme", "TOTAL"}));
    // The total of £1,009.00 is the largest amount, so in descending order a plain sort by value
    // would put it first.
    aged->sortByColumn(6, Qt::DescendingOrder);
    EXPECT_EQ(first_column(aged), QStringList({"C001 - Acme", "C002 - Zenith", "TOTAL"}));
    // By text, "TOTAL" comes after "C00...", so this descending sort would lift it to the top
    // unless the row is held last.
    aged->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(first_column(aged).last(), QStringLiteral("TOTAL"));

    drive(page->reports_tab()).reports_sub_tabs()->setCurrentIndex(1);
    testing_support::retype(drive(page->reports_tab()).historic_date_input(), QStringLiteral("30/06/2025"));
    QTest::keyClick(drive(page->reports_tab()).historic_date_input(), Qt::Key_Return);
    QTableView* historic = drive(page->reports_tab()).historic_table();
    ASSERT_EQ(historic->model()->rowCount(), 3);
    // The historic table is a plain QTableView, so its rows are counted through the model and not
    // through table items.
    const auto first_cells = [historic] {
        QStringList cells;
        for (int row = 0; row < historic->model()->rowCount(); ++row)
            cells << testing_support::cell_text(historic, row, 0);
        return cells;
    };
    historic->sortByColumn(4, Qt::AscendingOrder);
    EXPECT_EQ(first_cells(), QStringList({"C002 - Zenith", "C001 - Acme", "TOTAL"}));
    historic->sortByColumn(4, Qt::DescendingOrder);
    EXPECT_EQ(first_cells(), QStringList({"C001 - Acme", "C002 - Zenith", "TOTAL"}));
    // A search draws the table again, in the order last chosen.
    QTest::keyClicks(drive(page->reports_tab()).historic_search_input(), QStringLiteral("c00"));
    EXPECT_EQ(first_cells(), QStringList({"C001 - Acme", "C002 - Zenith", "TOTAL"}));
}

TEST_F(DebtorsAndArchivesPageTest, ArchivesListAndUnarchiveWithTheStatusOfTheBooks)
{
    show_tab(QStringLiteral("Archives"));
    // Both tabs are opened while empty, so the archive row seen later must come from showing the
    // tab again.
    EXPECT_EQ(drive(page->archives_tab()).archives_table()->rowCount(), 0);
    show_tab(QStringLiteral("Deleted Items"));
    EXPECT_EQ(drive(page->deleted_items_tab()).deleted_table()->rowCount(), 0);

    book.add_rate(QStringLiteral("EUR"), QStringLiteral("2025-01-01"), 0.85);
    book.db().execute(QStringLiteral("UPDATE currencies SET symbol = '€' WHERE code = 'EUR'"));
    const qint64 paid = book.add_invoice(QStringLiteral("INV-00001"), acme, QStringLiteral("2025-02-01"),
                                         {Line{SalesBook::sales(), 1.0, 1234.56}}, QStringLiteral("EUR"), 0.85,
                                         QStringLiteral("Archived"));
    // Posts the invoice's journal up front, which lets the last check show that unarchiving adds
    // no second one.
    sales::write_invoice_journal(book.db(), paid, 0.85);
    // Pays the invoice in full in its own currency, which is why it comes back as Paid and not as
    // Invoiced.
    book.add_receipt(paid, QStringLiteral("RCP-00001"), QStringLiteral("2025-02-10"), 1234.56, QStringLiteral("EUR"));
    show_tab(QStringLiteral("Archives"));
    QTableWidget* table = drive(page->archives_tab()).archives_table();
    ASSERT_EQ(table->rowCount(), 1);
    // Column 6 holds the buttons and is left out. The amount is shown in the invoice's own
    // currency, not converted.
    EXPECT_EQ(row_texts(table, 0).mid(0, 6),
              QStringList({"1", "Invoice", "INV-00001", "Acme", "2025-02-01", "€1,234.56"}));

    ui.answer_no();
    testing_support::click_cell_button(table, 0, 6, 0);
    // Answering No leaves the invoice archived, so its row is still there for the second click.
    EXPECT_EQ(book.invoice(paid).value(QStringLiteral("status")).toString(), QStringLiteral("Archived"));

    ui.answer_yes();
    testing_support::click_cell_button(table, 0, 6, 0);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Invoice unarchived successfully!")))
        << ui.transcript().toStdString();
    EXPECT_EQ(ui.calls_of(Kind::Question).first().text, QStringLiteral("Are you sure you want to unarchive this Invoice?"));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::Yes);
    EXPECT_EQ(book.invoice(paid).value(QStringLiteral("status")).toString(), QStringLiteral("Paid"));
    // The row disappears without the tab being opened again, so a successful unarchive reloads the
    // archives itself.
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_TRUE(page->calls.contains(QStringLiteral("load_invoices")));
    EXPECT_EQ(book.journal_count(QStringLiteral("INV-00001")), 1);
}

// The sales page's refresh reloads whichever tab shows, the archives too (the purchase page's
// leaves them as shown).
TEST_F(DebtorsAndArchivesPageTest, TheRefreshReloadsTheArchivesWhenTheyShow)
{
    show_tab(QStringLiteral("Archives"));
    // Seen empty first, so the row found after the refresh cannot have been there before; the tab
    // stays open throughout.
    ASSERT_EQ(drive(page->archives_tab()).archives_table()->rowCount(), 0);
    book.add_invoice(QStringLiteral("INV-00001"), acme, QStringLiteral("2025-02-01"),
                     {Line{SalesBook::sales(), 1.0, 100.0}}, QStringLiteral("GBP"), 1.0, QStringLiteral("Archived"));
    page->refresh();
    EXPECT_EQ(drive(page->archives_tab()).archives_table()->rowCount(), 1);
}

TEST_F(DebtorsAndArchivesPageTest, DeletedItemsRestoreAndDeleteForGood)
{
    const qint64 kept = estimate(QStringLiteral("EST-00001"), true);
    const qint64 invoice = book.add_invoice(QStringLiteral("INV-00001"), acme, QStringLiteral("2025-02-01"),
                                            {Line{SalesBook::sales(), 1.0, 50.0}});
    // The draft can be deleted for good and the applied note below cannot, which gives the two
    // outcomes tested further down.
    const qint64 draft = book.add_credit_note(invoice, QStringLiteral("CN-00001"), QStringLiteral("2025-02-05"), 10.0,
                                              QStringLiteral("Draft"), QStringLiteral("GBP"), true);
    book.db().execute(QStringLiteral("INSERT INTO sales_credit_note_lines (credit_note_id, description, unit_price, "
                                     "total) VALUES (?, 'Refund', 10, 10)"),
                      {draft});
    book.add_credit_note(invoice, QStringLiteral("CN-00002"), QStringLiteral("2025-02-05"), 5.0,
                         QStringLiteral("Applied"), QStringLiteral("GBP"), true);

    show_tab(QStringLiteral("Deleted Items"));
    QTableWidget* table = drive(page->deleted_items_tab()).deleted_table();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(row_texts(table, 0).mid(0, 6),
              QStringList({"1", "Estimate", "EST-00001", "Acme", "2025-03-01", "2025-03-01 09:15:00"}));
    const QModelIndex actions = table->model()->index(0, 6);
    // Button 1 deletes for good, and it is hidden until the setting allows it.
    EXPECT_FALSE(ActionButtonsDelegate::is_visible(actions, 1));
    // "yes" does not switch the button on, while "TRUE" does, capitals included. The order
    // matters: the last value stays in the settings, and the clicks on button 1 below need it on.
    for (const auto& [value, shown] : {std::pair{"yes", false}, std::pair{"TRUE", true}}) {
        book.db().set_app_setting(QStringLiteral("enable_deleted_items_delete_buttons"), QLatin1String(value));
        // Loads the list again after each change, so the visibility read next belongs to the new
        // setting.
        page->load_deleted_items();
        EXPECT_EQ(ActionButtonsDelegate::is_visible(table->model()->index(0, 6), 1), shown) << value;
    }

    // Restoring the estimate brings it back to its list with its status.
    ui.answer_yes();
    testing_support::click_cell_button(table, row_of(table, QStringLiteral("1")), 6, 0);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Estimate restored successfully!")));
    // Compares the whole log, so a reload of the invoices or credit notes as well would fail here.
    EXPECT_EQ(page->calls, QStringList({"load_estimates"}));
    const Records restored =
        book.db().query(QStringLiteral("SELECT status, is_deleted FROM sales_estimates WHERE id = ?"), {kept});
    EXPECT_EQ(restored.first().value(QStringLiteral("status")).toString(), QStringLiteral("Sent"));
    EXPECT_EQ(restored.first().value(QStringLiteral("is_deleted")).toInt(), 0);
    ASSERT_EQ(table->rowCount(), 2);

    // Declining the warning changes nothing; Yes removes the draft note and its lines.
    ui.clear();
    // Finds the draft by its number in column 2, so the test does not depend on which of the two
    // notes is listed first.
    const int draft_row = row_texts(table, 0).at(2) == QLatin1String("CN-00001") ? 0 : 1;
    ui.answer_no();
    testing_support::click_cell_button(table, draft_row, 6, 1);
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    EXPECT_TRUE(ui.calls_of(Kind::Question).first().warning_icon);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().text,
              QStringLiteral("⚠️ WARNING: This will PERMANENTLY DELETE this Credit Note:\n\nNumber: CN-00001\n\n"
                             "This action CANNOT be undone!\n\nAre you sure?"));
    // Declining leaves the draft's line in place, so the same row can be clicked again.
    EXPECT_EQ(book.count(QStringLiteral("sales_credit_note_lines")), 1);
    ui.answer_yes();
    testing_support::click_cell_button(table, draft_row, 6, 1);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Item Deleted"),
                       QStringLiteral("Credit Note CN-00001 has been permanently deleted.")));
    EXPECT_EQ(book.count(QStringLiteral("sales_credit_note_lines")), 0);
    // The note that remains is the applied CN-00002.
    EXPECT_EQ(book.count(QStringLiteral("sales_credit_notes")), 1);

    // An applied note is refused before anything is asked.
    ui.clear();
    ASSERT_EQ(table->rowCount(), 1);
    testing_support::click_cell_button(table, 0, 6, 1);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Cannot Delete"),
                       QStringLiteral("Credit note CN-00002 is applied to its invoice.")));
    // The refusal has to come before the question, so nobody is asked to confirm something that
    // cannot be done.
    EXPECT_TRUE(ui.calls_of(Kind::Question).isEmpty());
    EXPECT_EQ(book.count(QStringLiteral("sales_credit_notes")), 1);
}

TEST_F(DebtorsAndArchivesPageTest, SoftDeletesAskFirstAndReloadTheirList)
{
    const qint64 id = estimate(QStringLiteral("EST-00001"), false);
    ui.answer_no();
    page->delete_estimate(id);
    // An empty log shows that declining stops the work before any list is reloaded.
    EXPECT_TRUE(page->calls.isEmpty());
    ui.answer_yes();
    page->delete_estimate(id);
    EXPECT_EQ(page->calls, QStringList({"load_estimates"}));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, QStringLiteral("Delete Estimate"));
    // The default is No here, where unarchiving defaults to Yes, so pressing Return by habit
    // deletes nothing.
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::No);

    const qint64 invoice = book.add_invoice(QStringLiteral("INV-00001"), acme, QStringLiteral("2025-02-01"),
                                            {Line{SalesBook::sales(), 1.0, 50.0}});
    const qint64 note = book.add_credit_note(invoice, QStringLiteral("CN-00001"), QStringLiteral("2025-02-05"), 10.0,
                                             QStringLiteral("Reversed"));
    ui.answer_yes();
    page->delete_credit_note(note);
    EXPECT_EQ(page->calls.last(), QStringLiteral("load_credit_notes"));

    show_tab(QStringLiteral("Deleted Items"));
    // The estimate and the credit note are both listed, so these deletes mark the rows as deleted
    // and keep them for a restore.
    EXPECT_EQ(drive(page->deleted_items_tab()).deleted_table()->rowCount(), 2);
}

}  // namespace
