/*
 * Drives the purchase ledger page the way a user would and checks the results in its widgets, in
 * the database, in the journals and in the messages that were recorded. Most tests share one
 * fixture, which opens a page on a small book with one sterling and one dollar supplier. A test
 * that opens a dialog first registers a handler for it, then calls the page method that opens it;
 * the handler types, clicks and checks while that dialog is up. Answers to questions are likewise
 * scripted before the step that asks them. The last test builds a whole main window under a Read
 * Only login and checks that changes are refused.
 */
#include "net/exchange_rate_service.h"
#include "net/rate_fetch_notice.h"
#include "support/fake_https_client.h"
#include "installation/database_opener.h"
#include "services/purchase/bill_journal.h"
#include "ledger/document_activity_log.h"
#include "support/database_dump.h"
#include "support/dialog_driver.h"
#include "support/ledger_tab_drivers.h"
#include "support/purchase_book.h"
#include "support/purchase_dialogs_driver.h"
#include "support/purchase_page_fixture.h"
#include "support/recording_attachment_opener.h"
#include "support/scripted_login.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "support/table_buttons.h"
#include "support/table_cells.h"
#include "support/trade_dialogs_driver.h"
#include "support/user_fixtures.h"
#include "support/line_grid_driver.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/prefixed_amount_input.h"
#include "windows/main_window.h"
#include "windows/purchase_ledger/bill_dialog.h"
#include "windows/purchase_ledger/bill_list_model.h"
#include "windows/purchase_ledger/bills_tab.h"
#include "windows/purchase_ledger/creditors_reports_tab.h"
#include "windows/purchase_ledger/debit_notes_tab.h"
#include "windows/trade_ledgers/archives_tab.h"
#include "windows/trade_ledgers/deleted_items_tab.h"
#include "windows/purchase_ledger/purchase_orders_tab.h"
#include "windows/purchase_ledger/suppliers_tab.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"
#include "windows/purchase_ledger/purchase_tab_parts.h"
#include "windows/trade_ledgers/line_grid.h"
#include "widgets/decimal_spin_box.h"
#include "windows/trade_ledgers/party_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTest>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <future>

using testing_support::LineGridDriver;
using testing_support::PurchaseDialogsDriver;
using testing_support::TradeDialogsDriver;
using testing_support::TypedLine;
using testing_support::cell_button_enabled;
using testing_support::cell_button_tip;
using testing_support::cell_buttons;
using testing_support::cell_text;
using testing_support::click;
using testing_support::drive;
using testing_support::PurchaseBook;
using testing_support::retype;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

// Formats a date in the day-first form that the page's date inputs show, so 31 March 2025 becomes
// 31/03/2025. Tests use it where the expected text depends on today's date.
QString shown(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

// Reads the titles from left to right, so a comparison with a list checks the order of the tabs as
// well as their wording.
QStringList tab_titles(const QTabWidget* tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// The fixture for nearly every test here. The base supplies the open page, the book with its
// database, the scripted user interaction and the dialog hooks; gbp and usd are the ids of its two
// suppliers.
class PurchasePageTest : public testing_support::PurchasePageFixture {
protected:
    PurchasePageTest()
    {
        // The phone number and the contact are stored before the page opens, because the page has
        // its supplier rows as soon as it is open. The search test relies on both values.
        db().execute(QStringLiteral("UPDATE suppliers SET phone = '0161 555 0199', contact_name = 'Maria Lopez' "
                                    "WHERE id = ?"),
                     {usd});
        open_page();
    }

    // Registers a handler for the named dialog type and must be called before the page method that
    // opens the dialog. Inside this function the parameter hides the drive() helper of the same
    // name.
    template <typename Dialog>
    void when_dialog_opens(std::function<void(Dialog&)> drive)
    {
        dialogs.when_dialog_opens<Dialog>(std::move(drive));
    }

    // The bill dialog filled with a supplier, a bill date and one "Goods" line per (nominal code,
    // quantity, price).
    struct GoodsLine {
        // An empty code leaves the row without a nominal account, which is how tests reach the
        // question about missing codes. All three fields are text because they are typed into the
        // grid's inputs and not set as numbers.
        QString nominal_code;
        QString quantity;
        QString unit_price;
    };
    // Fills in the order supplier, bill date, lines. Typing a bill date resets the due date to 30
    // days later, so a test that needs its own due date must type it after this call. The supplier
    // decides the currency of the prices, so it is picked before the lines are typed.
    static void fill(BillDialog& dialog, qint64 supplier_id, const QString& date, const QVector<GoodsLine>& goods)
    {
        pick(PurchaseDialogsDriver::supplier_combo(dialog), supplier_id);
        retype(PurchaseDialogsDriver::bill_date_input(dialog), date);
        QVector<TypedLine> lines;
        for (const GoodsLine& line : goods)
            lines.append({line.nominal_code, QStringLiteral("Goods"), line.quantity, line.unit_price});
        LineGridDriver::type_lines(dialog, lines);
    }

    // Reads the row afresh from the table, so a test sees what was stored and not what the page
    // holds. The id must belong to a stored supplier, because the first row is taken without
    // testing for an empty result.
    Record supplier(qint64 id)
    {
        return db().query(QStringLiteral("SELECT * FROM suppliers WHERE id = ?"), {id}).first();
    }
};

// ---- The page --------------------------------------------------------------------------------

TEST_F(PurchasePageTest, ThePageHasItsHeaderAndSevenTabsAndLoadsOnlyTheSuppliers)
{
    // The whole list is compared, so the positions are fixed too. Later tests depend on them when
    // they switch by number: 0 is Suppliers, 1 is Bills and 3 is Debit Notes.
    EXPECT_EQ(tab_titles(drive(*page).tabs()), QStringList({"Suppliers", "Bills", "Purchase Orders", "Debit Notes", "Archives",
                                                   "Deleted Items", "Reports"}));
    EXPECT_EQ(drive(*page).import_btn()->text(), QStringLiteral("📥 Import CSV"));
    EXPECT_EQ(drive(*page).import_btn()->toolTip(), QStringLiteral("Import data from CSV"));
    EXPECT_EQ(drive(*page).export_btn()->toolTip(), QStringLiteral("Export data to CSV"));
    EXPECT_EQ(drive(*page).export_pdf_btn()->text(), QStringLiteral("📄 Export PDF"));
    EXPECT_EQ(drive(*page).sample_btn()->toolTip(), QStringLiteral("Download sample CSV template"));
    // The two rows are the fixture's suppliers. The test has asked for no load so far, so they
    // come from opening the page.
    EXPECT_EQ(drive(page->suppliers_tab()).table()->model()->rowCount(), 2);
    // Row -1 asks for the column's heading instead of a cell; in the data rows column 5 holds a
    // currency code such as USD.
    EXPECT_EQ(cell_text(drive(page->suppliers_tab()).table(), -1, 5), QStringLiteral("Currency"));
    EXPECT_EQ(drive(page->suppliers_tab()).search_input()->placeholderText(),
              QStringLiteral("Search by code, name, email, or phone..."));
    EXPECT_EQ(drive(page->bills_tab()).bill_search_input()->placeholderText(),
              QStringLiteral("Search by bill #, supplier, date, or reference..."));
    EXPECT_EQ(drive(page->purchase_orders_tab()).po_search_input()->placeholderText(),
              QStringLiteral("Search purchase orders..."));
    EXPECT_EQ(drive(page->debit_notes_tab()).debit_note_search_input()->placeholderText(),
              QStringLiteral("Search debit notes..."));
    EXPECT_TRUE(drive(page->purchase_orders_tab()).po_table()->isSortingEnabled());
    // Filling a sortable table commonly means turning sorting off for a moment, so the setting is
    // checked again after an explicit load.
    page->load_purchase_orders();
    EXPECT_TRUE(drive(page->purchase_orders_tab()).po_table()->isSortingEnabled()) << "still after a load";
    EXPECT_FALSE(drive(page->debit_notes_tab()).debit_notes_table()->horizontalHeader()->stretchLastSection())
        << "the room left over goes to the supplier, not to the buttons";
    EXPECT_EQ(drive(page->archives_tab()).archives_table()->horizontalHeaderItem(5)->text(), QStringLiteral("Amount"));
    EXPECT_EQ(drive(page->deleted_items_tab()).deleted_table()->horizontalHeaderItem(5)->text(),
              QStringLiteral("Deleted Date"));
    EXPECT_EQ(drive(page->deleted_items_tab()).deleted_table()->horizontalHeaderItem(3)->text(),
              QStringLiteral("Supplier"));
    EXPECT_EQ(tab_titles(drive(page->reports_tab()).reports_sub_tabs()),
              QStringList({"Aging Creditors", "Historic Creditors"}));
    EXPECT_EQ(drive(page->reports_tab()).historic_date_input()->text(), shown(QDate::currentDate()));

    // Showing the Suppliers tab, or the page's refresh on it, reads them again.
    drive(*page).tabs()->setCurrentIndex(1);
    // The supplier is added while the Bills tab is showing. Selecting the tab that is already
    // current emits no change signal, so the test has to leave Suppliers and come back to cause a
    // load. The code AAA sorts before the other codes, which puts the new row at 0 and brings the
    // count to 3.
    book.add_supplier(QStringLiteral("AAA"), QStringLiteral("Aardvark"));
    drive(*page).tabs()->setCurrentIndex(0);
    ASSERT_EQ(drive(page->suppliers_tab()).table()->model()->rowCount(), 3);
    EXPECT_EQ(cell_text(drive(page->suppliers_tab()).table(), 0, 1), QStringLiteral("Aardvark"));
    // This time the Suppliers tab stays in front and the page's refresh has to do the reading,
    // taking the count from 3 to 4.
    book.add_supplier(QStringLiteral("AAB"), QStringLiteral("Abacus"));
    page->refresh();
    EXPECT_EQ(drive(page->suppliers_tab()).table()->model()->rowCount(), 4);
}

// The purchase page's refresh leaves the Archives tab as it was shown (the sales page's reloads
// it); handing the page another database forgets the ticked bills.
TEST_F(PurchasePageTest, TheRefreshLeavesTheArchivesAsShownAndANewDatabaseForgetsTheTicks)
{
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-02-10"),
                                      {{PurchaseBook::rent(), 1, 10}});
    drive(*page).tabs()->setCurrentIndex(drive(*page).tabs()->indexOf(&page->archives_tab()));
    ASSERT_EQ(drive(page->archives_tab()).archives_table()->rowCount(), 0);
    // The status is written straight to the table, so nothing in the page hears of it. The
    // archived bill can appear only when the tab is read again, which is what the next two checks
    // tell apart.
    db().execute(QStringLiteral("UPDATE purchase_bills SET status = 'Archived' WHERE id = ?"), {bill});
    page->refresh();
    EXPECT_EQ(drive(page->archives_tab()).archives_table()->rowCount(), 0);
    // The handler is called directly with the current index, since setting the tab widget to the
    // index it already has would emit no signal.
    page->on_tab_changed(drive(*page).tabs()->currentIndex());
    EXPECT_EQ(drive(page->archives_tab()).archives_table()->rowCount(), 1);

    // selected_bills() gives access to the tab's own set, so this assignment ticks the bill
    // without going through a row of the list.
    drive(page->bills_tab()).selected_bills() = {bill};
    page->set_database(book.shared());
    EXPECT_TRUE(drive(page->bills_tab()).selected_bills().isEmpty());
}

// ---- Suppliers -------------------------------------------------------------------------------

TEST_F(PurchasePageTest, TheReservedSupplierIsListedInCodeOrderAndLockedUntilTheSettingSaysTrue)
{
    // The reserved code QB is placed between AAA and the fixture's codes, so finding it in row 1
    // shows that it is sorted like any other code and not pinned to an end of the list.
    book.add_supplier(QStringLiteral("AAA"), QStringLiteral("Aardvark"));
    const qint64 qb = book.add_supplier(QStringLiteral("QB"), QStringLiteral("The Accountant"));
    page->load_suppliers();
    ASSERT_EQ(drive(page->suppliers_tab()).table()->model()->rowCount(), 4);
    EXPECT_EQ(cell_text(drive(page->suppliers_tab()).table(), 1, 0), QStringLiteral("QB"))
        << "code order in the live file";

    // The reserved supplier keeps all four buttons; Edit and Delete are disabled and their tips
    // name the place where they can be enabled. The ordinary supplier in row 0 shows that the lock
    // belongs to the one row and not to the column.
    QTableView* table = drive(page->suppliers_tab()).table();
    EXPECT_EQ(cell_buttons(table, 1, 6), QStringList({"Statement", "Payment", "Edit", "Delete"}));
    EXPECT_FALSE(cell_button_enabled(table, 1, 6, QStringLiteral("Edit")));
    EXPECT_EQ(cell_button_tip(table, 1, 6, QStringLiteral("Edit")),
              QStringLiteral("Enable in Developer Tools > System Info to edit"));
    EXPECT_FALSE(cell_button_enabled(table, 1, 6, QStringLiteral("Delete")));
    EXPECT_EQ(cell_button_tip(table, 1, 6, QStringLiteral("Delete")),
              QStringLiteral("Enable in Developer Tools > System Info to delete"));
    EXPECT_TRUE(cell_button_enabled(table, 0, 6, QStringLiteral("Edit")));

    // The methods are called directly, past the disabled buttons, to show that the lock also holds
    // in the methods themselves. Each call gives one warning, and both warnings share the same
    // text.
    page->suppliers_tab().edit_supplier(supplier(qb));
    page->suppliers_tab().delete_supplier(qb);
    const QString locked =
        QStringLiteral("Edit/delete of accountant supplier (QB) is disabled. Enable it in Developer Tools > System Info.");
    ASSERT_EQ(ui.messages().size(), 2) << ui.transcript().toStdString();
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Cannot Edit"), locked));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Cannot Delete"), locked));

    // The setting is stored as the text True. The buttons take their state when the suppliers are
    // loaded, so a load must follow before Edit is enabled.
    db().set_app_setting(QStringLiteral("allow_qb_supplier_edit"), QStringLiteral("True"));
    page->load_suppliers();
    EXPECT_TRUE(cell_button_enabled(table, 1, 6, QStringLiteral("Edit")));
    // Clears the two earlier warnings, so that the empty list checked at the end speaks for this
    // edit alone. The dialog is then rejected, which leaves the supplier as it was.
    ui.clear();
    when_dialog_opens<PartyDialog>([](PartyDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Supplier"));
        dialog.reject();
    });
    page->suppliers_tab().edit_supplier(supplier(qb));
    EXPECT_TRUE(ui.messages().isEmpty());
}

// Each search text must single out the dollar supplier. The text 555 01 lies inside the phone
// number 0161 555 0199, across its space, and LOPEZ matches the contact Maria Lopez whatever the
// case.
TEST_F(PurchasePageTest, SearchingFindsPhoneAndContactAndNoMatchDisablesTheExports)
{
    for (const char* text : {"555 01", "LOPEZ"}) {
        retype(drive(page->suppliers_tab()).search_input(), QLatin1String(text));
        ASSERT_EQ(drive(page->suppliers_tab()).table()->model()->rowCount(), 1) << text;
        EXPECT_EQ(cell_text(drive(page->suppliers_tab()).table(), 0, 0), QStringLiteral("SUP002"));
        EXPECT_EQ(cell_text(drive(page->suppliers_tab()).table(), 0, 5), QStringLiteral("USD"));
    }
    retype(drive(page->suppliers_tab()).search_input(), QStringLiteral("nobody"));
    EXPECT_EQ(drive(page->suppliers_tab()).table()->model()->rowCount(), 0);
    // The check moves to the Debit Notes tab with the supplier search still matching nothing. The
    // export buttons are disabled there too, and clearing the supplier search from that tab
    // enables them again, so their state follows the supplier list even while another tab is in
    // front.
    drive(*page).tabs()->setCurrentIndex(3);
    EXPECT_FALSE(drive(*page).export_btn()->isEnabled());
    EXPECT_FALSE(drive(*page).export_pdf_btn()->isEnabled());

    drive(page->suppliers_tab()).search_input()->clear();
    EXPECT_EQ(drive(page->suppliers_tab()).table()->model()->rowCount(), 2);
    EXPECT_TRUE(drive(*page).export_btn()->isEnabled());
    EXPECT_TRUE(drive(*page).export_pdf_btn()->isEnabled());
}

TEST_F(PurchasePageTest, ANewSupplierIsStoredUpperCaseInTheHomeCurrencyAndADuplicateIsRefused)
{
    // Registers the handler and then opens the dialog, so one call covers one complete attempt to
    // add a supplier. The same steps serve the successful and the refused attempt.
    auto add = [&](const QString& code, const QString& name) {
        when_dialog_opens<PartyDialog>([code, name](PartyDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Supplier"));
            EXPECT_EQ(TradeDialogsDriver::currency_combo(dialog)->currentData().toString(), QStringLiteral("GBP"));
            EXPECT_NE(TradeDialogsDriver::currency_combo(dialog)->currentIndex(), 0) << "the home currency, not the first entry";
            QTest::keyClicks(TradeDialogsDriver::code_input(dialog), code);
            QTest::keyClicks(TradeDialogsDriver::name_input(dialog), name);
            dialog.accept();
        });
        page->suppliers_tab().show_add_supplier_dialog();
    };

    // The code is typed in lower case and looked up as SUP003, so the query finds a row only if
    // the code was stored in upper case. The list grows from 2 to 3 without a load by the test.
    add(QStringLiteral("sup003"), QStringLiteral("Newco"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Supplier added!")));
    EXPECT_EQ(db().query(QStringLiteral("SELECT name FROM suppliers WHERE code = 'SUP003'")).size(), 1);
    EXPECT_EQ(drive(page->suppliers_tab()).table()->model()->rowCount(), 3);

    ui.clear();
    // The same code with another name must be refused. The stored name is still Newco and the list
    // still has 3 rows, so the second attempt neither replaced the first supplier nor added a row.
    add(QStringLiteral("SUP003"), QStringLiteral("Copycat"));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Failed to add supplier:\n")))
        << ui.transcript().toStdString();
    EXPECT_EQ(db().query(QStringLiteral("SELECT name FROM suppliers WHERE code = 'SUP003'")).first().value("name"),
              QStringLiteral("Newco"));
    EXPECT_EQ(drive(page->suppliers_tab()).table()->model()->rowCount(), 3);
}

// Suppliers use the general party dialog, and for them the credit limit input must not exist at
// all. The flag proves that the handler ran; without it the test would pass even if no dialog had
// opened.
TEST_F(PurchasePageTest, TheSupplierFormHasNoCreditLimitRow)
{
    bool ran = false;
    when_dialog_opens<PartyDialog>([&ran](PartyDialog& dialog) {
        ran = true;
        EXPECT_EQ(TradeDialogsDriver::credit_limit_input(dialog), nullptr);
        QStringList labels;
        auto* form = dialog.findChild<QFormLayout*>();
        // Collects the label of each form row from top to bottom, so an extra, missing or moved
        // row changes the list.
        for (int row = 0; row < form->rowCount(); ++row)
            labels << qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget())->text();
        EXPECT_EQ(labels, QStringList({"Code:", "Name:", "Contact Name:", "Email:", "Phone:", "Address:", "Currency:"}));
        dialog.reject();
    });
    page->suppliers_tab().show_add_supplier_dialog();
    EXPECT_TRUE(ran);
}

// The code is read-only and the currency box is disabled, and the stored row is compared as well,
// because saving the form could still write a changed value for either. The address has two lines,
// to show that its line break survives the save.
TEST_F(PurchasePageTest, EditingASupplierKeepsItsCodeAndCurrency)
{
    when_dialog_opens<PartyDialog>([](PartyDialog& dialog) {
        EXPECT_TRUE(TradeDialogsDriver::code_input(dialog)->isReadOnly());
        EXPECT_FALSE(TradeDialogsDriver::currency_combo(dialog)->isEnabled());
        EXPECT_EQ(TradeDialogsDriver::currency_combo(dialog)->currentData().toString(), QStringLiteral("USD"));
        retype(TradeDialogsDriver::name_input(dialog), QStringLiteral("Yankee Parts Inc"));
        TradeDialogsDriver::address_input(dialog)->setPlainText(QStringLiteral("1 Main St\nBoston"));
        dialog.accept();
    });
    page->suppliers_tab().edit_supplier(supplier(usd));

    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Supplier updated!")));
    const Record stored = supplier(usd);
    EXPECT_EQ(stored.value(QStringLiteral("name")).toString(), QStringLiteral("Yankee Parts Inc"));
    EXPECT_EQ(stored.value(QStringLiteral("address")).toString(), QStringLiteral("1 Main St\nBoston"));
    EXPECT_EQ(stored.value(QStringLiteral("code")).toString(), QStringLiteral("SUP002"));
    EXPECT_EQ(stored.value(QStringLiteral("currency")).toString(), QStringLiteral("USD"));
}

// A supplier that is referred to by an order alone must be refused before any question is put. The
// count covers calls of every kind, so a single one means that the warning came without a question
// first.
TEST_F(PurchasePageTest, ASupplierWithOnlyAnOrderIsRefusedUnaskedAndOneWithNothingIsAsked)
{
    book.add_purchase_order(QStringLiteral("PO000001"), usd, QStringLiteral("2025-03-01"));
    page->suppliers_tab().delete_supplier(usd);
    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Cannot Delete"),
                       QStringLiteral("Supplier has purchase orders, payments or debit notes and cannot be deleted.")));

    ui.clear();
    // Answered No, the question must leave both suppliers in place. The default is No as well, so
    // confirming the box without choosing deletes nothing. The same deletion is then repeated with
    // Yes, which leaves one row in the list.
    ui.answer_no();
    page->suppliers_tab().delete_supplier(gbp);
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, QStringLiteral("Delete Supplier"));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().text, QStringLiteral("Are you sure you want to delete this supplier?"));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::No);
    EXPECT_EQ(book.count(QStringLiteral("suppliers")), 2);

    ui.clear();
    ui.answer_yes();
    page->suppliers_tab().delete_supplier(gbp);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Supplier deleted!")));
    EXPECT_EQ(drive(page->suppliers_tab()).table()->model()->rowCount(), 1);
}

// ---- The bill register ------------------------------------------------------------------------

TEST_F(PurchasePageTest, TheBillsTabPostsUnpostedBillsAndShowsEachBillsRow)
{
    // The first bill comes to 2 x 10.00 = 20.00 in pounds and the second to 7.50 in dollars. The
    // second is dated a month earlier, so a list ordered by date must turn the order of entry
    // round. Neither has a journal yet: adding a bill through the book posts nothing.
    book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 2, 10.0}});
    book.add_bill(QStringLiteral("BILL000002"), usd, QStringLiteral("2025-02-01"), {{PurchaseBook::rent(), 1, 7.5}},
                  QStringLiteral("USD"));
    drive(*page).tabs()->setCurrentIndex(1);
    EXPECT_EQ(book.journal_count(QStringLiteral("BILL000001")), 1) << "the load's repair posted it";
    BillListModel* model = drive(page->bills_tab()).bill_model();
    ASSERT_EQ(model->rowCount(), 2);
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"", "S/No", "Bill #", "Supplier", "Date", "Due Date", "Total", "Balance", "Status",
                                    "Attachment", "Actions"}));
    EXPECT_EQ(model->index(0, BillListModel::Number).data().toString(), QStringLiteral("BILL000002"))
        << "oldest first";
    EXPECT_EQ(model->index(0, BillListModel::Supplier).data().toString(), QStringLiteral("SUP002 - Yankee Parts"));
    EXPECT_EQ(model->index(0, BillListModel::Date).data().toString(), QStringLiteral("01/02/2025"));
    EXPECT_EQ(model->index(0, BillListModel::Total).data().toString(), QStringLiteral("$7.50"));
    EXPECT_EQ(model->index(1, BillListModel::Balance).data().toString(), QStringLiteral("£20.00"));
    // A bill of 1 March 2025 falls due 30 days later, on 31 March 2025. That day has passed and
    // nothing was paid, so the list shows Overdue.
    EXPECT_EQ(model->index(1, BillListModel::Status).data().toString(), QStringLiteral("Overdue"));
    // Only a real date in the strict form yyyy-MM-dd is turned round to day first. Other text
    // comes back as it was, apart from surrounding spaces: " 2025-3-1" loses its leading space but
    // keeps its form.
    EXPECT_EQ(purchase_date_display(QStringLiteral("2025-03-01")), QStringLiteral("01/03/2025"));
    EXPECT_EQ(purchase_date_display(QStringLiteral("01/03/2025")), QStringLiteral("01/03/2025"));
    EXPECT_EQ(purchase_date_display(QStringLiteral(" 2025-3-1")), QStringLiteral("2025-3-1"));
    EXPECT_EQ(purchase_date_display(QStringLiteral("2025-13-01")), QStringLiteral("2025-13-01"));
    // Each of these fails in its own way: a 29 February outside a leap year, a letter in the
    // month, a wrong separator, the year 0, and a minus sign where a digit belongs. The leap day
    // of 2024 below is a real date and is converted.
    for (const char* unchanged : {"2025-02-29", "2025-0a-01", "2025/03-01", "0000-01-01", "-025-03-01"})
        EXPECT_EQ(purchase_date_display(QLatin1String(unchanged)), QLatin1String(unchanged));
    EXPECT_EQ(purchase_date_display(QStringLiteral("2024-02-29")), QStringLiteral("29/02/2024"));
}

// A large book's page searches for the bill repairs ahead when it shows another tab (here on any
// book); the Bills tab's load still repairs before its list shows.
TEST_F(PurchasePageTest, TheRepairsSearchedAheadStillRunBeforeTheBillsShow)
{
    book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 2, 10.0}});
    purchase::BillRepairCheck& check = drive(page->bills_tab()).repair_check();
    // Searching ahead is meant for large books; this lets the one bill of this test be enough to
    // start it.
    check.search_every_book();
    page->refresh();
    ASSERT_TRUE(check.started()) << "the page shows its Suppliers tab";
    // Waits for the searches to finish while the Suppliers tab is still in front. The journal
    // count is still 0 then, which separates finding the repairs, done on the side, from writing
    // them, done by the load of the Bills tab.
    check.wait();
    EXPECT_EQ(book.journal_count(QStringLiteral("BILL000001")), 0) << "the searches write nothing";

    drive(*page).tabs()->setCurrentIndex(1);
    EXPECT_EQ(book.journal_count(QStringLiteral("BILL000001")), 1) << "the load's repair posted it";
    EXPECT_EQ(drive(page->bills_tab()).bill_model()->rowCount(), 1);
}

// Picked before the searches ahead have answered, the Bills tab shows its list at once; the
// repairs follow the answer and the list shows what they wrote.
TEST_F(PurchasePageTest, TheBillsShowBeforeTheSearchesAheadAnswerAndTheRepairsFollowTheAnswer)
{
    book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 2, 10.0}});
    purchase::BillRepairCheck& check = drive(page->bills_tab()).repair_check();
    check.search_every_book();
    // The searches are held until this promise is fulfilled, so the test decides when they answer
    // and does not depend on the speed of a thread. The gate must be in place before the refresh,
    // because the refresh starts the searches.
    std::promise<void> gate;
    check.hold_searches_until(gate.get_future().share());
    page->refresh();
    ASSERT_TRUE(check.searching());

    drive(*page).tabs()->setCurrentIndex(1);
    // With the searches still held, the list already has its row although the bill has no journal.
    // A load that waited for the answer would hang here, as the gate is opened further down.
    EXPECT_EQ(drive(page->bills_tab()).bill_model()->rowCount(), 1);
    EXPECT_EQ(book.journal_count(QStringLiteral("BILL000001")), 0) << "the load left the repairs to the answer";

    // Opening the gate lets the searches end and wait() sees them through. The answer is then
    // taken up in the event loop, so the pending events must be processed before the journal can
    // be counted.
    gate.set_value();
    check.wait();
    QCoreApplication::processEvents();
    EXPECT_EQ(book.journal_count(QStringLiteral("BILL000001")), 1) << "the answer's repair posted it";
    EXPECT_EQ(drive(page->bills_tab()).bill_model()->rowCount(), 1);
    EXPECT_FALSE(purchase::bill_repairs_due(db())) << "once per opening";
}

// A backlog larger than a load's repairs: each load while they are due searches on a thread, the
// list shows at once, and the answer writes what was found and shows the list again, without
// starting the next load's repairs itself.
TEST_F(PurchasePageTest, EachLoadOfABacklogSearchesOnAThreadAndWritesWhatWasFound)
{
    // Makes the bills BILL000001 to BILL000060, the number being padded with zeros to six digits.
    // None has a journal, so the book starts with 60 repairs due.
    for (int i = 1; i <= 60; ++i)
        book.add_bill(QStringLiteral("BILL%1").arg(i, 6, 10, QLatin1Char('0')), gbp, QStringLiteral("2025-03-01"),
                      {{PurchaseBook::rent(), 1, 10.0}});
    const testing_support::BillsTabDriver tab = drive(page->bills_tab());
    purchase::BillRepairCheck& check = tab.repair_check();
    check.search_every_book();
    tab.read_off_window();
    const auto journals = [this] { return book.count(QStringLiteral("journal_entries")); };

    drive(*page).tabs()->setCurrentIndex(1);
    // Either state is accepted, because how far the thread has got by this point is a matter of
    // timing. What matters is that the load began a search and that no journal has been written
    // yet.
    EXPECT_TRUE(check.searching() || check.started());
    EXPECT_EQ(journals(), 0) << "the load wrote nothing before the searches answered";
    check.wait();
    QCoreApplication::processEvents();
    // The answer shows the list again, which can start another reading, so the readings are
    // finished before the rows are counted.
    tab.finish_readings();
    // One round writes 50 of the 60 journals, while the list already shows all 60 bills. The
    // remaining 10 wait for the next load, since the answer does not begin a further round by
    // itself.
    EXPECT_EQ(journals(), 50);
    EXPECT_EQ(tab.bill_model()->rowCount(), 60);
    EXPECT_FALSE(check.started()) << "the answer started no further searches";

    page->load_bills();
    check.wait();
    QCoreApplication::processEvents();
    tab.finish_readings();
    EXPECT_EQ(journals(), 60) << "the next load took the rest";
    // All 60 bills are posted now, so a third load has no repairs due and starts no search.
    page->load_bills();
    EXPECT_FALSE(check.started()) << "nothing left to search for";
    tab.finish_readings();
    EXPECT_EQ(tab.bill_model()->rowCount(), 60);
}

// The first bill is ticked and then hidden by the search. Select all adds the shown bill, so the
// strip counts both: 100.00 + 50.00 = 150.00. Clearing select all takes back the shown tick and
// leaves the hidden one, so ticks follow bills and not the rows in view.
TEST_F(PurchasePageTest, SelectAllUnderASearchTicksShownRowsAndTheStripCountsHiddenTicks)
{
    const qint64 first = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-03-01"),
                                       {{PurchaseBook::rent(), 1, 100.0}});
    book.add_bill(QStringLiteral("BILL000002"), gbp, QStringLiteral("2025-03-02"), {{PurchaseBook::rent(), 1, 50.0}});
    drive(*page).tabs()->setCurrentIndex(1);
    BillListModel* model = drive(page->bills_tab()).bill_model();
    model->setData(model->index(0, BillListModel::Tick), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(drive(page->bills_tab()).selected_bills(), QSet<qint64>({first}));
    retype(drive(page->bills_tab()).bill_search_input(), QStringLiteral("BILL000002"));
    ASSERT_EQ(model->rowCount(), 1);
    ASSERT_NE(drive(page->bills_tab()).bill_select_all_checkbox(), nullptr);
    // Select all stands unchecked under the search, because the one row shown is not ticked
    // although a hidden bill is.
    EXPECT_FALSE(drive(page->bills_tab()).bill_select_all_checkbox()->isChecked());
    drive(page->bills_tab()).bill_select_all_checkbox()->setChecked(true);
    EXPECT_EQ(drive(page->bills_tab()).selected_bills().size(), 2);
    // Visibility is asked relative to the page. isVisible() would be false whenever the page
    // itself is not on the screen, whatever the state of the label.
    EXPECT_TRUE(drive(page->bills_tab()).bill_running_total_label()->isVisibleTo(page.get()));
    EXPECT_EQ(
        drive(page->bills_tab()).bill_running_total_label()->text(),
        QStringLiteral("Selected: 2 bill(s) | Total: £150.00 | Paid: £0.00 | Debit Notes: £0.00 | Balance: £150.00"));
    drive(page->bills_tab()).bill_select_all_checkbox()->setChecked(false);
    EXPECT_EQ(drive(page->bills_tab()).selected_bills(), QSet<qint64>({first})) << "the hidden tick stays";

    drive(page->bills_tab()).enable_bill_filters_checkbox()->setChecked(true);
    EXPECT_TRUE(drive(page->bills_tab()).bill_filter_panel()->isVisibleTo(page.get()));
    drive(page->bills_tab()).bill_total_checkbox()->setChecked(true);
    drive(page->bills_tab()).bill_total_value()->setValue(10.0);
    // Switching the filters off does more than hide the panel: it unticks the total filter,
    // empties the search text, puts the start date back to 1 January 1900 and brings both bills
    // back into the list.
    drive(page->bills_tab()).enable_bill_filters_checkbox()->setChecked(false);
    EXPECT_FALSE(drive(page->bills_tab()).bill_total_checkbox()->isChecked());
    EXPECT_EQ(drive(page->bills_tab()).bill_search_input()->text(), QString());
    EXPECT_EQ(drive(page->bills_tab()).bill_date_from()->date(), QDate(1900, 1, 1));
    EXPECT_EQ(model->rowCount(), 2);

    // Rows that refer to others are deleted before the rows they refer to, the order that foreign
    // keys call for: bill lines and journals first, the bill last. The page is told nothing, so
    // its tick for this bill can go only through the load that follows.
    db().execute(QStringLiteral("DELETE FROM purchase_bill_lines WHERE bill_id = ?"), {first});
    db().execute(QStringLiteral("DELETE FROM journal_entry_lines"));
    db().execute(QStringLiteral("DELETE FROM journal_entries"));
    db().execute(QStringLiteral("DELETE FROM purchase_bills WHERE id = ?"), {first});
    page->load_bills();
    EXPECT_TRUE(drive(page->bills_tab()).selected_bills().isEmpty()) << "a deleted bill's tick goes";
}

// The attachment is checked on disk at two moments: when the bills load, to decide whether a clip
// is shown, and when the clip is clicked, to decide whether it can be opened. The file can be
// empty, since its existence is what counts.
TEST_F(PurchasePageTest, TheClipOpensItsRowsFileOrSaysItHasGone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bill.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-03-01"),
                                      {{PurchaseBook::rent(), 1, 10.0}});
    db().execute(QStringLiteral("UPDATE purchase_bills SET attachment_path = ? WHERE id = ?"), {path, bill});
    // The recorder is passed to nothing; it takes the place of the real opener by being
    // constructed, so it must exist before the first click.
    testing_support::RecordingAttachmentOpener opener;
    drive(*page).tabs()->setCurrentIndex(1);
    const QModelIndex clip = drive(page->bills_tab()).bill_model()->index(0, BillListModel::Attachment);
    EXPECT_EQ(clip.data().toString(), QStringLiteral("📎"));
    EXPECT_EQ(clip.data(Qt::ToolTipRole).toString(), QStringLiteral("Attachment: ") + path + QStringLiteral("\nClick to open"));
    // The view's clicked signal is emitted directly with the cell's index, which spares the test
    // from finding the cell's position on the screen.
    emit drive(page->bills_tab()).bills_table()->clicked(clip);
    EXPECT_EQ(opener.opened_files(), QStringList({path}));

    // The file goes while the list is still showing its clip, and no load comes in between, so the
    // index stays valid and the click itself has to notice. The opener's count stays at 1. After
    // the next load the clip is gone, but the bill keeps its stored path.
    QFile::remove(path);
    emit drive(page->bills_tab()).bills_table()->clicked(clip);
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("File Not Found"),
                       QStringLiteral("The attachment file could not be found:\n") + path));
    EXPECT_EQ(opener.opened_files().size(), 1);
    page->load_bills();
    EXPECT_EQ(drive(page->bills_tab()).bill_model()->index(0, BillListModel::Attachment).data().toString(), QString());
    EXPECT_EQ(book.bill(bill).value(QStringLiteral("attachment_path")).toString(), path) << "the path stays stored";
}

// A view's model that counts the reads of one column's cells.
class CellReadCounter : public QIdentityProxyModel {
public:
    explicit CellReadCounter(int column) : column_(column) {}
    // Counts every read of the watched column, whatever the role, and passes it on unchanged.
    // Reads that go straight to the source model do not come through here, so the count covers
    // what is asked of the view's model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.column() == column_)
            ++reads;
        return QIdentityProxyModel::data(index, role);
    }
    // Mutable because data() is const and still has to count.
    mutable int reads = 0;

private:
    const int column_;
};

// Whether the clip column shows is known as the bills load, from what the load found: no search
// key reads the Attachment cells of the rows to decide it, and a search that hides the bill with
// a file leaves the column as the load had it.
TEST_F(PurchasePageTest, TheClipColumnIsDecidedAsTheBillsLoadNotAtEachSearchKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bill.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qint64 first = 0;
    for (int n = 1; n <= 30; ++n) {
        // Makes BILL000001 to BILL000030 and keeps the id of the first one, which gets the
        // attachment later. The search further down relies on these numbers.
        const qint64 bill = book.add_bill(QStringLiteral("BILL0000%1").arg(n, 2, 10, QLatin1Char('0')), gbp,
                                          QStringLiteral("2025-03-01"), {{PurchaseBook::rent(), 1, 10.0}});
        first = first ? first : bill;
    }
    drive(*page).tabs()->setCurrentIndex(1);
    const testing_support::BillsTabDriver tab = drive(page->bills_tab());
    QTableView* table = tab.bills_table();
    CellReadCounter counter(BillListModel::Attachment);
    // The counter is placed between the tab's model and its table, so that code looking at the
    // cells through the table's model is counted.
    counter.setSourceModel(tab.bill_model());
    table->setModel(&counter);
    EXPECT_TRUE(table->isColumnHidden(BillListModel::Attachment)) << "no bill has a file";

    // The text goes in key by key, so the search runs for the shorter texts on the way as well.
    // The full text matches BILL000020 to BILL000029, which makes 10 rows; BILL000002 has one more
    // zero before its 2 and does not match. The clip column is hidden, so painting has no cause to
    // read its cells.
    QTest::keyClicks(tab.bill_search_input(), QStringLiteral("BILL00002"));
    ASSERT_EQ(tab.bill_model()->rowCount(), 10);
    EXPECT_EQ(counter.reads, 0) << "the rows were read for their clips";
    EXPECT_TRUE(table->isColumnHidden(BillListModel::Attachment));

    db().execute(QStringLiteral("UPDATE purchase_bills SET attachment_path = ? WHERE id = ?"), {path, first});
    retype(tab.bill_search_input(), QString());
    page->load_bills();
    EXPECT_FALSE(table->isColumnHidden(BillListModel::Attachment)) << "the load found a file";
    // This search leaves one bill, and it has no file. The column stays visible all the same,
    // because the load found the file of BILL000001, which the search now hides.
    retype(tab.bill_search_input(), QStringLiteral("BILL000002"));
    ASSERT_EQ(tab.bill_model()->rowCount(), 1);
    EXPECT_FALSE(table->isColumnHidden(BillListModel::Attachment)) << "a search leaves the column as loaded";
    // Puts the tab's own model back before the local counter is destroyed, since the table would
    // otherwise be left without its model.
    table->setModel(tab.bill_model());
}

// The dollar bill is the older one and would load first. Sorting by total puts the 100.00 bill
// above the 300.00 one, so the serial number 1 on BILL000002 shows that numbers follow the sorted
// position.
TEST_F(PurchasePageTest, SortedBillsAreNumberedAsTheyStandAndTheStatusNamesTheWholeOrder)
{
    const qint64 first = book.add_bill(QStringLiteral("BILL000001"), usd, QStringLiteral("2025-03-01"),
                                       {{PurchaseBook::rent(), 1, 300.0}}, QStringLiteral("USD"));
    book.add_bill(QStringLiteral("BILL000002"), gbp, QStringLiteral("2025-03-02"), {{PurchaseBook::rent(), 1, 100.0}});
    // The order and the bill refer to each other. The bill has to exist before the order can name
    // it, so the link back from the bill is added afterwards by an update.
    const qint64 order = book.add_purchase_order(QStringLiteral("PO-2025-SPRING-RESTOCK"), usd,
                                                 QStringLiteral("2025-02-01"), QStringLiteral("Converted"), first);
    db().execute(QStringLiteral("UPDATE purchase_bills SET converted_from_po_id = ? WHERE id = ?"), {order, first});
    drive(*page).tabs()->setCurrentIndex(1);
    BillListModel* model = drive(page->bills_tab()).bill_model();
    drive(page->bills_tab()).bills_table()->sortByColumn(BillListModel::Total, Qt::AscendingOrder);
    EXPECT_EQ(model->index(0, BillListModel::Number).data().toString(), QStringLiteral("BILL000002"));
    EXPECT_EQ(model->index(0, BillListModel::SerialNo).data().toString(), QStringLiteral("1"))
        << "bills are numbered as they stand, not by their place in the load";
    EXPECT_EQ(model->index(1, BillListModel::Number).data().toString(), QStringLiteral("BILL000001"))
        << "a bill in another currency shows no code after its number";
    EXPECT_EQ(model->index(1, BillListModel::Status).data().toString(), QStringLiteral("Overdue ← PO-2025-SPRING-RESTOCK"))
        << "the order's number whole";
    EXPECT_FALSE(model->index(1, BillListModel::Actions).data(ActionButtonsDelegate::VisibleRole).isValid())
        << "\"Preview\" shows on every bill";
}

// ---- The bill dialog -------------------------------------------------------------------------

TEST_F(PurchasePageTest, ANewBillStartsWithItsDefaultsAndSavesWithItsJournal)
{
    const QDate today = QDate::currentDate();
    when_dialog_opens<BillDialog>([&](BillDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Bill"));
        EXPECT_EQ(PurchaseDialogsDriver::supplier_combo(dialog)->currentText(), QStringLiteral("-- Select Supplier --"));
        EXPECT_EQ(PurchaseDialogsDriver::bill_number_input(dialog)->text(), QStringLiteral("BILL000001"));
        EXPECT_TRUE(PurchaseDialogsDriver::bill_number_input(dialog)->isEnabled());
        EXPECT_FALSE(PurchaseDialogsDriver::bill_number_input(dialog)->isReadOnly());
        EXPECT_EQ(PurchaseDialogsDriver::bill_date_input(dialog)->text(), shown(today));
        EXPECT_EQ(PurchaseDialogsDriver::due_date_input(dialog)->text(), shown(today.addDays(30)));
        EXPECT_EQ(LineGridDriver::attachment_input(dialog)->placeholderText(), QStringLiteral("No attachment"));
        EXPECT_FALSE(LineGridDriver::clear_attachment_button(dialog)->isEnabled());
        ASSERT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 1);
        EXPECT_EQ(LineGridDriver::lines_table(dialog)->horizontalHeaderItem(0)->text(), QStringLiteral("Nominal Code"));
        EXPECT_EQ(LineGridDriver::lines_table(dialog)->quantity(0), 1.0);
        EXPECT_EQ(LineGridDriver(dialog).unit_price_input(0)->text(), QStringLiteral("£ 0.00"));
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Total: £0.00"));

        // The answer of the file chooser is set before the click that opens it. The path is kept
        // as text and no such file is created for this test, so choosing and saving it does not
        // depend on the file being there.
        ui.choose_open_path(QStringLiteral("/home/user/bill.pdf"));
        click(LineGridDriver::browse_button(dialog));
        EXPECT_EQ(LineGridDriver::attachment_input(dialog)->text(), QStringLiteral("/home/user/bill.pdf"));
        EXPECT_TRUE(LineGridDriver::clear_attachment_button(dialog)->isEnabled());

        // Dates are typed as bare digits, day first, and the input supplies the separators. The
        // second row is left without a code, so that the next step can type one by hand.
        fill(dialog, gbp, QStringLiteral("01032025"), {{PurchaseBook::rent(), "2", "10"}, {QString(), "1", "4"}});
        // Just the code at the start of the typed text counts; the words after the dash need not
        // be the account's name. The row's 4.00 is posted to account 3000 and no question about a
        // missing code appears.
        retype(LineGridDriver(dialog).nominal_code_combo(1)->lineEdit(), QStringLiteral("3000 - anything at all"));
        EXPECT_EQ(LineGridDriver(dialog).line_total_label(0)->text(), QStringLiteral("£20.00"));
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Total: £24.00"));
        click(LineGridDriver::ok_button(dialog));
        EXPECT_FALSE(dialog.isVisible());
    });
    page->show_add_bill_dialog();

    EXPECT_TRUE(ui.calls_of(Kind::Question).isEmpty()) << "every row resolved a code";
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Bill saved!")))
        << ui.transcript().toStdString();
    const Record bill = db().query(QStringLiteral("SELECT * FROM purchase_bills")).first();
    EXPECT_EQ(bill.value(QStringLiteral("due_date")).toString(), QStringLiteral("2025-03-31"));
    EXPECT_EQ(bill.value(QStringLiteral("attachment_path")).toString(), QStringLiteral("/home/user/bill.pdf"));
    // Each entry reads account, debit, credit, text. The two expense debits, 20.00 and 4.00, equal
    // the creditor credit of 24.00. The due date above is 30 days after 1 March.
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000001")),
              QStringList({"2000 20.0 0.0 Expense: BILL000001", "3000 4.0 0.0 Expense: BILL000001",
                           "6000 0.0 24.0 Creditor: BILL000001"}));
}

// Three rows without a code cover the three outcomes: an item whose account can take a purchase,
// no item at all, and an item whose account is an income account. The question must tell the user
// beforehand where each line will go.
TEST_F(PurchasePageTest, RowsWithoutACodeAreAskedAboutAndGoToTheItemsCostAccountOrSuspense)
{
    const qint64 paper = book.add_item(QStringLiteral("P1"), QStringLiteral("Paper"), QStringLiteral("Product"), 5.0,
                                       PurchaseBook::purchases(), QStringLiteral("A4 paper"));
    // A service the business sells: its account is an income account, never a purchase's.
    const qint64 consulting = book.add_item(QStringLiteral("S1"), QStringLiteral("Consulting"), QStringLiteral("Service"),
                                            50.0, PurchaseBook::sales());
    when_dialog_opens<BillDialog>([&](BillDialog& dialog) {
        fill(dialog, gbp, QStringLiteral("01032025"),
             {{QString(), "1", "0"}, {QString(), "1", "3"}, {QString(), "1", "0"}});
        LineGrid* grid = LineGridDriver::lines_table(dialog);
        pick(LineGridDriver(grid).item_combo(0), paper);
        EXPECT_EQ(LineGridDriver(grid).description_input(0)->text(), QStringLiteral("A4 paper"));
        EXPECT_EQ(LineGridDriver(grid).nominal_code_combo(0)->currentData().toString(), PurchaseBook::purchases());
        // Left without a code on purpose: the item's account is the fallback.
        LineGridDriver(grid).nominal_code_combo(0)->setCurrentIndex(0);
        pick(LineGridDriver(grid).item_combo(2), consulting);
        EXPECT_EQ(LineGridDriver(grid).nominal_code_combo(2)->currentIndex(), 0) << "an income account is not offered";
        // Picking the item brought in its own price of 50.00; typing 7 over it gives this line an
        // amount that can be recognised in the journal below.
        retype(LineGridDriver(grid).unit_price_input(2), QStringLiteral("7"));

        // The refused question must leave the dialog open and no bill stored, so the user can go
        // back and enter the codes. The second click on OK asks again and this time gets Yes.
        ui.answer_no();
        click(LineGridDriver::ok_button(dialog));
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
        const auto question = ui.calls_of(Kind::Question).first();
        EXPECT_EQ(question.title, QStringLiteral("Nominal Code Required"));
        EXPECT_EQ(question.text,
                  QStringLiteral("Nominal code is required for all lines.\n\nMissing nominal code on line(s): 1, 2, 3\n\n"
                                 "Line 1 will be posted to Purchases (1500), the account of its item.\n"
                                 "Line 2 will be posted to Suspense (2045).\n"
                                 "Line 3 will be posted to Suspense (2045): its item's account Sales (1000) "
                                 "is not a purchase account.\n\nDo you want to proceed anyway?"));
        EXPECT_EQ(question.default_answer, UserInteraction::Answer::No);
        EXPECT_EQ(book.count(QStringLiteral("purchase_bills")), 0);

        ui.answer_yes();
        click(LineGridDriver::ok_button(dialog));
        EXPECT_FALSE(dialog.isVisible());
    });
    page->show_add_bill_dialog();

    // The paper line goes to its item's account with 5.00. The other two share Suspense and are
    // posted as one amount, 3.00 + 7.00 = 10.00, so the creditor is credited with 15.00.
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000001")),
              QStringList({"1500 5.0 0.0 Expense: BILL000001", "2045 10.0 0.0 Expense: BILL000001",
                           "6000 0.0 15.0 Creditor: BILL000001"}));
}

// The notice needs a failed fetch and a stored rate that is older than the bill. The rate of 1
// February is 28 days old on 1 March, and those are the figures the text must name.
TEST_F(PurchasePageTest, WhileRatesCannotBeFetchedTheBillSaysWhichStoredRateIsUsed)
{
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-02-01"), 0.8);
    testing_support::ScopedHttpsClient offline(std::make_shared<testing_support::FakeHttpsClient>());
    // The record of the last fetch is shared beyond this test, so it is first set to success. The
    // update that follows goes through the fake client, which was given no replies, and leaves the
    // failure that the dialog reports.
    rate_fetch_notice::note_success();
    ExchangeRateService(book.shared()).update_rates_for_date();
    when_dialog_opens<BillDialog>([&](BillDialog& dialog) {
        pick(PurchaseDialogsDriver::supplier_combo(dialog), usd);
        retype(PurchaseDialogsDriver::bill_date_input(dialog), QStringLiteral("01032025"));
        EXPECT_FALSE(PurchaseDialogsDriver::rate_notice_label(dialog)->isHidden());
        EXPECT_EQ(PurchaseDialogsDriver::rate_notice_label(dialog)->text(), QStringLiteral("Exchange rates could not be fetched: the stored USD "
                                                                   "rate 0.8000 of 01/02/2025 (28 days old) is used."));
        // A rate of the bill's own day needs no word.
        book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-03-02"), 0.81);
        retype(PurchaseDialogsDriver::bill_date_input(dialog), QStringLiteral("02032025"));
        EXPECT_TRUE(PurchaseDialogsDriver::rate_notice_label(dialog)->isHidden());
        // A supplier in the home currency needs no rate, so the notice stays hidden for this bill
        // too.
        pick(PurchaseDialogsDriver::supplier_combo(dialog), gbp);
        EXPECT_TRUE(PurchaseDialogsDriver::rate_notice_label(dialog)->isHidden());
        dialog.reject();
    });
    page->show_add_bill_dialog();
    // Sets the shared record back to success, so that the failure made here does not show up in
    // the bill dialogs of later tests.
    rate_fetch_notice::note_success();
}

// The closing date itself belongs to the locked period: 31 December 2024 is refused and 1 January
// 2025 is saved. The dialog stays open after each refusal, so one handler can correct the dates
// step by step.
TEST_F(PurchasePageTest, TheClosingDateIsRefusedWithTheDialogOpenAndTheNextDayIsSaved)
{
    book.close_year(QStringLiteral("2024-12-31"));
    when_dialog_opens<BillDialog>([&](BillDialog& dialog) {
        fill(dialog, gbp, QStringLiteral("31122024"), {{PurchaseBook::rent(), "1", "10"}});
        // Typed after the bill date, which had moved the due date to 30 days later. With both
        // dates equal, the lock is what the refusal is about and not the order of the dates.
        retype(PurchaseDialogsDriver::due_date_input(dialog), QStringLiteral("31122024"));
        click(LineGridDriver::ok_button(dialog));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Period Locked"),
                           QStringLiteral("Bill date 31/12/2024 falls in a locked period.")));

        retype(PurchaseDialogsDriver::bill_date_input(dialog), QStringLiteral("01012025"));
        // The new bill date has just reset the due date, so the earlier day has to be typed again
        // to produce the wrong order. One day before the bill date is refused, and the bill date
        // itself is accepted below.
        retype(PurchaseDialogsDriver::due_date_input(dialog), QStringLiteral("31122024"));
        ui.clear();
        click(LineGridDriver::ok_button(dialog));
        EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Invalid Dates"))) << "a day before the bill date";
        retype(PurchaseDialogsDriver::due_date_input(dialog), QStringLiteral("01012025"));
        click(LineGridDriver::ok_button(dialog));
        EXPECT_FALSE(dialog.isVisible()) << "a due date on the bill date";
    });
    page->show_add_bill_dialog();
    EXPECT_EQ(book.count(QStringLiteral("purchase_bills")), 1);
    EXPECT_EQ(db().query(QStringLiteral("SELECT bill_date FROM purchase_bills")).first().value("bill_date"),
              QStringLiteral("2025-01-01"));
}

// Renaming account 6000 is enough to make the creditors account disappear, although its code is
// still there, so the account is found by its name. The bill must still be saved and the user told
// so; it simply has no journal.
TEST_F(PurchasePageTest, WithoutACreditorsAccountTheBillIsSavedUnposted)
{
    db().execute(QStringLiteral("UPDATE chart_of_accounts SET name = 'Suppliers' WHERE code = '6000'"));
    when_dialog_opens<BillDialog>([&](BillDialog& dialog) {
        fill(dialog, gbp, QStringLiteral("01032025"), {{PurchaseBook::rent(), "1", "10"}});
        click(LineGridDriver::ok_button(dialog));
    });
    page->show_add_bill_dialog();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Bill saved!")));
    EXPECT_EQ(book.count(QStringLiteral("purchase_bills")), 1);
    EXPECT_EQ(book.count(QStringLiteral("journal_entries")), 0);
}

// Each complete bill date sets the due date 30 days later, even over one that was typed: 15 March
// gives 14 April in place of the 20 March entered before. The four digits 1503 are not a complete
// date yet, so the due date stays as it is.
TEST_F(PurchasePageTest, ANewBillDateResetsATypedDueDate)
{
    when_dialog_opens<BillDialog>([](BillDialog& dialog) {
        retype(PurchaseDialogsDriver::bill_date_input(dialog), QStringLiteral("01032025"));
        retype(PurchaseDialogsDriver::due_date_input(dialog), QStringLiteral("20032025"));
        retype(PurchaseDialogsDriver::bill_date_input(dialog), QStringLiteral("15032025"));
        EXPECT_EQ(PurchaseDialogsDriver::due_date_input(dialog)->text(), QStringLiteral("14/04/2025"));
        retype(PurchaseDialogsDriver::bill_date_input(dialog), QStringLiteral("1503"));
        EXPECT_EQ(PurchaseDialogsDriver::due_date_input(dialog)->text(), QStringLiteral("14/04/2025")) << "no date yet";
    });
    page->show_add_bill_dialog();
}

// The item costs £100.00 and the rate is 0.8 pounds to the dollar, so the dollar price is 100 /
// 0.8 = 125.00. The rate is dated 1 January and the bill 1 March, so an earlier stored rate serves
// when the day has none of its own.
TEST_F(PurchasePageTest, AUsdSuppliersBillPricesItemsInDollarsAtTheBillDatesRate)
{
    book.add_item(QStringLiteral("P1"), QStringLiteral("Paper"), QStringLiteral("Product"), 100.0,
                  PurchaseBook::purchases());
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-01-01"), 0.8);
    when_dialog_opens<BillDialog>([&](BillDialog& dialog) {
        LineGrid* grid = LineGridDriver::lines_table(dialog);
        EXPECT_EQ(LineGridDriver(grid).item_combo(0)->itemText(1), QStringLiteral("PROD: P1 - Paper (£100.00)"));
        fill(dialog, usd, QStringLiteral("01032025"), {{QString(), "1", "0"}, {PurchaseBook::rent(), "2", "7"}});
        LineGridDriver(grid).item_combo(0)->setCurrentIndex(1);
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(0)->text(), QStringLiteral("$ 125.00"));
        EXPECT_EQ(LineGridDriver(grid).line_total_label(1)->text(), QStringLiteral("$14.00"));
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Total: $139.00"));

        // Changing to the sterling supplier prices the item row again from the item, giving
        // 100.00. The row without an item has no such source and keeps its 7.00 under the new
        // sign, so the total is 100.00 + 14.00 = 114.00.
        pick(PurchaseDialogsDriver::supplier_combo(dialog), gbp);
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(0)->text(), QStringLiteral("£ 100.00"));
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(1)->text(), QStringLiteral("£ 7.00")) << "a row without an item keeps its price";
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Total: £114.00"));

        pick(PurchaseDialogsDriver::supplier_combo(dialog), usd);
        click(LineGridDriver::ok_button(dialog));
        EXPECT_FALSE(dialog.isVisible());
    });
    page->show_add_bill_dialog();
    const Record bill = db().query(QStringLiteral("SELECT * FROM purchase_bills")).first();
    EXPECT_EQ(bill.value(QStringLiteral("currency")).toString(), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(bill.value(QStringLiteral("total")).toDouble(), 139.0);
    // The bill is stored in dollars, 125.00 + 14.00 = 139.00, but the journal is in pounds: 125 x
    // 0.8 = 100.00 and 14 x 0.8 = 11.20, against a creditor of 111.20.
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000001")),
              QStringList({"1500 100.0 0.0 Expense: BILL000001", "2000 11.2 0.0 Expense: BILL000001",
                           "6000 0.0 111.2 Creditor: BILL000001"}));
    const Records log = get_document_activity_log(db(), QStringLiteral("bill"), bill.value("id").toLongLong());
    EXPECT_EQ(log.first().value(QStringLiteral("activity_description")).toString(),
              QStringLiteral("Bill created - Amount: $139.00, Supplier: Yankee Parts"));
}

// Removing row 1 of 3 moves the others up. The button now in the second place must therefore
// remove the text row 3 and leave row 2; a button that remembered the position it was created at
// would take the wrong row or none.
TEST_F(PurchasePageTest, EachDeleteButtonRemovesItsOwnRow)
{
    when_dialog_opens<BillDialog>([](BillDialog& dialog) {
        LineGrid* grid = LineGridDriver::lines_table(dialog);
        click(LineGridDriver::add_line_btn(dialog));
        click(LineGridDriver::add_line_btn(dialog));
        for (int row = 0; row < 3; ++row)
            QTest::keyClicks(LineGridDriver(grid).description_input(row), QStringLiteral("row %1").arg(row + 1));
        click(LineGridDriver(grid).delete_button(0));
        click(LineGridDriver(grid).delete_button(1));
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(LineGridDriver(grid).description_input(0)->text(), QStringLiteral("row 2"));
    });
    page->show_add_bill_dialog();
}

// The one stored bill is number 7 and the dialog offers 8, so the next number follows the stored
// number and not the count of bills. An emptied number gets that same next number when the bill is
// saved.
TEST_F(PurchasePageTest, ATakenNumberKeepsTheDialogOpenAndAnEmptiedOneGetsTheNext)
{
    book.add_bill(QStringLiteral("BILL000007"), gbp, QStringLiteral("2025-01-01"), {{PurchaseBook::rent(), 1, 1}});
    // The whole database is recorded, so the comparison after the refused save also finds a stray
    // line, journal or log entry and not just a second bill.
    const QString before = testing_support::dump_database(db());
    when_dialog_opens<BillDialog>([&](BillDialog& dialog) {
        EXPECT_EQ(PurchaseDialogsDriver::bill_number_input(dialog)->text(), QStringLiteral("BILL000008"));
        fill(dialog, gbp, QStringLiteral("01032025"), {{PurchaseBook::rent(), "1", "10"}});
        retype(PurchaseDialogsDriver::bill_number_input(dialog), QStringLiteral("BILL000007"));
        click(LineGridDriver::ok_button(dialog));
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(ui.messages().size(), 1);
        EXPECT_EQ(ui.messages().first().kind, Kind::Critical);
        EXPECT_TRUE(ui.messages().first().text.startsWith(QStringLiteral("Failed to save bill:\n")));
        EXPECT_EQ(testing_support::dump_database(db()), before);

        PurchaseDialogsDriver::bill_number_input(dialog)->clear();
        click(LineGridDriver::ok_button(dialog));
        EXPECT_FALSE(dialog.isVisible());
    });
    page->show_add_bill_dialog();
    EXPECT_EQ(book.journal_count(QStringLiteral("BILL000008")), 1);
}

TEST_F(PurchasePageTest, ACopyGetsItsOwnNumberJournalAndCreatedEntry)
{
    purchase::BillJournalResult posted;
    const qint64 source = book.add_bill(QStringLiteral("BILL000001"), usd, QStringLiteral("2025-02-10"),
                                        {{PurchaseBook::rent(), 2, 10}, {QString(), 1, 5}}, QStringLiteral("USD"));
    db().execute(QStringLiteral("UPDATE purchase_bills SET reference = 'REF-9' WHERE id = ?"), {source});
    // The source is posted before its journal is read, so there is something to compare: the copy
    // must leave these entries exactly as they are.
    posted = purchase::write_bill_journal(db(), source);
    const QStringList source_journal = book.journal_text(QStringLiteral("BILL000001"));

    const Record bill = book.bill(source);
    const Records lines = db().query(QStringLiteral("SELECT * FROM purchase_bill_lines WHERE bill_id = ?"), {source});
    when_dialog_opens<BillDialog>([&](BillDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Bill"));
        EXPECT_EQ(PurchaseDialogsDriver::bill_number_input(dialog)->text(), QStringLiteral("BILL000002"));
        EXPECT_EQ(PurchaseDialogsDriver::supplier_combo(dialog)->currentData().toLongLong(), usd);
        EXPECT_EQ(PurchaseDialogsDriver::bill_date_input(dialog)->text(), QStringLiteral("10/02/2025"));
        EXPECT_EQ(LineGridDriver::reference_input(dialog)->text(), QStringLiteral("REF-9"));
        ASSERT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 2);
        EXPECT_EQ(LineGridDriver(dialog).unit_price_input(0)->text(), QStringLiteral("$ 10.00"));
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Total: $25.00"));
        // The second line was copied without a nominal code, so saving asks about it, and the
        // answer has to be set before the click on OK.
        ui.answer_yes();
        click(LineGridDriver::ok_button(dialog));
        EXPECT_FALSE(dialog.isVisible());
    });
    page->copy_bill(bill, lines);

    const Records copies = db().query(QStringLiteral("SELECT * FROM purchase_bills WHERE bill_number = 'BILL000002'"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies.first().value(QStringLiteral("status")).toString(), QStringLiteral("Outstanding"));
    EXPECT_EQ(book.journal_count(QStringLiteral("BILL000002")), 1);
    EXPECT_EQ(book.journal_text(QStringLiteral("BILL000001")), source_journal);
    const Records log = get_document_activity_log(db(), QStringLiteral("bill"), copies.first().value("id").toLongLong());
    // The copy has the single entry of its own creation, so the history of the source bill does
    // not come along.
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().value(QStringLiteral("activity_type")).toString(), QStringLiteral("Bill Created"));
}

// The bill is created while its supplier and its item are active, and both are switched off
// afterwards. The dialog offers neither any longer: the supplier has to be picked again, while the
// line loses its link to the item but keeps its text, quantity and price.
TEST_F(PurchasePageTest, EditingShowsAnInactiveSupplierAsUnpickedAndDropsAnInactiveItem)
{
    const qint64 old_item = book.add_item(QStringLiteral("OLD"), QStringLiteral("Old stock"), QStringLiteral("Product"),
                                          9.0, PurchaseBook::purchases());
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-02-10"),
                                      {{PurchaseBook::rent(), 3, 2.5, QStringLiteral("Kept text"), old_item}});
    db().execute(QStringLiteral("UPDATE inventory_items SET is_active = 0 WHERE id = ?"), {old_item});
    db().execute(QStringLiteral("UPDATE suppliers SET is_active = 0 WHERE id = ?"), {gbp});
    when_dialog_opens<BillDialog>([&](BillDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Bill"));
        EXPECT_FALSE(PurchaseDialogsDriver::bill_number_input(dialog)->isEnabled());
        EXPECT_EQ(PurchaseDialogsDriver::bill_number_input(dialog)->text(), QStringLiteral("BILL000001"));
        EXPECT_EQ(PurchaseDialogsDriver::supplier_combo(dialog)->currentText(), QStringLiteral("-- Select Supplier --"));
        EXPECT_EQ(PurchaseDialogsDriver::due_date_input(dialog)->text(), QStringLiteral("12/03/2025")) << "the stored due date";
        LineGrid* grid = LineGridDriver::lines_table(dialog);
        EXPECT_EQ(LineGridDriver(grid).item_combo(0)->currentIndex(), 0);
        EXPECT_EQ(LineGridDriver(grid).description_input(0)->text(), QStringLiteral("Kept text"));
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(0)->text(), QStringLiteral("£ 2.50"));
        // The first OK is refused because no supplier is picked. Once another one is chosen the
        // save goes through, and the bill then belongs to the dollar supplier.
        click(LineGridDriver::ok_button(dialog));
        EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Please select a supplier")));
        pick(PurchaseDialogsDriver::supplier_combo(dialog), usd);
        click(LineGridDriver::ok_button(dialog));
        EXPECT_FALSE(dialog.isVisible());
    });
    page->show_add_bill_dialog(book.bill(bill));

    const Record line = db().query(QStringLiteral("SELECT * FROM purchase_bill_lines WHERE bill_id = ?"), {bill}).first();
    EXPECT_TRUE(line.value(QStringLiteral("inventory_item_id")).isNull());
    EXPECT_EQ(line.value(QStringLiteral("description")).toString(), QStringLiteral("Kept text"));
    // The quantity and the price survived the round through the dialog: 3 x 2.50 = 7.50.
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("total")).toDouble(), 7.5);
    EXPECT_EQ(book.bill(bill).value(QStringLiteral("supplier_id")).toLongLong(), usd);
    EXPECT_EQ(book.bill(bill).value(QStringLiteral("status")).toString(), QStringLiteral("Outstanding"));
}

// The period is checked before the dialog is built, so no handler is registered here and the
// message alone comes up. Its text is compared by its beginning.
TEST_F(PurchasePageTest, ABillInAClosedPeriodDoesNotOpenForEditing)
{
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2024-11-30"),
                                      {{PurchaseBook::rent(), 1, 10}});
    book.close_year(QStringLiteral("2024-12-31"));
    page->show_add_bill_dialog(book.bill(bill));
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.messages().first().title, QStringLiteral("Period Locked"));
    EXPECT_TRUE(ui.messages().first().text.startsWith(QStringLiteral("Bill date 30/11/2024 falls in a locked period.")));
}

// A plain dialog serves as the preview, since what is tested is whether it gets closed. After No
// it stays open and the bill stays stored; after Yes the bill is gone and the dialog is closed.
TEST_F(PurchasePageTest, DeletingABillFromItsPreviewAsksThenDeletesAndClosesThePreview)
{
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-02-10"),
                                      {{PurchaseBook::rent(), 1, 10}});
    QDialog preview;
    preview.show();
    ui.answer_no();
    page->delete_bill_from_preview(bill, &preview);
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, QStringLiteral("Delete Bill"));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().text, QStringLiteral("Are you sure you want to delete this bill?"));
    EXPECT_EQ(book.count(QStringLiteral("purchase_bills")), 1);
    EXPECT_TRUE(preview.isVisible());

    ui.answer_yes();
    page->delete_bill_from_preview(bill, &preview);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Bill deleted!")));
    EXPECT_EQ(book.count(QStringLiteral("purchase_bills")), 0);
    EXPECT_FALSE(preview.isVisible());
}

// A payment and a debit note would disappear together with the bill, so the question has to list
// each one with its number and amount, and for the payment the bank account whose line goes too.
// Refusing must leave the database exactly as it was.
TEST_F(PurchasePageTest, TheBillDeletionQuestionNamesEachPaymentAndNote)
{
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-02-10"),
                                      {{PurchaseBook::rent(), 1, 1000}});
    const qint64 bank = book.add_bank_account(QStringLiteral("Main Account"), PurchaseBook::current_account());
    book.add_payment(bill, QStringLiteral("PAY-00001"), QStringLiteral("2025-02-12"), 800.0, bank);
    book.add_debit_note(bill, QStringLiteral("DN-00001"), QStringLiteral("2025-02-13"), 25.0, PurchaseBook::rent());
    const QString before = testing_support::dump_database(db());
    ui.answer_no();
    // The deletion is asked for with no preview to close, which the method has to accept.
    page->delete_bill_from_preview(bill, nullptr);
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().text,
              QStringLiteral("Are you sure you want to delete this bill?\n\n"
                             "These go with it, with their journals:\n"
                             "• payment PAY-00001 of £800.00, with its bank line in Main Account\n"
                             "• debit note DN-00001 of £25.00"));
    EXPECT_EQ(ui.calls_of(Kind::Question).first().default_answer, UserInteraction::Answer::No);
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

// ---- Read Only users -------------------------------------------------------------------------

class PurchasePageSessionTest : public ::testing::Test {
protected:
    // Declared before the log, so it is set up first and removed last. Everything a test body
    // creates is gone before it.
    testing_support::ScopedDataHome data_home;
    testing_support::PageCallLog log;
};

// Calls the page's changing methods one after another as a Read Only user. Each must answer with
// its own refusal and write nothing, so both the number of messages and the whole database are
// compared at the end.
TEST_F(PurchasePageSessionTest, AReadOnlyUserChangesNothing)
{
    {
        // The login, the user and the supplier are prepared through a connection of its own, which
        // is closed before the main window opens the database for itself.
        const auto opened = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
        DatabaseService& db = *opened;
        db.set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
        testing_support::add_user(db, QStringLiteral("viewer"), QStringLiteral("pw-viewer"), QStringLiteral("Read Only"));
        db.execute(QStringLiteral("INSERT INTO suppliers (code, name) VALUES ('S1', 'Supplier One')"));
        db.close();
    }
    // The login must be scripted before the window is constructed, because the page under test is
    // taken from the window straight after that.
    testing_support::ScriptedLogin login;
    login.log_in(QStringLiteral("viewer"), QStringLiteral("pw-viewer"));
    const PageFactory recording = testing_support::recording_page_factory(log);
    // Builds the real page for purchase and a recording one for the others, so the test runs
    // inside a real main window without loading the rest of the program's pages.
    MainWindow window([recording](const QString& id, std::shared_ptr<DatabaseService> db, MainWindow* main) -> BasePage* {
        if (id == QLatin1String("purchase"))
            return new PurchaseLedgerPage(std::move(db), main);
        return recording(id, std::move(db), main);
    });
    auto* page = window.pages.get<PurchaseLedgerPage>(QStringLiteral("purchase"));
    ASSERT_NE(page, nullptr);
    const qint64 supplier =
        page->db->query(QStringLiteral("SELECT id FROM suppliers WHERE code = 'S1'")).first().value("id").toLongLong();
    // Taken after the login and the opening of the window, so that anything these wrote is already
    // part of the state to compare with.
    const QString before = testing_support::dump_database(*page->db);
    // Created once the window is up, so it records just the messages of the calls below.
    ScriptedUserInteraction ui;

    page->suppliers_tab().show_add_supplier_dialog();
    page->suppliers_tab().delete_supplier(supplier);
    page->show_add_bill_dialog();
    // This test stored no bill, order or debit note, so the ids of 1 used from here on need not
    // lead to a row. The refusal has to come before the document is looked up, or another message
    // could appear in its place.
    page->delete_bill_from_preview(1);
    page->record_payment_for_bill({{QStringLiteral("id"), 1}});
    page->record_prepayment_for_supplier({{QStringLiteral("id"), supplier}});
    const Record po{{QStringLiteral("id"), 1}, {QStringLiteral("po_number"), QStringLiteral("PO000001")}};
    const Record note{{QStringLiteral("id"), 1}, {QStringLiteral("debit_note_number"), QStringLiteral("DN-00001")}};
    page->show_add_po_dialog();
    page->show_add_po_dialog(po);
    page->convert_po_to_bill(po);
    page->delete_po(1);
    page->show_add_debit_note_dialog();
    page->create_debit_note_from_bill({{QStringLiteral("id"), 1}, {QStringLiteral("supplier_id"), supplier}});
    page->apply_debit_note_to_bill(note);
    page->reverse_debit_note(note);
    page->delete_debit_note(1);
    // E-mailing a linked draft note applies it, so it is refused before anything is sent.
    purchase::PurchaseDocument draft_note;
    draft_note.kind = purchase::DocumentKind::DebitNote;
    draft_note.header = {{QStringLiteral("id"), 1},
                         {QStringLiteral("bill_id"), 1},
                         {QStringLiteral("status"), QStringLiteral("Draft")},
                         {QStringLiteral("supplier_id"), supplier}};
    page->send_debit_note_email(draft_note);

    // Sixteen calls were made above, so this means one message for each: no call was let through
    // silently and none complained twice. The titles then confirm that each message is the refusal
    // and not some other error.
    EXPECT_EQ(ui.messages().size(), 16) << ui.transcript().toStdString();
    for (const auto& message : ui.messages())
        EXPECT_EQ(message.title, QStringLiteral("Access Denied"));
    EXPECT_EQ(testing_support::dump_database(*page->db), before);
}

}  // namespace
