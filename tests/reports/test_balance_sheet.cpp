// The Balance Sheet tab: sections, categories and accounts with their signs, retained earnings
// and the current-year result, comparatives, the check and the drill-down rule.
#include "services/reports/balance_sheet_report.h"

#include "support/ledger_book.h"

#include "storage/database.h"

#include <gtest/gtest.h>

using testing_support::LedgerBook;

namespace {

using namespace reports::column;

// Searches depth first, a row before its children and its children before its next sibling, so a
// text that occurs twice gives the first in display order. The match is on the whole text:
// "ASSETS" does not find "FIXED ASSETS". The pointer leads into the vector passed in, so the
// report must outlive it; nullptr means no row at any depth.
const reports::ReportRow* find_row(const std::vector<reports::ReportRow>& rows, const QString& text)
{
    for (const reports::ReportRow& row : rows) {
        if (row.text(kAccount) == text)
            return &row;
        if (const reports::ReportRow* below = find_row(row.children, text))
            return below;
    }
    return nullptr;
}

// "Debit | Credit" of a row, or "missing".
QString cells(const reports::BalanceSheetReport& report, const QString& text)
{
    const reports::ReportRow* row = find_row(report.tree.rows, text);
    // A row with both cells blank gives " | ", which keeps it apart from a row that is not there.
    return row ? row->text(kDebit) + " | " + row->text(kCredit) : QStringLiteral("missing");
}

// Two years around 2025-01-01, so that one book feeds both computed equity rows: 2024 leaves 1,000
// - 300 = 700 of retained earnings and 2025 a result of 500.
class BalanceSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bank comes first, because the bank line below is booked to the id returned here.
        bank = book.add_bank_account("Current", LedgerBook::current_account());
        // Last year: sales banked, rent owed.
        book.add_bank_line(bank, "2024-03-01", 1000, LedgerBook::sales(), "Takings");
        book.add_journal("2024-04-01", {{LedgerBook::rent(), 300, 0}, {LedgerBook::creditors(), 0, 300}});
        // This year: an invoice.
        book.add_journal("2025-02-01", {{LedgerBook::debtors(), 500, 0}, {LedgerBook::sales(), 0, 500}});
    }
    // The period is fixed to 2025. Without arguments this is the cumulative view, with no
    // comparison columns.
    reports::BalanceSheetReport build(bool period_only = false, bool comparatives = false)
    {
        return reports::build_balance_sheet(book.db(), "2025-01-01", "2025-12-31", period_only, comparatives);
    }
    // GoogleTest builds a new fixture for each test, so postings added by one test do not reach
    // the next.
    LedgerBook book;
    qint64 bank = 0;
};

// The expected figures follow from SetUp: assets are bank 1,000 + debtors 500 = 1,500, less
// liabilities of 300 gives net assets of 1,200, and equity is 700 + 500 = 1,200. Debit balances
// stand in the left cell and credit balances in the right, with the other cell blank.
TEST_F(BalanceSheetTest, TheCumulativeViewBalancesWithRetainedEarningsAndTheYearsResult)
{
    const reports::BalanceSheetReport report = build();

    EXPECT_EQ(cells(report, "ASSETS"), "£1,500.00 | ");
    EXPECT_EQ(cells(report, "BANK & CASH"), "£1,000.00 | ");
    EXPECT_EQ(cells(report, "5500 - Trade Debtors"), "£500.00 | ");
    EXPECT_EQ(cells(report, "6000 - Trade Creditors"), " | £300.00");
    EXPECT_EQ(cells(report, "7001 - Retained Earnings"), " | £700.00");
    EXPECT_EQ(cells(report, "7002 - Current Year Profit / (Loss)"), " | £500.00");
    EXPECT_EQ(cells(report, "EQUITY"), " | £1,200.00");
    EXPECT_TRUE(report.balanced);
    EXPECT_EQ(report.indicator_text, "✓ Assets = Liabilities + Equity (Balanced) | Net Assets: £1,200.00");
    // A category without active accounts has no row.
    EXPECT_EQ(find_row(report.tree.rows, "FIXED ASSETS"), nullptr);
}

// Paying 400 against creditors of 300 leaves them 100 in debit. The bank falls to 600, so assets
// are 1,100, and 1,100 - (-100) = 1,200 still equals equity.
TEST_F(BalanceSheetTest, ALiabilityWithADebitBalanceLowersTheLiabilities)
{
    book.add_journal("2025-03-01", {{LedgerBook::creditors(), 400, 0}, {LedgerBook::current_account(), 0, 400}});

    const reports::BalanceSheetReport report = build();

    EXPECT_EQ(cells(report, "6000 - Trade Creditors"), "£100.00 | ");
    EXPECT_EQ(cells(report, "CURRENT LIABILITIES"), "£100.00 | ");
    // The total is signed with credit as positive, while the row shows the same 100 unsigned in
    // the debit column.
    EXPECT_DOUBLE_EQ(report.liabilities, -100.0);
    EXPECT_TRUE(report.balanced);
}

// Each case posts one side where the sheet has no row for it, so the other side alone moves the
// totals. The difference is net assets less equity: 1,050 - 1,000 = 50 for the journal to 7001,
// and 1,000 - 1,070 = -70 for the account in its own category.
TEST_F(BalanceSheetTest, WhatNoRowShowsPutsItOutOfBalanceByItsAmount)
{
    // One change to a fresh book and the signed difference it must cause; the first field only
    // labels a failure.
    struct Case {
        const char* what;
        std::function<void(LedgerBook&)> change;
        double difference;
    };
    const Case cases[] = {
        {"a journal to 7001", [](LedgerBook& b) {
             b.add_journal("2025-03-01", {{LedgerBook::debtors(), 50, 0}, {LedgerBook::retained_earnings(), 0, 50}});
         }, 50.0},
        {"the balance of an account outside the thirteen categories", [](LedgerBook& b) {
             // The category has to exist before the account that names it is added. Its range,
             // 5600 to 5699, belongs to none of the categories the sheet shows.
             b.db().execute("INSERT INTO coa_categories (name, range_from, range_to, display_order) "
                            "VALUES ('Deposits', 5600, 5699, 99)");
             b.add_account("5600", "Old deposits", "Deposits");
             b.add_journal("2025-03-03", {{"5600", 70, 0}, {LedgerBook::sales(), 0, 70}});
         }, -70.0},
    };
    for (const Case& c : cases) {
        // A new book for each case keeps the 50 of the first out of the second. Before the change
        // it balances at 1,000 of bank against 1,000 of retained earnings.
        LedgerBook fresh;
        const qint64 current = fresh.add_bank_account("Current", LedgerBook::current_account());
        fresh.add_bank_line(current, "2024-03-01", 1000, LedgerBook::sales(), "Takings");
        c.change(fresh);
        const reports::BalanceSheetReport report =
            reports::build_balance_sheet(fresh.db(), "2025-01-01", "2025-12-31", false, false);
        EXPECT_FALSE(report.balanced) << c.what;
        // Compared with a tolerance because the difference comes out of floating-point sums.
        EXPECT_NEAR(report.difference, c.difference, 1e-9) << c.what;
        EXPECT_TRUE(report.indicator_text.endsWith(" (Click to investigate)")) << c.what;
    }
}

// Assets and liabilities here hold only the movements of 2025, but retained earnings still reach
// back to 2024. That gives debtors of 500 less no liabilities, against equity of 700 + 500: 500 -
// 1,200 = -700.
TEST_F(BalanceSheetTest, PeriodBalancesOnlyIsOutByTheRetainedEarnings)
{
    const reports::BalanceSheetReport report = build(true);

    EXPECT_EQ(cells(report, "BANK & CASH"), " | ");
    // The category keeps its row because it has an active account, but the account itself did not
    // move in 2025 and is not listed below it.
    EXPECT_EQ(find_row(report.tree.rows, "BANK & CASH")->children.size(), 0u);
    EXPECT_EQ(cells(report, "7001 - Retained Earnings"), " | £700.00");
    EXPECT_NEAR(report.difference, -700.0, 1e-9);
}

// A fresh book is needed, since the fixture's postings of 2024 would fill the comparison columns.
TEST_F(BalanceSheetTest, ComparativesWithNothingBeforeShowTheWholeFigureAsVariance)
{
    LedgerBook fresh;
    fresh.add_journal("2025-02-01", {{LedgerBook::debtors(), 500, 0}, {LedgerBook::sales(), 0, 500}});

    const reports::BalanceSheetReport report =
        reports::build_balance_sheet(fresh.db(), "2025-01-01", "2025-12-31", false, true);

    const reports::ReportRow* debtors = find_row(report.tree.rows, "5500 - Trade Debtors");
    ASSERT_NE(debtors, nullptr);
    // Joining the two cells checks in one step that both are blank rather than £0.00.
    EXPECT_EQ(debtors->text(kCompareDebit) + debtors->text(kCompareCredit), "");
    EXPECT_EQ(debtors->text(kVariance), "£500.00");
    EXPECT_EQ(report.tree.headers.at(kCompareDebit), "Compare Debit");
    // No earlier result: no 7001 row.
    EXPECT_EQ(find_row(report.tree.rows, "7001 - Retained Earnings"), nullptr);
}

// The year before 2024-02-29 has no such day, so the comparison starts on 2023-02-28. The journal
// of that day counts and the one of the 27th does not: 40, not 45. Period balances are asked for
// because a cumulative comparison would take in both.
TEST_F(BalanceSheetTest, FromOnTheTwentyNinthOfFebruaryComparesFromTheTwentyEighth)
{
    LedgerBook fresh;
    fresh.add_journal("2023-02-28", {{LedgerBook::debtors(), 40, 0}, {LedgerBook::creditors(), 0, 40}});
    fresh.add_journal("2023-02-27", {{LedgerBook::debtors(), 5, 0}, {LedgerBook::creditors(), 0, 5}});

    const reports::BalanceSheetReport report =
        reports::build_balance_sheet(fresh.db(), "2024-02-29", "2025-02-28", true, true);

    const reports::ReportRow* debtors = find_row(report.tree.rows, "5500 - Trade Debtors");
    ASSERT_NE(debtors, nullptr);
    EXPECT_EQ(debtors->text(kCompareDebit), "£40.00");
    // The variance is current less comparison: nothing moved in the current period, so 0 - 40 =
    // -40.
    EXPECT_EQ(debtors->text(kVariance), "-£40.00");
}

// The journal touches only debtors and creditors, so there is no income or cost and the result is
// zero. Assets of 500 less liabilities of 500 match equity of nothing.
TEST_F(BalanceSheetTest, AResultOfNothingHasNoRow)
{
    LedgerBook fresh;
    fresh.add_journal("2025-02-01", {{LedgerBook::debtors(), 500, 0}, {LedgerBook::creditors(), 0, 500}});

    const reports::BalanceSheetReport report =
        reports::build_balance_sheet(fresh.db(), "2025-01-01", "2025-12-31", false, false);

    EXPECT_EQ(find_row(report.tree.rows, "7002 - Current Year Profit / (Loss)"), nullptr);
    EXPECT_TRUE(report.balanced);
}

TEST(BalanceSheetDrillDown, AccountAndComputedRowsOpenTheirAccount)
{
    // An empty expected code stands for a row that opens nothing. The stored code may be empty on
    // a row that does open, as with 7001, whose code can then come only from its text.
    struct Case {
        QString text;
        QString stored_code;
        bool top_level;
        bool has_children;
        QString code;
    };
    const Case cases[] = {
        {"5500 - Trade Debtors", "5500", false, false, "5500"},
        {"7001 - Retained Earnings", "", false, false, "7001"},
        {"CURRENT ASSETS", "", false, true, ""},
        {"BANK & CASH", "", false, false, ""},
        {"ASSETS", "", true, true, ""},
        {"Total Assets", "", false, false, ""},
    };
    for (const Case& c : cases) {
        // Each case is built with the same row kind, so the kind cannot be what tells accounts
        // from headings and totals; the text, the stored code, the children and the level are all
        // that differ.
        reports::ReportRow row = reports::make_row(reports::ReportRow::Kind::Account, kCount);
        row.cells[kAccount].text = c.text;
        row.code = c.stored_code;
        if (c.has_children)
            row.children.push_back(reports::make_row(reports::ReportRow::Kind::Account, kCount));
        const auto target = reports::balance_sheet_drill_down(row, c.top_level);
        // No target is turned into an empty string, which compares equal to the empty code of the
        // table.
        EXPECT_EQ(target ? target->code : QString(), c.code) << c.text.toStdString();
    }
}

}  // namespace
