/*
 * Drives the credit note and estimate lists of a SalesLedgerPage, and the dialogs they open,
 * through real clicks and key presses against a test book. A test first seeds rows through the
 * book's helpers or plain SQL, then shows or loads a list, because rows written straight to the
 * database appear on screen after a load. Work inside a dialog goes into a callback registered
 * before the action that opens it, and answers to questions and file choosers are likewise
 * scripted ahead in the shared interaction object, which also records messages. Checks then
 * compare cell texts, button states and recorded messages with the stored rows.
 */
#include "ledger/document_activity_log.h"
#include "storage/money.h"
#include "support/database_dump.h"
#include "support/dialog_driver.h"
#include "support/ledger_tab_drivers.h"
#include "support/recording_attachment_opener.h"
#include "support/sales_book.h"
#include "support/sales_dialogs_driver.h"
#include "support/statement_count.h"
#include "support/scripted_user_interaction.h"
#include "support/tab_widgets.h"
#include "support/table_buttons.h"
#include "support/table_cells.h"
#include "support/line_grid_driver.h"
#include "widgets/action_buttons_delegate.h"
#include "widgets/prefixed_amount_input.h"
#include "windows/sales_ledger/credit_note_dialog.h"
#include "windows/sales_ledger/estimate_dialog.h"
#include "windows/sales_ledger/credit_notes_tab.h"
#include "windows/sales_ledger/estimates_tab.h"
#include "windows/sales_ledger/sales_ledger_page.h"
#include "windows/trade_ledgers/line_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::LineGridDriver;
using Dialogs = testing_support::SalesDialogsDriver;
using testing_support::click;
using testing_support::drive;
using testing_support::retype;
using testing_support::SalesBook;
using testing_support::ScriptedUserInteraction;
using Kind = testing_support::ScriptedUserInteraction::Kind;

namespace {

// Columns of the two lists.
constexpr int kCnTick = 0;
// Column positions differ between the two lists, status being 7 here and 6 for estimates, so a
// constant of one list must not be used on the other even where both are 8.
constexpr int kCnStatus = 7;
constexpr int kCnActions = 8;
constexpr int kEstTotal = 5;
constexpr int kEstStatus = 6;
constexpr int kEstAttachment = 7;
constexpr int kEstActions = 8;

// GoogleTest builds a new fixture for each test, so every test starts with its own book, one
// customer and a freshly shown page, and document numbers can be written out literally.
class DocumentTabsTest : public ::testing::Test {
protected:
    // The currency and customer are written before the page is constructed, so whatever the page
    // reads while being built already includes them. The page has no parent widget, which leaves
    // the unique_ptr as its owner, and it is sized and shown because the tests click at cell
    // positions taken from the table's layout.
    DocumentTabsTest()
    {
        book.db().execute(QStringLiteral("UPDATE currencies SET symbol = '$' WHERE code = 'USD'"));
        acme = book.add_customer(QStringLiteral("C001"), QStringLiteral("Acme"));
        page = std::make_unique<SalesLedgerPage>(book.shared(), nullptr);
        page->resize(1200, 800);
        page->show();
    }

    // Shows the tab, which loads its list.
    void show_tab(const QString& title) { testing_support::show_tab(drive(*page).tabs(), title); }

    // Gives direct access to the same database the page works on, for seeding states the helpers
    // don't offer and for reading back what was stored.
    DatabaseService& db() { return book.db(); }

    // Registers the steps to run on a dialog of the given type. It must be called before the
    // action that opens the dialog. The parameter hides the imported drive() function inside this
    // body, but callbacks written in the tests can still use that function.
    template <typename Dialog>
    void when_dialog_opens(std::function<void(Dialog&)> drive)
    {
        dialogs.when_dialog_opens<Dialog>(std::move(drive));
    }

    // Adds an invoice for acme dated 2024-03-01 in GBP at rate 1.0 and returns its id. Credit
    // notes in these tests are dated around that day, and their amounts compare with the invoice
    // without conversion.
    qint64 invoice(const QString& number, const QVector<SalesBook::InvoiceLine>& lines,
                   const QString& status = QStringLiteral("Invoiced"))
    {
        return book.add_invoice(number, acme, QStringLiteral("2024-03-01"), lines, QStringLiteral("GBP"), 1.0, status);
    }

    // Inserts an estimate header without lines and returns its id. The total also serves as
    // subtotal, and expiry is 30 days after the date, so 2024-03-05 gives 2024-04-04. The values
    // follow the order of the placeholders, which is why date, total and customer are passed
    // twice. As the row comes from a SELECT on customers, an unknown customer id inserts nothing.
    // Without an attachment argument the path is stored as NULL.
    qint64 estimate(const QString& number, qint64 customer, const QString& date, double total,
                    const QString& status = QStringLiteral("Draft"), const QVariant& attachment = QVariant())
    {
        // Saved estimates carry their customer's currency.
        return db().execute_return_id(
            QStringLiteral("INSERT INTO sales_estimates (estimate_number, customer_id, estimate_date, expiry_date, "
                           "total, subtotal, status, attachment_path, currency) "
                           "SELECT ?, ?, ?, date(?, '+30 days'), ?, ?, ?, ?, currency FROM customers WHERE id = ?"),
            {number, customer, date, date, total, total, status, attachment, customer});
    }

    // Reads the text of a cell by its current row, so after a sort or search the row number means
    // the position on screen, not the order of insertion.
    static QString text(const QTableView* table, int row, int column)
    {
        return testing_support::cell_text(table, row, column);
    }
    // Returns one flag per button of the cell, in button order. A visible button may still be
    // disabled, which is checked separately through is_enabled.
    static QVariantList visible(const QTableView* table, int row, int column)
    {
        return table->model()->index(row, column).data(ActionButtonsDelegate::VisibleRole).toList();
    }

    // Members are destroyed in reverse order, so the page goes first, while the book, the scripted
    // answers and the dialog drivers still exist. Keep page last when adding members.
    SalesBook book;
    ScriptedUserInteraction ui;
    testing_support::ModalDialogDrivers dialogs;
    qint64 acme = 0;
    std::unique_ptr<SalesLedgerPage> page;
};

// ---- Credit notes ----------------------------------------------------------------------------

TEST_F(DocumentTabsTest, ACreditNoteFromAnInvoiceCopiesItsLinesAndIsAppliedOnSaving)
{
    // Two lines with different accounts and quantities, 1 x 100 and 2 x 25, show that each line is
    // copied with its own values and that the total is 150.
    const qint64 id = invoice(QStringLiteral("INV-00001"),
                              {{SalesBook::sales(), 1, 100.0, QStringLiteral("Design")},
                               {SalesBook::other_income(), 2, 25.0, QStringLiteral("Printing")}});
    // Expectations inside the callback would be skipped silently if the dialog did not open. The
    // flag turns that into a failure, and it also stays false if the row count assertion leaves
    // the callback early.
    bool checked = false;
    when_dialog_opens<CreditNoteDialog>([&](CreditNoteDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Credit Note"));
        EXPECT_EQ(Dialogs::customer_combo(dialog)->currentText(), QStringLiteral("C001 - Acme"));
        EXPECT_EQ(Dialogs::invoice_combo(dialog)->currentText(), QStringLiteral("INV-00001"));
        ASSERT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 2);
        EXPECT_EQ(LineGridDriver(dialog).nominal_code_combo(0)->currentData().toString(), SalesBook::sales());
        EXPECT_EQ(LineGridDriver(dialog).nominal_code_combo(1)->currentData().toString(), SalesBook::other_income());
        EXPECT_EQ(LineGridDriver(dialog).description_input(1)->text(), QStringLiteral("Printing"));
        EXPECT_EQ(LineGridDriver(dialog).line_total_label(1)->text(), QStringLiteral("£50.00"));
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Total: £150.00"));
        checked = true;
        // OK is pressed without touching anything, so what gets saved is exactly what was copied
        // from the invoice.
        click(LineGridDriver::ok_button(dialog));
    });
    // The callback runs during this call, so the flag, the message and the stored rows can be
    // checked as soon as it returns.
    page->create_credit_note_from_invoice(book.invoice(id));
    EXPECT_TRUE(checked);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Credit note saved!\nInvoice marked as Credited.")))
        << ui.transcript().toStdString();
    // The note covers the full 150 of the invoice, hence Credited. A smaller note leaves the
    // invoice Partially Credited, as the test of the linked draft shows with 30 of 100.
    EXPECT_EQ(book.invoice(id).value(QStringLiteral("status")).toString(), QStringLiteral("Credited"));
    ASSERT_EQ(drive(page->credit_notes_tab()).credit_notes_table()->model()->rowCount(), 1);
    EXPECT_EQ(text(drive(page->credit_notes_tab()).credit_notes_table(), 0, kCnStatus), QStringLiteral("Applied"));
    // A single journal under the note's number shows that saving posted it, and did so once.
    EXPECT_EQ(book.journal_count(QStringLiteral("CN-00001")), 1);
}

TEST_F(DocumentTabsTest, ARefusedCreditNoteKeepsTheDialogOpenAndWritesNothing)
{
    // Closing the year locks dates up to and including 2023-12-31. The test later enters that very
    // day, which is the last one that must be refused.
    book.close_year(QStringLiteral("2023-12-31"));
    // The dump is taken after the year is closed and before the dialog opens, so the comparison at
    // the end covers just what the refused save might have written, in whichever table.
    const QString before = testing_support::dump_database(db());
    when_dialog_opens<CreditNoteDialog>([&](CreditNoteDialog& dialog) {
        Dialogs::customer_combo(dialog)->setCurrentIndex(1);
        // A new customer means no invoice, and no lines from one.
        EXPECT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 0);
        // The line is typed by hand and is valid in itself, leaving the date as the reason for the
        // refusal.
        click(LineGridDriver::add_line_btn(dialog));
        QTest::keyClicks(LineGridDriver(dialog).description_input(0), QStringLiteral("Refund"));
        retype(LineGridDriver(dialog).unit_price_input(0), QStringLiteral("20"));
        retype(Dialogs::date_input(dialog), QStringLiteral("31/12/2023"));
        click(LineGridDriver::ok_button(dialog));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Period Locked"),
                           QStringLiteral("Credit note date falls in a locked period.")));
        // Changing the customer also drops lines typed by hand: the row worth 20 disappears and
        // the total returns to zero.
        Dialogs::customer_combo(dialog)->setCurrentIndex(0);
        EXPECT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 0);
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Total: £0.00"));
        // The refused OK left the dialog open, so it has to be closed here for the opening call to
        // return.
        dialog.reject();
    });
    page->show_add_credit_note_dialog();
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(DocumentTabsTest, EachCreditNoteRowOffersTheButtonsOfItsStatus)
{
    // The notes below have falling dates and the list shows the newest first, so row 0 is
    // CN-00001, row 1 is CN-00002 and so on. Changing a date would shift the row numbers used in
    // the checks.
    const qint64 id = invoice(QStringLiteral("INV-00001"), {{SalesBook::sales(), 1, 100.0}});
    book.add_credit_note(id, QStringLiteral("CN-00001"), QStringLiteral("2024-03-04"), 10.0, QStringLiteral("Reversed"));
    book.add_credit_note(id, QStringLiteral("CN-00002"), QStringLiteral("2024-03-03"), 10.0, QStringLiteral("Applied"));
    book.add_credit_note(id, QStringLiteral("CN-00003"), QStringLiteral("2024-03-02"), 10.0, QStringLiteral("Draft"));
    const qint64 unlinked = book.add_credit_note(id, QStringLiteral("CN-00004"), QStringLiteral("2024-03-01"), 10.0,
                                                 QStringLiteral("Draft"));
    // The helper needs an invoice, so the note is created with one and the link is removed
    // afterwards. This gives a draft that has nothing to be applied to.
    db().execute(QStringLiteral("UPDATE sales_credit_notes SET invoice_id = NULL WHERE id = ?"), {unlinked});
    show_tab(QStringLiteral("Credit Notes"));
    QTableView* table = drive(page->credit_notes_tab()).credit_notes_table();
    ASSERT_EQ(table->model()->rowCount(), 4);
    // Edit, Preview, Apply, Reverse, padlock.
    EXPECT_EQ(visible(table, 0, kCnActions), QVariantList({false, true, false, false, true}));
    // An applied note keeps its Edit button in view but disabled, with a tooltip giving the
    // reason, and it is the one status here that offers Reverse.
    EXPECT_EQ(visible(table, 1, kCnActions), QVariantList({true, true, false, true, false}));
    EXPECT_EQ(visible(table, 2, kCnActions), QVariantList({true, true, true, false, false}));
    // Compared with the linked draft in the row above, just Apply is missing: a note without an
    // invoice can still be edited and previewed.
    EXPECT_EQ(visible(table, 3, kCnActions), QVariantList({true, true, false, false, false}));
    const QModelIndex applied = table->model()->index(1, kCnActions);
    EXPECT_FALSE(ActionButtonsDelegate::is_enabled(applied, 0));
    EXPECT_EQ(ActionButtonsDelegate::tool_tip(applied, 0), QStringLiteral("Cannot edit - credit note has been applied"));
    const QModelIndex reversed = table->model()->index(0, kCnStatus);
    EXPECT_TRUE(reversed.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(reversed.data(Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#e74c3c")));
    // The repair wrote the applied note's journal while loading.
    EXPECT_EQ(book.journal_count(QStringLiteral("CN-00002")), 1);

    // Apply on the linked draft applies it.
    testing_support::click_cell_button(table, 2, kCnActions, 2);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Credit note CN-00003 applied to invoice INV-00001!")))
        << ui.transcript().toStdString();
}

TEST_F(DocumentTabsTest, EditingALinkedDraftShowsItsOwnLinesOnce)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), {{SalesBook::sales(), 1, 100.0}});
    const qint64 note =
        book.add_credit_note(id, QStringLiteral("CN-00001"), QStringLiteral("2024-03-02"), 30.0, QStringLiteral("Draft"));
    // The stored line is added by SQL so that the draft has content of its own, distinct from that
    // of its invoice.
    db().execute(QStringLiteral("INSERT INTO sales_credit_note_lines (credit_note_id, description, quantity, "
                                "unit_price, total, account_code) VALUES (?, 'Returned', 1, 30, 30, ?)"),
                 {note, SalesBook::sales()});
    show_tab(QStringLiteral("Credit Notes"));
    when_dialog_opens<CreditNoteDialog>([&](CreditNoteDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Credit Note"));
        EXPECT_FALSE(Dialogs::credit_note_number_input(dialog)->isEnabled());
        EXPECT_EQ(Dialogs::date_input(dialog)->text(), QStringLiteral("02/03/2024"));
        // Selecting the invoice in a new note copies the invoice's lines. When a stored note is
        // loaded, that copying must not add to its own line, so exactly one row is expected.
        ASSERT_EQ(LineGridDriver::lines_table(dialog)->rowCount(), 1);
        EXPECT_EQ(LineGridDriver(dialog).description_input(0)->text(), QStringLiteral("Returned"));
        // Saving from the edit dialog applies the draft as well. With 30 credited out of 100, the
        // invoice becomes Partially Credited.
        click(LineGridDriver::ok_button(dialog));
    });
    testing_support::click_cell_button(drive(page->credit_notes_tab()).credit_notes_table(), 0, kCnActions, 0);
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"),
                       QStringLiteral("Credit note saved!\nInvoice marked as Partially Credited.")))
        << ui.transcript().toStdString();
    EXPECT_EQ(text(drive(page->credit_notes_tab()).credit_notes_table(), 0, kCnStatus), QStringLiteral("Applied"));
}

TEST_F(DocumentTabsTest, TickingCreditNotesShowsTheirTotal)
{
    const qint64 id = invoice(QStringLiteral("INV-00001"), {{SalesBook::sales(), 1, 100.0}});
    book.add_credit_note(id, QStringLiteral("CN-00001"), QStringLiteral("2024-03-04"), 10.0);
    book.add_credit_note(id, QStringLiteral("CN-00002"), QStringLiteral("2024-03-03"), 15.5);
    show_tab(QStringLiteral("Credit Notes"));
    QTableView* table = drive(page->credit_notes_tab()).credit_notes_table();
    // The ticks are set by real mouse clicks in the centre of the tick cells, which tests the
    // table's own click handling instead of setting the state in the model.
    for (int row : {0, 1}) {
        const QRect cell = table->visualRect(table->model()->index(row, kCnTick));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    EXPECT_EQ(drive(page->credit_notes_tab()).selected_credit_notes().size(), 2);
    EXPECT_FALSE(drive(page->credit_notes_tab()).cn_running_total_widget()->isHidden());
    // The two amounts, 10.00 and 15.50, add up to 25.50.
    EXPECT_EQ(drive(page->credit_notes_tab()).cn_running_total_label()->text(),
              QStringLiteral("Selected 2 credit note(s) | Total: £25.50"));
    // Searching draws again and clears the ticks.
    QTest::keyClicks(drive(page->credit_notes_tab()).credit_note_search_input(), QStringLiteral("cn-00002"));
    EXPECT_EQ(table->model()->rowCount(), 1);
    EXPECT_TRUE(drive(page->credit_notes_tab()).cn_running_total_widget()->isHidden());
}

// A sorted list's button acts on the note its row shows, and the export follows the rows' order.
TEST_F(DocumentTabsTest, ASortedCreditNoteListActsOnAndExportsTheNotesAsShown)
{
    // The dates give the order CN-00001, CN-00002, CN-00003 on loading, while the amounts 9, 1000
    // and 25.5 give 1, 3, 2. As the orders differ, a row number resolved against the unsorted list
    // would hit the wrong note.
    const qint64 id = invoice(QStringLiteral("INV-00001"), {{SalesBook::sales(), 1, 1000.0}});
    book.add_credit_note(id, QStringLiteral("CN-00001"), QStringLiteral("2024-03-03"), 9.0, QStringLiteral("Draft"));
    book.add_credit_note(id, QStringLiteral("CN-00002"), QStringLiteral("2024-03-02"), 1000.0, QStringLiteral("Draft"));
    book.add_credit_note(id, QStringLiteral("CN-00003"), QStringLiteral("2024-03-01"), 25.5, QStringLiteral("Draft"));
    show_tab(QStringLiteral("Credit Notes"));
    QTableView* table = drive(page->credit_notes_tab()).credit_notes_table();
    // By amount, not by the shown text ("£1,000.00" before "£9.00").
    table->sortByColumn(6, Qt::AscendingOrder);
    ASSERT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(text(table, 0, 2), QStringLiteral("CN-00001"));
    EXPECT_EQ(text(table, 2, 2), QStringLiteral("CN-00002"));
    // CN-00002 was second when loaded and keeps that number, although the sort has moved it to the
    // third row.
    EXPECT_EQ(text(table, 2, 1), QStringLiteral("2")) << "S/No stays with its note";

    // Holds the number read inside the dialog, since the dialog is gone by the time the check
    // runs.
    QString edited;
    when_dialog_opens<CreditNoteDialog>([&](CreditNoteDialog& dialog) {
        edited = Dialogs::credit_note_number_input(dialog)->text();
        dialog.reject();
    });
    // Row 1 is CN-00003 after sorting, but was CN-00002 before it, so the opened number tells
    // which order the button used.
    testing_support::click_cell_button(table, 1, kCnActions, QStringLiteral("Edit"));
    EXPECT_EQ(edited, QStringLiteral("CN-00003"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("notes.csv"));
    // Scripts the save path anew before each export, then reads the file back as lines. The first
    // line holds the headings, so three notes give four entries. The open check is an EXPECT
    // because GoogleTest's ASSERT macros cannot be used in a function that returns a value.
    const auto exported = [&] {
        ui.choose_save_path(file);
        page->export_csv();
        QFile written(file);
        EXPECT_TRUE(written.open(QIODevice::ReadOnly)) << ui.transcript().toStdString();
        return QString::fromUtf8(written.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    };
    const QStringList lines = exported();
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('|')).toStdString();
    // The file holds plain values, an ISO date and an amount without currency sign, unlike the
    // formatted cells on screen.
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("CN-00001,INV-00001,C001 - Acme,2024-03-03,9.00,Draft")))
        << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("CN-00003,"))) << lines.at(2).toStdString();
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("CN-00002,"))) << lines.at(3).toStdString();

    // The search leaves one note, which alone goes out.
    QTest::keyClicks(drive(page->credit_notes_tab()).credit_note_search_input(), QStringLiteral("cn-00003"));
    const QStringList searched = exported();
    ASSERT_EQ(searched.size(), 2);
    EXPECT_TRUE(searched.at(1).startsWith(QStringLiteral("CN-00003,"))) << searched.at(1).toStdString();
}

// Many notes or estimates cost no more statements than two: none is run per row.
TEST_F(DocumentTabsTest, EachDocumentListLoadsWithTheSameStatementsWhateverItsLength)
{
    // The invoice is shared by the notes added below, and the counter keeps document numbers
    // distinct: estimates take 1 to 42 and the credit notes carry on from 43.
    const qint64 id = invoice(QStringLiteral("INV-00001"), {{SalesBook::sales(), 1, 100.0}});
    int added = 0;
    // Each case pairs a way to add a row with the load to be measured and the table to be counted,
    // so both lists go through the same steps. The lambdas capture by reference and must not
    // outlive this test.
    const struct {
        const char* list;
        std::function<void()> add;
        std::function<void()> load;
        std::function<QTableView*()> table;
    } cases[] = {
        {"estimates",
         [&] {
             // Converted estimates with an attachment path are used because conversion and
             // attachment are details that could tempt a load into one lookup per row.
             estimate(QStringLiteral("EST-%1").arg(++added), acme, QStringLiteral("2024-03-01"), 5.0,
                      QStringLiteral("Converted"), QStringLiteral("/no/such/file.pdf"));
         },
         [&] { page->load_estimates(); }, [&] { return drive(page->estimates_tab()).estimates_table(); }},
        {"credit notes",
         [&] {
             book.add_credit_note(id, QStringLiteral("CN-%1").arg(++added), QStringLiteral("2024-03-01"), 1.0,
                                  QStringLiteral("Applied"));
         },
         [&] { page->load_credit_notes(); }, [&] { return drive(page->credit_notes_tab()).credit_notes_table(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // This first load is not counted, so that work done just once does not make the first
        // measurement larger than the second.
        c.load();
        for (int i = 0; i < 2; ++i)
            c.add();
        const int few = testing_support::statements_run(db(), c.load);
        for (int i = 0; i < 40; ++i)
            c.add();
        // The count is compared with the earlier one and not with a fixed figure, so a load may
        // gain a statement as long as it does not grow with the rows.
        EXPECT_EQ(testing_support::statements_run(db(), c.load), few);
        // 2 plus 40 rows must really be listed; equal counts would prove little if the load had
        // returned early or cut the list short.
        EXPECT_EQ(c.table()->model()->rowCount(), 42);
    }
}

// ---- Estimates -------------------------------------------------------------------------------

TEST_F(DocumentTabsTest, TheEstimateListShowsConversionsAndOpensEachAttachment)
{
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.pdf"));
    const QString second = folder.filePath(QStringLiteral("second.pdf"));
    // The files need to exist, since a click on a missing attachment gives a warning instead of
    // opening it. Their content does not matter.
    for (const QString& path : {first, second}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    db().execute("INSERT OR REPLACE INTO currencies (code, name, country, symbol) VALUES ('XYZ', 'Xyz', 'XY', '')");
    // A customer without a code, in a currency of its own, is listed by name alone and with the
    // currency code before the amount.
    const qint64 xyz = book.add_customer(QString(), QStringLiteral("Zed Co"), QStringLiteral("XYZ"));
    const qint64 inv = invoice(QStringLiteral("INV-00007"), {{SalesBook::sales(), 1, 1.0}});
    const qint64 converted = estimate(QStringLiteral("EST-00001"), acme, QStringLiteral("2024-03-05"), 1234.5,
                                      QStringLiteral("Converted"), first);
    // This link is where the list gets the invoice number it shows after Converted.
    db().execute("UPDATE sales_estimates SET converted_to_invoice_id = ? WHERE id = ?", {inv, converted});
    estimate(QStringLiteral("EST-00002"), xyz, QStringLiteral("2024-03-04"), 1234.5, QStringLiteral("Draft"), second);
    show_tab(QStringLiteral("Estimates"));
    QTableView* table = drive(page->estimates_tab()).estimates_table();
    ASSERT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(text(table, 0, 2), QStringLiteral("C001 - Acme"));
    EXPECT_EQ(text(table, 1, 2), QStringLiteral("Zed Co"));
    EXPECT_EQ(text(table, 0, kEstTotal), QStringLiteral("£1,234.50"));
    EXPECT_EQ(text(table, 1, kEstTotal), QStringLiteral("XYZ 1,234.50"));
    EXPECT_EQ(text(table, 0, kEstStatus), QStringLiteral("Converted → INV-00007"));
    EXPECT_EQ(visible(table, 0, kEstActions), QVariantList({true, false, true, true}));
    const QModelIndex actions = table->model()->index(0, kEstActions);
    // Buttons 0 and 3 of a converted estimate stay visible but are disabled, so visibility and
    // enabled state are checked separately.
    EXPECT_FALSE(ActionButtonsDelegate::is_enabled(actions, 0));
    EXPECT_FALSE(ActionButtonsDelegate::is_enabled(actions, 3));
    EXPECT_EQ(ActionButtonsDelegate::tool_tip(actions, 3),
              QStringLiteral("Cannot delete - estimate has been converted to invoice"));

    // Records the files the page asks to open. It has to exist before the clicks and stay alive
    // through the checks below.
    testing_support::RecordingAttachmentOpener opener;
    // Row 1 is clicked before row 0, so the recorded order shows that each row opened its own
    // file.
    for (int row : {1, 0})
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualRect(table->model()->index(row, kEstAttachment)).center());
    EXPECT_EQ(opener.opened_files(), QStringList({second, first}));
    // The file disappears after the list was loaded, and the warning shows that its existence is
    // checked at the click, not taken from the load.
    QFile::remove(second);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(1, kEstAttachment)).center());
    EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("File Not Found"),
                       QStringLiteral("The attachment file could not be found:\n") + second));
    EXPECT_EQ(opener.opened_files().size(), 2);
}

// After a search a row's buttons act on the estimate it shows: Delete asks, then takes it off.
TEST_F(DocumentTabsTest, ASearchedEstimateRowDeletesItsOwnEstimate)
{
    estimate(QStringLiteral("EST-00001"), acme, QStringLiteral("2024-03-05"), 10.0);
    // The newer date puts EST-00001 first, so the estimate to delete sits in row 1 until the
    // search moves it to row 0. A button still using the unfiltered order would delete the other
    // one.
    const qint64 second = estimate(QStringLiteral("EST-00002"), acme, QStringLiteral("2024-03-04"), 20.0);
    show_tab(QStringLiteral("Estimates"));
    QTest::keyClicks(drive(page->estimates_tab()).estimate_search_input(), QStringLiteral("est-00002"));
    QTableView* table = drive(page->estimates_tab()).estimates_table();
    ASSERT_EQ(table->model()->rowCount(), 1);
    // The serial number counts within the search result, so the second estimate now shows 1.
    EXPECT_EQ(text(table, 0, 0), QStringLiteral("1"));
    // The answer must be scripted before the click, because the question is asked while the click
    // is being handled.
    ui.answer_yes();
    testing_support::click_cell_button(table, 0, kEstActions, QStringLiteral("Delete"));
    EXPECT_TRUE(ui.saw(Kind::Question, QStringLiteral("Delete Estimate"))) << ui.transcript().toStdString();
    // Deleting marks the row with is_deleted and leaves it in the table, so the flagged id tells
    // which estimate was taken.
    EXPECT_EQ(db().query(QStringLiteral("SELECT id FROM sales_estimates WHERE is_deleted = 1")).value(0).value("id"),
              QVariant(second));
    EXPECT_EQ(table->model()->rowCount(), 0);
    // Clearing the search brings back the remaining estimate, which shows that the empty list came
    // from the filter and not from deleting both.
    drive(page->estimates_tab()).estimate_search_input()->clear();
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(text(table, 0, 1), QStringLiteral("EST-00001"));
}

TEST_F(DocumentTabsTest, SelectedEstimatesTotalAtTheirDatesRates)
{
    const qint64 usd = book.add_customer(QStringLiteral("US1"), QStringLiteral("Yankee"), QStringLiteral("USD"));
    // The rates change between the two estimate dates: 100 on 15 January converts at 0.8 to 80,
    // and 100 on 15 February at 0.5 to 50, together 130. A single rate for both would give 160 or
    // 100.
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2024-01-01"), 0.8);
    book.add_rate(QStringLiteral("USD"), QStringLiteral("2024-02-01"), 0.5);
    estimate(QStringLiteral("EST-00001"), usd, QStringLiteral("2024-01-15"), 100.0);
    estimate(QStringLiteral("EST-00002"), usd, QStringLiteral("2024-02-15"), 100.0);
    page->load_estimates();
    QTableView* table = drive(page->estimates_tab()).estimates_table();
    for (int row : {0, 1})
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The list was loaded without showing its tab, so isHidden is used: it tells whether the
    // widget itself was hidden, whereas isVisible would also depend on its parents.
    EXPECT_FALSE(drive(page->estimates_tab()).estimate_running_total_widget()->isHidden());
    EXPECT_EQ(drive(page->estimates_tab()).estimate_running_total_label()->text(),
              QStringLiteral("Selected 2 estimate(s) | Total: £130.00"));
    table->clearSelection();
    EXPECT_TRUE(drive(page->estimates_tab()).estimate_running_total_widget()->isHidden());
}

TEST_F(DocumentTabsTest, TheEstimateDialogSetsTheExpiryDeletesTheClickedLineAndSaves)
{
    book.add_item(QStringLiteral("P1"), QStringLiteral("Widget"), QStringLiteral("Product"), 10.0,
                  SalesBook::other_income());
    QTemporaryDir folder;
    const QString attachment = folder.filePath(QStringLiteral("quote.pdf"));
    // Scripts the answer for the file chooser that Browse opens later. The file itself is not
    // created, as the dialog just takes over the path.
    ui.choose_open_path(attachment);
    when_dialog_opens<EstimateDialog>([&](EstimateDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Estimate"));
        EXPECT_EQ(Dialogs::estimate_number_input(dialog)->text(), QStringLiteral("EST-00001"));
        Dialogs::customer_combo(dialog)->setCurrentIndex(1);
        retype(Dialogs::estimate_date_input(dialog), QStringLiteral("15/01/2024"));
        // Changing the estimate date moves the expiry to 30 days later, here from 15 January to 14
        // February.
        EXPECT_EQ(Dialogs::expiry_date_input(dialog)->text(), QStringLiteral("14/02/2024"));
        click(LineGridDriver::browse_button(dialog));
        EXPECT_EQ(LineGridDriver::attachment_input(dialog)->text(), attachment);
        EXPECT_TRUE(LineGridDriver::clear_attachment_button(dialog)->isEnabled());

        LineGrid* grid = LineGridDriver::lines_table(dialog);
        // A new estimate already starts with one line, so two clicks give the three rows filled
        // below with 100, 200 and 300.
        click(LineGridDriver::add_line_btn(dialog));
        click(LineGridDriver::add_line_btn(dialog));
        for (int row = 0; row < 3; ++row) {
            QTest::keyClicks(LineGridDriver(grid).description_input(row), QStringLiteral("Line %1").arg(row + 1));
            retype(LineGridDriver(grid).unit_price_input(row), QString::number((row + 1) * 100));
        }
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Subtotal: £600.00 | Total: £600.00"));
        QPushButton* former_third = LineGridDriver(grid).delete_button(2);
        click(LineGridDriver(grid).delete_button(0));
        click(former_third);
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(LineGridDriver(grid).description_input(0)->text(), QStringLiteral("Line 2"));
        EXPECT_EQ(LineGridDriver::total_label(dialog)->text(), QStringLiteral("Subtotal: £200.00 | Total: £200.00"));

        // An item fills the line; going back to no N/C still saves the item's account.
        click(LineGridDriver::add_line_btn(dialog));
        LineGridDriver(grid).item_combo(1)->setCurrentIndex(1);
        EXPECT_EQ(LineGridDriver(grid).description_input(1)->text(), QStringLiteral("Widget"));
        EXPECT_EQ(LineGridDriver(grid).nominal_code_combo(1)->currentData().toString(), SalesBook::other_income());
        LineGridDriver(grid).nominal_code_combo(1)->setCurrentIndex(0);
        click(LineGridDriver::ok_button(dialog));
    });
    page->estimates_tab().show_add_estimate_dialog();
    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Success"), QStringLiteral("Estimate saved!")))
        << ui.transcript().toStdString();
    const Records lines = db().query(QStringLiteral("SELECT * FROM sales_estimate_lines ORDER BY id"));
    ASSERT_EQ(lines.size(), 2);
    // The first line has neither item nor account chosen, so its account is stored as NULL; the
    // second falls back to the account of its item.
    EXPECT_TRUE(lines[0].value(QStringLiteral("account_code")).isNull());
    EXPECT_EQ(lines[1].value(QStringLiteral("account_code")).toString(), SalesBook::other_income());
    const Record header = db().query(QStringLiteral("SELECT * FROM sales_estimates")).value(0);
    // 200 from the remaining line plus 10 from the item's price make 210.
    EXPECT_DOUBLE_EQ(header.value(QStringLiteral("total")).toDouble(), 210.0);
    EXPECT_EQ(header.value(QStringLiteral("expiry_date")).toString(), QStringLiteral("2024-02-14"));
    EXPECT_EQ(header.value(QStringLiteral("attachment_path")).toString(), attachment);
    EXPECT_EQ(drive(page->estimates_tab()).estimates_table()->model()->rowCount(), 1);
}

TEST_F(DocumentTabsTest, ReopeningAnEstimateKeepsItsStoredLinesAndAsksForAnInactiveCustomer)
{
    book.add_item(QStringLiteral("P1"), QStringLiteral("Widget"), QStringLiteral("Product"), 10.0,
                  SalesBook::other_income());
    // The last argument makes the customer inactive, so the estimate refers to someone the dialog
    // no longer offers for selection.
    const qint64 gone = book.add_customer(QStringLiteral("C009"), QStringLiteral("Gone Ltd"), QStringLiteral("GBP"), false);
    const qint64 id = estimate(QStringLiteral("EST-00001"), gone, QStringLiteral("2024-03-05"), 8.0);
    // The stored line names neither an item nor an account, and its price of 8 differs from the
    // item's 10, so the checks can tell stored values from filled-in ones.
    db().execute(QStringLiteral("INSERT INTO sales_estimate_lines (estimate_id, description, quantity, unit_price, total) "
                                "VALUES (?, 'PROD: Widget', 1, 8, 8)"),
                 {id});
    show_tab(QStringLiteral("Estimates"));
    when_dialog_opens<EstimateDialog>([&](EstimateDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Estimate"));
        EXPECT_EQ(Dialogs::customer_combo(dialog)->currentIndex(), 0);
        EXPECT_EQ(Dialogs::customer_combo(dialog)->currentText(), QStringLiteral("-- Select Customer --"));
        EXPECT_EQ(Dialogs::expiry_date_input(dialog)->text(), QStringLiteral("04/04/2024"));
        LineGrid* grid = LineGridDriver::lines_table(dialog);
        ASSERT_EQ(grid->rowCount(), 1);
        // The item is found again from the stored description and its account fills the empty one,
        // but selecting it must not overwrite the stored text or price as a choice by hand would.
        EXPECT_EQ(LineGridDriver(grid).item_combo(0)->currentIndex(), 1);
        EXPECT_EQ(LineGridDriver(grid).description_input(0)->text(), QStringLiteral("PROD: Widget"));
        EXPECT_DOUBLE_EQ(LineGridDriver(grid).unit_price_input(0)->value(), 8.0);
        EXPECT_EQ(LineGridDriver(grid).nominal_code_combo(0)->currentData().toString(), SalesBook::other_income());
        // With no customer selected the save is refused, so the estimate is not saved without one
        // and the dialog has to be closed by reject.
        click(LineGridDriver::ok_button(dialog));
        EXPECT_TRUE(ui.saw(Kind::Warning, QStringLiteral("Missing Customer")));
        dialog.reject();
    });
    testing_support::click_cell_button(drive(page->estimates_tab()).estimates_table(), 0, kEstActions, 0);
}

}  // namespace
