// The breakdown behind an out-of-balance balance sheet: the recomputation, the text's blocks and
// columns, the investigation and the repairs it offers.
#include "services/reports/balance_sheet_analysis.h"
#include "services/reports/balance_sheet_report.h"

#include "support/purchase_book.h"

#include "storage/database.h"

#include <gtest/gtest.h>

using testing_support::PurchaseBook;

namespace {

// The same two dates build the report and go into the figures handed to the analysis, so both
// sides speak of one period.
const QString kFrom = QStringLiteral("2025-01-01");
const QString kTo = QStringLiteral("2025-12-31");

// The book holds the same amounts in each test: assets of 1,500, liabilities of 300, and equity of
// 700 from 2024 plus 500 from 2025. Tests add what should disturb or keep that balance.
class BalanceSheetAnalysisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        book.set_standard_types();
        // The id is kept because the bank line below, and the receipts in a later test, are booked
        // to it.
        bank = book.add_bank_account("Current", PurchaseBook::current_account());
        book.add_bank_line(bank, "2024-03-01", 1000, PurchaseBook::sales(), "Takings");
        book.add_journal("2024-04-01", {{PurchaseBook::rent(), 300, 0}, {PurchaseBook::creditors(), 0, 300}});
        book.add_journal("2025-02-01", {{PurchaseBook::debtors(), 500, 0}, {PurchaseBook::sales(), 0, 500}});
    }

    // The figures the balance sheet shows, as its indicator passes them on.
    reports::BalanceSheetShown shown(bool period_only = false)
    {
        const reports::BalanceSheetReport report = reports::build_balance_sheet(book.db(), kFrom, kTo, period_only, false);
        // The values are matched to the struct's fields by position. Several are plain amounts, so
        // two exchanged ones would still compile; keep this order in step with the struct.
        return {report.difference, report.current_year_result, kFrom, kTo,
                report.assets,     report.liabilities,         report.equity, report.net_assets};
    }
    // Takes the figures as an argument instead of building them, so that a test can alter what the
    // report claims while the book stays as it is.
    reports::BalanceSheetAnalysis analyse(const reports::BalanceSheetShown& figures)
    {
        return reports::analyse_balance_sheet(book.db(), figures);
    }
    QStringList text_lines(bool period_only = false)
    {
        // One set of figures serves both the analysis and the text, as the text sets the reported
        // totals against the recomputed ones.
        const reports::BalanceSheetShown figures = shown(period_only);
        // Splitting keeps empty lines, which the tests rely on when they address lines by
        // position.
        return reports::balance_sheet_analysis_text(analyse(figures), figures).split('\n');
    }

    PurchaseBook book;
    qint64 bank = 0;
};

// Fixes the wording and spacing of a balanced book's text. The opening block is checked by
// absolute position, the later ones relative to their headings, so that a change in one block's
// length does not shift the checks of the next.
TEST_F(BalanceSheetAnalysisTest, TheTextHasItsBlocksLabelsAndColumns)
{
    const QStringList lines = text_lines();
    // The rules are box-drawing characters, built from their code points: 59 wide here, and 70
    // wide in the account lists.
    const QString double_rule(59, QChar(0x2550));
    const QString single_rule(59, QChar(0x2500));

    // The text starts with a line break, which makes the first element empty.
    EXPECT_EQ(lines.mid(0, 6), QStringList({"", double_rule, "EXACT BALANCE SHEET CALCULATION", double_rule, "",
                                            "Date: 2025-12-31"}));
    EXPECT_EQ(lines.mid(6, 10),
              QStringList({"", "CALCULATED FROM INDIVIDUAL ACCOUNTS:", single_rule,
                           "Assets Total (sum of all asset accounts):     £1,500.00",
                           "Liabilities Total (sum of all liability):     £300.00", single_rule,
                           "Net Assets (Assets - Liabilities):             £1,200.00", "",
                           "Equity Total (sum of all equity accounts):    £1,200.00", single_rule}));
    EXPECT_EQ(lines[16], "DIFFERENCE (Net Assets - Equity):             £0.00");
    EXPECT_TRUE(lines.contains("Report Liabilities Total:                      £300.00"));
    EXPECT_TRUE(lines.contains("Report Difference:                            £0.00"));
    EXPECT_TRUE(lines.contains("No discrepancies found between report totals and calculated totals."));

    const int assets = lines.indexOf("ASSET ACCOUNTS:");
    // A heading that is not found gives -1; stopping here keeps the slice below from reading
    // unrelated lines.
    ASSERT_GT(assets, 0);
    // The offset of 2 steps over the heading and the line under it. Amounts are right-aligned:
    // £500.00 starts two places further in than £1,000.00, so both end in the same column.
    EXPECT_EQ(lines.mid(assets + 2, 4),
              QStringList({"5010     Current Account                              £1,000.00",
                           "5500     Trade Debtors                                  £500.00", QString(70, QChar(0x2500)),
                           "TOTAL ASSETS                                           £1,500.00"}));
    const int equity = lines.indexOf("EQUITY ACCOUNTS:");
    // Neither row is an account posted to in this book: 700 is the result before From, and 500 the
    // result of the period.
    EXPECT_EQ(lines.mid(equity + 2, 2),
              QStringList({"7001     Retained Earnings                              £700.00",
                           "7002     Current Year Profit / (Loss)                   £500.00"}));
    const int verification = lines.indexOf("VERIFICATION:");
    // The offset of 3 leads to the first figure below the heading. Net assets and equity appear
    // again here, with their difference.
    EXPECT_EQ(lines.mid(verification + 3, 4),
              QStringList({"Net Assets (Assets - Liabilities):            £1,200.00",
                           "Total Equity:                                 £1,200.00", single_rule,
                           "DIFFERENCE:                                   £0.00"}));
    // Within a penny there is nothing to investigate and no repair to offer.
    EXPECT_FALSE(lines.contains("INVESTIGATING DIFFERENCE:"));
    const reports::BalanceSheetAnalysis balanced = analyse(shown());
    EXPECT_FALSE(balanced.offers_missing_entries());
    EXPECT_FALSE(balanced.offers_orphan_repair());
}

// Over 2025 alone the report has assets of 500 and liabilities of nothing, against balances of
// 1,500 and 300 up to To; hence -1,000 and -300. The report itself is out by 500 - 1,200 = -700,
// yet no investigation follows, as that depends on the recomputed difference, which is zero.
TEST_F(BalanceSheetAnalysisTest, PeriodBalancesOnlyShowsAsDiscrepanciesWithoutInvestigation)
{
    const reports::BalanceSheetShown figures = shown(true);
    const reports::BalanceSheetAnalysis analysis = analyse(figures);
    const QStringList lines = reports::balance_sheet_analysis_text(analysis, figures).split('\n');

    // The report shows the year's movements; the analysis balances up to To.
    EXPECT_TRUE(lines.contains("Assets difference: -£1,000.00 (Report vs Calculated)")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Liabilities difference: -£300.00 (Report vs Calculated)"));
    EXPECT_FALSE(lines.contains("No discrepancies found between report totals and calculated totals."));
    EXPECT_NEAR(analysis.difference, 0.0, 1e-9);
    EXPECT_FALSE(analysis.investigated);
}

// Balances on the unusual side must be summed with their sign. The bank is 1,000 - 400 = 600 and
// creditors are 300 - 400 = -100. Equity is 700 + (500 - 80) = 1,120, which equals net assets of
// 1,020 + 100.
TEST_F(BalanceSheetAnalysisTest, SignedBalancesKeepCreditAssetsAndDebitLiabilitiesInTheTotals)
{
    // An asset account that will carry a credit balance, so that it has to lower the asset total
    // by 80 and not raise it.
    book.add_account("0050", "Accumulated Depreciation", "Accumulated Depreciation(BS)", true, "Asset");
    book.add_journal("2025-03-01", {{PurchaseBook::rent(), 80, 0}, {"0050", 0, 80}});
    book.add_journal("2025-03-02", {{PurchaseBook::creditors(), 400, 0}, {PurchaseBook::current_account(), 0, 400}});

    const reports::BalanceSheetShown figures = shown();
    const reports::BalanceSheetAnalysis analysis = analyse(figures);
    const QStringList lines = reports::balance_sheet_analysis_text(analysis, figures).split('\n');

    EXPECT_NEAR(analysis.assets, 1020.0, 1e-9);  // 600 + 500 - 80
    EXPECT_NEAR(analysis.liabilities, -100.0, 1e-9);
    EXPECT_NEAR(analysis.difference, 0.0, 1e-9);
    EXPECT_TRUE(lines.contains("0050     Accumulated Depreciation                       -£80.00"));
    EXPECT_TRUE(lines.contains("6000     Trade Creditors                               -£100.00"));
    EXPECT_TRUE(lines.contains("No discrepancies found between report totals and calculated totals."));
}

// The closing moves the 700 of 2024 out of sales and rent into 7001. Counting both the earlier
// result and the balance of 7001 would give 1,400; the figure has to stay 700.
TEST_F(BalanceSheetAnalysisTest, AfterAClosingTheBalancesIncludeTheClosingJournal)
{
    // Asserted, since without the closing the checks below would pass on an ordinary book and
    // prove nothing.
    ASSERT_TRUE(book.db().perform_year_end_closing("2024-12-31").ok);

    const reports::BalanceSheetShown figures = shown();
    const reports::BalanceSheetAnalysis analysis = analyse(figures);

    // Retained earnings stand in for 7001, which the closing credited: the two agree.
    EXPECT_NEAR(analysis.retained_earnings, 700.0, 1e-9);
    EXPECT_NEAR(analysis.difference, 0.0, 1e-9);
    EXPECT_TRUE(figures.difference == 0.0);
}

// Builds one example on each side of every rule the investigation applies: posted or not, balanced
// or not, up to To or after it. Each count expected below therefore depends on the others being
// left out.
TEST_F(BalanceSheetAnalysisTest, BeyondAPennyTheUnpostedAndUnbalancedAreListed)
{
    // Out by 50: a journal to retained earnings, which no row shows.
    book.add_journal("2025-03-01", {{PurchaseBook::debtors(), 50, 0}, {PurchaseBook::retained_earnings(), 0, 50}});
    // Eleven unbalanced journals, one after To.
    for (int day = 1; day <= 11; ++day)
        book.add_journal(QString("2025-04-%1").arg(day, 2, 10, QChar('0')), {{PurchaseBook::rent(), 10.0 + day, 0}},
                         QString("JNL-%1").arg(day));
    // Also one-sided, but dated after To, so it must not appear in the list.
    book.add_journal("2026-01-05", {{PurchaseBook::rent(), 5, 0}}, "LATE");
    // Receipts: one posted by an "RCP-" journal, one by a journal under its own number, one
    // without any, and one after To.
    const qint64 customer = book.add_customer("C1", "Customer One");
    // The receipts below are booked against this invoice.
    const qint64 invoice = book.add_invoice("INV-00001", customer, "2025-02-01", {{PurchaseBook::sales(), 1, 500}});
    book.add_receipt(invoice, "RCP-00001", "2025-05-01", 10, "GBP", bank);
    // The reference is "RCP-" followed by the receipt's number, which itself starts with "RCP-";
    // hence the doubled prefix.
    book.add_journal("2025-05-01", {{PurchaseBook::current_account(), 10, 0}, {PurchaseBook::debtors(), 0, 10}},
                     "RCP-RCP-00001");
    book.add_receipt(invoice, "RCP-00002", "2025-05-02", 10, "GBP", bank);
    book.add_journal("2025-05-02", {{PurchaseBook::current_account(), 10, 0}, {PurchaseBook::debtors(), 0, 10}},
                     "RCP-00002");
    book.add_receipt(invoice, "RCP-00003", "2025-05-03", 10, "GBP", bank);
    book.add_receipt(invoice, "RCP-00004", "2026-01-03", 10, "GBP", bank);

    const reports::BalanceSheetShown figures = shown();
    const reports::BalanceSheetAnalysis analysis = analyse(figures);
    const QStringList lines = reports::balance_sheet_analysis_text(analysis, figures).split('\n');

    // The text and both offers below rest on the investigation having run, so the test stops here
    // if it has not.
    ASSERT_TRUE(analysis.investigated);
    EXPECT_TRUE(analysis.offers_missing_entries());
    EXPECT_FALSE(analysis.offers_orphan_repair());
    // Only RCP-00003 counts. RCP-00001 and RCP-00002 are matched by the two forms of reference,
    // and RCP-00004 is dated after To.
    EXPECT_EQ(analysis.receipts_without_journal, 1);
    EXPECT_EQ(analysis.payments_without_journal, 0);
    const int investigation = lines.indexOf("INVESTIGATING DIFFERENCE:");
    ASSERT_GT(investigation, 0);
    const QStringList tail = lines.mid(investigation + 2);
    // Each journal has a rent debit of 10 plus its day and no credit, so JNL-1 is out by 11.00.
    // Eleven qualify by date, but the count in the text is ten, the same as the number listed.
    EXPECT_EQ(tail.mid(0, 7), QStringList({"", "Checking for unposted transactions or missing journal entries...", "",
                                           "⚠️ Found 1 receipt(s) without journal entries!", "",
                                           "⚠️ Found 10 unbalanced journal entry/entries:",
                                           "   • JNL-1 (2025-04-01): Dr=11.00, Cr=0.00, Diff=11.00"}));
    // JNL-10 ends both the list and the whole text; JNL-11 is cut off by the limit of ten.
    EXPECT_EQ(tail.last(), "   • JNL-10 (2025-04-10): Dr=20.00, Cr=0.00, Diff=20.00");
    // A count of zero leaves its line out instead of reporting none.
    EXPECT_FALSE(lines.join('\n').contains("payment(s) without journal entries"));
}

TEST_F(BalanceSheetAnalysisTest, EachRepairIsOfferedOnlyWhereItHasSomethingToMend)
{
    book.add_bank_account("Savings", PurchaseBook::savings_account());
    // A transfer journal with no bank lines to go with it. It moves 50 between two asset accounts,
    // so the totals stay as they were and the book still balances.
    book.add_journal("2025-06-01", {{PurchaseBook::savings_account(), 50, 0}, {PurchaseBook::current_account(), 0, 50}},
                     "TRF-20250601100000", "To savings");
    // Only the report's own figures are out; the recomputation balances: nothing is offered.
    reports::BalanceSheetShown figures = shown();
    // Altered only in the copy handed over, so the report claims to be out by 25 while the
    // accounts add up.
    figures.difference = 25.0;
    EXPECT_FALSE(analyse(figures).offers_missing_entries());
    EXPECT_FALSE(analyse(figures).offers_orphan_repair());

    // Out by a journal to retained earnings, with every receipt posted: writing missing journals
    // could not help, deleting the orphaned transfer journal may.
    book.add_journal("2025-03-01", {{PurchaseBook::debtors(), 50, 0}, {PurchaseBook::retained_earnings(), 0, 50}});
    // The figures are built anew, because the journal just added changed the book.
    const reports::BalanceSheetAnalysis analysis = analyse(shown());
    ASSERT_TRUE(analysis.investigated);
    EXPECT_FALSE(analysis.offers_missing_entries());
    EXPECT_TRUE(analysis.offers_orphan_repair());
}

}  // namespace
