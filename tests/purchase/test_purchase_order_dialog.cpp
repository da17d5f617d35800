/*
 * Drives the purchase order dialog through the purchase ledger page, as a user would, and checks
 * what it shows and what it saves. A test registers a callback with `dialogs`, then calls
 * `page->show_add_po_dialog`; the callback works on the open dialog and has to end by closing it.
 * After the call returns, the test reads the database and the messages recorded by `ui`. Whatever
 * the callback depends on, such as rates, stored orders or taken numbers, therefore has to be in
 * the book before the page call.
 */
#include "storage/database.h"
#include "support/database_dump.h"
#include "support/dialog_driver.h"
#include "support/ledger_tab_drivers.h"
#include "support/purchase_book.h"
#include "support/purchase_dialogs_driver.h"
#include "support/purchase_page_fixture.h"
#include "support/scripted_user_interaction.h"
#include "support/line_grid_driver.h"
#include "widgets/prefixed_amount_input.h"
#include "windows/trade_ledgers/attachment_field.h"
#include "windows/purchase_ledger/purchase_orders_tab.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"
#include "windows/trade_ledgers/line_grid.h"
#include "windows/purchase_ledger/purchase_order_dialog.h"
#include "widgets/decimal_spin_box.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

using testing_support::LineGridDriver;
using testing_support::PurchaseDialogsDriver;
using testing_support::click;
using testing_support::drive;
using testing_support::PurchaseBook;
using testing_support::retype;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

// The book, the page, the scripted `ui`, the dialog drivers and the suppliers `gbp` and `usd` are
// inherited. This class adds one inventory item, a helper that fills a valid order and a query for
// the saved orders.
class PurchaseOrderDialogTest : public testing_support::PurchasePageFixture {
protected:
    // The item goes into the book before the page opens, so the page never sees a book without it.
    // Its stored price of 100.00 is the base for the currency figures in the tests below.
    PurchaseOrderDialogTest()
    {
        paper = book.add_item(QStringLiteral("P1"), QStringLiteral("Paper"), QStringLiteral("Product"), 100.0,
                              PurchaseBook::purchases());
        open_page();
    }

    // One row on `code` at `price`, the order dated 10/03/2025.
    void fill(PurchaseOrderDialog& dialog, qint64 supplier, const QString& price)
    {
        // Typing the PO date also sets the expected date, here to 09/04/2025. A caller that wants
        // another expected date must type it after this helper has run.
        pick(PurchaseDialogsDriver::supplier_combo(dialog), supplier);
        retype(PurchaseDialogsDriver::po_date_input(dialog), QStringLiteral("10032025"));
        pick(LineGridDriver(dialog).nominal_code_combo(0), PurchaseBook::rent());
        retype(LineGridDriver(dialog).unit_price_input(0), price);
    }

    // Sorting by id makes `first()` the oldest order and `last()` the one saved most recently.
    Records orders() { return db().query(QStringLiteral("SELECT * FROM purchase_orders ORDER BY id")); }

    // Row id of the item "Paper", compared with the item combo's data and with `inventory_item_id`
    // in the saved lines.
    qint64 paper = 0;
};

TEST_F(PurchaseOrderDialogTest, ANewOrderProposesItsExpectedDateAndGetsTheNextNumber)
{
    const QDate today = QDate::currentDate();
    // Registering the callback does not run it. It runs inside `show_add_po_dialog` below, so the
    // local `today` it captures by reference is still alive.
    dialogs.when_dialog_opens<PurchaseOrderDialog>([&](PurchaseOrderDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Purchase Order"));
        EXPECT_TRUE(PurchaseDialogsDriver::po_number_input(dialog)->text().isEmpty());
        EXPECT_TRUE(PurchaseDialogsDriver::po_number_input(dialog)->isEnabled());
        EXPECT_EQ(PurchaseDialogsDriver::po_date_input(dialog)->text(), today.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(PurchaseDialogsDriver::expected_date_input(dialog)->text(), today.addDays(30).toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 1);
        // With nothing priced the label gives a subtotal and a total. Once the row has a price,
        // the same label is expected to show the total alone.
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Subtotal: £0.00 | Total: £0.00"));

        retype(PurchaseDialogsDriver::po_date_input(dialog), QStringLiteral("10032025"));
        // The proposal is the PO date plus 30 days: 10 March has 21 days left in its month, and
        // the other 9 reach 9 April.
        EXPECT_EQ(PurchaseDialogsDriver::expected_date_input(dialog)->text(), QStringLiteral("09/04/2025"));
        retype(PurchaseDialogsDriver::expected_date_input(dialog), QStringLiteral("01052025"));
        // Changing the PO date proposes again even after the user has typed an expected date: 1
        // May gives way to 15 March plus 30 days, which is 14 April.
        retype(PurchaseDialogsDriver::po_date_input(dialog), QStringLiteral("15032025"));
        EXPECT_EQ(PurchaseDialogsDriver::expected_date_input(dialog)->text(), QStringLiteral("14/04/2025")) << "over a typed date";

        // The answer is queued before the click, because the browse button asks for a path as soon
        // as it is pressed.
        ui.choose_open_path(QStringLiteral("/home/user/quote.pdf"));
        click(LineGridDriver::browse_button(dialog));
        pick(PurchaseDialogsDriver::supplier_combo(dialog), gbp);
        pick(LineGridDriver(dialog).nominal_code_combo(0), PurchaseBook::rent());
        retype(LineGridDriver(dialog).unit_price_input(0), QStringLiteral("12"));
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Total: £12.00"));
        click(LineGridDriver::ok_button(dialog));
        EXPECT_FALSE(dialog.isVisible());
    });
    page->show_add_po_dialog();

    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Purchase order saved!")));
    ASSERT_EQ(orders().size(), 1);
    const Record po = orders().first();
    // The number field was left empty, so the number is issued by the save. The book had no
    // orders, which makes it the first in the series.
    EXPECT_EQ(po.value(QStringLiteral("po_number")).toString(), QStringLiteral("PO000001"));
    // Dates are typed and shown day first but stored as year-month-day, so the expected text
    // differs from what the dialog displayed.
    EXPECT_EQ(po.value(QStringLiteral("po_date")).toString(), QStringLiteral("2025-03-15"));
    EXPECT_EQ(po.value(QStringLiteral("expected_date")).toString(), QStringLiteral("2025-04-14"));
    EXPECT_EQ(po.value(QStringLiteral("attachment_path")).toString(), QStringLiteral("/home/user/quote.pdf"));
    EXPECT_EQ(po.value(QStringLiteral("status")).toString(), QStringLiteral("Draft"));
    EXPECT_EQ(drive(page->purchase_orders_tab()).po_table()->model()->rowCount(), 1) << "the list is reloaded";
}

TEST_F(PurchaseOrderDialogTest, RefusalsAndATakenNumberKeepTheDialogOpenAndWriteNothing)
{
    book.add_purchase_order(QStringLiteral("PO-TAKEN"), gbp, QStringLiteral("2025-03-01"));
    // Taken after the order holding PO-TAKEN exists and before the dialog opens, so a later
    // difference can only come from the refused saves.
    const QString before = testing_support::dump_database(db());
    dialogs.when_dialog_opens<PurchaseOrderDialog>([&](PurchaseOrderDialog& dialog) {
        // Filled once for the whole table of cases. A refused dialog keeps its supplier and row,
        // and the loop retypes just the dates and the number.
        fill(dialog, gbp, QStringLiteral("5"));
        struct Case {
            QString po_date, expected, number, title, text;
        };
        // The first three cases are stopped by the date checks: "3103" and "0904" are incomplete
        // dates, and 9 March lies before 10 March. The last has acceptable dates and gets as far
        // as saving, where the number already in use makes it fail.
        const Case cases[] = {
            {"3103", "09042025", "", "Error", "Please enter a valid PO date in dd/mm/yyyy format."},
            {"10032025", "0904", "", "Error", "Please enter a valid expected date in dd/mm/yyyy format."},
            {"10032025", "09032025", "", "Invalid Dates", "Expected date cannot be before the PO date.\n\nPlease enter "
                                                          "an expected date on or after the PO date."},
            {"10032025", "10032025", "PO-TAKEN", "Error", "Failed to save purchase order:\n"},
        };
        for (const Case& c : cases) {
            // Forgets the messages of the previous case, so that an earlier warning cannot satisfy
            // this case's check.
            ui.clear();
            // The PO date must be typed before the expected date. The other way round, the new
            // proposal would overwrite the expected date that the case wants to test.
            retype(PurchaseDialogsDriver::po_date_input(dialog), c.po_date);
            retype(PurchaseDialogsDriver::expected_date_input(dialog), c.expected);
            retype(PurchaseDialogsDriver::po_number_input(dialog), c.number);
            click(LineGridDriver::ok_button(dialog));
            EXPECT_TRUE(dialog.isVisible()) << c.text.toStdString();
            EXPECT_TRUE(ui.saw(Kind::Warning, c.title, c.text)) << ui.transcript().toStdString();
        }
        EXPECT_EQ(testing_support::dump_database(db()), before);
        // The last case left both dates on 10 March, so replacing the number is enough to make the
        // order valid. That also shows that the expected date may equal the PO date.
        retype(PurchaseDialogsDriver::po_number_input(dialog), QStringLiteral("PO-MINE"));
        click(LineGridDriver::ok_button(dialog));
        EXPECT_FALSE(dialog.isVisible()) << "an expected date on the PO date";
    });
    page->show_add_po_dialog();
    EXPECT_EQ(orders().last().value(QStringLiteral("po_number")).toString(), QStringLiteral("PO-MINE"));
}

TEST_F(PurchaseOrderDialogTest, ItemRowsFollowTheSuppliersCurrencyAtThePoDatesRate)
{
    // Two rates on either side of the order's date of 10 March. The one from 1 March applies; had
    // the rate of 20 March been used, the item would cost 200.00 instead of 125.00.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-03-01"), 0.8);
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-03-20"), 0.5);
    // After this update the total for the CHF supplier is expected to begin with the currency
    // code.
    db().execute(QStringLiteral("UPDATE currencies SET symbol = '' WHERE code = 'CHF'"));
    const qint64 chf = book.add_supplier(QStringLiteral("SUP003"), QStringLiteral("Alpine"), QStringLiteral("CHF"));
    dialogs.when_dialog_opens<PurchaseOrderDialog>([&](PurchaseOrderDialog& dialog) {
        LineGrid* grid = LineGridDriver::lines_table(dialog);
        retype(PurchaseDialogsDriver::po_date_input(dialog), QStringLiteral("10032025"));
        pick(PurchaseDialogsDriver::supplier_combo(dialog), usd);
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Subtotal: $0.00 | Total: $0.00"));
        pick(LineGridDriver(grid).item_combo(0), paper);
        // The item's 100.00 is divided by the rate of 0.8, giving 125.00 dollars.
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(0)->text(), QStringLiteral("$ 125.00"));
        click(LineGridDriver::add_line_btn(dialog));
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(1)->text(), QStringLiteral("$ 0.00")) << "a new row takes the sign";
        retype(LineGridDriver(grid).unit_price_input(1), QStringLiteral("7"));

        // Changing the supplier prices the item row again from the item's own 100.00. The second
        // row has no item, so its typed 7 keeps its amount and only the sign changes.
        pick(PurchaseDialogsDriver::supplier_combo(dialog), gbp);
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(0)->text(), QStringLiteral("£ 100.00"));
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(1)->text(), QStringLiteral("£ 7.00"));

        pick(PurchaseDialogsDriver::supplier_combo(dialog), chf);
        retype(LineGridDriver(grid).unit_price_input(0), QStringLiteral("5"));
        // The typed 5 replaces the item's price in the first row, and with the 7 still in the
        // second the total is 12.00.
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Total: CHF12.00"));
        // Closes the dialog without saving, which lets `show_add_po_dialog` return.
        dialog.reject();
    });
    page->show_add_po_dialog();
}

TEST_F(PurchaseOrderDialogTest, EditingLinksAnItemByNameAndKeepsAnAccountOutsideTheList)
{
    const qint64 po = book.add_purchase_order(QStringLiteral("PO000001"), gbp, QStringLiteral("2025-03-10"));
    // 1 May is deliberately not 30 days after 10 March. If the dialog proposed a date on opening,
    // the field would show 09/04/2025 and the check would fail.
    db().execute(QStringLiteral("UPDATE purchase_orders SET expected_date = '2025-05-01', reference = 'R-7' WHERE id = ?"),
                 {po});
    // The lines are written straight to the table with no item id, so the description is all that
    // can tie the first one to the item "Paper".
    const QString insert = QStringLiteral("INSERT INTO purchase_order_lines (po_id, inventory_item_id, description, "
                                          "quantity, unit_price, total, account_code) VALUES (?, NULL, ?, ?, ?, ?, ?)");
    db().execute(insert, {po, QStringLiteral("Paper"), 2.0, 90.0, 180.0, PurchaseBook::purchases()});
    // A sales account on a purchase line: the combo has to show it and the save has to keep it,
    // although it is outside the list offered for purchases.
    db().execute(insert, {po, QStringLiteral("Sold on"), 1.0, 10.0, 10.0, PurchaseBook::sales()});
    dialogs.when_dialog_opens<PurchaseOrderDialog>([&](PurchaseOrderDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Purchase Order"));
        EXPECT_EQ(PurchaseDialogsDriver::po_number_input(dialog)->text(), QStringLiteral("PO000001"));
        EXPECT_FALSE(PurchaseDialogsDriver::po_number_input(dialog)->isEnabled());
        EXPECT_EQ(PurchaseDialogsDriver::expected_date_input(dialog)->text(), QStringLiteral("01/05/2025")) << "stored, not proposed";
        EXPECT_EQ(LineGridDriver::reference_input(dialog)->text(), QStringLiteral("R-7"));
        LineGrid* grid = LineGridDriver::lines_table(dialog);
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(LineGridDriver(grid).item_combo(0)->currentData().toLongLong(), paper);
        // Linking the row to the item must not bring in the item's price of 100.00; the line was
        // stored at 90.00.
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(0)->text(), QStringLiteral("£ 90.00")) << "the stored price wins";
        EXPECT_EQ(LineGridDriver(grid).nominal_code_combo(1)->currentText(), QStringLiteral("1000 - Sales"));
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Total: £190.00"));
        click(LineGridDriver::ok_button(dialog));
        EXPECT_FALSE(dialog.isVisible());
    });
    // A record holding just the id is enough to edit; the dialog loads the rest of the order
    // itself. Without a record the same call adds a new order.
    page->show_add_po_dialog(Record{{QStringLiteral("id"), po}});

    EXPECT_TRUE(ui.calls_of(Kind::Question).isEmpty()) << "the kept account needs no question";
    const Records lines =
        db().query(QStringLiteral("SELECT inventory_item_id, account_code FROM purchase_order_lines ORDER BY id"));
    ASSERT_EQ(lines.size(), 2);
    // The link found by name when the dialog opened is now stored, although nothing in the dialog
    // was changed before OK.
    EXPECT_EQ(lines[0].value(QStringLiteral("inventory_item_id")).toLongLong(), paper);
    EXPECT_EQ(lines[1].value(QStringLiteral("account_code")).toString(), PurchaseBook::sales());
    EXPECT_EQ(orders().first().value(QStringLiteral("expected_date")).toString(), QStringLiteral("2025-05-01"));
}

TEST_F(PurchaseOrderDialogTest, AnOrderThatCannotBeOpenedIsReportedAsPoEditError)
{
    // No order has the id 999. No callback is registered, since the failure is expected as a
    // critical message and not as an open dialog.
    page->show_add_po_dialog(Record{{QStringLiteral("id"), 999}});
    EXPECT_TRUE(ui.saw(Kind::Critical, QStringLiteral("PO Edit Error"),
                       QStringLiteral("Failed to open PO dialog:\n\nPurchase order not found.")))
        << ui.transcript().toStdString();
}

}  // namespace
