// The visual check: its period from the company year end, the figures of a small book in the
// cells of the areas that show them, the Match Status and the PDF export.
#include "installation/data_folders.h"
#include "installation/database_opener.h"
#include "services/developer/visual_check.h"
#include "storage/database.h"
#include "support/developer_page_driver.h"
#include "support/fixtures.h"
#include "support/ledger_book.h"
#include "support/pdf_tools.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "windows/developer/developer_page.h"
#include "windows/developer/visual_check_tab.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using testing_support::drive;
using testing_support::LedgerBook;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;
using Line = LedgerBook::Line;

namespace {

// These must match the column headings, since cell() looks them up by text. The order also
// matters: the expected figures below are matched to areas by position.
const QStringList kAreas = {"Dashboard", "Banking", "Sales Ledger", "Purchase Ledger", "GL", "TB", "P&L", "BS"};

int tab_index(QTabWidget* tabs, const QString& title)
{
    // Matches the exact title, so tests do not depend on the order of the tabs; -1 means there is
    // no such tab.
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == title)
            return i;
    }
    return -1;
}

QPushButton* button(QWidget* page, const QString& text)
{
    // Covers the buttons of all tabs and returns the first with this exact caption, arrows
    // included.
    for (QPushButton* candidate : page->findChildren<QPushButton*>()) {
        if (candidate->text() == text)
            return candidate;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

void set_year_end(DatabaseService& db, const QString& year_end)
{
    // The text is stored as given, valid date or not. It changes the database and not an open
    // page, so the tests call this before opening the tab.
    db.execute(QStringLiteral("UPDATE company_settings SET year_end = ?"), {year_end});
}

// The developer page on a ledger book, its visual check opened.
class VisualCheckTest : public ::testing::Test {
protected:
    // Can be called again within a test: the new page replaces the old one and reads the book as
    // it then stands. With both timers stopped, what the tests see comes from building the page
    // and switching to the tab, not from a load that fires later.
    void open_tab()
    {
        page = std::make_unique<DeveloperPage>(book.shared(), nullptr);
        page->branding_load_timer->stop();
        page->visual_period_timer->stop();
        drive(*page).tabs()->setCurrentIndex(tab_index(drive(*page).tabs(), QStringLiteral("Visual Check")));
    }
    // Finds a cell by its row label and column heading, so a test names what it reads and not
    // where it sits. Column 0 holds the labels. A miss records a failure and gives empty text.
    QString cell(const QString& metric, const QString& column) const
    {
        QTableWidget* table = drive(page->visual_check_tab()).visual_table();
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0)->text() != metric)
                continue;
            for (int c = 0; c < table->columnCount(); ++c) {
                if (table->horizontalHeaderItem(c)->text() == column)
                    return table->item(row, c)->text();
            }
        }
        ADD_FAILURE() << "no cell " << metric.toStdString() << " / " << column.toStdString();
        return QString();
    }
    QString period() const
    {
        // Both ends are joined so that one comparison covers them, in a fixed format that does not
        // depend on how the date fields display.
        return drive(page->visual_check_tab()).visual_from_date()->date().toString("dd/MM/yyyy") + " to " +
               drive(page->visual_check_tab()).visual_to_date()->date().toString("dd/MM/yyyy");
    }

    // Declared before the page so that it is destroyed after it.
    LedgerBook book;
    std::unique_ptr<DeveloperPage> page;
};

// The period runs from 1 January of the year in which the year end falls, up to the year end:
// 31/03/2025 gives 01/01/2025 to 31/03/2025, three months and not twelve. Both day-first and ISO
// dates are read. Empty or unreadable text falls back to the current calendar year.
TEST_F(VisualCheckTest, PeriodFollowsTheCompanyYearEnd)
{
    const int this_year = QDate::currentDate().year();
    struct Case {
        QString year_end;
        QString period;
        QString ye_button;
    };
    // One arg() call fills every %1, so both ends of the fallback period get the same year.
    const Case cases[] = {
        {QString(), QStringLiteral("01/01/%1 to 31/12/%1").arg(this_year), QStringLiteral("YE 31/12/%1").arg(this_year)},
        {QStringLiteral("not a date"), QStringLiteral("01/01/%1 to 31/12/%1").arg(this_year),
         QStringLiteral("YE 31/12/%1").arg(this_year)},
        {QStringLiteral("31/03/2025"), QStringLiteral("01/01/2025 to 31/03/2025"), QStringLiteral("YE 31/03/2025")},
        {QStringLiteral("2024-06-30"), QStringLiteral("01/01/2024 to 30/06/2024"), QStringLiteral("YE 30/06/2024")},
    };
    for (const Case& c : cases) {
        set_year_end(book.db(), c.year_end);
        // A new page for each case, so no period is carried over from the one before.
        open_tab();
        EXPECT_EQ(period(), c.period) << c.year_end.toStdString();
        EXPECT_EQ(drive(page->visual_check_tab()).visual_ye_button()->text(), c.ye_button) << c.year_end.toStdString();
    }
}

TEST_F(VisualCheckTest, YearButtonsMoveThePeriodAndLeapDaysEndOnThe28th)
{
    set_year_end(book.db(), QStringLiteral("31/03/2025"));
    open_tab();
    QTest::mouseClick(button(page.get(), QStringLiteral("Next Year ▶")), Qt::LeftButton);
    EXPECT_EQ(period(), QStringLiteral("01/01/2026 to 31/03/2026"));
    // Two steps back from 2026 pass through 2025 and land in 2024, before the company's own year.
    QTest::mouseClick(button(page.get(), QStringLiteral("◀ Prev Year")), Qt::LeftButton);
    QTest::mouseClick(button(page.get(), QStringLiteral("◀ Prev Year")), Qt::LeftButton);
    EXPECT_EQ(period(), QStringLiteral("01/01/2024 to 31/03/2024"));
    // Returns to the company's year end, however far the period has been moved.
    QTest::mouseClick(drive(page->visual_check_tab()).visual_ye_button(), Qt::LeftButton);
    EXPECT_EQ(period(), QStringLiteral("01/01/2025 to 31/03/2025"));

    set_year_end(book.db(), QStringLiteral("29/02/2024"));
    open_tab();
    // 29/02/2025 does not exist, so the end falls back to the 28th, while the start moves a plain
    // year.
    QTest::mouseClick(button(page.get(), QStringLiteral("Next Year ▶")), Qt::LeftButton);
    EXPECT_EQ(period(), QStringLiteral("01/01/2025 to 28/02/2025"));
}

// One small book in which the postings differ in kind, so that a figure wrongly included or left
// out shifts at least one cell. Amounts are given as account, debit, credit. The figures for the
// year must come out the same in each area that shows them, and an area that does not show a
// figure must say N/A.
TEST_F(VisualCheckTest, FiguresOfABookSitInTheCellsOfTheAreasThatShowThem)
{
    // Closed to new entries, yet counted wherever its money shows.
    book.add_account(QStringLiteral("0010"), QStringLiteral("Equipment"), QStringLiteral("Fixed Assets"), false);
    const qint64 current = book.add_bank_account(QStringLiteral("Current"), LedgerBook::current_account());
    // Last year's sale, and its closing journal, which only the "with closing" balances see.
    book.add_journal("2024-06-01", {{"5010", 1000, 0}, {"1000", 0, 1000}});
    // Empties 2024's sale out of 1000 into 7001. Balances that count closing journals show £1,000
    // retained and no old revenue; the final argument marks the entry as a closing one.
    book.add_journal("2024-12-31", {{"1000", 1000, 0}, {"7001", 0, 1000}}, "YE-2024", "Closing", true);
    // A sale not yet paid: 500 of revenue, and the whole of Debtors.
    book.add_journal("2025-02-01", {{"5500", 500, 0}, {"1000", 0, 500}});
    // A purchase not yet paid: 200 of expenditure, and the whole of Creditors.
    book.add_journal("2025-03-01", {{"1500", 200, 0}, {"6000", 0, 200}});
    book.add_journal("2025-04-01", {{"2000", 300, 0}, {"5010", 0, 300}});
    // A currency loss. It shows as -£10.00 in the Forex row but adds 10 to expenditure.
    book.add_journal("2025-05-01", {{"2044", 10, 0}, {"5020", 0, 10}});
    // Other income on its debit side, a refund, lowers revenue.
    book.add_journal("2025-06-01", {{"1100", 50, 0}, {"5010", 0, 50}});
    // Moves 25 out of a bank account into 5001, which counts as a current asset but not as a bank
    // balance. Current Assets is therefore 295 + 25 + 500 = 820.
    book.add_journal("2025-06-15", {{"5001", 25, 0}, {"5020", 0, 25}});
    // Buying equipment swaps bank money for a fixed asset and leaves the profit alone.
    book.add_journal("2025-07-15", {{"0010", 400, 0}, {"5010", 0, 400}});
    // Tax is kept out of the 510 of expenditure but is taken off both profit rows, which is why
    // they agree at £20.00.
    book.add_journal("2025-09-01", {{"3500", 20, 0}, {"5010", 0, 20}});
    // Entered as a bank line, not a journal, yet it must reach both sales and the 5010 balance.
    book.add_bank_line(current, "2025-07-01", 100, LedgerBook::sales());
    // Next year's postings stay out.
    book.add_journal("2026-01-10", {{"2000", 999, 0}, {"5010", 0, 999}});
    set_year_end(book.db(), QStringLiteral("31/12/2025"));
    open_tab();
    // Stops here if the period is wrong, since none of the figures below would mean anything.
    ASSERT_EQ(period(), QStringLiteral("01/01/2025 to 31/12/2025"));

    // Worked by hand: revenue 500 + 100 - 50; expenditure 200 + 300 + 10; net profit, after tax,
    // 550 - 510 - 20; bank 5010 (1000 - 300 - 50 - 400 + 100 - 20) and 5020 (-35); current
    // assets add 5001 and the debtors; retained 1000 + 20.
    struct Expected {
        QString metric;
        QStringList cells;  // in the order of kAreas
        QString status;
    };
    const QString na = QStringLiteral("N/A");
    // N/A cells take no part in the comparison, so a row shown in only three areas can still be a
    // Match. The balance sheet rows also prove each other: 400 fixed + 820 current - 200 owed =
    // 1,020 retained.
    const Expected expected[] = {
        {"Total revenue", {"£550.00", na, "£550.00", na, "£550.00", "£550.00", "£550.00", na}, "Match"},
        {"Total expenditures", {"£510.00", na, na, "£510.00", "£510.00", "£510.00", "£510.00", na}, "Match"},
        {"Net profit", {"£20.00", na, na, na, "£20.00", "£20.00", "£20.00", na}, "Match"},
        {"Forex Gain/Loss", {na, na, na, na, "-£10.00", "-£10.00", "-£10.00", na}, "Match"},
        {"Bank balances", {"£295.00", "£295.00", na, na, "£295.00", "£295.00", na, "£295.00"}, "Match"},
        {"Debtors", {"£500.00", na, "£500.00", na, "£500.00", "£500.00", na, "£500.00"}, "Match"},
        {"Creditors", {"£200.00", na, na, "£200.00", "£200.00", "£200.00", na, "£200.00"}, "Match"},
        {"Profit after tax", {na, na, na, na, "£20.00", "£20.00", "£20.00", na}, "Match"},
        {"Fixed Assets", {na, na, na, na, "£400.00", "£400.00", na, "£400.00"}, "Match"},
        {"Current Assets", {na, na, na, na, "£820.00", "£820.00", na, "£820.00"}, "Match"},
        {"Current Liabilities", {na, na, na, na, "£200.00", "£200.00", na, "£200.00"}, "Match"},
        {"Retained P&L b/f 7001", {na, na, na, na, "£1,020.00", "£1,020.00", na, "£1,020.00"}, "Match"},
        {"CY P&L 7002", {na, na, na, na, "£20.00", "£20.00", "£20.00", na}, "Match"},
        {"Dr = Cr check", {"£0.00", "£0.00", "£0.00", "£0.00", "£0.00", "£0.00", "£0.00", "£0.00"}, "Match"},
    };
    for (const Expected& row : expected) {
        for (int area = 0; area < kAreas.size(); ++area)
            EXPECT_EQ(cell(row.metric, kAreas.at(area)), row.cells.at(area))
                << row.metric.toStdString() << " / " << kAreas.at(area).toStdString();
        EXPECT_EQ(cell(row.metric, "Match Status"), row.status) << row.metric.toStdString();
    }
}

TEST_F(VisualCheckTest, APennyOutOfBalanceIsFlaggedInEveryDrCrCell)
{
    // Lines written straight into the store, as a faulty import would leave them.
    const qint64 id = book.db().execute_return_id(
        "INSERT INTO journal_entries (entry_date, reference, description, is_year_end) VALUES ('2025-03-01', 'J1', 'x', 0)");
    // Debit 100.01 against credit 100 below leaves the entry a penny out.
    book.db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) VALUES (?, '5010', 100.01, 0)",
                      {id});
    book.db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) VALUES (?, '1000', 0, 100)",
                      {id});
    set_year_end(book.db(), QStringLiteral("31/12/2025"));
    open_tab();
    QTableWidget* table = drive(page->visual_check_tab()).visual_table();
    const int row = table->rowCount() - 1;
    // The check is expected in the last row; if it has moved, the cells read below would belong to
    // another figure.
    ASSERT_EQ(table->item(row, 0)->text(), QStringLiteral("Dr = Cr check"));
    // Columns 1 to 8 are the areas; 0 is the label and 9 the Match Status.
    for (int column = 1; column <= 8; ++column) {
        EXPECT_EQ(table->item(row, column)->text(), QStringLiteral("£0.01"));
        // The yellow background marks a difference that is not zero.
        EXPECT_EQ(table->item(row, column)->background().color(), QColor(QStringLiteral("#FFF59D")));
    }
    // The status compares the areas with each other, not with zero. Eight cells of £0.01 agree, so
    // the colour is what gives the imbalance away.
    EXPECT_EQ(table->item(row, 9)->text(), QStringLiteral("Match"));
    // A cell outside the check row stays white, so the colour is not spread over the table.
    EXPECT_EQ(table->item(0, 1)->background().color(), QColor(Qt::white));
}

TEST_F(VisualCheckTest, MissingControlAccountsAndForeignSymbolsLeaveNA)
{
    // Debtors fall back to a code beginning "55" or 1100; creditors are found by name only.
    book.remove_account(LedgerBook::debtors());
    // This is account 1100, the second fallback for debtors, so it has to go as well as 5500.
    book.remove_account(LedgerBook::other_income());
    // The account and its code 6000 remain; the new name alone is enough to lose Creditors.
    book.db().execute("UPDATE chart_of_accounts SET name = 'Suppliers' WHERE code = '6000'");
    book.set_home_currency(QStringLiteral("CHF"));
    // "Fr" is not a symbol the comparison can read, which sets up the last check of this test.
    book.db().execute("UPDATE currencies SET symbol = 'Fr' WHERE code = 'CHF'");
    set_year_end(book.db(), QStringLiteral("31/12/2025"));
    open_tab();
    for (const QString& area : kAreas) {
        EXPECT_EQ(cell("Debtors", area), QStringLiteral("N/A"));
        EXPECT_EQ(cell("Creditors", area), QStringLiteral("N/A"));
    }
    // The amount is still shown in the home currency, at zero because the book has no postings.
    EXPECT_EQ(cell("Forex Gain/Loss", "GL"), QStringLiteral("Fr0.00"));
    QTableWidget* table = drive(page->visual_check_tab()).visual_table();
    // Each row is either N/A throughout or holds "Fr" amounts, so no row has anything to compare.
    for (int row = 0; row < table->rowCount(); ++row)
        EXPECT_EQ(table->item(row, 9)->text(), QStringLiteral("N/A")) << table->item(row, 0)->text().toStdString();
}

TEST(VisualCheckMatchStatus, ComparesTheReadableAmountsOfARow)
{
    struct Case {
        QStringList cells;
        QString status;
    };
    // A penny apart is a mismatch, 0.009 is not. N/A and empty cells are skipped: one readable
    // amount is enough for a Match, and none at all gives N/A. "Fr1.00" twice is equal text but
    // unreadable, so it also gives N/A. Dollar, GBP and euro amounts all read as -3.00, as only
    // the number and its sign are compared.
    const Case cases[] = {
        {{"£1,234.56", "£1,234.56", "N/A"}, "Match"},
        {{"£1.00", "£1.01"}, "Don't-Match"},
        {{"£1.00", "£1.009"}, "Match"},
        {{"N/A", "£5.00", ""}, "Match"},
        {{"N/A", ""}, "N/A"},
        {{"Fr1.00", "Fr1.00"}, "N/A"},
        {{"-$3.00", "-GBP 3.00", "-€3.00"}, "Match"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visual_check::match_status(c.cells), c.status) << c.cells.join(" | ").toStdString();
}

TEST(VisualCheckExport, PdfCarriesTheModeTheCurrencyAndTheGrid)
{
    // Declared first, so it is in force before the demo path is asked for and until the page is
    // gone.
    ScopedDataHome home;
    ScriptedUserInteraction ui;
    // The opener takes file name and folder separately, so the full path is split.
    auto demo = open_mode_database(QFileInfo(_get_demo_db_path()).fileName(), QFileInfo(_get_demo_db_path()).absolutePath());
    // A fixed year end keeps the printed period independent of the current date.
    demo->execute("UPDATE company_settings SET year_end = '31/12/2025'");
    DeveloperPage page(demo, nullptr);
    drive(page).tabs()->setCurrentIndex(tab_index(drive(page).tabs(), QStringLiteral("Visual Check")));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("visual.pdf");
    // Answers the save dialog that the export button opens.
    ui.choose_save_path(pdf);
    QTest::mouseClick(button(&page, QStringLiteral("Export PDF")), Qt::LeftButton);
    const QString text = testing_support::pdf_text(pdf);
    // The heading carries both the mode of the open database and its currency symbol.
    EXPECT_TRUE(text.contains(QStringLiteral("Visual Check - Demo (Amounts in £)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Period: 01/01/2025"))) << text.toStdString();
    // This is the last row of the table, so finding it shows that the grid was printed down to its
    // end.
    EXPECT_TRUE(text.contains(QStringLiteral("Dr = Cr check"))) << text.toStdString();
}

}  // namespace
