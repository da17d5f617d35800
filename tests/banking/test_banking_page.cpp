/*
 * Drives the banking page through real mouse clicks and key presses against a scratch ledger, then
 * checks what the cards, the register, the dialogs and the database show. A fixture fixes the
 * clock, creates two bank accounts and holds the page; a test adds its lines, opens the page, acts
 * through the widgets and compares texts and stored rows. Message boxes and opened attachments go
 * to recorders that work merely by existing, so one must be alive before the action it is to
 * catch. Modal dialogs block their caller, so the code that fills one in is queued before the call
 * that opens it. Register reads may still be running after a search or sort, and the tests wait
 * for them before looking at rows.
 */
#include "support/banking_dialogs_driver.h"
#include "support/banking_page_driver.h"
#include "support/ledger_book.h"
#include "support/recording_attachment_opener.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "support/table_cells.h"

#include "core/app_clock.h"
#include "services/banking/bank_cards.h"
#include "windows/banking/bank_account_card.h"
#include "windows/banking/bank_account_dialog.h"
#include "windows/banking/bank_register_model.h"
#include "windows/banking/banking_page.h"
#include "windows/banking/nominal_code_dialog.h"
#include "windows/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using testing_support::BankingDialogsDriver;
using testing_support::BankingPageDriver;
using testing_support::LedgerBook;
using testing_support::RecordingAttachmentOpener;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;
using Column = BankRegisterModel::Column;

namespace {

// Runs `act` on the modal dialog the next call opens, once its event loop runs.
template <typename Dialog>
void when_dialog_opens(std::function<void(Dialog&)> act)
{
    // A zero timer cannot fire until control returns to an event loop, and the next one to run is
    // the dialog's own, inside the blocking call. The timer must therefore be queued before that
    // call. The lambda copies `act`, since this function has returned by then. The assertion
    // leaves only the lambda, not the test.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

// Clicks the button instead of calling accept(), so that the dialog's own checks on OK run as they
// do for a user and may refuse to close it.
void press_ok(QDialogButtonBox* buttons) { QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton); }

// Gives each test a fresh ledger with two accounts and no bank lines. The page is not built here,
// because most tests first add the lines it should load; widgets() and the helpers that use it
// need open_page() to have run.
class BankingPageTest : public ::testing::Test {
protected:
    // Only Current gets an account number and a bank name, so the tests can compare a title with
    // those parts, "Current (123) - Barclays", with one that lacks them, "Savings".
    BankingPageTest()
    {
        // Balances and dates are read as of noon on 30 June 2024 whatever day the tests run. The
        // same day is passed by hand where a test works out the card balances for itself.
        app_clock::set_now_function([] { return QDateTime(QDate(2024, 6, 30), QTime(12, 0)); });
        current = book.add_bank_account("Current", LedgerBook::current_account());
        db().execute("UPDATE bank_accounts SET account_number = '123', bank_name = 'Barclays' WHERE id = ?", {current});
        savings = book.add_bank_account("Savings", LedgerBook::savings_account());
    }
    // The replaced clock is global, so an empty function puts the normal one back before another
    // test runs.
    ~BankingPageTest() override { app_clock::set_now_function({}); }

    DatabaseService& db() { return book.db(); }
    // Made afresh on each call from the current page, so there is no driver to go stale. It
    // dereferences `page`, which is null until open_page().
    BankingPageDriver widgets() { return BankingPageDriver(*page); }

    // Replaces any earlier page. The page is shown at a fixed size because click positions come
    // from laid-out cells, and at 1200 wide the cards stand four to a row.
    BankingPage& open_page()
    {
        page = std::make_unique<BankingPage>(book.shared(), nullptr);
        page->resize(1200, 900);
        page->show();
        return *page;
    }

    // Searches the cards on every call, so a test need not keep a card pointer across a reload.
    // Gives null when the account has no card.
    ClickableCard* card_of(qint64 account_id)
    {
        for (ClickableCard* card : widgets().account_cards()) {
            if (card->account_id() == account_id)
                return card;
        }
        return nullptr;
    }

    // The point is in the coordinates of the table's viewport, which is why click_cell() sends its
    // click there and not to the table itself.
    QPoint cell_centre(int row, int column)
    {
        const QModelIndex index = widgets().register_model()->index(row, column);
        return widgets().transactions_table()->visualRect(index).center();
    }

    // Takes the row as shown now; callers get it from row_of(), since sorting and searching move
    // lines about.
    void click_cell(int row, int column)
    {
        QTest::mouseClick(widgets().transactions_table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell_centre(row, column));
    }

    // Gives -1 for a line the register does not hold, for example one hidden by a search.
    int row_of(qint64 id)
    {
        for (int row = 0; row < widgets().register_model()->rowCount(); ++row) {
            if (widgets().register_model()->id_at(row) == id)
                return row;
        }
        return -1;
    }

    QString cell(int row, int column)
    {
        return widgets().register_model()->index(row, column).data().toString();
    }

    // Reads the stored code from the database and not from the register, so it also serves for
    // lines the register is not showing. The line must exist, as the first result row is taken
    // unchecked.
    QString nominal_of(qint64 id)
    {
        return db().query("SELECT nominal_code FROM bank_transactions WHERE id = ?", {id}).first().value("nominal_code").toString();
    }

    // Members are destroyed in reverse order, so `page`, declared last, goes before the book whose
    // database it shares. Keep `book` first.
    LedgerBook book;
    qint64 current = 0;
    qint64 savings = 0;
    std::unique_ptr<BankingPage> page;
};

TEST_F(BankingPageTest, CardsShowEachAccountAndTheTotal)
{
    // An account with no ledger code takes its card balance from its own bank lines, while Current
    // below gets its balance from a journal and has no bank line at all.
    const qint64 overdrawn = book.add_bank_account("Overdrawn", QString());
    book.add_bank_line(overdrawn, "2024-01-05", -1234.5, QVariant(), "Cheque");
    book.add_journal("2024-02-01", {{LedgerBook::current_account(), 300.0, 0.0}, {LedgerBook::sales(), 0.0, 300.0}});

    // Created before the page, so that a message raised while the page loads would be caught by
    // the check at the end.
    ScriptedUserInteraction ui;
    open_page();
    EXPECT_EQ(widgets().account_count_label()->text(), "Accounts: 3");
    // 300.00 from the journal, 0.00 for Savings and -1,234.50 for the overdrawn account make
    // -934.50. The minus sign stands before the pound sign.
    EXPECT_EQ(widgets().total_label()->text(), "Total Cash & Bank: -£934.50");
    ASSERT_EQ(widgets().account_cards().size(), 3);
    EXPECT_EQ(widgets().account_cards()[0]->account_id(), current);

    // A zero balance takes the same green as a positive one; only the negative balance is red.
    const struct {
        qint64 id;
        QString text;
        const char* colour;
    } cards[] = {
        {current, "£ GBP | Balance: £300.00", "#27ae60"},
        {savings, "£ GBP | Balance: £0.00", "#27ae60"},
        {overdrawn, "£ GBP | Balance: -£1,234.50", "#e74c3c"},
    };
    // Cards are found by account and not by position, so this loop does not depend on their order.
    for (const auto& c : cards) {
        ClickableCard* card = card_of(c.id);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(BankingPageDriver::balance_text(card), c.text);
        EXPECT_TRUE(BankingPageDriver::balance_label(card)->styleSheet().contains(c.colour)) << c.text.toStdString();
    }
    EXPECT_EQ(card_of(overdrawn)->findChild<QLabel*>("coa_label")->text(), "CoA: Not assigned");
    EXPECT_EQ(widgets().year_end_label()->text(), "Latest Year-End Routine: Not set");
    EXPECT_TRUE(widgets().transaction_section()->isHidden());
    EXPECT_TRUE(ui.calls().isEmpty()) << ui.transcript().toStdString();
}

TEST_F(BankingPageTest, TheGridFollowsThePageWidth)
{
    // The widths sit on both sides of each step: columns change at 500, 800 and 1100, and the
    // spacing changes on its own at 600. So 599 and 600 both give two columns but differ in
    // spacing, 8 against 15.
    const struct {
        int width;
        int columns;
        int spacing;
    } cases[] = {{499, 1, 8}, {500, 2, 8}, {599, 2, 8}, {600, 2, 15}, {799, 2, 15},
                 {800, 3, 15}, {1099, 3, 15}, {1100, 4, 15}};
    for (const auto& c : cases) {
        const CardGridShape shape = bank_card_grid_shape(c.width);
        EXPECT_EQ(shape.columns, c.columns) << c.width;
        EXPECT_EQ(shape.spacing, c.spacing) << c.width;
    }

    // With the two accounts of the fixture this makes five cards, enough to fill two rows of two
    // and start a third.
    for (int i = 0; i < 3; ++i)
        book.add_bank_account(QStringLiteral("Extra %1").arg(i), QString());
    open_page();
    // The page opened at 1200, so the cards must be laid out again on this resize to pass. At 700
    // there are two columns, and card index 4 lands at row 4 / 2 = 2, column 4 % 2 = 0.
    page->resize(700, 900);
    ASSERT_EQ(widgets().account_cards().size(), 5);
    int row = -1, column = -1, row_span = 0, column_span = 0;
    widgets().cards_grid()->getItemPosition(widgets().cards_grid()->indexOf(widgets().account_cards()[4]), &row, &column, &row_span,
                                      &column_span);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(widgets().cards_grid()->spacing(), 15);
}

// Seven-digit balances on cards three to a row (a page of a 1024-wide window): each label shows
// its whole text, on a second line when the card is too narrow for one, and the card is tall
// enough for it. Measured with the font each label has, whatever the platform's.
TEST_F(BankingPageTest, SevenDigitBalancesShowWholeOnNarrowCards)
{
    // Coded to rent, so that the amount reaches the ledger balance that Current's card shows. The
    // other account has no ledger code, and its uncoded line counts directly.
    book.add_bank_line(current, "2024-01-05", -9897500.0, LedgerBook::rent(), "Premises");
    const qint64 overdrawn = book.add_bank_account("Overdrawn Business Reserve", QString());
    book.add_bank_line(overdrawn, "2024-01-05", -9999999.99, QVariant(), "Cheque");
    open_page();
    // Just above the 800 step, which gives the narrowest cards the three-column layout has.
    page->resize(810, 700);
    // The layouts settle: a line broken in two asks its card for more height.
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    // The rest of the test means little at another column count, so it stops here if the width has
    // not held.
    ASSERT_EQ(bank_card_grid_shape(page->width()).columns, 3);

    for (const qint64 id : {current, overdrawn}) {
        ClickableCard* card = card_of(id);
        ASSERT_NE(card, nullptr);
        QLabel* balance = BankingPageDriver::balance_label(card);
        const QString line = BankingPageDriver::balance_text(card);
        SCOPED_TRACE(line.toStdString());
        // Checks the full text first, so the width checks below cannot pass on a shortened amount.
        // The leading space shows that the minus sign belongs to the last word.
        ASSERT_TRUE(line.endsWith(id == current ? " -£9,897,500.00" : " -£9,999,999.99"));
        const QFontMetrics metrics(balance->font());
        // The label may hold a line break that the full text does not have. For "... Balance:
        // -£9,897,500.00" the part after the last space is "-£9,897,500.00", and it must end the
        // last shown line unbroken.
        const QStringList shown = balance->text().split('\n');
        // The amount stays whole, sign and all, whatever line it is on.
        EXPECT_TRUE(shown.last().endsWith(line.mid(line.lastIndexOf(' ') + 1)));
        // Each line is measured on its own against the room inside the label, because a broken
        // text is only as wide as its widest line.
        for (const QString& shown_line : shown)
            EXPECT_LE(metrics.horizontalAdvance(shown_line), balance->contentsRect().width());
        // Enough width is not enough: a second line could still be cut off below, so the label
        // must have the height it asks for and end inside the card.
        EXPECT_GE(balance->height(), balance->sizeHint().height());
        EXPECT_LE(balance->geometry().bottom(), card->contentsRect().bottom());
    }
}

// "87/65/4321" typed into the register's date filter is marked and refused as the dashboard
// refuses a date, and gives the register no bound; a real date is kept and bounds it.
TEST_F(BankingPageTest, ADateFilterThatIsNoDateIsMarkedAndRefused)
{
    book.add_bank_line(current, "2024-01-05", 10.0, QVariant(), "Early");
    book.add_bank_line(current, "2024-03-05", 20.0, QVariant(), "Late");
    ScriptedUserInteraction ui;
    open_page();
    page->select_account(current);
    // Keyboard focus only takes hold in the active window, so the page is made active before the
    // field is given focus.
    QApplication::setActiveWindow(page.get());
    widgets().date_from()->setFocus();
    // Only the digits are typed; the field supplies the slashes.
    QTest::keyClicks(widgets().date_from(), QStringLiteral("87654321"));
    QTest::keyClick(widgets().date_from(), Qt::Key_Return);
    EXPECT_TRUE(ui.saw(Kind::Warning, "Invalid Date", "Please enter a valid date in dd/mm/yyyy format."))
        << ui.transcript().toStdString();
    EXPECT_TRUE(widgets().date_from()->styleSheet().contains("#ffe6e6"));
    // Both lines are still listed, so the refused text has not been used as a lower bound.
    EXPECT_EQ(widgets().register_model()->rowCount(), 2);

    // Drops the first warning, so that the check for no messages below speaks of the second date
    // alone.
    ui.clear();
    // Selects the refused text so that the new digits replace it.
    widgets().date_from()->selectAll();
    QTest::keyClicks(widgets().date_from(), QStringLiteral("01022024"));
    QTest::keyClick(widgets().date_from(), Qt::Key_Return);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.transcript().toStdString();
    EXPECT_FALSE(widgets().date_from()->styleSheet().contains("#ffe6e6"));
    // 01/02/2024 is 1 February, which leaves out the line of 5 January and keeps the one of 5
    // March. Read as 2 January it would keep both, so the count also proves the day-first order.
    EXPECT_EQ(widgets().register_model()->rowCount(), 1);
}

// The register sizes its columns by their contents: a long nominal name shows whole and the
// description takes the rest; where the room runs out the description and the nominal name give
// way, the longer first, and every title, figure and the row's buttons stay whole and in sight.
TEST_F(BankingPageTest, RegisterColumnsFollowTheirContentsAndTheDescriptionTakesTheRest)
{
    book.add_account(QStringLiteral("2050"), QStringLiteral("Professional Subscriptions and Memberships"),
                     QStringLiteral("Admin Expenses"));
    // The only line of the register, with a long nominal name and a longer description, so that
    // both columns compete for the width.
    book.add_bank_line(current, "2024-01-05", -45.0, QStringLiteral("2050"),
                       "Invoice Payment - Customer annual membership renewal of the institute");
    ScriptedUserInteraction ui;
    open_page();
    page->select_account(current);
    QTableView* table = widgets().transactions_table();
    QHeaderView* header = table->horizontalHeader();
    using Column = BankRegisterModel::Column;
    // Measures row 0 only, which is enough with a single line. It is the width of the bare text,
    // without cell padding, so the checks use it as a lower limit.
    auto text_width = [table](int column) {
        return table->fontMetrics().horizontalAdvance(table->model()->index(0, column).data().toString());
    };
    // The first width has room for everything, while the second forces the columns to give way.
    // The same page is resized, so the columns must also follow a change of size.
    for (const int width : {2000, 1000}) {
        SCOPED_TRACE(width);
        page->resize(width, 900);
        QApplication::processEvents();
        const int room = table->viewport()->width();
        // The right edge of the last column must lie within the viewport; otherwise the row's
        // buttons could be reached only by scrolling sideways.
        EXPECT_LE(header->sectionViewportPosition(Column::Actions) + header->sectionSize(Column::Actions), room);
        for (const int column : {Column::Date, Column::Description, Column::MoneyOut, Column::Balance,
                                 Column::Nominal, Column::Attachment, Column::Actions})
            EXPECT_GE(header->sectionSize(column), testing_support::title_width(table, column)) << column;
        // Checked at both widths, because a cut-off figure could be read as a different amount.
        EXPECT_GE(header->sectionSize(Column::MoneyOut), text_width(Column::MoneyOut));
        if (width == 2000) {
            EXPECT_GE(header->sectionSize(Column::Nominal), text_width(Column::Nominal));
            EXPECT_GE(header->sectionSize(Column::Description), text_width(Column::Description));
            // Nothing left over beside the description.
            EXPECT_NEAR(header->sectionViewportPosition(Column::Actions) + header->sectionSize(Column::Actions), room, 1);
        } else {
            // Shows that the narrow case really ran short of room; without this the checks above
            // could pass with nothing having given way.
            EXPECT_LT(header->sectionSize(Column::Description), text_width(Column::Description));
        }
    }
}

TEST_F(BankingPageTest, SelectingACardShowsItsRegisterUntilTheNextReload)
{
    book.add_bank_line(current, "2024-01-05", 100.0, LedgerBook::sales(), "Takings");
    // A line in the other account, which would show up as a second row if the register did not
    // keep to the selected account.
    book.add_bank_line(savings, "2024-01-05", 7.0, LedgerBook::sales(), "Interest");
    open_page();

    // Clicks the card itself, so the path from the click to the page's selection is covered too;
    // many other tests call select_account() directly.
    QTest::mouseClick(card_of(current), Qt::LeftButton);
    EXPECT_EQ(page->selected_account_id, current);
    EXPECT_FALSE(widgets().transaction_section()->isHidden());
    EXPECT_EQ(widgets().transactions_title()->text(), "Transactions - Current (123) - Barclays");
    EXPECT_EQ(card_of(current)->look(), ClickableCard::Look::Selected);
    EXPECT_EQ(card_of(savings)->look(), ClickableCard::Look::Dimmed);
    EXPECT_TRUE(widgets().export_csv_btn()->isEnabled());
    EXPECT_TRUE(widgets().export_pdf_btn()->isEnabled());
    ASSERT_EQ(widgets().register_model()->rowCount(), 1);
    // Stored as 2024-01-05 and shown day first.
    EXPECT_EQ(cell(0, Column::Date), "05/01/2024");
    EXPECT_EQ(cell(0, Column::Description), "Takings");
    EXPECT_EQ(cell(0, Column::MoneyIn), "£100.00");
    // A line fills only one of the two money columns; the other is empty and not £0.00.
    EXPECT_EQ(cell(0, Column::MoneyOut), "");
    EXPECT_EQ(cell(0, Column::Balance), "£100.00");
    EXPECT_EQ(cell(0, Column::Nominal), "1000 - Sales");

    // A reload keeps the selection and its register but turns the exports off.
    page->load_accounts();
    EXPECT_EQ(page->selected_account_id, current);
    EXPECT_FALSE(widgets().transaction_section()->isHidden());
    EXPECT_EQ(card_of(current)->look(), ClickableCard::Look::Selected);
    EXPECT_FALSE(widgets().export_csv_btn()->isEnabled());
    EXPECT_EQ(widgets().register_model()->rowCount(), 1);

    // The refresh follows a closing made elsewhere.
    db().execute("INSERT INTO year_end_closings (year_end_date) VALUES ('2023-12-31')");
    // The closing was written straight to the database, so the label can only change if refresh()
    // reads it again.
    page->refresh();
    EXPECT_EQ(widgets().year_end_label()->text(), "Latest Year-End Routine: 31/12/2023");

    QTest::mouseClick(card_of(savings), Qt::LeftButton);
    // Savings has neither number nor bank name, and the title leaves out their brackets and dash.
    EXPECT_EQ(widgets().transactions_title()->text(), "Transactions - Savings");
    EXPECT_EQ(cell(0, Column::Description), "Interest");
}

TEST_F(BankingPageTest, TickingTwoLinesShowsTheirTotalsAndTheBulkActions)
{
    const qint64 in = book.add_bank_line(current, "2024-01-05", 100.0, LedgerBook::sales(), "In");
    const qint64 out = book.add_bank_line(current, "2024-01-06", -40.0, LedgerBook::rent(), "Out");
    open_page();
    page->select_account(current);

    // Ticking is done by clicking the cell in the tick column. The row is looked up by id, as the
    // newest line comes first.
    click_cell(row_of(in), Column::Tick);
    EXPECT_EQ(widgets().selected_transactions(), QSet<qint64>({in}));
    // One ticked line is not enough for the totals and bulk actions; they appear from the second.
    EXPECT_TRUE(widgets().selection_total_label()->isHidden());
    click_cell(row_of(out), Column::Tick);
    EXPECT_FALSE(widgets().selection_total_label()->isHidden());
    // The outgoing line of -40 is shown as a positive Total Out and taken off again in the net:
    // 100 - 40 = 60.
    EXPECT_EQ(widgets().selection_total_label()->text(),
              "Selected 2 transactions | Total In: £100.00 | Total Out: £40.00 | Net: £60.00");
    EXPECT_FALSE(widgets().bulk_action_combo()->isHidden());
    EXPECT_FALSE(widgets().bulk_action_label()->isHidden());
    EXPECT_EQ(widgets().register_model()->index(row_of(out), Column::Tick).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // Nobody clicked the header box; it is checked because every row shown is now ticked.
    EXPECT_TRUE(widgets().select_all_checkbox()->isChecked());

    // A second click unticks the line, which brings the count back to one and hides everything
    // that needs two.
    click_cell(row_of(in), Column::Tick);
    EXPECT_TRUE(widgets().selection_total_label()->isHidden());
    EXPECT_TRUE(widgets().bulk_action_combo()->isHidden());
    EXPECT_FALSE(widgets().select_all_checkbox()->isChecked());
}

TEST_F(BankingPageTest, TheHeaderBoxTicksTheRowsShownAndFollowsThem)
{
    const qint64 a = book.add_bank_line(current, "2024-01-05", 1.0, LedgerBook::sales(), "Alpha");
    const qint64 b = book.add_bank_line(current, "2024-01-06", 2.0, LedgerBook::sales(), "Beta");
    const qint64 c = book.add_bank_line(current, "2024-01-07", 3.0, LedgerBook::sales(), "Gamma");
    open_page();
    page->select_account(current);
    widgets().search_input()->setText("a");  // all three
    // Set without waiting for the first search, so the rows left at the end must be those of the
    // last text, whatever became of the earlier read.
    widgets().search_input()->setText("Alpha");
    widgets().finish_register_reads();

    // Only Alpha is shown, so the box ticks that line alone and not the whole account.
    widgets().select_all_checkbox()->click();
    EXPECT_EQ(widgets().selected_transactions(), QSet<qint64>({a}));
    widgets().search_input()->clear();
    widgets().finish_register_reads();
    // Alpha is still ticked, but three rows are shown again and two of them are not, so the box no
    // longer stands for all of them.
    EXPECT_FALSE(widgets().select_all_checkbox()->isChecked());

    // Adds the two missing lines to the one already ticked: 1 + 2 + 3 = 6.00 in.
    widgets().select_all_checkbox()->click();
    EXPECT_EQ(widgets().selected_transactions(), QSet<qint64>({a, b, c}));
    EXPECT_EQ(widgets().selection_total_label()->text(),
              "Selected 3 transactions | Total In: £6.00 | Total Out: £0.00 | Net: £6.00");
    click_cell(row_of(b), Column::Tick);
    EXPECT_FALSE(widgets().select_all_checkbox()->isChecked());
    EXPECT_EQ(widgets().selected_transactions(), QSet<qint64>({a, c}));

    // The header box stands over the tick column.
    QHeaderView* header = widgets().transactions_table()->horizontalHeader();
    EXPECT_FALSE(widgets().select_all_checkbox()->isHidden());
    EXPECT_LT(widgets().select_all_checkbox()->geometry().left(), header->sectionSize(0));

    // Clearing the date filters also drops the ticks, unlike a change of search text, which keeps
    // them.
    page->clear_date_filters();
    EXPECT_TRUE(widgets().selected_transactions().isEmpty());
}

TEST_F(BankingPageTest, AHiddenTickedLineStillCountsAndIsAssignedItsNominalCode)
{
    const qint64 a = book.add_bank_line(current, "2024-01-05", 100.0, LedgerBook::sales(), "Takings");
    const qint64 b = book.add_bank_line(current, "2024-01-06", -40.0, LedgerBook::sales(), "Paid the window cleaner");
    const qint64 other = book.add_bank_line(current, "2024-01-07", -1.0, LedgerBook::sales(), "Coffee");
    open_page();
    page->select_account(current);
    click_cell(row_of(a), Column::Tick);
    click_cell(row_of(b), Column::Tick);
    // Leaves only the window cleaner's line on show. The ticks are kept by line id, so the hidden
    // one stays selected.
    widgets().search_input()->setText("window");
    widgets().finish_register_reads();
    EXPECT_EQ(widgets().register_model()->rowCount(), 1);
    EXPECT_TRUE(widgets().selection_total_label()->text().startsWith("Selected 2 transactions")) << widgets().selection_total_label()->text().toStdString();

    ScriptedUserInteraction ui;
    // Queued here, but it runs only when on_bulk_action_selected() below opens the dialog.
    when_dialog_opens<NominalCodeDialog>([](NominalCodeDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Assign Nominal Code");
        QTest::keyClicks(BankingDialogsDriver::search_input(dialog), "bank ch");
        // Asserted before first() is called, which must not be used on an empty list. The item
        // text is code, dash and name, and must match in full.
        ASSERT_EQ(BankingDialogsDriver::account_list(dialog)->findItems("3000 - Bank Charges", Qt::MatchExactly).size(), 1);
        QListWidgetItem* item = BankingDialogsDriver::account_list(dialog)->findItems("3000 - Bank Charges", Qt::MatchExactly).first();
        const QRect place = BankingDialogsDriver::account_list(dialog)->visualItemRect(item);
        QTest::mouseClick(BankingDialogsDriver::account_list(dialog)->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
        press_ok(dialog.findChild<QDialogButtonBox*>());
    });
    // The combo is set to the entry and its handler is then called directly, as choosing it by
    // hand would do. Afterwards the combo must be back at 0, ready for the next choice.
    widgets().bulk_action_combo()->setCurrentIndex(2);
    page->on_bulk_action_selected(2);
    widgets().finish_register_reads();

    EXPECT_TRUE(ui.saw(Kind::Information, "Success", "Nominal code assigned to 2 transaction(s).")) << ui.transcript().toStdString();
    EXPECT_EQ(nominal_of(a), LedgerBook::bank_charges());
    EXPECT_EQ(nominal_of(b), LedgerBook::bank_charges());
    // Same account, same old code, but not ticked: the assignment must keep to the selection and
    // not take in the whole register.
    EXPECT_EQ(nominal_of(other), LedgerBook::sales());
    EXPECT_TRUE(widgets().selected_transactions().isEmpty());
    EXPECT_EQ(widgets().bulk_action_combo()->currentIndex(), 0);
    // The search is still in force, so row 0 is the window cleaner's line, now read again with its
    // new code.
    EXPECT_EQ(cell(0, Column::Nominal), "3000 - Bank Charges");
}

// A line without a code posts nothing; given one, it moves the account's ledger balance, which
// its card shows at once.
TEST_F(BankingPageTest, ACodeGivenToUncodedLinesMovesTheirCardAtOnce)
{
    // The null code is what matters here: the line is in the register but not yet in the ledger.
    const qint64 a = book.add_bank_line(current, "2024-01-05", 100.0, QVariant(), "Takings");
    open_page();
    page->select_account(current);
    // Kept as text, to be compared once the code has been assigned.
    const QString before = BankingPageDriver::balance_text(card_of(current));
    click_cell(row_of(a), Column::Tick);

    ScriptedUserInteraction ui;
    when_dialog_opens<NominalCodeDialog>([](NominalCodeDialog& dialog) {
        QListWidget* list = BankingDialogsDriver::account_list(dialog);
        QListWidgetItem* item = list->findItems("1000 - Sales", Qt::MatchExactly).first();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
        press_ok(dialog.findChild<QDialogButtonBox*>());
    });
    // Called directly, because the bulk action combo stays hidden while only one line is ticked.
    page->bulk_assign_nominal_code();
    ASSERT_EQ(nominal_of(a), LedgerBook::sales()) << ui.transcript().toStdString();

    // Works out the cards afresh from the database, as at the fixture's fixed day, to get the
    // balance the page should now show.
    const BankCardsSummary summary = load_bank_account_cards(db(), "2024-06-30");
    ASSERT_EQ(summary.cards.first().id, current);
    // Without this the next check could pass with neither balance having moved.
    EXPECT_NE(card_balance_text(summary.cards.first()), before);
    EXPECT_EQ(BankingPageDriver::balance_text(card_of(current)), card_balance_text(summary.cards.first()));
}

TEST_F(BankingPageTest, TheNominalDialogFiltersAndNeedsAChoice)
{
    NominalCodeDialog dialog({{"1000", "Sales"}, {"3000", "Bank Charges"}, {"5010", "Current Account"}, {"5020", "BANK loan"}});
    // Lower case finds both "Bank Charges" and "BANK loan", so the filter ignores case; "Current
    // Account" does not match.
    QTest::keyClicks(BankingDialogsDriver::search_input(dialog), "bank");
    QStringList shown;
    // The filter hides items and does not remove them, so they are told apart by isHidden() and
    // keep their row numbers. Row 1 is therefore still Bank Charges further down.
    for (int row = 0; row < BankingDialogsDriver::account_list(dialog)->count(); ++row) {
        if (!BankingDialogsDriver::account_list(dialog)->item(row)->isHidden())
            shown << BankingDialogsDriver::account_list(dialog)->item(row)->text();
    }
    EXPECT_EQ(shown, (QStringList{"3000 - Bank Charges", "5020 - BANK loan"}));
    // Filtering alone chooses nothing, even though the list has been narrowed.
    EXPECT_TRUE(dialog.chosen_code().isEmpty());

    // A double click chooses and accepts.
    dialog.show();
    QListWidgetItem* item = BankingDialogsDriver::account_list(dialog)->item(1);
    const QPoint place = BankingDialogsDriver::account_list(dialog)->visualItemRect(item).center();
    QTest::mouseClick(BankingDialogsDriver::account_list(dialog)->viewport(), Qt::LeftButton, Qt::NoModifier, place);
    QTest::mouseDClick(BankingDialogsDriver::account_list(dialog)->viewport(), Qt::LeftButton, Qt::NoModifier, place);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosen_code(), "3000");

    // OK with nothing chosen changes nothing.
    const qint64 a = book.add_bank_line(current, "2024-01-05", 1.0, LedgerBook::sales(), "A");
    const qint64 b = book.add_bank_line(current, "2024-01-06", 2.0, LedgerBook::sales(), "B");
    open_page();
    // The driver hands out the page's own set, so the ticks can be put in place without clicking.
    // Two ids stand for two ticked lines.
    widgets().selected_transactions() = {a, b};
    ScriptedUserInteraction ui;
    // Presses OK at once, leaving the list without a choice.
    when_dialog_opens<NominalCodeDialog>([](NominalCodeDialog& opened) { press_ok(opened.findChild<QDialogButtonBox*>()); });
    page->bulk_assign_nominal_code();
    EXPECT_TRUE(ui.saw(Kind::Warning, "Invalid Selection", "Please select a nominal code.")) << ui.transcript().toStdString();
    EXPECT_EQ(nominal_of(a), LedgerBook::sales());
    // The ticks survive the refusal, so the user can try again without selecting the lines anew.
    EXPECT_EQ(widgets().selected_transactions().size(), 2);
}

TEST_F(BankingPageTest, AttachmentsOpenThroughTheOpenerOrAreReportedMissing)
{
    // Removes the folder and the receipt in it when the test ends, so it must outlive the clicks
    // below.
    QTemporaryDir folder;
    const QString present = folder.filePath("receipt.pdf");
    QFile file(present);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
    file.close();
    // A path in the same folder at which no file is ever created.
    const QString missing = folder.filePath("gone.pdf");
    const qint64 with_file = book.add_bank_line(current, "2024-01-05", 1.0, LedgerBook::sales(), "Has file");
    const qint64 without_file = book.add_bank_line(current, "2024-01-06", 2.0, LedgerBook::sales(), "Lost file");
    // The paths are stored before the page opens, so the register has them from its first load.
    db().execute("UPDATE bank_transactions SET attachment_path = ? WHERE id = ?", {present, with_file});
    db().execute("UPDATE bank_transactions SET attachment_path = ? WHERE id = ?", {missing, without_file});
    open_page();
    page->select_account(current);
    EXPECT_EQ(cell(row_of(with_file), Column::Attachment), "📎");
    EXPECT_EQ(widgets().register_model()->index(row_of(with_file), Column::Attachment).data(Qt::ToolTipRole).toString(),
              "Attachment: " + present + "\nClick to open");

    // Catches the request to open a file, so no outside viewer is started.
    RecordingAttachmentOpener opener;
    ScriptedUserInteraction ui;
    click_cell(row_of(with_file), Column::Attachment);
    EXPECT_EQ(opener.opened_files(), QStringList{present});
    click_cell(row_of(without_file), Column::Attachment);
    // Still just the first file: the missing one was never handed to the opener.
    EXPECT_EQ(opener.opened_files(), QStringList{present});
    ASSERT_EQ(ui.messages().size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.messages()[0].kind, Kind::Warning);
    EXPECT_EQ(ui.messages()[0].title, "File Not Found");
    EXPECT_EQ(ui.messages()[0].text, "The attachment file could not be found:\n" + missing);
}

TEST_F(BankingPageTest, PartyLabelsAndRateNotesShowFilteredAndSortedAsBefore)
{
    // The parties and their documents are inserted directly; the bank lines are tied to them only
    // by the document number in the description.
    const qint64 zeta = db().execute_return_id("INSERT INTO customers (code, name) VALUES ('C9', 'Zeta')");
    const qint64 alpha = db().execute_return_id("INSERT INTO suppliers (code, name) VALUES ('S1', 'Alpha')");
    db().execute("INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount) "
                 "VALUES ('RCP-00001', ?, '2024-03-01', 10)", {zeta});
    db().execute("INSERT INTO purchase_payments (payment_number, supplier_id, payment_date, amount) "
                 "VALUES ('PAY-00001', ?, '2024-03-01', 10)", {alpha});
    const qint64 receipt = book.add_bank_line(current, "2024-03-01", 10.0, LedgerBook::debtors(), "Receipt RCP-00001");
    const qint64 payment = book.add_bank_line(current, "2024-03-02", -10.0, LedgerBook::creditors(), "Payment PAY-00001");
    // Starts with the word "Receipt" but has no document number, so it must not be given a label.
    const qint64 plain = book.add_bank_line(current, "2024-03-03", 1.0, LedgerBook::sales(), "Receipt by hand");
    open_page();
    page->select_account(current);
    EXPECT_EQ(cell(row_of(receipt), Column::Description), "Receipt RCP-00001  [Customer: C9 - Zeta]");
    EXPECT_EQ(cell(row_of(payment), Column::Description), "Payment PAY-00001  [Supplier: S1 - Alpha]");
    EXPECT_EQ(cell(row_of(plain), Column::Description), "Receipt by hand");

    // By the text shown, labels included: "Receipt R" < "Receipt b" (upper case first).
    QHeaderView* header = widgets().transactions_table()->horizontalHeader();
    // Payment comes before both receipts, as P sorts before R; the two receipts are told apart by
    // the letter after the space.
    header->setSortIndicator(Column::Description, Qt::AscendingOrder);
    widgets().finish_register_reads();
    EXPECT_EQ(widgets().register_model()->id_at(0), payment);
    EXPECT_EQ(widgets().register_model()->id_at(1), receipt);
    EXPECT_EQ(widgets().register_model()->id_at(2), plain);
    // Section -1 means no sort column, which gives back the register's own order for the searches
    // that follow.
    header->setSortIndicator(-1, Qt::AscendingOrder);

    // A search finds a line by its party, and shows the label.
    widgets().search_input()->setText("zeta");
    // "zeta" is not in the stored description, only in the customer's name, so the search has to
    // look at the label as well.
    widgets().finish_register_reads();
    ASSERT_EQ(widgets().register_model()->rowCount(), 1);
    EXPECT_EQ(cell(0, Column::Description), "Receipt RCP-00001  [Customer: C9 - Zeta]");
    widgets().search_input()->clear();

    // A foreign account's line carries its rate in the tooltip, filtered or not.
    const qint64 euro = book.add_bank_account("Euro", QString(), "EUR");
    // The rate is read from the bracketed note at the end of the description.
    const qint64 sale = book.add_bank_line(euro, "2024-03-01", 50.0, LedgerBook::sales(), "Sale to Paris [Rate: 1.165]");
    page->select_account(euro);
    // Runs once with an empty search and once with "paris", so that the tooltip is checked on both
    // the unfiltered and the filtered register.
    for (const QString& search : {QString(), QStringLiteral("paris")}) {
        widgets().search_input()->setText(search);
        widgets().finish_register_reads();
        ASSERT_EQ(widgets().register_model()->rowCount(), 1);
        EXPECT_EQ(widgets().register_model()->id_at(0), sale);
        EXPECT_EQ(widgets().register_model()->index(0, Column::Description).data(Qt::ToolTipRole).toString(),
                  "Exchange Rate: 1 EUR = 1.165 GBP");
    }
}

TEST_F(BankingPageTest, DatesAndMoneySortByTheirValues)
{
    const qint64 older = book.add_bank_line(current, "2023-12-31", 1000.0, LedgerBook::sales(), "Old");
    const qint64 newer = book.add_bank_line(current, "2024-01-05", 200.0, LedgerBook::sales(), "New");
    const qint64 out = book.add_bank_line(current, "2024-01-04", -5.0, LedgerBook::rent(), "Out");
    open_page();
    page->select_account(current);
    // With no sort chosen the newest line comes first.
    EXPECT_EQ(widgets().register_model()->id_at(0), newer);
    QHeaderView* header = widgets().transactions_table()->horizontalHeader();

    header->setSortIndicator(Column::Date, Qt::AscendingOrder);
    widgets().finish_register_reads();
    EXPECT_EQ(widgets().register_model()->id_at(0), older);  // as text "05/01/2024" would come first
    header->setSortIndicator(Column::MoneyIn, Qt::DescendingOrder);
    widgets().finish_register_reads();
    // Compared as text in descending order, "£200.00" would come before "£1,000.00", because 2 is
    // greater than 1.
    EXPECT_EQ(widgets().register_model()->id_at(0), older);  // £1,000.00 above £200.00
    EXPECT_EQ(widgets().register_model()->id_at(2), out);    // no money in
    // The chosen order holds across fills.
    page->load_transactions();
    // load_transactions() fills the register anew, which must not lose the sort chosen in the
    // header.
    widgets().finish_register_reads();
    EXPECT_EQ(widgets().register_model()->id_at(0), older);

    // A click on the actions header gives the newest-first order back for good.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(Column::Actions) + 5, header->height() / 2));
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    page->load_transactions();
    EXPECT_EQ(widgets().register_model()->id_at(0), newer);
    // The order is again by date, newest first: 5 January, 4 January, then 31 December of the year
    // before.
    EXPECT_EQ(widgets().register_model()->id_at(1), out);
}

TEST_F(BankingPageTest, AccountsAreAddedThroughTheDialog)
{
    open_page();
    ScriptedUserInteraction ui;
    // Captures `ui` by reference; it outlives the dialog because the click below returns only
    // after the dialog has closed.
    when_dialog_opens<BankAccountDialog>([&ui](BankAccountDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Add Bank Account");
        EXPECT_EQ(BankingDialogsDriver::currency_combo(dialog)->currentData().toString(), "GBP");
        // An empty name is refused and the dialog stays.
        press_ok(BankingDialogsDriver::buttons(dialog));
        EXPECT_TRUE(dialog.isVisible());
        // The warning is recorded and not shown as a box, so the dialog is still in front and the
        // typing can go on.
        EXPECT_TRUE(ui.saw(Kind::Warning, "Error", "Account name cannot be empty."));
        QTest::keyClicks(BankingDialogsDriver::name_input(dialog), "Reserve");
        QTest::keyClicks(BankingDialogsDriver::number_input(dialog), "555");
        press_ok(BankingDialogsDriver::buttons(dialog));
    });
    // Blocks here until the queued code has pressed OK for the second time.
    widgets().add_account_btn()->click();

    // The account is added without a ledger code being asked for; one is allocated, and the
    // message names it.
    EXPECT_TRUE(ui.saw(Kind::Information, "Success",
                       "Account added!\n\nCoA Code 5002 has been automatically allocated from Bank & Cash category."))
        << ui.transcript().toStdString();
    EXPECT_EQ(widgets().account_cards().size(), 3);
    EXPECT_EQ(widgets().account_count_label()->text(), "Accounts: 3");
    // The stored row is checked as well, since the message alone does not prove that the code was
    // saved.
    const Record added = db().query("SELECT * FROM bank_accounts WHERE name = 'Reserve'").value(0);
    EXPECT_EQ(added.value("account_number").toString(), "555");
    EXPECT_EQ(added.value("coa_code").toString(), "5002");

    // Editing starts from the card's values.
    ui.clear();
    when_dialog_opens<BankAccountDialog>([](BankAccountDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Edit Account");
        EXPECT_EQ(BankingDialogsDriver::name_input(dialog)->text(), "Current");
        EXPECT_EQ(BankingDialogsDriver::bank_input(dialog)->text(), "Barclays");
        EXPECT_EQ(BankingDialogsDriver::currency_combo(dialog)->currentData().toString(), "GBP");
        BankingDialogsDriver::name_input(dialog)->setText("Current Plus");
        press_ok(BankingDialogsDriver::buttons(dialog));
    });
    // findChild() without a name takes the first button on the card, which opens the edit dialog.
    // A new button placed before it would break this step.
    QTest::mouseClick(card_of(current)->findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_TRUE(ui.saw(Kind::Information, "Success", "Account updated!")) << ui.transcript().toStdString();
    // The first label on the card holds the name, number and bank. The number 123 was not touched
    // in the dialog and must come through the save unchanged.
    EXPECT_EQ(card_of(current)->findChild<QLabel*>()->text(), "Current Plus (123)\nBarclays");
}

TEST_F(BankingPageTest, DeletingTheSelectedAccountHidesItsRegister)
{
    book.add_bank_line(savings, "2024-01-05", 100.0, LedgerBook::sales(), "Takings");
    open_page();
    page->select_account(savings);

    ScriptedUserInteraction ui;
    // The first attempt is answered No and the second Yes, both on the account that is not
    // selected.
    ui.answer_no();
    page->delete_account(current);
    ui.answer_yes();
    page->delete_account(current);
    // Deleting another account leaves the selection and its open register as they were.
    EXPECT_EQ(page->selected_account_id, savings);
    EXPECT_FALSE(widgets().transaction_section()->isHidden());

    ui.answer_yes();
    page->delete_account(savings);
    const auto questions = ui.calls_of(Kind::Question);
    // One question for each attempt, the refused one included, so index 2 belongs to Savings.
    ASSERT_EQ(questions.size(), 3);
    EXPECT_EQ(questions[0].title, "Delete Account");
    EXPECT_EQ(questions[0].text, "Are you sure you want to delete this account?");
    // No is the preset answer, so pressing Enter by accident deletes nothing.
    EXPECT_EQ(questions[0].default_answer, UserInteraction::Answer::No);
    // Savings has a line, so its question first gives the number of transactions that would go
    // with it; the account without lines got the plain wording.
    EXPECT_TRUE(questions[2].text.startsWith("This account has 1 transaction(s)."));
    EXPECT_TRUE(ui.saw(Kind::Information, "Success", "Account deleted successfully."));
    EXPECT_FALSE(page->selected_account_id.has_value());
    EXPECT_TRUE(widgets().transaction_section()->isHidden());
    // The register is emptied as well as hidden, so no rows of the deleted account remain behind
    // it.
    EXPECT_EQ(widgets().register_model()->rowCount(), 0);
    EXPECT_FALSE(widgets().export_csv_btn()->isEnabled());
    EXPECT_EQ(widgets().transactions_title()->text(), "Transactions");
    // Both accounts are gone, which also shows that the Yes given for Current took effect.
    EXPECT_EQ(widgets().account_count_label()->text(), "Accounts: 0");
    EXPECT_EQ(book.count("bank_transactions"), 0);
}

TEST_F(BankingPageTest, AnAccountWithTransferLinesIsNotDeleted)
{
    // The transfer code on this line is what blocks the deletion; an ordinary line, as in the test
    // above, only changes the question.
    book.add_bank_line(current, "2024-01-05", -100.0, LedgerBook::transfers(), "Transfer to Savings");
    open_page();
    ScriptedUserInteraction ui;
    page->delete_account(current);
    // Exactly one call, and it is a warning: the deletion is refused before the user is asked to
    // confirm anything.
    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.calls()[0].kind, Kind::Warning);
    EXPECT_TRUE(ui.calls()[0].text.endsWith("Delete those transactions from the register first."));
    EXPECT_EQ(book.count("bank_accounts"), 2);
}

TEST_F(BankingPageTest, ReadFailuresAreShownAndLeaveThePageUsable)
{
    book.add_bank_line(current, "2024-01-05", 100.0, LedgerBook::sales(), "Takings");
    open_page();
    page->select_account(current);
    ASSERT_EQ(widgets().register_model()->rowCount(), 1);

    ScriptedUserInteraction ui;
    // Renaming the table makes every later read of bank lines fail, while the page itself is
    // already open and filled.
    db().execute("ALTER TABLE bank_transactions RENAME TO bank_transactions_away");
    // Any change of search text will do; its purpose is to start a new read.
    widgets().search_input()->setText("x");
    widgets().finish_register_reads();
    EXPECT_TRUE(ui.saw(Kind::Warning, "Error Loading Transactions", "An error occurred while loading transactions:\n\n"))
        << ui.transcript().toStdString();
    // The old row is cleared, so the register does not go on showing lines it could not read
    // again.
    EXPECT_EQ(widgets().register_model()->rowCount(), 0);

    ui.clear();
    page->load_accounts();
    EXPECT_TRUE(ui.saw(Kind::Warning, "Banking", "Could not load bank account cards.\n\n")) << ui.transcript().toStdString();
    // The two cards stay on the page although their reload failed.
    EXPECT_EQ(widgets().account_cards().size(), 2);
}

TEST_F(BankingPageTest, ReadOnlyUsersMayLookButNotChangeAccounts)
{
    // Declared before the window, so that it is still in place when the window is destroyed.
    testing_support::ScopedDataHome data_home;
    // Uses the whole main window and its own database, not the fixture's book, because the user
    // and the role belong to the window.
    MainWindow window;
    auto* banking = window.pages.get<BankingPage>(QStringLiteral("banking"));
    ASSERT_NE(banking, nullptr);
    // Login is switched on along with the user's role, so that the read-only role applies.
    window.db->set_app_setting(QStringLiteral("login_enabled"), QStringLiteral("1"));
    window.current_user = QVariantMap{{"id", 7}, {"username", "viewer"}, {"role", "Read Only"}};
    const qint64 id = window.db->execute_return_id("INSERT INTO bank_accounts (name, currency) VALUES ('Till', 'GBP')");
    banking->load_accounts();

    ScriptedUserInteraction ui;
    // No dialog handler is queued for these calls, as each must be refused before it opens a
    // dialog.
    banking->show_add_account_dialog();
    banking->delete_account(id);
    // Two ids are put in so that an empty selection cannot be what stops the assignment; the lines
    // themselves need not exist.
    BankingPageDriver(*banking).selected_transactions() = {1, 2};
    banking->bulk_assign_nominal_code();
    ASSERT_EQ(ui.calls().size(), 3) << ui.transcript().toStdString();
    for (const auto& call : ui.calls()) {
        EXPECT_EQ(call.kind, Kind::Warning);
        EXPECT_EQ(call.title, "Access Denied");
        EXPECT_EQ(call.text, "Your role is read-only.");
    }
    // Still the one account inserted above: none was added and it was not deleted.
    EXPECT_EQ(window.db->query("SELECT COUNT(*) AS n FROM bank_accounts").first().value("n").toInt(), 1);
}

}  // namespace
