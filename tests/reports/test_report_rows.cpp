// The trial balance, profit and loss and drill-down rows, the search and the ticked totals, on
// temporary databases without windows.
#include "services/reports/drill_down.h"
#include "services/reports/profit_loss_report.h"
#include "services/reports/report_rows.h"
#include "services/reports/trial_balance_report.h"

#include "support/fixtures.h"
#include "support/generated_book.h"
#include "support/ledger_book.h"

#include "ledger/ledger.h"
#include "storage/money.h"

#include <gtest/gtest.h>

using testing_support::ConsoleCapture;
using testing_support::LedgerBook;
using namespace reports;
using namespace reports::column;

namespace {

const QString kFrom = QStringLiteral("2025-01-01");
const QString kTo = QStringLiteral("2025-12-31");

// The account texts of the top-level rows and, indented, of the rows below them.
QStringList outline(const ReportTree& tree)
{
    // Goes three levels deep, which is as far as these reports nest: category, account and the
    // exchange adjustment below an account.
    QStringList lines;
    for (const ReportRow& row : tree.rows) {
        lines << row.text(kAccount);
        for (const ReportRow& child : row.children) {
            lines << QStringLiteral("  ") + child.text(kAccount);
            for (const ReportRow& grandchild : child.children)
                lines << QStringLiteral("    ") + grandchild.text(kAccount);
        }
    }
    return lines;
}

// Searches depth first and returns the first exact match, or null. The comparison minds case,
// which keeps the category "TAXATION(P&L)" apart from the summary row "Taxation(P&L)". The pointer
// leads into the given rows, so the tree must outlive it and must not be changed meanwhile.
const ReportRow* find_row(const std::vector<ReportRow>& rows, const QString& text)
{
    for (const ReportRow& row : rows) {
        if (row.text(kAccount) == text)
            return &row;
        if (const ReportRow* found = find_row(row.children, text))
            return found;
    }
    return nullptr;
}

TEST(ReportMoney, MinusThenSymbolThenThousands)
{
    // An amount that rounds to nothing loses its minus sign, so -0.004 shows as £0.00. 2.675 gives
    // £2.67 because the nearest binary value lies just below it. Rounding may also add a thousands
    // separator, as 999.995 does.
    const struct {
        double amount;
        const char* text;
    } cases[] = {
        {-120.0, "-£120.00"}, {0.0, "£0.00"},        {1234567.891, "£1,234,567.89"}, {999.995, "£1,000.00"},
        {-0.004, "£0.00"},    {2.675, "£2.67"},      {100000.0, "£100,000.00"},     {-1234.5, "-£1,234.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_money(c.amount, "£"), QString::fromUtf8(c.text)) << c.amount;
    EXPECT_EQ(format_money(12.5, "$"), QString("$12.50"));
}

class TrialBalanceRowsTest : public ::testing::Test {
protected:
    DatabaseService& db() { return book.db(); }
    // Passes true for the period-only reading, so postings before 2025 do not enter these reports.
    TrialBalanceReport year(bool comparatives = false) { return build_trial_balance(db(), kFrom, kTo, true, comparatives); }

    LedgerBook book;
};

TEST_F(TrialBalanceRowsTest, EmptyBookShowsOnlyTheBalancedTotal)
{
    const TrialBalanceReport report = year();
    // The row count is asserted because front() on an empty vector is undefined.
    ASSERT_EQ(report.tree.rows.size(), 1u);
    const ReportRow& total = report.tree.rows.front();
    EXPECT_EQ(total.text(kAccount), QString("TOTAL ✓ (Dr = Cr)"));
    EXPECT_EQ(total.text(kDebit), QString("£0.00"));
    EXPECT_EQ(total.text(kCredit), QString("£0.00"));
    EXPECT_EQ(total.cells[kAccount].foreground, kBalancedGreen);
    EXPECT_EQ(report.indicator_text, QString("✓ Dr = Cr (Balanced)"));
    EXPECT_TRUE(report.indicator_style.contains("#d4edda"));
    // The total is itself a top-level row and is counted, so even an empty book gives 1.
    EXPECT_EQ(visible_top_level_rows(report.tree), 1);
}

TEST_F(TrialBalanceRowsTest, DifferenceUnderAPennyBalances)
{
    struct Case {
        double credit;
        bool balanced;
        const char* total;
        const char* indicator;
    };
    // Against a debit of 100, a credit of 99.996 leaves 0.004, which is less than a penny and
    // counts as balanced. A credit of 99.98 leaves 0.02, and both the total row and the indicator
    // must name that amount.
    const Case cases[] = {
        {99.996, true, "TOTAL ✓ (Dr = Cr)", "✓ Dr = Cr (Balanced)"},
        {99.98, false, "TOTAL ✗ (Dr ≠ Cr by £0.02)", "✗ Dr ≠ Cr by £0.02"},
    };
    for (const Case& c : cases) {
        // A new book for each case; in a shared one the second difference would be added to the
        // first.
        LedgerBook fresh;
        fresh.add_journal("2025-03-01", {{LedgerBook::rent(), 100.0, 0.0}, {LedgerBook::creditors(), 0.0, c.credit}});
        const TrialBalanceReport report = build_trial_balance(fresh.db(), kFrom, kTo, true, false);
        EXPECT_EQ(report.balanced, c.balanced) << c.credit;
        EXPECT_EQ(report.tree.rows.back().text(kAccount), QString(c.total));
        EXPECT_EQ(report.indicator_text, QString(c.indicator));
        // This background colour belongs to the unbalanced state alone, so it has to be absent
        // whenever the case balances.
        EXPECT_EQ(report.indicator_style.contains("#f8d7da"), !c.balanced);
    }
}

TEST_F(TrialBalanceRowsTest, CategoriesInTextOrderAccountsByCodeOnTheirSide)
{
    const qint64 bank = book.add_bank_account("Current", LedgerBook::current_account());
    book.add_journal("2025-02-01", {{LedgerBook::rent(), 500.0, 0.0}, {LedgerBook::creditors(), 0.0, 500.0}});
    book.add_journal("2025-02-02", {{LedgerBook::debtors(), 1200.0, 0.0}, {LedgerBook::sales(), 0.0, 1200.0}});
    // A negative bank line is money paid out: it credits the current account with 120 and debits
    // bank charges with the same.
    book.add_bank_line(bank, "2025-02-03", -120.0, LedgerBook::bank_charges(), "Charges");
    // Debits equal credits: listed with empty amount cells.
    book.add_journal("2025-02-04", {{LedgerBook::purchases(), 10.0, 0.0}, {LedgerBook::purchases(), 0.0, 10.0}});
    // No category: counted, not listed.
    book.db().execute("INSERT INTO chart_of_accounts (code, name, category) VALUES ('9000', 'Unsorted', NULL)");
    book.add_journal("2025-02-05", {{"9000", 7.0, 0.0}, {LedgerBook::creditors(), 0.0, 7.0}});

    const TrialBalanceReport report = year();
    // Categories are sorted by their text, so ADMIN EXPENSES stands before INCOME although its
    // codes are higher. Purchases is listed in spite of netting to zero, while the account without
    // a category has no row.
    EXPECT_EQ(outline(report.tree), QStringList({"ADMIN EXPENSES", "  2000 - Rent", "BANK & CASH",
                                                 "  5010 - Current Account", "COST OF SALE", "  1500 - Purchases",
                                                 "CURRENT ASSETS", "  5500 - Trade Debtors", "CURRENT LIABILITIES",
                                                 "  6000 - Trade Creditors", "FINANCE COST", "  3000 - Bank Charges",
                                                 "INCOME", "  1000 - Sales", "TOTAL ✓ (Dr = Cr)"}));
    const ReportRow* bank_row = find_row(report.tree.rows, "5010 - Current Account");
    ASSERT_NE(bank_row, nullptr);
    // The account is overdrawn by 120, so its balance stands on the credit side and the debit cell
    // is empty, not zero.
    EXPECT_EQ(bank_row->text(kDebit), QString());
    EXPECT_EQ(bank_row->text(kCredit), QString("£120.00"));
    EXPECT_EQ(bank_row->cells[kCredit].foreground, kRed);
    EXPECT_EQ(bank_row->code, QString("5010"));
    const ReportRow* purchases = find_row(report.tree.rows, "1500 - Purchases");
    ASSERT_NE(purchases, nullptr);
    EXPECT_EQ(purchases->text(kDebit) + purchases->text(kCredit), QString());
    const ReportRow& income = *find_row(report.tree.rows, "INCOME");
    EXPECT_EQ(income.text(kCredit), QString("£1,200.00"));
    EXPECT_TRUE(income.cells[kAccount].bold);
    EXPECT_EQ(income.cells[kAccount].foreground, kHeaderBlue);
    // The uncategorised debit of 7 is in the totals: 500 + 1200 + 7 against 507 + 1200.
    EXPECT_EQ(report.tree.rows.back().text(kDebit), QString("£1,827.00"));
    // The bank charge adds its 120 to both sides: 1707 + 120 = 1827. The two purchase postings of
    // 10 cancel within their account and reach neither total.
    EXPECT_EQ(report.tree.rows.back().text(kCredit), QString("£1,827.00"));
    // Tick numbers count the header and account rows before each account row.
    EXPECT_EQ(report.tree.rows[0].children[0].tick, 1);
    // Three rows come before this account: ADMIN EXPENSES, its Rent and BANK & CASH.
    EXPECT_EQ(report.tree.rows[1].children[0].tick, 3);
    // A header cannot be ticked, and -1 marks that; it still uses up a number in the count.
    EXPECT_EQ(report.tree.rows[0].tick, -1);
    EXPECT_TRUE(report.tree.hidden_columns.contains(kVariance));
}

TEST_F(TrialBalanceRowsTest, ComparativesOfTheSamePeriodAYearBack)
{
    // The dates sit on the edges around the leap day. The reports below start on 29 February 2024,
    // so the journal of the 28th belongs to the year before and that of the 29th to the current
    // one.
    book.add_journal("2024-02-28", {{LedgerBook::rent(), 300.0, 0.0}, {LedgerBook::creditors(), 0.0, 300.0}});
    book.add_journal("2024-02-29", {{LedgerBook::rent(), 40.0, 0.0}, {LedgerBook::creditors(), 0.0, 40.0}});
    book.add_journal("2023-02-27", {{LedgerBook::other_income(), 0.0, 60.0}, {LedgerBook::debtors(), 60.0, 0.0}});
    book.add_journal("2025-02-28", {{LedgerBook::rent(), 100.0, 0.0}, {LedgerBook::creditors(), 0.0, 100.0}});
    // A closing journal without its flag counts now but not in the comparative columns.
    book.add_journal("2024-02-01", {{LedgerBook::rent(), 0.0, 5.0}, {LedgerBook::retained_earnings(), 5.0, 0.0}},
                     "YEAR-END-CLOSING");

    const TrialBalanceReport report = build_trial_balance(db(), "2024-02-29", "2025-02-28", true, true);
    EXPECT_TRUE(report.tree.hidden_columns.isEmpty());
    EXPECT_EQ(report.tree.headers,
              QStringList({"", "Account", "Current Debit", "Current Credit", "Compare Debit", "Compare Credit", "Variance"}));
    // Now: 29/02/2024 to 28/02/2025 (40 + 100); then: 28/02/2023 to 28/02/2024 (300, less the
    // closing journal's 5 which only the current columns count).
    const ReportRow* rent = find_row(report.tree.rows, "2000 - Rent");
    ASSERT_NE(rent, nullptr);
    EXPECT_EQ(rent->text(kDebit), QString("£140.00"));
    EXPECT_EQ(rent->text(kCompareDebit), QString("£300.00"));
    // Variance is current less comparative, both as debit less credit: 140 - 300 = -160. A
    // negative variance is green.
    EXPECT_EQ(rent->text(kVariance), QString("-£160.00"));
    EXPECT_EQ(rent->cells[kVariance].foreground, kGreen);
    // Only in the comparative period (27/02/2023 is before it, so nothing): not listed.
    EXPECT_EQ(find_row(report.tree.rows, "1100 - Other Income"), nullptr);
    // Starting three days earlier moves the comparative start to 26 February 2023, so the journal
    // of the 27th now falls inside it.
    const TrialBalanceReport wider = build_trial_balance(db(), "2024-02-26", "2025-02-28", true, true);
    const ReportRow* other = find_row(wider.tree.rows, "1100 - Other Income");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->text(kDebit) + other->text(kCredit), QString());
    EXPECT_EQ(other->text(kCompareCredit), QString("£60.00"));
    // The current balance is 0 and the comparative one is a credit of 60, so the variance is 0 -
    // (-60) = 60. It is positive and therefore red, by its sign and not by the kind of account.
    EXPECT_EQ(other->text(kVariance), QString("£60.00"));
    EXPECT_EQ(other->cells[kVariance].foreground, kRed);
    // Zero variances show too.
    EXPECT_EQ(report.tree.rows.back().text(kVariance), QString("£0.00"));
}

// A variance's colour is that of the figure shown: one that shows as nothing has none, whatever
// noise its sums left; a penny either way has its colour.
TEST(ReportVariance, TakesTheColourOfTheFigureShown)
{
    const struct {
        double variance;
        const char* text;
        QColor colour;
    } cases[] = {{-1e-12, "£0.00", QColor()}, {1e-12, "£0.00", QColor()}, {0.0, "£0.00", QColor()},
                 {0.01, "£0.01", kRed},       {-0.01, "-£0.01", kGreen}};
    for (const auto& c : cases) {
        // Seven cells, one for each column of a report with comparatives. The variance is the last
        // of them, so a shorter row would have no cell to write to.
        ReportRow row = make_row(ReportRow::Kind::Account, 7);
        put_variance(row, c.variance, "£");
        EXPECT_EQ(row.text(kVariance), QString(c.text)) << c.variance;
        // A default QColor is an invalid one and means that no colour was set.
        EXPECT_EQ(row.cells[kVariance].foreground, c.colour) << c.variance;
    }
}

TEST_F(TrialBalanceRowsTest, ExchangeAdjustmentUnderItsAccountInNoTotal)
{
    const qint64 usd = book.add_bank_account("Dollars", LedgerBook::dollar_account(), "USD");
    // The posting in January uses 0.8 and the revaluation at the end of the period 0.75, so 1000
    // dollars are booked at 800 and worth 750. The 50 between them is the loss checked below.
    book.add_rate("USD", "2025-01-01", 0.8);
    book.add_rate("USD", "2025-12-31", 0.75);
    book.add_bank_line(usd, "2025-01-15", 1000.0, LedgerBook::sales(), "Takings");
    const TrialBalanceReport report = year();
    const ReportRow* dollars = find_row(report.tree.rows, "5030 - Dollar Account");
    ASSERT_NE(dollars, nullptr);
    // Asserted because front() below needs the adjustment row to be there.
    ASSERT_EQ(dollars->children.size(), 1u);
    const ReportRow& fx = dollars->children.front();
    EXPECT_EQ(fx.text(kAccount), QString("  └─ FX Adjustment @ 2025-12-31 (USD) [Temporary]"));
    EXPECT_EQ(fx.text(kDebit), QString("£50.00"));  // a loss
    EXPECT_TRUE(fx.cells[kAccount].italic);
    EXPECT_EQ(fx.cells[kAccount].foreground, kGrey);
    // The adjustment is no posting, so it can be neither ticked nor opened: it has no tick number
    // and no account code.
    EXPECT_EQ(fx.tick, -1);
    EXPECT_TRUE(fx.code.isEmpty());
    EXPECT_TRUE(report.balanced);
    // The total stays at 800, the booked value. Adding the adjustment's 50, which has no opposite
    // entry, would put the trial balance out.
    EXPECT_EQ(report.tree.rows.back().text(kDebit), QString("£800.00"));
    EXPECT_EQ(find_row(report.tree.rows, "BANK & CASH")->text(kDebit), QString("£800.00"));

    // Nothing to drill into: headers, the total, an account with a row below it, that row.
    EXPECT_FALSE(trial_balance_drill_down(*find_row(report.tree.rows, "BANK & CASH"), true));
    // The flag says whether the row is at the top level, as headers and the total are.
    EXPECT_FALSE(trial_balance_drill_down(report.tree.rows.back(), true));
    // Dollars is an ordinary account row in all but one respect: it has an adjustment below it,
    // and that alone rules out the drill-down.
    EXPECT_FALSE(trial_balance_drill_down(*dollars, false));
    EXPECT_FALSE(trial_balance_drill_down(fx, false));
    const std::optional<DrillDownTarget> sales = trial_balance_drill_down(*find_row(report.tree.rows, "1000 - Sales"), false);
    ASSERT_TRUE(sales);
    // The row's text "1000 - Sales" comes back split into the code and the bare name.
    EXPECT_EQ(sales->code, QString("1000"));
    EXPECT_EQ(sales->name, QString("Sales"));
}

TEST_F(TrialBalanceRowsTest, FailingAdjustmentsArePrintedAndLeftOut)
{
    book.add_journal("2025-03-01", {{LedgerBook::rent(), 10.0, 0.0}, {LedgerBook::creditors(), 0.0, 10.0}});
    // The revaluation reads the bank accounts' names; the postings do not.
    db().execute("CREATE TEMP VIEW bank_accounts AS SELECT id, coa_code, currency FROM main.bank_accounts");
    // Capturing must start before the report is built, because the failure is printed during the
    // build. SQLite looks up unqualified table names in the temporary schema first, so the view
    // made above hides the real table for this connection and lacks the columns the revaluation
    // asks for.
    ConsoleCapture console;
    const TrialBalanceReport report = year();
    EXPECT_TRUE(console.contains("FX adjustment calculation failed: "));
    // The failure costs the report its adjustments and nothing else; the posted 10 is still there.
    EXPECT_EQ(report.tree.rows.back().text(kDebit), QString("£10.00"));
}

// On a generated book every figure is the engine's trial balance for the same dates.
TEST(TrialBalanceRowsOnABook, EveryFigureIsTheTrialBalances)
{
    testing_support::TempDatabase temp;
    testing_support::GeneratedBookShape shape;
    shape.journals = 900;
    shape.bank_lines = 450;
    testing_support::generate_book(temp.db(), shape);
    // Tests both readings on the same book: movements within the period, and balances that include
    // what came before it.
    for (bool period_only : {true, false}) {
        const TrialBalanceReport report = build_trial_balance(temp.db(), "2024-04-01", "2025-03-31", period_only, true);
        // The expected figures come straight from the database's trial balance, so the check
        // covers how the report places and rounds them, not how postings are summed.
        const TrialBalance now = temp.db().get_trial_balance("2024-04-01", "2025-03-31", period_only);
        const TrialBalance then = temp.db().get_trial_balance("2023-04-01", "2024-03-31", period_only, true);
        int accounts = 0;
        for (const ReportRow& header : report.tree.rows) {
            for (const ReportRow& row : header.children) {
                ++accounts;
                const double net = now.value(row.code).balance();
                const double compare = then.value(row.code).balance();
                // An account fills one side and leaves the other empty. Counting an empty cell as
                // 0 turns the pair back into one signed net, positive for a debit.
                EXPECT_NEAR(row.figure(kDebit).value_or(0.0) - row.figure(kCredit).value_or(0.0), net, 1e-9)
                    << row.code.toStdString();
                EXPECT_NEAR(row.figure(kCompareDebit).value_or(0.0) - row.figure(kCompareCredit).value_or(0.0), compare,
                            1e-9)
                    << row.code.toStdString();
                // Three outcomes for the debit cell: a net above half a penny is formatted, a
                // smaller positive one still shows £0.00, and a zero or credit net leaves the cell
                // empty.
                EXPECT_EQ(row.text(kDebit), net > 0.005 ? format_money(net, "£") : (net > 0 ? "£0.00" : QString()))
                    << row.code.toStdString();
            }
        }
        // Without this the loops could pass by finding no account rows at all.
        EXPECT_GT(accounts, 20);
        EXPECT_TRUE(report.balanced);
    }
}

class ProfitLossRowsTest : public ::testing::Test {
protected:
    DatabaseService& db() { return book.db(); }
    ReportTree year(bool comparatives = false) { return build_profit_loss(db(), kFrom, kTo, comparatives); }

    LedgerBook book;
};

TEST_F(ProfitLossRowsTest, EveryAccountCountsAtItsNetInTheTotals)
{
    // The current account takes the other side of each journal. It is a balance sheet account and
    // so does not appear in this report.
    const QString cash = LedgerBook::current_account();
    book.add_journal("2025-03-01", {{LedgerBook::sales(), 0.0, 1000.0}, {cash, 1000.0, 0.0}});
    book.add_journal("2025-03-02", {{LedgerBook::purchases(), 200.0, 0.0}, {cash, 0.0, 200.0}});
    // A second account in the same category whose balance is a credit. Taking it as a cost because
    // of its category would give 250 where 150 is right.
    book.add_account("1510", "Supplier Rebates", "Cost of Sale");
    book.add_journal("2025-03-03", {{"1510", 0.0, 50.0}, {cash, 50.0, 0.0}});
    book.add_journal("2025-03-04", {{LedgerBook::rent(), 300.0, 0.0}, {cash, 0.0, 300.0}});
    book.add_journal("2025-03-05", {{LedgerBook::corporation_tax(), 90.0, 0.0}, {cash, 0.0, 90.0}});
    // A refund on an income account lowers the revenue.
    book.add_journal("2025-03-06", {{LedgerBook::other_income(), 25.0, 0.0}, {cash, 0.0, 25.0}});

    const ReportTree tree = year();
    EXPECT_EQ(outline(tree), QStringList({"INCOME", "  1000 - Sales", "  1100 - Other Income", "COST OF SALE",
                                          "  1500 - Purchases", "  1510 - Supplier Rebates", "ADMIN EXPENSES",
                                          "  2000 - Rent", "FINANCE COST", "TAXATION(P&L)", "  3500 - Corporation Tax",
                                          "Total Expenses", "Profit / (Loss) Before Tax", "Taxation(P&L)",
                                          "Profit / (Loss) After Tax"}));
    const ReportRow* rebates = find_row(tree.rows, "1510 - Supplier Rebates");
    // The rebate stands in the credit column although its category normally holds debits, and red
    // marks it as being on the unusual side.
    EXPECT_EQ(rebates->text(kCredit), QString("£50.00"));
    EXPECT_EQ(rebates->cells[kCredit].foreground, kRed);
    EXPECT_EQ(find_row(tree.rows, "COST OF SALE")->text(kDebit), QString("£150.00"));  // the rebate lowers it
    // The refund of 25 is a debit on an income account, so revenue is 1000 - 25 = 975.
    EXPECT_EQ(find_row(tree.rows, "INCOME")->text(kCredit), QString("£975.00"));
    EXPECT_EQ(find_row(tree.rows, "Total Expenses")->text(kDebit), QString("£450.00"));  // 200 - 50 + 300
    // 975 of income less 450 of expenses gives 525. The tax of 90 is not in total expenses; it is
    // taken off after this row.
    EXPECT_EQ(find_row(tree.rows, "Profit / (Loss) Before Tax")->text(kCredit), QString("£525.00"));
    EXPECT_EQ(find_row(tree.rows, "Taxation(P&L)")->text(kDebit), QString("£90.00"));
    // The rows add up: the net-income rule counts every account at its net.
    const ReportRow* after = find_row(tree.rows, "Profit / (Loss) After Tax");
    // 525 - 90 = 435, a profit and so a credit in green.
    EXPECT_EQ(after->text(kCredit), QString("£435.00"));
    EXPECT_EQ(after->cells[kCredit].foreground, kGreen);
    // Ties the report to the net income the database computes for the same dates, so the two
    // cannot drift apart unnoticed.
    EXPECT_DOUBLE_EQ(*after->figure(kCredit), round_money(db().calculate_net_income(kFrom, kTo).net_income));
    // A finance cost category with no movement: a header with empty cells.
    EXPECT_TRUE(find_row(tree.rows, "FINANCE COST")->children.empty());
    // The header stays in the report so that its layout does not depend on what was posted, but it
    // shows no zero.
    EXPECT_EQ(find_row(tree.rows, "FINANCE COST")->text(kDebit), QString());
    // Ticks count account rows only.
    EXPECT_EQ(find_row(tree.rows, "1500 - Purchases")->tick, 2);
}

TEST_F(ProfitLossRowsTest, ForeignExchangeAccountOutsideItsPlacesIsLastUnderAdminExpenses)
{
    const QString cash = LedgerBook::current_account();
    // NULL and four categories in which the account would be missed, or be shown as something
    // other than an administrative expense.
    for (const QVariant& category : {QVariant(), QVariant("Bank & Cash"), QVariant("Income"), QVariant("Cost of Sale"),
                                     QVariant("Taxation(P&L)")}) {
        SCOPED_TRACE(category.toString().toStdString());
        LedgerBook fresh;
        fresh.db().execute("UPDATE chart_of_accounts SET category = ? WHERE code = '2044'", {category});
        // Code 2400 sorts after 2044. With plain code order the exchange account would not come
        // last, so this account is what shows that it is added at the end.
        fresh.add_account("2400", "Sundries", "Admin Expenses");
        fresh.add_journal("2025-04-01", {{LedgerBook::fx(), 0.0, 80.0}, {cash, 80.0, 0.0}});
        fresh.add_journal("2025-04-02", {{LedgerBook::rent(), 300.0, 0.0}, {"2400", 20.0, 0.0}, {cash, 0.0, 320.0}});
        const ReportTree tree = build_profit_loss(fresh.db(), kFrom, kTo, false);
        const ReportRow* admin = find_row(tree.rows, "ADMIN EXPENSES");
        ASSERT_NE(admin, nullptr);
        ASSERT_EQ(admin->children.size(), 3u);
        EXPECT_EQ(admin->children.back().text(kAccount), QString("2044 - Foreign Exchange Gains and Losses"));
        // Guards against counting twice: with the category "Income", for instance, the account
        // could appear both there and under ADMIN EXPENSES.
        int listed = 0;
        for (const QString& line : outline(tree))
            listed += line.contains("2044") ? 1 : 0;
        EXPECT_EQ(listed, 1);
        // The gain lowers total expenses: 300 + 20 - 80.
        EXPECT_EQ(find_row(tree.rows, "Total Expenses")->text(kDebit), QString("£240.00"));
    }
}

TEST_F(ProfitLossRowsTest, ClosingJournalChangesNothingAndComparativesGoAYearBack)
{
    const QString cash = LedgerBook::current_account();
    book.add_journal("2025-05-01", {{LedgerBook::sales(), 0.0, 700.0}, {cash, 700.0, 0.0}});
    book.add_journal("2024-05-01", {{LedgerBook::sales(), 0.0, 400.0}, {cash, 400.0, 0.0}});
    // Taken before the closing journals are written, to compare the same report with and without
    // them.
    const ReportTree before = year(true);
    // This closing journal carries the closing flag; the next is the same without it and can be
    // known only by its reference. Both would take the year's sales to zero or below if they
    // counted.
    book.add_journal("2025-12-31", {{LedgerBook::sales(), 700.0, 0.0}, {LedgerBook::income_summary(), 0.0, 700.0}},
                     "YEAR-END-CLOSING", "Closing", true);
    book.add_journal("2025-12-31", {{LedgerBook::sales(), 700.0, 0.0}, {LedgerBook::income_summary(), 0.0, 700.0}},
                     "YEAR-END-CLOSING");
    const ReportTree after = year(true);
    EXPECT_EQ(outline(before), outline(after));
    const ReportRow* sales = find_row(after.rows, "1000 - Sales");
    // 700 is still the full sales of the year, although two closing journals have each debited the
    // account with that amount.
    EXPECT_EQ(sales->text(kCredit), QString("£700.00"));
    EXPECT_EQ(sales->text(kCompareCredit), QString("£400.00"));
    EXPECT_EQ(sales->text(kVariance), QString("£300.00"));
    const ReportRow* profit = find_row(after.rows, "Profit / (Loss) After Tax");
    EXPECT_EQ(profit->text(kCredit), QString("£700.00"));
    EXPECT_EQ(profit->text(kCompareCredit), QString("£400.00"));
    EXPECT_EQ(profit->text(kVariance), QString("£300.00"));
    // Nothing was spent in either year, and the variance still shows as zero instead of staying
    // empty.
    EXPECT_EQ(find_row(after.rows, "Total Expenses")->text(kVariance), QString("£0.00"));
}

TEST_F(ProfitLossRowsTest, DrillDownOnAccountRowsOnly)
{
    // The row is reused for all the cases; only its account text changes from one to the next.
    ReportRow account = make_row(ReportRow::Kind::Account, kCount);
    // The text must start with a code made of digits alone, which rules out "10a0 - Sales" and
    // "Sales". The dash is optional. A top-level row is refused even when its text looks like an
    // account. A null code in the table means that no target is expected.
    const struct {
        const char* text;
        bool top_level;
        const char* code;
        const char* name;
    } cases[] = {
        {"1000 - Sales", false, "1000", "Sales"},
        {"1000 Sales Ledger", false, "1000", "Sales Ledger"},
        {"TOTAL EXPENSES - 1", false, nullptr, nullptr},
        {"Sales", false, nullptr, nullptr},
        {"10a0 - Sales", false, nullptr, nullptr},
        {"1000 - Sales", true, nullptr, nullptr},
        {"", false, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        account.cells[kAccount].text = c.text;
        const std::optional<DrillDownTarget> target = profit_loss_drill_down(account, c.top_level);
        // Asserted because the table's code is null where no target is expected, and the
        // comparisons below must not be reached with it.
        ASSERT_EQ(target.has_value(), c.code != nullptr) << c.text;
        if (target) {
            EXPECT_EQ(target->code, QString(c.code));
            EXPECT_EQ(target->name, QString(c.name));
        }
    }
}

TEST(ReportSearch, KeepsMatchingRowsAndTheirHeadersAndCountsTopLevelRows)
{
    LedgerBook book;
    const qint64 bank = book.add_bank_account("Current", LedgerBook::current_account());
    book.add_bank_line(bank, "2025-02-03", -120.0, LedgerBook::bank_charges(), "Charges");
    book.add_journal("2025-02-04", {{LedgerBook::rent(), 10.0, 0.0}, {LedgerBook::creditors(), 0.0, 10.0}});
    ReportTree tree = build_trial_balance(book.db(), kFrom, kTo, true, false).tree;
    EXPECT_EQ(visible_top_level_rows(tree), 5);  // four headers and the total

    // Mixed case on purpose: the search must not mind it.
    filter_rows(tree, "BaNk");
    // Collects what a user would see, with " +" after an expanded header, so that one comparison
    // checks hiding and opening together.
    QStringList visible;
    for (const ReportRow& header : tree.rows) {
        if (header.hidden)
            continue;
        visible << header.text(kAccount) + (header.expanded ? " +" : "");
        for (const ReportRow& row : header.children) {
            if (!row.hidden)
                visible << "  " + row.text(kAccount);
        }
    }
    // BANK & CASH matches and opens, but its Current Account does not hold the text; FINANCE
    // COST stays, closed, for its Bank Charges account.
    EXPECT_EQ(visible, QStringList({"BANK & CASH +", "FINANCE COST", "  3000 - Bank Charges"}));
    // The search leaves two headers. The total does not hold the text and is hidden like any other
    // row.
    EXPECT_EQ(visible_top_level_rows(tree), 2);

    // An empty search brings all the rows back, those below the headers included, which the loop
    // checks.
    filter_rows(tree, "");
    EXPECT_EQ(visible_top_level_rows(tree), 5);
    for (const ReportRow& header : tree.rows) {
        for (const ReportRow& row : header.children)
            EXPECT_FALSE(row.hidden);
    }
}

TEST(ReportTicks, TotalsReadTheFiguresUnderTheHomeCurrencysSymbol)
{
    LedgerBook book;
    book.set_home_currency("JPY");
    // The symbol is changed after the home currency is set and before the report is built, so the
    // row texts and the symbol passed to the totals are the same.
    book.db().execute("UPDATE currencies SET symbol = '¥' WHERE code = 'JPY'");
    book.add_journal("2025-02-04", {{LedgerBook::rent(), 1500.0, 0.0}, {LedgerBook::creditors(), 0.0, 1500.0}});
    book.add_journal("2025-02-05", {{LedgerBook::sales(), 0.0, 200.25}, {LedgerBook::debtors(), 200.25, 0.0}});
    const ReportTree tree = build_trial_balance(book.db(), kFrom, kTo, true, false).tree;
    const QString symbol = home_report_symbol(book.db());
    EXPECT_EQ(symbol, QString("¥"));
    // Ticks are looked up from the rows and not written as numbers, since they depend on how many
    // rows come before.
    const int rent = find_row(tree.rows, "2000 - Rent")->tick;
    const int creditors = find_row(tree.rows, "6000 - Trade Creditors")->tick;
    const int sales = find_row(tree.rows, "1000 - Sales")->tick;
    // A single ticked row gives no text: its total would only repeat the row.
    EXPECT_FALSE(ticked_totals_text(tree, {rent}, "tb", symbol));
    // Debits are the rent of 1500; credits are 1500 for the creditors and 200.25 for sales,
    // together 1700.25. The balance is debit less credit, -200.25. Two decimals are shown even for
    // the yen.
    EXPECT_EQ(*ticked_totals_text(tree, {rent, creditors, sales}, "tb", symbol),
              QString("Selected 3 rows | Total Debit: ¥1,500.00 | Total Credit: ¥1,700.25 | Total Balance: -¥200.25"));
    // The same two rows give nothing under "bs": the report's key decides whether totals are
    // shown, not just the number of ticks.
    EXPECT_FALSE(ticked_totals_text(tree, {rent, creditors}, "bs", symbol));

    const ReportTree pl = build_profit_loss(book.db(), kFrom, kTo, false);
    const int pl_rent = find_row(pl.rows, "2000 - Rent")->tick;
    const int pl_sales = find_row(pl.rows, "1000 - Sales")->tick;
    // The profit and loss shows one amount, with income positive and expenses negative: 200.25 -
    // 1500 = -1299.75. The sign is the reverse of the trial balance's debit less credit.
    EXPECT_EQ(*ticked_totals_text(pl, {pl_rent, pl_sales}, "pl", symbol),
              QString("Selected 2 rows | Total Amount: -¥1,299.75"));
}

class DrillDownTest : public ::testing::Test {
protected:
    DatabaseService& db() { return book.db(); }
    // The running balance on the last line is the net of the whole drill-down, so this one figure
    // can be held against the trial balance. An account without lines counts as 0.
    double last_balance(const QString& code, const QString& from = kFrom, const QString& to = kTo)
    {
        const std::vector<DrillDownLine> lines = load_drill_down(db(), code, from, to);
        return lines.empty() ? 0.0 : lines.back().balance;
    }

    LedgerBook book;
};

TEST_F(DrillDownTest, EndsOnTheAccountsNetInThePeriodsTrialBalance)
{
    const qint64 bank = book.add_bank_account("Current", LedgerBook::current_account());
    const qint64 savings = book.add_bank_account("Savings", LedgerBook::savings_account());
    // An invoice (a system journal), a receipt with its journal and covered bank line, a bulk
    // receipt's bank line, a transfer, and a journal before the period.
    book.add_journal("2024-12-20", {{LedgerBook::debtors(), 999.0, 0.0}, {LedgerBook::sales(), 0.0, 999.0}}, "INV-00000",
                     "[System] Sales Invoice INV-00000");
    book.add_journal("2025-02-01", {{LedgerBook::debtors(), 600.0, 0.0}, {LedgerBook::sales(), 0.0, 600.0, "Widgets"}},
                     "INV-00001", "[System] Sales Invoice INV-00001");
    // The receipt is in the book twice, as this journal and as the bank line that follows. Only
    // one of them may count, or debtors would fall by 500 instead of 250.
    book.add_journal("2025-02-10", {{LedgerBook::current_account(), 250.0, 0.0}, {LedgerBook::debtors(), 0.0, 250.0}},
                     "RCP-RCP-00001", "Receipt RCP-00001");
    book.add_bank_line(bank, "2025-02-10", 250.0, LedgerBook::debtors(), "Receipt RCP-00001 - Invoice INV-00001");
    // No journal goes with this receipt, so its bank line is the only record of the 100 and has to
    // be kept.
    book.add_bank_line(bank, "2025-02-10", 100.0, LedgerBook::debtors(), "Receipt RCP-00002 - Invoice INV-00001");
    // The transfer too is entered as a journal and as a bank line on either account. Both accounts
    // must still come to the figure of the trial balance.
    book.add_journal("2025-03-01", {{LedgerBook::savings_account(), 50.0, 0.0}, {LedgerBook::current_account(), 0.0, 50.0}},
                     "TRF-20250301120000");
    book.add_bank_line(bank, "2025-03-01", -50.0, LedgerBook::transfers(), "Transfer out");
    book.add_bank_line(savings, "2025-03-01", 50.0, LedgerBook::transfers(), "Transfer in");

    const TrialBalance tb = db().get_trial_balance(kFrom, kTo);
    for (const QString& code : {LedgerBook::debtors(), LedgerBook::current_account(), LedgerBook::sales(),
                                LedgerBook::savings_account()}) {
        // The drill-down and the trial balance gather the postings separately, so they must agree
        // on which bank lines a journal already covers.
        EXPECT_NEAR(last_balance(code), tb.value(code).balance(), 1e-9) << code.toStdString();
    }
    const std::vector<DrillDownLine> debtors = load_drill_down(db(), LedgerBook::debtors(), kFrom, kTo);
    // Three lines remain: the invoice of December 2024 is outside the period, and the bank line of
    // the first receipt is covered by its journal.
    ASSERT_EQ(debtors.size(), 3u);
    EXPECT_EQ(debtors[0].reference, QString("INV-00001"));
    EXPECT_EQ(debtors[1].reference, QString("RCP-RCP-00001"));
    // A line that comes from the bank has no reference of its own; its description is what tells
    // the reader where it came from.
    EXPECT_EQ(debtors[2].reference, QString());
    EXPECT_EQ(debtors[2].description, QString("Receipt RCP-00002 - Invoice INV-00001"));
    EXPECT_DOUBLE_EQ(debtors[2].credit, 100.0);
    // 600 - 250 - 100 = 250.
    EXPECT_DOUBLE_EQ(debtors[2].balance, 250.0);
    const std::vector<DrillDownLine> sales = load_drill_down(db(), LedgerBook::sales(), kFrom, kTo);
    ASSERT_EQ(sales.size(), 1u);
    // The text on the journal line wins over the description of the whole journal, which begins
    // with "[System]".
    EXPECT_EQ(sales[0].description, QString("Widgets"));
}

TEST_F(DrillDownTest, WithinADayJournalLinesThenNominalThenBankSide)
{
    const qint64 bank = book.add_bank_account("Current", LedgerBook::current_account());
    // The bank line is written first and has the lower id.
    book.add_bank_line(bank, "2025-04-01", 30.0, LedgerBook::current_account(), "Back to itself");
    // Written after the line of 1 April but dated before it, so the order must come from the date
    // and not from the id.
    book.add_bank_line(bank, "2025-03-31", 5.0, LedgerBook::sales(), "Day before");
    book.add_journal("2025-04-01", {{LedgerBook::current_account(), 10.0, 0.0, "Journal line"}, {LedgerBook::sales(), 0.0, 10.0}});
    QStringList order;
    for (const DrillDownLine& line : load_drill_down(db(), LedgerBook::current_account(), kFrom, kTo))
        order << line.description + QString(" %1/%2").arg(line.debit).arg(line.credit);
    // The line whose nominal account is its own bank account appears twice: a credit of 30 for the
    // nominal side, then a debit of 30 for the bank side. The journal line leads the day although
    // it was written last. A fixed order within a day keeps the running balances the same from one
    // load to the next.
    EXPECT_EQ(order, QStringList({"Day before 5/0", "Journal line 10/0", "Back to itself 0/30", "Back to itself 30/0"}));
}

TEST_F(DrillDownTest, ForeignLineWithoutARateStaysUnconverted)
{
    const qint64 usd = book.add_bank_account("Dollars", LedgerBook::dollar_account(), "USD");
    // The first rate is dated after the first bank line, so on 1 May there is nothing to convert
    // with.
    book.add_rate("USD", "2025-06-01", 0.8);
    book.add_bank_line(usd, "2025-05-01", 100.0, LedgerBook::sales(), "Before any rate");
    book.add_bank_line(usd, "2025-06-02", 100.0, LedgerBook::sales(), "After the rate");
    const std::vector<DrillDownLine> lines = load_drill_down(db(), LedgerBook::sales(), kFrom, kTo);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].credit, 100.0);
    EXPECT_DOUBLE_EQ(lines[1].credit, 80.0);
    // The first line counts at its bare 100 and the second at 100 x 0.8 = 80, so the running
    // balance ends on -180, a credit.
    EXPECT_DOUBLE_EQ(lines[1].balance, -180.0);
}

TEST(DrillDownTexts, DatesAndPeriodAsShown)
{
    EXPECT_EQ(drill_down_date_text("2025-03-10"), QString("10/03/2025"));
    EXPECT_EQ(drill_down_date_text("10-03-2025"), QString("10/03/2025"));
    EXPECT_EQ(drill_down_date_text("2025/03/10"), QString("10/03/2025"));
    // Text that is not a date is shown as it stands instead of being dropped.
    EXPECT_EQ(drill_down_date_text("March 2025"), QString("March 2025"));
    EXPECT_EQ(drill_down_period_text("2025-01-01", "2025-12-31"), QString("Period: 01/01/2025 to 31/12/2025"));
    // The start is not in the stored year-first form, so both ends are shown as given; the second
    // date is not converted although it could be read.
    EXPECT_EQ(drill_down_period_text("01/01/2025", "2025-12-31"), QString("Period: 01/01/2025 to 2025-12-31"));
}

}  // namespace
