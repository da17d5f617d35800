/*
 * Drives the debit note dialog through the purchase ledger page, from the opening state to the
 * stored note, the bill's status and the journal. A test first registers a handler for the dialog
 * and then calls the page method that opens it; the handler does the typing and clicking and
 * closes the dialog, and the database and messages are mostly checked after that call. Notes
 * prefilled from a bill go through create_debit_note_from_bill, while new and edited ones go
 * through show_add_debit_note_dialog.
 */
#include "services/purchase/bill_journal.h"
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
#include "windows/purchase_ledger/debit_note_dialog.h"
#include "windows/purchase_ledger/debit_notes_tab.h"
#include "windows/purchase_ledger/purchase_ledger_page.h"
#include "windows/trade_ledgers/line_grid.h"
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

// Adds a priced item and a dollar rate to the shared page fixture. The base class supplies the
// book, the page, the scripted answers and the suppliers gbp and usd.
class DebitNoteDialogTest : public testing_support::PurchasePageFixture {
protected:
    DebitNoteDialogTest()
    {
        // The catalogue price of 100 is in pounds. A dollar note shows it as 125.00, since 100 /
        // 0.8 = 125.
        paper = book.add_item(QStringLiteral("P1"), QStringLiteral("Paper"), QStringLiteral("Product"), 100.0,
                              PurchaseBook::purchases());
        // The rate is the value of one dollar in pounds: amounts are multiplied by it on posting
        // and catalogue prices divided by it for display.
        book.add_rate(QStringLiteral("USD"), QStringLiteral("2025-01-01"), 0.8);
        // Opened last, so that the item and the rate are already in the book when the page is
        // built.
        open_page();
    }

    // Adds a bill and writes its journal too, so the notes are applied to a bill that is already
    // in the ledger.
    qint64 posted_bill(const QString& number, qint64 supplier, const QString& date,
                       const QVector<PurchaseBook::BillLine>& lines, const QString& currency = QStringLiteral("GBP"))
    {
        const qint64 id = book.add_bill(number, supplier, date, lines, currency);
        purchase::write_bill_journal(db(), id);
        return id;
    }

    // Reads the stored row anew on each call. The note must exist, because the first row is taken
    // without looking whether there is one.
    Record note(const QString& number)
    {
        return db().query(QStringLiteral("SELECT * FROM purchase_debit_notes WHERE debit_note_number = ?"), {number})
            .first();
    }

    qint64 paper = 0;
};

TEST_F(DebitNoteDialogTest, FromABillTheRowsCopyItsLinesUnrepricedAndSavingAppliesTheNote)
{
    // The bill's price differs from what the catalogue gives at today's rate (125.00): it stays.
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), usd, QStringLiteral("2025-02-01"),
                                    {{PurchaseBook::purchases(), 2, 110.0, QStringLiteral("Paper"), paper},
                                     {PurchaseBook::rent(), 1, 30.0, QStringLiteral("Rent share")}},
                                    QStringLiteral("USD"));
    // Only registered here; the handler runs when the page opens the dialog further down. An
    // ASSERT inside it leaves the handler, not the whole test.
    dialogs.when_dialog_opens<DebitNoteDialog>([&](DebitNoteDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Debit Note"));
        EXPECT_EQ(PurchaseDialogsDriver::supplier_combo(dialog)->currentData().toLongLong(), usd);
        EXPECT_EQ(PurchaseDialogsDriver::bill_combo(dialog)->currentText(), QStringLiteral("BILL000001"));
        // The next free number is offered as soon as the dialog opens, and the user cannot change
        // it.
        EXPECT_EQ(PurchaseDialogsDriver::debit_note_number_input(dialog)->text(), QStringLiteral("DN-00001"));
        EXPECT_TRUE(PurchaseDialogsDriver::debit_note_number_input(dialog)->isReadOnly());
        LineGrid* grid = LineGridDriver::lines_table(dialog);
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(LineGridDriver(grid).item_combo(0)->currentData().toLongLong(), paper);
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(0)->text(), QStringLiteral("$ 110.00"));
        EXPECT_EQ(LineGridDriver(grid).description_input(1)->text(), QStringLiteral("Rent share"));
        // The copied rows add up to 2 x 110 + 30 = 250 dollars. Repricing the paper from the
        // catalogue would have given 2 x 125 + 30 = 280.
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Subtotal: $250.00 | Total: $250.00"));

        // The date field takes bare digits: "10022025" stands for 10/02/2025.
        retype(PurchaseDialogsDriver::date_input(dialog), QStringLiteral("10022025"));
        // Removing the paper row leaves the rent share of 30 dollars as the whole note, which
        // shows that the saved lines are those left in the grid and not those of the bill.
        click(LineGridDriver(grid).delete_button(0));
        click(LineGridDriver::ok_button(dialog));
        EXPECT_FALSE(dialog.isVisible());
    });
    page->create_debit_note_from_bill({{QStringLiteral("id"), bill}, {QStringLiteral("supplier_id"), usd}});

    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Debit note DN-00001 saved and applied to bill!")))
        << ui.transcript().toStdString();
    const Record saved = note(QStringLiteral("DN-00001"));
    EXPECT_EQ(saved.value(QStringLiteral("status")).toString(), QStringLiteral("Applied"));
    EXPECT_EQ(saved.value(QStringLiteral("currency")).toString(), QStringLiteral("USD"));
    // A credit of 30 against 250 leaves the bill open, so it is partially credited.
    EXPECT_EQ(book.bill(bill).value(QStringLiteral("status")).toString(), QStringLiteral("Partially Credited"));
    // The journal is kept in pounds: 30 x 0.8 = 24, debited to creditors (6000) and credited to
    // the line's own account (2000).
    EXPECT_EQ(book.journal_text(QStringLiteral("DN-00001")),
              QStringList({"6000 24.0 0.0 Debit Note DN-00001", "2000 0.0 24.0 Adjustment for Bill"}))
        << "at the bill's rate";
    EXPECT_EQ(drive(page->debit_notes_tab()).debit_notes_table()->model()->rowCount(), 1) << "the list is reloaded";
}

TEST_F(DebitNoteDialogTest, ANoteWithoutABillIsADraftAndPickingTheBillOnEditAppliesIt)
{
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-02-01"),
                                    {{PurchaseBook::rent(), 1, 40.0, QStringLiteral("Office rent")}});
    // Belongs to the other supplier and is there to show that the bill list is filtered.
    posted_bill(QStringLiteral("BILL000002"), usd, QStringLiteral("2025-02-03"), {{PurchaseBook::rent(), 1, 5.0}},
                QStringLiteral("USD"));
    dialogs.when_dialog_opens<DebitNoteDialog>([&](DebitNoteDialog& dialog) {
        // The single entry is "-- None --". Picking the supplier adds BILL000001 but not
        // BILL000002, which makes two.
        EXPECT_EQ(PurchaseDialogsDriver::bill_combo(dialog)->count(), 1) << "no supplier, no bills";
        pick(PurchaseDialogsDriver::supplier_combo(dialog), gbp);
        EXPECT_EQ(PurchaseDialogsDriver::bill_combo(dialog)->count(), 2) << "only the supplier's bills";
        LineGrid* grid = LineGridDriver::lines_table(dialog);
        // A new note starts with one empty row, so row 0 can be filled in without adding a line
        // first.
        pick(LineGridDriver(grid).nominal_code_combo(0), PurchaseBook::rent());
        retype(LineGridDriver(grid).unit_price_input(0), QStringLiteral("15"));
        retype(PurchaseDialogsDriver::date_input(dialog), QStringLiteral("10022025"));
        click(LineGridDriver::ok_button(dialog));
    });
    page->show_add_debit_note_dialog();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Debit note saved!")));
    EXPECT_EQ(note(QStringLiteral("DN-00001")).value(QStringLiteral("status")).toString(), QStringLiteral("Draft"));
    // A draft has no effect on the ledger: no journal carries its number yet.
    EXPECT_EQ(book.journal_count(QStringLiteral("DN-00001")), 0);

    // Forgets the messages of the first save, so the success text expected after the edit must
    // come from the edit.
    ui.clear();
    dialogs.when_dialog_opens<DebitNoteDialog>([&](DebitNoteDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Debit Note"));
        EXPECT_FALSE(PurchaseDialogsDriver::debit_note_number_input(dialog)->isEnabled());
        EXPECT_EQ(PurchaseDialogsDriver::date_input(dialog)->text(), QStringLiteral("10/02/2025"));
        ASSERT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 1);
        EXPECT_EQ(LineGridDriver(dialog).unit_price_input(0)->text(), QStringLiteral("£ 15.00"));
        // Picking a bill discards what was typed: the 15.00 row gives way to the bill's line
        // "Office rent" at 40.
        pick(PurchaseDialogsDriver::bill_combo(dialog), bill);
        ASSERT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 1) << "the bill's lines replace the rows";
        EXPECT_EQ(LineGridDriver(dialog).description_input(0)->text(), QStringLiteral("Office rent"));
        // The copied price may be changed afterwards, and the changed one counts: 12 is posted,
        // not 40 and not the draft's 15.
        retype(LineGridDriver(dialog).unit_price_input(0), QStringLiteral("12"));
        click(LineGridDriver::ok_button(dialog));
    });
    // A record with an id makes the same method open the stored note for editing; the id alone is
    // enough for the dialog to load its date and lines.
    page->show_add_debit_note_dialog(Record{{QStringLiteral("id"), note(QStringLiteral("DN-00001")).value("id")}});
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Debit note DN-00001 saved and applied to bill!")))
        << ui.transcript().toStdString();
    EXPECT_EQ(book.bill(bill).value(QStringLiteral("status")).toString(), QStringLiteral("Partially Credited"));
    // The edited note keeps its number, so the journal is found under DN-00001.
    EXPECT_EQ(book.journal_text(QStringLiteral("DN-00001")),
              QStringList({"6000 12.0 0.0 Debit Note DN-00001", "2000 0.0 12.0 Adjustment for Bill"}));
}

TEST_F(DebitNoteDialogTest, TheCurrencyFollowsTheBillElseTheSupplierAndRepricesItemRows)
{
    // Without a symbol the currency code takes its place: "CHF 7.00" in the price field and
    // "CHF7.00" in the labels. The change is made before the dialog opens.
    db().execute(QStringLiteral("UPDATE currencies SET symbol = '' WHERE code = 'CHF'"));
    const qint64 chf = book.add_supplier(QStringLiteral("SUP003"), QStringLiteral("Alpine"), QStringLiteral("CHF"));
    // A bill kept in another currency than its supplier's now is: the bill's wins.
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), chf, QStringLiteral("2025-02-01"),
                                    {{PurchaseBook::rent(), 1, 9.0}}, QStringLiteral("USD"));
    dialogs.when_dialog_opens<DebitNoteDialog>([&](DebitNoteDialog& dialog) {
        LineGrid* grid = LineGridDriver::lines_table(dialog);
        // With neither supplier nor bill chosen, the note is in pounds.
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(0)->text(), QStringLiteral("£ 0.00"));
        // Row 0 takes its price from the item and row 1 has a typed price without an item. The
        // rows must react differently when the currency changes.
        pick(LineGridDriver(grid).item_combo(0), paper);
        click(LineGridDriver::add_line_btn(dialog));
        retype(LineGridDriver(grid).unit_price_input(1), QStringLiteral("7"));
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Subtotal: £107.00 | Total: £107.00"));

        pick(PurchaseDialogsDriver::supplier_combo(dialog), usd);
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(0)->text(), QStringLiteral("$ 125.00")) << "100 at 0.8";
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(1)->text(), QStringLiteral("$ 7.00")) << "no item: the price stays";

        pick(PurchaseDialogsDriver::supplier_combo(dialog), chf);
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(1)->text(), QStringLiteral("CHF 7.00"));
        EXPECT_EQ(LineGridDriver(grid).line_total_label(1)->text(), QStringLiteral("CHF7.00"));
        // No rate is stored for CHF, so the item is priced one to one: 100 + 7 = 107. Had the
        // dollar price of 125 been kept, the total would be 132.
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Subtotal: CHF107.00 | Total: CHF107.00"));

        // The bill is in dollars although its supplier trades in CHF. Its one line replaces both
        // rows, prefix included.
        pick(PurchaseDialogsDriver::bill_combo(dialog), bill);
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(0)->text(), QStringLiteral("$ 9.00"));
        // Index 0 is "-- None --". The currency falls back to the supplier's, but the row has no
        // item, so the 9.00 stays and just its prefix changes.
        PurchaseDialogsDriver::bill_combo(dialog)->setCurrentIndex(0);
        EXPECT_EQ(grid->rowCount(), 1) << "\"-- None --\" leaves the rows";
        EXPECT_EQ(LineGridDriver(grid).unit_price_input(0)->text(), QStringLiteral("CHF 9.00"));
        // Closes the dialog without saving, as this test is about what it displays.
        dialog.reject();
    });
    page->show_add_debit_note_dialog();
}

TEST_F(DebitNoteDialogTest, ARowOnAnAccountOutsideTheListIsAskedAboutAndResolvedAnew)
{
    // The line sits on the sales account, which the dialog does not offer for debit notes.
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), gbp, QStringLiteral("2025-02-01"),
                                    {{PurchaseBook::sales(), 1, 20.0, QStringLiteral("Odd line")}});
    dialogs.when_dialog_opens<DebitNoteDialog>([&](DebitNoteDialog& dialog) {
        // An account that is not on offer leaves the box on its first entry, so the row counts as
        // having no account chosen.
        EXPECT_EQ(LineGridDriver(dialog).nominal_code_combo(0)->currentIndex(), 0);
        retype(PurchaseDialogsDriver::date_input(dialog), QStringLiteral("10022025"));
        // The answer has to be queued before OK is clicked, because the question comes up while
        // the click is being handled.
        ui.answer_yes();
        click(LineGridDriver::ok_button(dialog));
        EXPECT_FALSE(dialog.isVisible());
    });
    page->create_debit_note_from_bill({{QStringLiteral("id"), bill}, {QStringLiteral("supplier_id"), gbp}});
    ASSERT_EQ(ui.calls_of(Kind::Question).size(), 1);
    EXPECT_EQ(ui.calls_of(Kind::Question).first().title, QStringLiteral("Nominal Code Required"));
    // Having agreed, the user gets the line stored on the suspense account; the bill's sales
    // account is not carried over.
    EXPECT_EQ(db().query(QStringLiteral("SELECT account_code FROM purchase_debit_note_lines")).first().value(
                  "account_code"),
              PurchaseBook::suspense());
}

TEST_F(DebitNoteDialogTest, RefusalsKeepTheDialogOpenAndWriteNothing)
{
    // Locks everything up to the end of 2024 for the last case. The dump is taken after this, so
    // closing the year does not count as a change.
    book.close_year(QStringLiteral("2024-12-31"));
    const QString before = testing_support::dump_database(db());
    dialogs.when_dialog_opens<DebitNoteDialog>([&](DebitNoteDialog& dialog) {
        // The cases share one dialog and build on each other, so their order matters: each set_up
        // repairs the previous fault and brings in the next. That also shows the order of the
        // checks: supplier, lines, date, locked period.
        struct Case {
            std::function<void()> set_up;
            QString title;
            QString text;
        };
        const Case cases[] = {
            {[] {}, QStringLiteral("Error"), QStringLiteral("Please select a supplier")},
            {[&] {
                 // The supplier is picked first, as otherwise the earlier refusal would hide the
                 // one about missing lines.
                 pick(PurchaseDialogsDriver::supplier_combo(dialog), gbp);
                 click(LineGridDriver(dialog).delete_button(0));
             },
             QStringLiteral("Error"), QStringLiteral("Debit note must have at least one line")},
            {[&] {
                 click(LineGridDriver::add_line_btn(dialog));
                 // The new row gets an account, so that the nominal code question does not come
                 // into play in this case or the next.
                 pick(LineGridDriver(dialog).nominal_code_combo(0), PurchaseBook::rent());
                 // Gives day and month as 31/02 and no year, which cannot be read as a date.
                 retype(PurchaseDialogsDriver::date_input(dialog), QStringLiteral("3102"));
             },
             QStringLiteral("Error"), QStringLiteral("Please enter a valid date in dd/mm/yyyy format.")},
            {[&] { retype(PurchaseDialogsDriver::date_input(dialog), QStringLiteral("31122024")); }, QStringLiteral("Period Locked"),
             QStringLiteral("Debit note date falls in a locked period.")},
        };
        for (const Case& c : cases) {
            // Each refusal must come from its own case, so earlier messages are cleared.
            ui.clear();
            c.set_up();
            click(LineGridDriver::ok_button(dialog));
            EXPECT_TRUE(dialog.isVisible()) << c.text.toStdString();
            EXPECT_TRUE(ui.saw(Kind::Warning, c.title, c.text)) << ui.transcript().toStdString();
        }
        dialog.reject();
    });
    page->show_add_debit_note_dialog();
    // Comparing whole dumps shows that no refused attempt left anything behind, such as a
    // half-saved note or its lines.
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(DebitNoteDialogTest, ABillOfAnInactiveSupplierOpensWithItsLinesButNothingPicked)
{
    // The last argument makes the supplier inactive.
    const qint64 gone = book.add_supplier(QStringLiteral("SUP009"), QStringLiteral("Gone Ltd"), QStringLiteral("GBP"),
                                          false);
    const qint64 bill = posted_bill(QStringLiteral("BILL000001"), gone, QStringLiteral("2025-02-01"),
                                    {{PurchaseBook::rent(), 1, 20.0}});
    dialogs.when_dialog_opens<DebitNoteDialog>([&](DebitNoteDialog& dialog) {
        // An inactive supplier is not in the list, so its box stays on the first entry, and the
        // bill box does too. The lines are copied from the bill all the same.
        EXPECT_EQ(PurchaseDialogsDriver::supplier_combo(dialog)->currentIndex(), 0);
        EXPECT_EQ(PurchaseDialogsDriver::bill_combo(dialog)->currentIndex(), 0);
        EXPECT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 1);
        // Having lines is not enough: the save is refused until a supplier is picked, even though
        // the note was started from a bill.
        click(LineGridDriver::ok_button(dialog));
        EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Error"), QStringLiteral("Please select a supplier")));
        dialog.reject();
    });
    page->create_debit_note_from_bill({{QStringLiteral("id"), bill}, {QStringLiteral("supplier_id"), gone}});
}

}  // namespace
