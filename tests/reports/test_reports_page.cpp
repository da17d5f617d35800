// The reports page driven as a user would: the period and its buttons, options, tabs, the
// searches, ticks, the Delete key and the drill-down.
#include "windows/reports/drill_down_dialog.h"
#include "windows/reports/reports_page.h"

#include "support/ledger_book.h"
#include "support/reports_page_driver.h"
#include "support/shell_fixtures.h"

#include "core/app_clock.h"
#include "widgets/report_tree_model.h"
#include "windows/main_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using testing_support::LedgerBook;

namespace {

// Records the drill-downs instead of opening them.
class RecordingReportsPage : public ReportsPage {
public:
    using ReportsPage::ReportsPage;
    void show_drill_down(const QString& code, const QString& name, const QString& from, const QString& to,
                         bool brought_forward) override
    {
        // The flag becomes a "B/F" suffix, so one string comparison checks code, name, both dates
        // and the flag, as in "5500 | Trade Debtors | 2025-04-01 | 2026-03-31 | B/F".
        drill_downs << code + " | " + name + " | " + from + " | " + to + (brought_forward ? " | B/F" : "");
    }
    QStringList drill_downs;
};

// Finds a button by its exact caption. isVisibleTo leaves out buttons on tab pages that are not
// current, so when several tabs carry the same caption the one the user would see is returned;
// nullptr when there is none.
QPushButton* button_with_text(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisibleTo(parent))
            return button;
    }
    return nullptr;
}

// The index of the row whose account text is `text`, at any depth.
QModelIndex find_index(const QAbstractItemModel* model, const QString& text, const QModelIndex& parent = QModelIndex())
{
    // Depth first in row order: a row is compared before the rows below it, and the first match
    // wins. It reads column 1 only, so the General Ledger tests, whose account text is in column
    // 2, search with loops of their own.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 1, parent);
        if (index.data().toString() == text)
            return index;
        // Children hang from the column 0 index of a row, not from the text cell that was just
        // compared.
        const QModelIndex below = find_index(model, text, model->index(row, 0, parent));
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

// Each test gets its own small set of books and a page that is built but not yet shown. The
// amounts below are the source of the figures the tests expect, so a change here moves many
// expectations.
class ReportsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The page opens on the financial year that holds today, so today is pinned to 15 June
        // 2025.
        app_clock::set_now_function([] { return QDateTime(QDate(2025, 6, 15), QTime(9, 0)); });
        // The day and month of the year end give the year 01/04/2025 to 31/03/2026 for the pinned
        // date; the stored year, 2023, matters only to the year-end button.
        book.db().execute("UPDATE company_settings SET year_end = '31/03/2023', business_name = 'Quillon Trading'");
        const qint64 bank = book.add_bank_account("Current", LedgerBook::current_account());
        // Profit for the year is sales 900 less rent 300 less these charges of 120, which is 480.
        // Six accounts are touched in all, and debits and credits both come to 1,320.
        book.add_bank_line(bank, "2025-05-03", -120.0, LedgerBook::bank_charges(), "Charges");
        book.add_journal("2025-05-04", {{LedgerBook::rent(), 300.0, 0.0}, {LedgerBook::creditors(), 0.0, 300.0}});
        book.add_journal("2025-05-05", {{LedgerBook::debtors(), 900.0, 0.0}, {LedgerBook::sales(), 0.0, 900.0}});
        page = std::make_unique<RecordingReportsPage>(book.shared(), nullptr);
        page->resize(1100, 800);
    }
    void TearDown() override
    {
        // The page goes first, while the books and the pinned clock it was made with are still in
        // place.
        page.reset();
        // The clock function is global and outlives the fixture, so it is cleared here to keep the
        // pinned date out of later tests.
        app_clock::set_now_function({});
    }
    // Both date boxes as one string, so a test can check that a button moved the two ends
    // together.
    QString period() const
    {
        return page_ui().from_date()->date().toString("dd/MM/yyyy") + "-" + page_ui().to_date()->date().toString("dd/MM/yyyy");
    }
    // Leaves the trial balance built and laid out. The first build after show() waits for the
    // event loop, so without processEvents the model could still be empty when a test reads it.
    void show_trial_balance()
    {
        page->show();
        page_ui().tabs()->setCurrentIndex(1);
        QCoreApplication::processEvents();
    }
    // Clicks the tick box of an account as a user would. A click toggles, so calling this twice
    // for the same account unticks it.
    void tick(QTreeView* tree, const QString& account)
    {
        const QModelIndex text = find_index(tree->model(), account);
        // A fatal assertion leaves this helper only, not the calling test; the caller goes on to
        // its own checks.
        ASSERT_TRUE(text.isValid()) << account.toStdString();
        // Rows in a closed category have no rectangle in the view, so the category is opened and
        // the row scrolled into sight before the click position is worked out.
        tree->expand(text.parent());
        const QModelIndex box = text.sibling(text.row(), 0);
        tree->scrollTo(box);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(box).center());
    }

    // Declared before the page so that it is destroyed after it, even without the reset in
    // TearDown.
    LedgerBook book;
    std::unique_ptr<RecordingReportsPage> page;
    // Made afresh from the current page on each call, so it can be used only between SetUp and
    // TearDown.
    testing_support::ReportsPageDriver page_ui() const { return testing_support::ReportsPageDriver(*page); }
};

TEST_F(ReportsPageTest, OpensOnTheFinancialYearHoldingTodayWithoutBuildingAReport)
{
    EXPECT_EQ(period(), QString("01/04/2025-31/03/2026"));
    EXPECT_EQ(page_ui().year_end_btn()->text(), QString("YE 31/03/2023"));
    // The year is named by the calendar year in which it ends.
    EXPECT_EQ(page_ui().current_year(), 2026);
    EXPECT_EQ(page_ui().latest_closing_label()->text(), QString("Latest Closing: Not Available"));
    // The page has not been shown, so no report has been built although the period is already set.
    EXPECT_EQ(page_ui().model("tb")->rowCount(), 0);
    // A doubled ampersand is how Qt writes a literal one in a tab title; a single one would mark a
    // shortcut key.
    EXPECT_EQ(page_ui().tabs()->tabText(2), QString("Profit && Loss"));

    QTest::mouseClick(page_ui().year_end_btn(), Qt::LeftButton);
    EXPECT_EQ(period(), QString("01/04/2022-31/03/2023"));
    // Goes back from 2022/23 to the year holding today, so the previous-year step that follows
    // lands on 2024/25 and not on 2021/22.
    page->setup_year_period();
    QTest::mouseClick(page_ui().previous_year_btn(), Qt::LeftButton);
    EXPECT_EQ(period(), QString("01/04/2024-31/03/2025"));
    QTest::mouseClick(page_ui().next_year_btn(), Qt::LeftButton);
    EXPECT_EQ(period(), QString("01/04/2025-31/03/2026"));

    // Written straight to the database, so the page learns of it only at the refresh. The date is
    // stored as yyyy-MM-dd and shown as dd/MM/yyyy.
    book.db().execute("INSERT INTO year_end_closings (year_end_date) VALUES ('2024-12-31')");
    QTest::mouseClick(page_ui().refresh_btn(), Qt::LeftButton);
    EXPECT_EQ(page_ui().latest_closing_label()->text(), QString("Latest Closing: 31/12/2024"));
    EXPECT_EQ(page_ui().latest_closing_date(), QString("31/12/2024"));
}

TEST_F(ReportsPageTest, FirstShowingBuildsTheCurrentTab)
{
    // With signals blocked the page is not told of the tab change, which leaves the first showing
    // as the only thing that can build the trial balance.
    page_ui().tabs()->blockSignals(true);
    page_ui().tabs()->setCurrentIndex(1);
    page_ui().tabs()->blockSignals(false);
    page->show();
    // show() alone builds nothing; the build is put off until events are processed.
    EXPECT_EQ(page_ui().model("tb")->rowCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_GT(page_ui().model("tb")->rowCount(), 0);
    EXPECT_EQ(page_ui().report_header("tb")->text(),
              QString("Trial Balance - Quillon Trading - Period: 01/04/2025 to 31/03/2026"));
    // The balance sheet heading is filled in as well, though its tab is not the current one, and
    // it names the To date alone.
    EXPECT_EQ(page_ui().report_header("bs")->text(), QString("Balance Sheet - Quillon Trading - As at 31/03/2026"));
    EXPECT_EQ(page_ui().balance_indicator("tb")->text(), QString("✓ Dr = Cr (Balanced)"));
}

TEST_F(ReportsPageTest, ComparativesShowAndHideTheirColumns)
{
    show_trial_balance();
    // Columns 4 to 6 hold the comparatives and start hidden; columns 0 to 3 show in both modes.
    EXPECT_TRUE(page_ui().table("tb")->isColumnHidden(4));
    QTest::mouseClick(page_ui().comparatives_checkbox(), Qt::LeftButton);
    EXPECT_TRUE(page_ui().comparatives_enabled());
    for (int column = 0; column < 7; ++column)
        EXPECT_FALSE(page_ui().table("tb")->isColumnHidden(column)) << column;
    // The existing amount columns are retitled too, so that they can be told from the comparative
    // ones.
    EXPECT_EQ(page_ui().model("tb")->headerData(2, Qt::Horizontal).toString(), QString("Current Debit"));
    QTest::mouseClick(page_ui().comparatives_checkbox(), Qt::LeftButton);
    for (int column = 4; column < 7; ++column)
        EXPECT_TRUE(page_ui().table("tb")->isColumnHidden(column)) << column;
    EXPECT_EQ(page_ui().model("tb")->headerData(2, Qt::Horizontal).toString(), QString("Debit"));
}

TEST_F(ReportsPageTest, SearchHidesRowsClearShowsThemAndAReloadShowsThemAll)
{
    show_trial_balance();
    EXPECT_EQ(page_ui().account_count_label("tb")->text(), QString("Accounts: 7"));
    // Typed key by key, so the filter runs through "b", "ba" and "ban" before the text that is
    // checked.
    QTest::keyClicks(page_ui().search_input("tb"), "bank");
    const QAbstractItemModel* model = page_ui().table("tb")->model();
    int visible = 0;
    // Counts top-level rows only; rows inside a category are hidden by parent and are checked
    // separately below.
    for (int row = 0; row < model->rowCount(); ++row)
        visible += page_ui().table("tb")->isRowHidden(row, QModelIndex()) ? 0 : 1;
    EXPECT_EQ(visible, 2);
    EXPECT_EQ(page_ui().account_count_label("tb")->text(), QString("Accounts: 2"));
    const QModelIndex bank_header = find_index(model, "BANK & CASH");
    EXPECT_TRUE(page_ui().table("tb")->isExpanded(bank_header.sibling(bank_header.row(), 0)));
    // A matching category does not bring its accounts with it: "Current Account" does not contain
    // "bank", so it stays hidden under the visible "BANK & CASH".
    const QModelIndex current = find_index(model, "5010 - Current Account");
    EXPECT_TRUE(page_ui().table("tb")->isRowHidden(current.row(), current.parent()));

    QTest::mouseClick(page_ui().refresh_btn(), Qt::LeftButton);  // a reload mid-search shows every row
    // The reload keeps the search text but does not apply it, so the box reads "bank" while all 7
    // are counted.
    EXPECT_EQ(page_ui().search_input("tb")->text(), QString("bank"));
    EXPECT_EQ(page_ui().account_count_label("tb")->text(), QString("Accounts: 7"));

    // The key is added to what is there, making "bankx". That matches nothing, and the edit
    // applies the filter again.
    QTest::keyClicks(page_ui().search_input("tb"), "x");
    EXPECT_EQ(page_ui().account_count_label("tb")->text(), QString("Accounts: 0"));
    QTest::mouseClick(button_with_text(page.get(), "Clear"), Qt::LeftButton);
    EXPECT_TRUE(page_ui().search_input("tb")->text().isEmpty());
    EXPECT_EQ(page_ui().account_count_label("tb")->text(), QString("Accounts: 7"));
}

TEST_F(ReportsPageTest, TickedRowsAddUpFromTheSecondAndADateChangeUnticksThem)
{
    show_trial_balance();
    tick(page_ui().table("tb"), "2000 - Rent");
    EXPECT_EQ(page_ui().selected_rows("tb").size(), 1);
    // One ticked row is its own total, so the bar stays hidden until a second is ticked.
    EXPECT_TRUE(page_ui().running_total_widget("tb")->isHidden());
    tick(page_ui().table("tb"), "1000 - Sales");
    EXPECT_FALSE(page_ui().running_total_widget("tb")->isHidden());
    // Rent gives a debit of 300 and sales a credit of 900; the balance is debit less credit, 300 -
    // 900 = -600.
    EXPECT_EQ(page_ui().running_total_label("tb")->text(),
              QString("Selected 2 rows | Total Debit: £300.00 | Total Credit: £900.00 | Total Balance: -£600.00"));
    // Unticks sales, which takes the selection back to one row and hides the bar.
    tick(page_ui().table("tb"), "1000 - Sales");
    EXPECT_TRUE(page_ui().running_total_widget("tb")->isHidden());
    // Brings the selection back to two rows, so the bar is showing when the date changes and its
    // disappearance below means something.
    tick(page_ui().table("tb"), "5500 - Trade Debtors");
    EXPECT_FALSE(page_ui().running_total_widget("tb")->isHidden());

    page_ui().from_date()->setDate(QDate(2025, 5, 1));
    EXPECT_TRUE(page_ui().selected_rows("tb").isEmpty());
    EXPECT_TRUE(page_ui().running_total_widget("tb")->isHidden());
    // Looked up again because the date change rebuilds the model, and indexes taken before a reset
    // are no longer valid.
    const QModelIndex rent = find_index(page_ui().table("tb")->model(), "2000 - Rent");
    EXPECT_EQ(rent.sibling(rent.row(), 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

// Figures line up on their points and show whole: the cells and titles of the amount columns
// are right-aligned, and each amount column is as wide as its widest figure in any row, a
// sixteen-digit one in a closed category included.
TEST_F(ReportsPageTest, TrialBalanceFiguresAreRightAlignedAndWhole)
{
    // Below 2 to the power 53, so a double holds it exactly and the added 300 from the fixture is
    // not lost.
    const double huge = 1234567890123456.0;
    book.add_journal("2025-05-06", {{LedgerBook::rent(), huge, 0.0}, {LedgerBook::creditors(), 0.0, huge}});
    show_trial_balance();
    QTreeView* tree = page_ui().table("tb");
    const QAbstractItemModel* model = tree->model();
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    const QModelIndex rent = find_index(model, "2000 - Rent");
    const QModelIndex creditors = find_index(model, "6000 - Trade Creditors");
    ASSERT_TRUE(rent.isValid() && creditors.isValid());
    // The fixture's rent of 300 is included: 1,234,567,890,123,456 + 300 = 1,234,567,890,123,756.
    EXPECT_EQ(rent.sibling(rent.row(), 2).data().toString(), QString("£1,234,567,890,123,756.00"));
    EXPECT_EQ(rent.sibling(rent.row(), 2).data(Qt::TextAlignmentRole).toInt(), right);
    EXPECT_EQ(creditors.sibling(creditors.row(), 3).data(Qt::TextAlignmentRole).toInt(), right);
    EXPECT_FALSE(rent.sibling(rent.row(), 1).data(Qt::TextAlignmentRole).isValid());
    // Every category closed, as the report opens; measured with every row open.
    EXPECT_FALSE(tree->isExpanded(rent.parent()));
    // Taken before anything is opened. The widths must already allow for figures inside closed
    // categories, or opening one would cut them short.
    const int debit_width = tree->columnWidth(2);
    const int credit_width = tree->columnWidth(3);
    // The view's size hint covers only rows that are laid out, so every category has to be open
    // for it to take in the widest figure.
    tree->expandAll();
    // sizeHintForColumn is protected in QTreeView but public in its base class, hence the base
    // pointer.
    const QAbstractItemView* view = tree;
    for (const auto& [column, width] : {std::pair{2, debit_width}, std::pair{3, credit_width}}) {
        EXPECT_EQ(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), right) << column;
        EXPECT_GE(width, view->sizeHintForColumn(column)) << column;
    }
}

TEST_F(ReportsPageTest, DeleteKeyChangesNothing)
{
    show_trial_balance();
    const int rows = page_ui().model("tb")->rowCount();
    // Gives the Delete key a current row to act on; with none, an unchanged row count would prove
    // little.
    page_ui().table("tb")->setCurrentIndex(page_ui().model("tb")->index(0, 1));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // True means the filter consumed the key, so the table never handles it. The keyClick below
    // sends the same key by the ordinary route.
    EXPECT_TRUE(page->eventFilter(page_ui().table("tb"), &press));
    QTest::keyClick(page_ui().table("tb"), Qt::Key_Delete);
    EXPECT_EQ(page_ui().model("tb")->rowCount(), rows);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Other keys must pass through, or moving about the table by keyboard would stop working.
    EXPECT_FALSE(page->eventFilter(page_ui().table("tb"), &other));
}

TEST_F(ReportsPageTest, DoubleClickOpensTheDrillDownOfAnAccountRowOnly)
{
    show_trial_balance();
    // A double-click follows the click the same button made.
    auto double_click = [](QTreeView* tree, const QModelIndex& index) {
        // A top-level row has no parent to open; for one inside a closed category, visualRect
        // would be empty and the click would miss.
        if (index.parent().isValid())
            tree->expand(index.parent());
        tree->scrollTo(index);
        const QPoint point = tree->visualRect(index).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, point);
    };
    QTreeView* tree = page_ui().table("tb");
    double_click(tree, find_index(tree->model(), "CURRENT ASSETS"));
    // The last top-level row closes the report and is no account; like the category row before it,
    // it must record nothing.
    double_click(tree, tree->model()->index(tree->model()->rowCount() - 1, 1));
    EXPECT_TRUE(page->drill_downs.isEmpty());
    double_click(tree, find_index(tree->model(), "5500 - Trade Debtors"));
    // The trial balance shows balances up to To: its drill-down starts from the balance before From.
    EXPECT_EQ(page->drill_downs, QStringList({"5500 | Trade Debtors | 2025-04-01 | 2026-03-31 | B/F"}));

    page_ui().tabs()->setCurrentIndex(2);
    QTreeView* pl = page_ui().table("pl");
    double_click(pl, find_index(pl->model(), "Total Expenses"));
    double_click(pl, find_index(pl->model(), "INCOME"));
    // Still only the entry from the trial balance: neither the total nor the heading added one.
    EXPECT_EQ(page->drill_downs.size(), 1);
    double_click(pl, find_index(pl->model(), "1000 - Sales"));
    EXPECT_EQ(page->drill_downs.size(), 2);
    // No "B/F" here: the profit and loss covers the period alone, so its drill-down starts without
    // an earlier balance.
    EXPECT_EQ(page->drill_downs.last(), QString("1000 | Sales | 2025-04-01 | 2026-03-31"));
}

TEST_F(ReportsPageTest, TheGeneralLedgerOpensTheDrillDownFromAccountRowsOnly)
{
    page->show();
    // Builds the report at once, so this test need not wait for the build put off by show().
    page->refresh_all();
    QTreeView* tree = page_ui().table("gl");
    const QAbstractItemModel* model = tree->model();
    EXPECT_EQ(page_ui().balance_indicator("gl")->text(), QString("✓ Dr = Cr (Balanced)"));
    EXPECT_EQ(page_ui().account_count_label("gl")->text(), QString("Accounts: 6"));
    QModelIndex rent;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 2).data().toString() == "2000 - Rent")
            rent = model->index(row, 2);
    ASSERT_TRUE(rent.isValid());
    // The bare account code is kept as user data on column 0, apart from the "2000 - Rent" text
    // shown in column 2.
    EXPECT_EQ(model->index(rent.row(), 0).data(Qt::UserRole).toString(), QString("2000"));
    const auto double_click = [tree](const QModelIndex& index) {
        if (index.parent().isValid())
            tree->expand(index.parent());
        tree->scrollTo(index);
        const QPoint point = tree->visualRect(index).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, point);
    };
    // A row inside the account, a ledger line, which must not open a drill-down; nor must the last
    // top-level row after it.
    double_click(model->index(0, 2, rent));
    double_click(model->index(model->rowCount() - 1, 2));
    EXPECT_TRUE(page->drill_downs.isEmpty());
    double_click(rent);
    EXPECT_EQ(page->drill_downs, QStringList({"2000 | Rent | 2025-04-01 | 2026-03-31"}));
}

// The ledger's account rows come first; an account's own rows are made when the view first
// reaches below it (opening it, or "Expand All"), with the figures a full build gives.
TEST_F(ReportsPageTest, TheGeneralLedgerMakesAnAccountsRowsWhenItIsOpened)
{
    // Sales, first in code order, with more lines than the page samples to fit its columns.
    const qint64 sales = book.add_journal("2025-05-06", {{LedgerBook::debtors(), 1100.0, 0.0, "Sales"}});
    // One statement counts from 1 to 1100 and adds a credit of 1 for each number, so the sales
    // side comes to 1,100 and balances the debit to debtors above.
    book.db().execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1100) "
                      "INSERT INTO journal_entry_lines (journal_entry_id, account_code, description, debit, credit) "
                      "SELECT ?, ?, 'Sale', 0, 1 FROM n",
                      {sales, LedgerBook::sales()});
    page->show();
    page->refresh_all();
    QTreeView* tree = page_ui().table("gl");
    const QAbstractItemModel* model = tree->model();
    // A reference, not a copy, so the checks below see rows being made as the view and the search
    // ask for them.
    const std::vector<reports::ReportRow>& accounts = page_ui().model("gl")->tree().rows;
    int rent_row = -1;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 2).data().toString() == "2000 - Rent")
            rent_row = row;
    ASSERT_GE(rent_row, 0);
    // An account keeps make_children while its rows are still to be made, and the function is
    // empty once they have been.
    const auto made = [&accounts](int row) { return !accounts[static_cast<size_t>(row)].make_children; };
    EXPECT_FALSE(made(rent_row));
    EXPECT_EQ(model->rowCount(model->index(rent_row, 0)), 3);  // the line, the period total, the C/F
    // The view needs this to offer the account for opening before its rows exist.
    EXPECT_TRUE(model->hasChildren(model->index(rent_row, 0)));

    tree->expand(model->index(rent_row, 0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(made(rent_row));
    const QModelIndex rent = model->index(rent_row, 0);
    EXPECT_EQ(model->index(0, 0, rent).data().toString(), "04/05/2025");
    EXPECT_EQ(model->index(0, 3, rent).data().toString(), "£300.00");
    EXPECT_EQ(model->index(2, 1, rent).data().toString(), "C/F");
    // Nothing was brought forward, so the balance carried forward is just the one rent line of
    // 300.
    EXPECT_EQ(model->index(2, 5, rent).data().toString(), "£300.00");
    int creditors_row = -1;
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 2).data().toString().startsWith(LedgerBook::creditors() + " - "))
            creditors_row = row;
    ASSERT_GE(creditors_row, 0);
    EXPECT_FALSE(made(creditors_row));

    // The search reads the rows of accounts never opened.
    page_ui().search_input("gl")->setText("04/05/2025");
    // The account was never opened, but the filter has to read its lines to match a date, so
    // searching makes its rows.
    EXPECT_TRUE(made(creditors_row));
    const QModelIndex creditors = model->index(creditors_row, 0);
    EXPECT_FALSE(tree->isRowHidden(creditors_row, QModelIndex()));
    EXPECT_EQ(model->index(0, 0, creditors).data().toString(), "04/05/2025");
    EXPECT_FALSE(tree->isRowHidden(0, creditors));
    // The search also works within an account: the line dated 04/05/2025 stays, while the closing
    // row does not match and is hidden.
    EXPECT_TRUE(tree->isRowHidden(model->rowCount(creditors) - 1, creditors));
    page_ui().search_input("gl")->clear();

    QTest::mouseClick(button_with_text(page.get(), "▶ Expand All"), Qt::LeftButton);
    // The last row is the ledger's total, with nothing to make or open. Writing row + 1 also
    // avoids subtracting from an unsigned size of zero.
    for (size_t row = 0; row + 1 < accounts.size(); ++row) {
        EXPECT_TRUE(made(static_cast<int>(row))) << row;
        EXPECT_TRUE(tree->isExpanded(model->index(static_cast<int>(row), 0))) << row;
    }
}

// The General Ledger is built once per period, option and state of the books: "◀ Previous Year"
// moves both dates and builds it once, and a return to the tab or a refresh with nothing changed
// shows it again as built (every row, every account closed) without building it.
TEST_F(ReportsPageTest, TheGeneralLedgerIsBuiltOncePerPeriodOptionAndStateOfTheBooks)
{
    page->show();
    page->refresh_all();
    int builds = 0;
    // Every build resets the model, so resets stand for builds. The counter is connected after the
    // first build and starts from zero.
    QObject::connect(page_ui().model("gl"), &QAbstractItemModel::modelReset, [&builds] { ++builds; });
    const auto rows = [this] { return page_ui().model("gl")->rowCount(); };

    QTest::mouseClick(page_ui().previous_year_btn(), Qt::LeftButton);
    EXPECT_EQ(period(), QString("01/04/2024-31/03/2025"));
    // Both dates move, yet there is one build and not one per date box.
    EXPECT_EQ(builds, 1);
    QTest::mouseClick(page_ui().next_year_btn(), Qt::LeftButton);
    // This period was built before the counter was connected, and coming back to it builds again:
    // moving to another year had replaced it.
    EXPECT_EQ(builds, 2);
    const int shown = rows();
    ASSERT_GT(shown, 1);

    // Opened and searched, then shown again: every row, all closed, no build.
    page_ui().table("gl")->expand(page_ui().model("gl")->index(0, 0));
    page_ui().search_input("gl")->setText("Rent");
    // Shows that the search really hid something, so the full count further down is a real return
    // to every row. The total row is not an account, hence shown - 1.
    EXPECT_NE(page_ui().account_count_label("gl")->text(), QString("Accounts: %1").arg(shown - 1));
    page_ui().tabs()->setCurrentIndex(1);
    page_ui().tabs()->setCurrentIndex(0);
    QTest::mouseClick(page_ui().refresh_btn(), Qt::LeftButton);
    // Leaving the tab, coming back and pressing refresh are all served from the ledger as already
    // built.
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(page_ui().account_count_label("gl")->text(), QString("Accounts: %1").arg(shown - 1));
    for (int row = 0; row < shown; ++row) {
        EXPECT_FALSE(page_ui().table("gl")->isRowHidden(row, QModelIndex())) << row;
        EXPECT_FALSE(page_ui().table("gl")->isExpanded(page_ui().model("gl")->index(row, 0))) << row;
    }

    // The option, then the books, move: each builds it again.
    QTest::mouseClick(page_ui().period_balances_checkbox(), Qt::LeftButton);
    EXPECT_EQ(builds, 3);
    // Changes the books without telling the page; the refresh that follows has to notice it and
    // build again.
    book.add_journal("2025-05-06", {{LedgerBook::rent(), 50.0, 0.0}, {LedgerBook::creditors(), 0.0, 50.0}});
    QTest::mouseClick(page_ui().refresh_btn(), Qt::LeftButton);
    EXPECT_EQ(builds, 4);
}

// The reports without a cache of their own are built once per step of the year navigation, and
// once for a date the user edits.
TEST_F(ReportsPageTest, EachPeriodChangeBuildsTheTrialBalanceOnce)
{
    page->show();
    page_ui().tabs()->setCurrentIndex(1);
    // The first build happens here, before the counter is connected, so only the period changes
    // below are counted.
    page->refresh_all();
    int builds = 0;
    QObject::connect(page_ui().model("tb"), &QAbstractItemModel::modelReset, [&builds] { ++builds; });

    QTest::mouseClick(page_ui().previous_year_btn(), Qt::LeftButton);
    EXPECT_EQ(period(), QString("01/04/2024-31/03/2025"));
    EXPECT_EQ(builds, 1);
    QTest::mouseClick(page_ui().next_year_btn(), Qt::LeftButton);
    EXPECT_EQ(builds, 2);
    QTest::mouseClick(page_ui().year_end_btn(), Qt::LeftButton);
    EXPECT_EQ(period(), QString("01/04/2022-31/03/2023"));
    EXPECT_EQ(builds, 3);

    // A date edited by hand builds at once, without a refresh, and only once.
    page_ui().from_date()->setDate(QDate(2022, 5, 1));
    EXPECT_EQ(builds, 4);
}

TEST_F(ReportsPageTest, PeriodBalancesOnlyLeavesTheProfitAndLossAlone)
{
    page->show();
    page_ui().tabs()->setCurrentIndex(2);
    const QModelIndex before = find_index(page_ui().table("pl")->model(), "Profit / (Loss) After Tax");
    const QString profit = before.sibling(before.row(), 3).data().toString();
    // Sales 900 - rent 300 - bank charges 120 = 480.
    EXPECT_EQ(profit, QString("£480.00"));
    QTest::mouseClick(page_ui().period_balances_checkbox(), Qt::LeftButton);
    EXPECT_TRUE(page_ui().period_balances_only());
    // The row is found again in case the option rebuilt the report; the figure was kept as a
    // string so that it can still be compared.
    const QModelIndex after = find_index(page_ui().table("pl")->model(), "Profit / (Loss) After Tax");
    EXPECT_EQ(after.sibling(after.row(), 3).data().toString(), profit);
}

// The first open of the page from the sidebar builds its report once: the shell's refresh and the
// page's own first showing each built it.
TEST(ReportsPageFirstOpen, BuildsTheGeneralLedgerOnce)
{
    // Declared before the window so that it outlives it.
    testing_support::ScopedDataHome data_home;
    MainWindow window;
    window.show();
    auto* page = window.pages.get<ReportsPage>(QStringLiteral("reports"));
    ASSERT_TRUE(page);
    int builds = 0;
    // Connected before the page is opened, so the very first build is counted too.
    QObject::connect(testing_support::ReportsPageDriver(*page).model("gl"), &QAbstractItemModel::modelReset, [&builds] { ++builds; });
    window.show_page(QStringLiteral("reports"));
    QCoreApplication::processEvents();
    // A second round, so that a build queued during the first would also run and be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(builds, 1);
}

TEST(DrillDownDialog, ShowsTheAccountsLinesWithARunningBalance)
{
    LedgerBook book;
    book.add_journal("2025-02-01", {{LedgerBook::debtors(), 600.0, 0.0}, {LedgerBook::sales(), 0.0, 600.0}}, "INV-00001");
    // Debtors go from 600 to 600 - 750 = -150, which gives the second line a negative running
    // balance to check.
    book.add_journal("2025-02-10", {{LedgerBook::current_account(), 750.0, 0.0}, {LedgerBook::debtors(), 0.0, 750.0}},
                     "RCP-RCP-00001");
    DrillDownDialog dialog("5500", "Trade Debtors", "2025-01-01", "2025-12-31", book.db());
    const testing_support::DrillDownDialogDriver shown(dialog);
    EXPECT_EQ(dialog.windowTitle(), QString("Drill Down - 5500 - Trade Debtors"));
    EXPECT_EQ(shown.heading_label()->text(), QString("Account: 5500 - Trade Debtors"));
    EXPECT_EQ(shown.period_label()->text(), QString("Period: 01/01/2025 to 31/12/2025"));
    ASSERT_EQ(shown.model()->rowCount(), 2);
    QStringList last;
    for (int column = 0; column < 6; ++column)
        last << shown.model()->index(1, column).data().toString();
    EXPECT_EQ(last, QStringList({"10/02/2025", "RCP-RCP-00001", "", "£0.00", "£750.00", "-£150.00"}));
    // A negative balance is drawn in red; the first line, at 600, sets no colour and keeps the
    // default.
    EXPECT_EQ(shown.model()->index(1, 5).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(220, 53, 69));
    EXPECT_FALSE(shown.model()->index(0, 5).data(Qt::ForegroundRole).isValid());

    DrillDownDialog odd("5500", "Trade Debtors", "01/01/2025", "2025-12-31", book.db());
    // When one date is not in yyyy-MM-dd form, both are shown as they were given, so the To date
    // is not turned round here either.
    EXPECT_EQ(testing_support::DrillDownDialogDriver(odd).period_label()->text(), QString("Period: 01/01/2025 to 2025-12-31"));
}

}  // namespace
