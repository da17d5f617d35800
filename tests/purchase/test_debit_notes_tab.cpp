/*
 * Checks the debit notes list of the purchase ledger through a real page over a test book. Notes
 * are written with purchase::save_debit_note, the page is loaded or shown, and the table's cells,
 * row buttons and message boxes are compared with literal text. The fixture supplies one supplier
 * and one bill, so a note can be applied to that bill or stand alone as a draft. Yes/No answers
 * are scripted before the click that raises the question. Rows are looked up again by note number
 * before each use, because filtering, deleting and reversing can move them.
 */
#include "services/purchase/bill_journal.h"
#include "services/purchase/debit_notes.h"
#include "storage/database.h"
#include "support/dialog_driver.h"
#include "support/ledger_tab_drivers.h"
#include "support/purchase_book.h"
#include "support/scripted_user_interaction.h"
#include "support/table_buttons.h"
#include "support/table_cells.h"
#include "windows/purchase_ledger/bill_list_model.h"
#include "windows/purchase_ledger/bills_tab.h"
#include "windows/purchase_ledger/debit_notes_tab.h"
#include "windows/purchase_ledger/purchase_orders_tab.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::PurchaseBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

class DebitNotesTabTest : public ::testing::Test {
protected:
    DebitNotesTabTest()
    {
        supplier = book.add_supplier(QStringLiteral("SUP001"), QStringLiteral("Acme Supplies"));
        // At 100.00 the bill is larger than the notes put on it below, so they credit it in part
        // and leave it open.
        bill = book.add_bill(QStringLiteral("BILL000001"), supplier, QStringLiteral("2025-02-01"),
                             {{PurchaseBook::rent(), 1, 100.0}});
        purchase::write_bill_journal(db(), bill);
        page = std::make_unique<PurchaseLedgerPage>(book.shared(), nullptr);
    }

    DatabaseService& db() { return book.db(); }

    // Without a bill the note stays a draft; with one it is applied as it is saved. The date is
    // passed as day/month/year text, and the single line has quantity 1, so `amount` is also the
    // note's total.
    qint64 saved_note(std::optional<qint64> on_bill, double amount, const QString& date)
    {
        purchase::DebitNoteInput input;
        input.supplier_id = supplier;
        input.bill_id = on_bill;
        input.date_text = date;
        input.lines = {{std::nullopt, PurchaseBook::purchases(), QString(), QStringLiteral("Returned"), 1.0, amount}};
        return purchase::save_debit_note(db(), input).debit_note_id;
    }

    QTableView* table() { return drive(page->debit_notes_tab()).debit_notes_table(); }
    // Matches on column 1, the note number, and gives -1 when no row has it; the tests use that to
    // prove a note is gone.
    int row_of(const QString& number) { return testing_support::row_of(table(), number, 1); }
    QString cell(int row, int column) { return testing_support::cell_text(table(), row, column); }
    QStringList buttons(int row) { return testing_support::cell_buttons(table(), row, 7); }
    void click(int row, const QString& text) { testing_support::click_cell_button(table(), row, 7, text); }

    PurchaseBook book;
    ScriptedUserInteraction ui;
    qint64 supplier = 0;
    qint64 bill = 0;
    // Declared last so that it is destroyed first, while the book and the scripted interaction are
    // still alive.
    std::unique_ptr<PurchaseLedgerPage> page;
};

// "S/No" is never cut to "S/Nc": in the bills, purchase orders and debit notes the column
// follows its title and its numbers.
TEST_F(DebitNotesTabTest, TheSerialNumberColumnsShowTheirTitleWhole)
{
    saved_note(bill, 40.0, QStringLiteral("01/03/2025"));
    page->load_bills();
    page->load_purchase_orders();
    page->load_debit_notes();
    page->resize(1200, 800);
    // Widths are measured only once the page has a size, is shown and has handled its pending
    // events.
    page->show();
    QCoreApplication::processEvents();
    testing_support::expect_serial_column_whole(drive(page->bills_tab()).bills_table(), BillListModel::SerialNo);
    testing_support::expect_serial_column_whole(drive(page->purchase_orders_tab()).po_table(), 0);
    testing_support::expect_serial_column_whole(drive(page->debit_notes_tab()).debit_notes_table(), 0);
}

TEST_F(DebitNotesTabTest, TheListShowsEachNotesActionsByStatusAndReversesAndDeletes)
{
    // The dates deliberately differ from the order of saving: newest first gives DN-00002 (11th),
    // DN-00001 (10th), DN-00003 (9th).
    saved_note(bill, 30.0, QStringLiteral("10/02/2025"));         // DN-00001, applied
    saved_note(std::nullopt, 12.5, QStringLiteral("11/02/2025"));  // DN-00002, draft
    const qint64 reversed = saved_note(bill, 5.0, QStringLiteral("09/02/2025"));
    purchase::reverse_debit_note(db(), reversed);  // DN-00003
    // No load call follows: selecting the tab and showing the page have to fill the table by
    // themselves.
    drive(*page).tabs()->setCurrentIndex(3);

    page->resize(1200, 800);
    page->show();
    ASSERT_EQ(table()->model()->rowCount(), 3);
    EXPECT_EQ(cell(0, 1), QStringLiteral("DN-00002")) << "newest date first";
    const int applied = row_of(QStringLiteral("DN-00001"));
    EXPECT_EQ(cell(applied, 2), QStringLiteral("BILL000001"));
    EXPECT_EQ(cell(applied, 3), QStringLiteral("SUP001 - Acme Supplies"));
    EXPECT_EQ(cell(applied, 4), QStringLiteral("10/02/2025"));
    EXPECT_EQ(cell(applied, 5), QStringLiteral("£30.00"));
    EXPECT_EQ(buttons(applied), QStringList({"Edit", "Preview", "Delete", "Reverse"}));
    EXPECT_FALSE(testing_support::cell_button_enabled(table(), applied, 7, QStringLiteral("Edit")));
    EXPECT_EQ(testing_support::cell_button_tip(table(), applied, 7, QStringLiteral("Edit")),
              QStringLiteral("Cannot edit - debit note has been applied"));
    EXPECT_EQ(buttons(row_of(QStringLiteral("DN-00002"))), QStringList({"Edit", "Preview", "Delete"}));
    EXPECT_EQ(buttons(row_of(QStringLiteral("DN-00003"))), QStringList({"Preview"}));

    // Lower-case "bill0" has to find BILL000001, so the search ignores case and covers the bill
    // column. DN-00001 and DN-00003 stay, the reversed note included.
    QTest::keyClicks(drive(page->debit_notes_tab()).debit_note_search_input(), QStringLiteral("bill0"));
    EXPECT_EQ(row_of(QStringLiteral("DN-00002")), -1) << "the note without a bill is not shown";
    EXPECT_EQ(table()->model()->rowCount(), 2);
    drive(page->debit_notes_tab()).debit_note_search_input()->clear();
    ASSERT_EQ(table()->model()->rowCount(), 3);

    click(row_of(QStringLiteral("DN-00001")), QStringLiteral("Delete"));
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Cannot Delete"),
                       QStringLiteral("Debit note DN-00001 is applied to its bill. Reverse it before deleting it.")));

    // DN-00003's credit is already reversed, so the 30.00 of DN-00001 alone keeps the bill at
    // Partially Credited.
    ui.answer_no();
    click(row_of(QStringLiteral("DN-00001")), QStringLiteral("Reverse"));
    EXPECT_EQ(book.bill(bill).value(QStringLiteral("status")), QStringLiteral("Partially Credited")) << "No changes nothing";
    ui.answer_yes();
    // With this 30.00 reversed too, no credit is left on the bill, hence the return to
    // Outstanding.
    click(row_of(QStringLiteral("DN-00001")), QStringLiteral("Reverse"));
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Debit Note Reversed"),
                       QStringLiteral("Debit note DN-00001 has been reversed.\n\nBill BILL000001 status restored to: "
                                      "Outstanding")))
        << ui.transcript().toStdString();
    EXPECT_EQ(buttons(row_of(QStringLiteral("DN-00001"))), QStringList({"Preview"}));

    ui.answer_yes();
    // A draft can be deleted outright after a Yes; the two rows that remain are the reversed
    // notes.
    click(row_of(QStringLiteral("DN-00002")), QStringLiteral("Delete"));
    EXPECT_EQ(row_of(QStringLiteral("DN-00002")), -1);
    EXPECT_EQ(table()->model()->rowCount(), 2);
}

}  // namespace
