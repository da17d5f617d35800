/*
 * Tests the purchase ledger page's lists on a real page over a prepared book. The first test
 * follows orders through the purchase orders tab by clicking cells and row buttons, with scripted
 * answers standing in for the user, and checks that the bills tab keeps up. The second loads three
 * lists at two lengths and compares the number of database statements. Answers and dialog
 * callbacks must be set before the click that needs them.
 */
#include "services/purchase/purchase_orders.h"
#include "storage/database.h"
#include "support/dialog_driver.h"
#include "support/ledger_tab_drivers.h"
#include "support/purchase_book.h"
#include "support/purchase_dialogs_driver.h"
#include "support/scripted_user_interaction.h"
#include "support/statement_count.h"
#include "support/table_buttons.h"
#include "support/table_cells.h"
#include "windows/purchase_ledger/bills_tab.h"
#include "windows/purchase_ledger/debit_notes_tab.h"
#include "windows/purchase_ledger/suppliers_tab.h"
#include "windows/purchase_ledger/purchase_orders_tab.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>


#include <gtest/gtest.h>

#include <functional>

using testing_support::cell_button_enabled;
using testing_support::cell_button_tip;
using testing_support::cell_buttons;
using testing_support::cell_text;
using testing_support::click_cell_button;
using testing_support::drive;
using testing_support::PurchaseBook;
using testing_support::PurchaseDialogsDriver;
using testing_support::retype;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

// Row 0 is the order with the attachment, which gets converted; row 1 is the draft, which gets
// deleted. The checks rely on that order staying the same after the list reloads.
TEST(PurchaseOrdersTabTest, AnOrderIsConvertedFromItsRowAndThenLockedAndADraftIsDeleted)
{
    PurchaseBook book;
    ScriptedUserInteraction ui;
    testing_support::ModalDialogDrivers dialogs;
    const qint64 supplier = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme Supplies"));
    purchase::PurchaseOrderInput input;
    input.supplier_id = supplier;
    input.po_date_text = QStringLiteral("10/03/2025");
    input.expected_date_text = QStringLiteral("09/04/2025");
    // A path that does not exist, so that clicking the paper clip ends in a warning that can be
    // checked and opens no other program.
    input.attachment_path = QStringLiteral("/nowhere/quote.pdf");
    input.lines = {{std::nullopt, PurchaseBook::purchases(), QString(), QStringLiteral("Widgets"), 2.0, 12.5}};
    ASSERT_TRUE(purchase::save_purchase_order(book.db(), input).ok);
    // The same input is used for the second order, now without an attachment and with an earlier
    // PO date.
    input.attachment_path.clear();
    input.po_date_text = QStringLiteral("01/03/2025");
    ASSERT_TRUE(purchase::save_purchase_order(book.db(), input).ok);

    PurchaseLedgerPage page(book.shared(), nullptr);
    page.resize(1200, 800);
    page.show();
    // The tab has to be the visible one, because the click below is sent to a position inside the
    // table.
    drive(page).tabs()->setCurrentIndex(2);
    QTableView* table = drive(page.purchase_orders_tab()).po_table();
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(cell_text(table, 0, 1), QStringLiteral("PO000001"));
    EXPECT_EQ(cell_text(table, 0, 4), QStringLiteral("09/04/2025"));
    // Two widgets at 12.50.
    EXPECT_EQ(cell_text(table, 0, 5), QStringLiteral("£25.00"));
    EXPECT_EQ(cell_buttons(table, 0, 8), QStringList({"Edit", "Convert to Bill", "Preview", "Delete"}));
    EXPECT_EQ(cell_text(table, 0, 7), QStringLiteral("📎"));
    EXPECT_EQ(table->model()->index(0, 7).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Attachment: /nowhere/quote.pdf\nClick to open"));
    // `visualRect` gives viewport coordinates, so the click goes to the viewport and not to the
    // table itself.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(0, 7)).center());
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("File Not Found"))) << ui.transcript().toStdString();
    EXPECT_EQ(cell_text(table, 1, 7), QString());

    // Registered before the button is clicked, since the click opens this dialog and does not
    // return until it closes.
    dialogs.when_dialog_opens<ConvertPoDialog>([](ConvertPoDialog& dialog) {
        retype(PurchaseDialogsDriver::bill_date_input(dialog), QStringLiteral("15032025"));
        dialog.accept();
    });
    click_cell_button(table, 0, 8, QStringLiteral("Convert to Bill"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Purchase Order converted to Bill BILL000001!")));
    EXPECT_EQ(cell_text(table, 0, 6), QStringLiteral("Converted → BILL000001"));
    // Conversion removes "Convert to Bill" from the row. Edit and Delete stay visible but greyed,
    // and the tip on Delete gives the reason.
    EXPECT_EQ(cell_buttons(table, 0, 8), QStringList({"Edit", "Preview", "Delete"}));
    EXPECT_FALSE(cell_button_enabled(table, 0, 8, QStringLiteral("Edit")));
    EXPECT_EQ(cell_button_tip(table, 0, 8, QStringLiteral("Delete")),
              QStringLiteral("Cannot delete - purchase order has been converted to bill"));
    // The bills tab is not reloaded by the test, so finding the new bill there shows that the
    // conversion refreshed it.
    ASSERT_EQ(drive(page.bills_tab()).all_bills().size(), 1);
    EXPECT_EQ(drive(page.bills_tab()).all_bills().first().converted_from_number, QStringLiteral("PO000001"));

    // A greyed button does nothing.
    const QString before = ui.transcript();
    // An unchanged transcript shows that not even the question before deleting was asked.
    click_cell_button(table, 0, 8, QStringLiteral("Delete"));
    EXPECT_EQ(ui.transcript(), before);
    EXPECT_EQ(table->model()->rowCount(), 2);

    // Deleting a draft asks first, so the answer has to be ready before the click.
    ui.answer_yes();
    click_cell_button(table, 1, 8, QStringLiteral("Delete"));
    EXPECT_EQ(table->model()->rowCount(), 1);
}

// A list of many thousand rows costs no more statements than a list of two: none is run per row.
TEST(PurchaseListsTest, EachListLoadsWithTheSameStatementsWhateverItsLength)
{
    PurchaseBook book;
    ScriptedUserInteraction ui;
    const qint64 supplier = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme Supplies"));
    // Both the converted orders and the debit notes below refer to this bill. Their rows thus have
    // something to look up, and a lookup made row by row would show in the count.
    const qint64 bill = book.add_bill(QStringLiteral("BILL000001"), supplier, QStringLiteral("2025-02-01"),
                                      {{PurchaseBook::rent(), 1, 100.0}});
    PurchaseLedgerPage page(book.shared(), nullptr);
    // Shared by the three `add` functions and never reset, which keeps the numbers unique:
    // suppliers use 1 to 42, orders 43 to 84 and debit notes 85 to 126.
    int added = 0;
    struct Case {
        const char* list;
        std::function<void()> add;
        std::function<void()> load;
    };
    const Case cases[] = {
        {"suppliers",
         [&] { book.add_supplier(QStringLiteral("S%1").arg(++added), QStringLiteral("Supplier"), QStringLiteral("USD")); },
         [&] { page.load_suppliers(); }},
        {"purchase orders",
         [&] {
             book.add_purchase_order(QStringLiteral("PO-%1").arg(++added), supplier, QStringLiteral("2025-03-01"),
                                     QStringLiteral("Converted"), bill);
         },
         [&] { page.load_purchase_orders(); }},
        {"debit notes",
         [&] {
             book.add_debit_note(bill, QStringLiteral("DN-%1").arg(++added), QStringLiteral("2025-03-01"), 1.0,
                                 PurchaseBook::purchases(), QStringLiteral("Draft"));
         },
         [&] { page.load_debit_notes(); }},
    };
    // Counts the statements run while `load` is at work; adding the rows happens outside it and is
    // not counted.
    const auto statements = [&](const std::function<void()>& load) {
        return testing_support::statements_run(book.db(), load);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        for (int i = 0; i < 2; ++i)
            c.add();
        // The count with two added rows is the yardstick. After 40 more it must be exactly the
        // same, so even one extra statement per row would fail the test.
        const int few = statements(c.load);
        for (int i = 0; i < 40; ++i)
            c.add();
        EXPECT_EQ(statements(c.load), few);
    }
    // Shows that the lists really loaded all their rows, without which equal counts would prove
    // little: 2 + 40 added, plus the supplier created at the start in the first list.
    EXPECT_EQ(drive(page.suppliers_tab()).table()->model()->rowCount(), 43);
    EXPECT_EQ(drive(page.purchase_orders_tab()).po_table()->model()->rowCount(), 42);
    EXPECT_EQ(drive(page.debit_notes_tab()).debit_notes_table()->model()->rowCount(), 42);
}

}  // namespace
