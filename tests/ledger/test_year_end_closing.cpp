/*
 * Runs year-end closings on an in-test ledger and checks what they leave in the books. A test
 * posts journals or bank lines through the book, closes a year through the database service, then
 * compares three things: the returned result, the journal lines in writing order and the row in
 * year_end_closings. Profit and loss accounts are emptied into 7002, and the net figure goes on to
 * 7001; foreign bank balances are revalued first, so their gain or loss is part of that figure.
 * Later tests cover refusals, rollback, the period lock that follows the latest closing, reversal
 * and redoing closings after a late journal.
 */
#include "support/database_dump.h"
#include "support/ledger_book.h"

#include "ledger/year_end_closing.h"

#include <gtest/gtest.h>

using testing_support::LedgerBook;
using Line = LedgerBook::Line;

namespace {

// A journal line as read back from the table, without its id, so that expected lines can be
// written as plain braces and compared whole. Amounts are positive on either side; the side, not a
// sign, tells the direction.
struct WrittenLine {
    QString account_code;
    double debit;
    double credit;
    QString description;
};

bool operator==(const WrittenLine& a, const WrittenLine& b)
{
    // qFuzzyCompare is relative and does not work against zero, and a closing line has zero on one
    // of its sides. Adding 1.0 to both operands moves the comparison away from zero: 0.0 against
    // 0.0 becomes 1.0 against 1.0.
    return a.account_code == b.account_code && qFuzzyCompare(1.0 + a.debit, 1.0 + b.debit) &&
           qFuzzyCompare(1.0 + a.credit, 1.0 + b.credit) && a.description == b.description;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WrittenLine; without it a failed comparison prints raw bytes instead of the account, sides and
// text.
std::ostream& operator<<(std::ostream& out, const WrittenLine& line)
{
    return out << line.account_code.toStdString() << " Dr " << line.debit << " Cr " << line.credit << " "
               << line.description.toStdString();
}

// GoogleTest builds a new fixture for each test, so every test starts on its own empty book and no
// closing or lock carries over.
class YearEndClosingTest : public ::testing::Test {
protected:
    DatabaseService& db() { return book.db(); }

    // Income `income` (credit) and expenses `expenses` (debit) against the bank on `date`.
    void trade(const QString& date, double income, double expenses)
    {
        // Two balanced journals rather than one, so a call adds two headers and four lines; the
        // rollback test counts on these numbers.
        book.add_journal(date, {{LedgerBook::current_account(), income, 0.0}, {LedgerBook::sales(), 0.0, income}});
        book.add_journal(date, {{LedgerBook::rent(), expenses, 0.0}, {LedgerBook::current_account(), 0.0, expenses}});
    }

    // The order by id gives the order of writing, which the tests compare by position. An empty
    // vector means no lines, whether or not the journal's header exists, so a test that cares
    // about the header has to query it too.
    std::vector<WrittenLine> lines_of(qint64 journal_id)
    {
        std::vector<WrittenLine> lines;
        for (const Record& row : db().query("SELECT account_code, debit, credit, description FROM journal_entry_lines "
                                            "WHERE journal_entry_id = ? ORDER BY id",
                                            {journal_id}))
            lines.push_back({row.value("account_code").toString(), row.value("debit").toDouble(),
                             row.value("credit").toDouble(), row.value("description").toString()});
        return lines;
    }

    // Reads the stored figure rather than the returned one, so that a result differing from its
    // row is noticed. The first row is taken unchecked: ask only for a date that has been closed.
    double closing_row_result(const QString& date)
    {
        return db()
            .query("SELECT net_profit_loss FROM year_end_closings WHERE year_end_date = ?", {date})
            .first()
            .value("net_profit_loss")
            .toDouble();
    }

    LedgerBook book;
};

TEST_F(YearEndClosingTest, ProfitIsClosedToIncomeSummaryAndCarriedToRetainedEarnings)
{
    trade("2025-06-30", 1000.0, 400.0);
    const YearEndClosingResult result = db().perform_year_end_closing("2025-12-31");
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_DOUBLE_EQ(result.net_profit, 600.0);
    EXPECT_DOUBLE_EQ(result.total_revenue, 1000.0);
    EXPECT_DOUBLE_EQ(result.total_expenses, 400.0);

    // Each account with a balance gives a pair: one line that empties it and the opposite on 7002.
    // Here 7002 is credited 1000 and debited 400, which leaves 600 in credit; the last pair debits
    // that 600 and credits it to 7001.
    const std::vector<WrittenLine> expected = {
        {"1000", 1000.0, 0.0, "Close Sales to Income Summary"},
        {"7002", 0.0, 1000.0, "Transfer Sales to Income Summary"},
        {"2000", 0.0, 400.0, "Close Rent to Income Summary"},
        {"7002", 400.0, 0.0, "Transfer Rent to Income Summary"},
        {"7002", 600.0, 0.0, "Transfer profit to Retained Earnings"},
        {"7001", 0.0, 600.0, "Net profit for year"},
    };
    EXPECT_EQ(lines_of(result.journal_entry_id), expected);
    const Record header =
        db().query("SELECT * FROM journal_entries WHERE id = ?", {result.journal_entry_id}).first();
    EXPECT_EQ(header.value("entry_date").toString(), QString("2025-12-31"));
    EXPECT_EQ(header.value("reference").toString(), QString("YEAR-END-CLOSING"));
    EXPECT_EQ(header.value("description").toString(), QString("Year-End Closing for 31/12/2025"));
    // The closing journal is marked as year end, unlike the revaluation journal, which the foreign
    // bank test expects with 0.
    EXPECT_EQ(header.value("is_year_end").toInt(), 1);
    EXPECT_EQ(header.value("is_system").toInt(), 0);
    EXPECT_DOUBLE_EQ(closing_row_result("2025-12-31"), 600.0);

    // Counting the closing journal, every profit-and-loss account and 7002 end at zero.
    for (const QString& code : {LedgerBook::sales(), LedgerBook::rent(), LedgerBook::income_summary()})
        EXPECT_DOUBLE_EQ(db().get_account_balance(code, "2025-12-31"), 0.0) << code.toStdString();
    // Balances are debit less credit, so a profit of 600 held as a credit on retained earnings
    // reads as -600.
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::retained_earnings(), "2025-12-31"), -600.0);
}

// Income of 300 less expenses of 500 gives -200. The last pair swaps sides and carries the
// positive amount 200, while its texts keep the word profit.
TEST_F(YearEndClosingTest, LossIsCarriedTheOtherWay)
{
    trade("2025-06-30", 300.0, 500.0);
    const YearEndClosingResult result = db().perform_year_end_closing("2025-12-31");
    ASSERT_TRUE(result.ok);
    EXPECT_DOUBLE_EQ(result.net_profit, -200.0);
    const std::vector<WrittenLine> lines = lines_of(result.journal_entry_id);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], (WrittenLine{"7002", 0.0, 200.0, "Transfer profit to Retained Earnings"}));
    EXPECT_EQ(lines[5], (WrittenLine{"7001", 200.0, 0.0, "Net profit for year"}));
    EXPECT_DOUBLE_EQ(closing_row_result("2025-12-31"), -200.0);
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::income_summary(), "2025-12-31"), 0.0);
}

// An account counts in the group it belongs to, whatever side its balance is on. The refund makes
// revenue -50 and the rebate makes expenses -20, so the profit is -50 - (-20) = -30, and each
// closing line takes the side opposite to the balance.
TEST_F(YearEndClosingTest, AccountsOnTheirUnusualSideReduceTheirGroup)
{
    // A refund on income (net debit 50) and a rebate on purchases (net credit 20).
    book.add_journal("2025-03-01", {{LedgerBook::other_income(), 50.0, 0.0}, {LedgerBook::current_account(), 0.0, 50.0}});
    book.add_journal("2025-03-01", {{LedgerBook::purchases(), 0.0, 20.0}, {LedgerBook::current_account(), 20.0, 0.0}});
    const YearEndClosingResult result = db().perform_year_end_closing("2025-12-31");
    ASSERT_TRUE(result.ok);
    EXPECT_DOUBLE_EQ(result.total_revenue, -50.0);
    EXPECT_DOUBLE_EQ(result.total_expenses, -20.0);
    EXPECT_DOUBLE_EQ(result.net_profit, -30.0);
    const std::vector<WrittenLine> lines = lines_of(result.journal_entry_id);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], (WrittenLine{"1100", 0.0, 50.0, "Close Other Income to Income Summary"}));
    EXPECT_EQ(lines[1], (WrittenLine{"7002", 50.0, 0.0, "Transfer Other Income to Income Summary"}));
    EXPECT_EQ(lines[2], (WrittenLine{"1500", 20.0, 0.0, "Close Purchases to Income Summary"}));
    EXPECT_EQ(lines[3], (WrittenLine{"7002", 0.0, 20.0, "Transfer Purchases to Income Summary"}));
}

// The books here hold no earlier closing, so the start of the year has to come from the year-end
// date itself: one year back, then the next day.
TEST_F(YearEndClosingTest, TheClosedYearRunsFromTheDayAfterTheLastYearEnd)
{
    struct Case {
        const char* year_end;
        const char* outside;  // the last day before the year
        const char* first_day;
    };
    const Case cases[] = {
        {"2025-12-31", "2024-12-31", "2025-01-01"},
        {"2024-12-31", "2023-12-31", "2024-01-01"},  // a leap year
        {"2024-02-29", "2023-02-28", "2023-03-01"},  // counts back to 28 February
        {"2025-03-31", "2024-03-31", "2024-04-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year_end);
        // A book for each date, so that the journals and closing of one case cannot enter the sum
        // of the next.
        LedgerBook fresh;
        // The three amounts differ by powers of ten so that the total names the days counted: 110
        // is the first and last day, 1110 would include the day before the year, 10 would miss the
        // first day and 100 the last.
        fresh.add_journal(c.outside, {{LedgerBook::current_account(), 1000.0, 0.0}, {LedgerBook::sales(), 0.0, 1000.0}});
        fresh.add_journal(c.first_day, {{LedgerBook::current_account(), 100.0, 0.0}, {LedgerBook::sales(), 0.0, 100.0}});
        fresh.add_journal(c.year_end, {{LedgerBook::current_account(), 10.0, 0.0}, {LedgerBook::sales(), 0.0, 10.0}});
        const YearEndClosingResult result = fresh.db().perform_year_end_closing(c.year_end);
        ASSERT_TRUE(result.ok);
        EXPECT_DOUBLE_EQ(result.total_revenue, 110.0);
    }
}

// The rate stored on 1 January serves the later days: 100.00 dollars at 0.8 are 80.00. The
// transfer line is not on a profit account, so it must not bring the revenue down to 72.00.
TEST_F(YearEndClosingTest, BankLinesOnProfitAccountsAreClosedAtTheirOwnRate)
{
    const qint64 usd = book.add_bank_account("Dollars", LedgerBook::dollar_account(), "USD");
    book.add_rate("USD", "2025-01-01", 0.8);
    book.add_bank_line(usd, "2025-05-01", 100.0, LedgerBook::sales(), "Takings");
    book.add_bank_line(usd, "2025-05-02", -10.0, LedgerBook::transfers(), "Transfer out");
    const YearEndClosingResult result = db().perform_year_end_closing("2025-12-31");
    ASSERT_TRUE(result.ok);
    EXPECT_DOUBLE_EQ(result.total_revenue, 80.0);
}

TEST_F(YearEndClosingTest, ForeignBankAccountsAreRevaluedInAJournalOfTheYearThatTheResultTakesIn)
{
    const qint64 usd = book.add_bank_account("Dollars", LedgerBook::dollar_account(), "USD");
    book.add_rate("USD", "2025-01-01", 0.8);
    book.add_rate("USD", "2025-12-31", 0.75);
    // Booked at 0.8, the 1000.00 dollars are 800.00 in the home currency; at the year-end rate of
    // 0.75 they are 750.00, so 50.00 is the loss to be posted.
    book.add_bank_line(usd, "2025-01-15", 1000.0, LedgerBook::sales(), "Takings");

    const YearEndClosingResult result = db().perform_year_end_closing("2025-12-31");
    ASSERT_TRUE(result.ok);
    // The loss is the year's, as the profit and loss of the year shows it.
    EXPECT_DOUBLE_EQ(result.net_profit, 750.0);
    // Read after the closing, the year's profit is still 750.00: 800.00 of sales less the 50.00
    // loss. The closing journal does not cancel it out.
    EXPECT_DOUBLE_EQ(result.net_profit, db().calculate_net_income("2025-01-01", "2025-12-31").net_income);
    const Records revaluation = db().query("SELECT * FROM journal_entries WHERE reference = 'YEAR-END-REVALUATION'");
    ASSERT_EQ(revaluation.size(), 1);
    EXPECT_EQ(revaluation.first().value("entry_date").toString(), QString("2025-12-31"));
    EXPECT_EQ(revaluation.first().value("description").toString(), QString("Year-End FX Revaluation for 31/12/2025"));
    // Not marked as year end, because its loss is part of the year's result and not a transfer of
    // that result.
    EXPECT_EQ(revaluation.first().value("is_year_end").toInt(), 0);
    // A loss debits 2044 and credits the bank's own chart account; the gain further down has the
    // bank first, so in both journals the debit line comes first.
    const std::vector<WrittenLine> revalued = {
        {"2044", 50.0, 0.0, "Year-End FX Loss - Dollars (USD)"},
        {"5030", 0.0, 50.0, "Year-End FX Adjustment - Dollars (USD)"},
    };
    EXPECT_EQ(lines_of(revaluation.first().value("id").toLongLong()), revalued);
    const std::vector<WrittenLine> closed = {
        {"1000", 800.0, 0.0, "Close Sales to Income Summary"},
        {"7002", 0.0, 800.0, "Transfer Sales to Income Summary"},
        {"2044", 0.0, 50.0, "Close Foreign Exchange Gains and Losses to Income Summary"},
        {"7002", 50.0, 0.0, "Transfer Foreign Exchange Gains and Losses to Income Summary"},
        {"7002", 750.0, 0.0, "Transfer profit to Retained Earnings"},
        {"7001", 0.0, 750.0, "Net profit for year"},
    };
    EXPECT_EQ(lines_of(result.journal_entry_id), closed);
    // The trial balance, and so every report, holds the revalued bank.
    EXPECT_DOUBLE_EQ(db().get_trial_balance("", "2026-01-01", false).value("5030").balance(), 750.0);
    // The bank line puts 800.00 on 5030 without a journal, and the adjustment takes off 50.00.
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::dollar_account(), "2025-12-31"), 750.0);

    // The next year measures against the home balance after this revaluation: nothing to add.
    const YearEndClosingResult next = db().perform_year_end_closing("2026-12-31");
    ASSERT_TRUE(next.ok);
    EXPECT_TRUE(lines_of(next.journal_entry_id).empty());
    // The three are the revaluation and closing of 2025 and the closing of 2026, which has a
    // header but no lines. With the rate still 0.75 the value equals the booked 750.00, so no
    // second revaluation is written.
    EXPECT_EQ(book.count("journal_entries"), 3);

    // A rise is a gain.
    book.add_rate("USD", "2027-12-31", 0.9);
    const YearEndClosingResult gain = db().perform_year_end_closing("2027-12-31");
    ASSERT_TRUE(gain.ok);
    // At 0.9 the dollars are worth 900.00. Measured against 750.00 the gain is 150.00; measured
    // against the original 800.00 it would wrongly be 100.00.
    EXPECT_DOUBLE_EQ(gain.net_profit, 150.0);
    const qint64 gain_journal = db().query("SELECT id FROM journal_entries WHERE reference = 'YEAR-END-REVALUATION' "
                                           "AND entry_date = '2027-12-31'")
                                    .first()
                                    .value("id")
                                    .toLongLong();
    const std::vector<WrittenLine> expected = {
        {"5030", 150.0, 0.0, "Year-End FX Adjustment - Dollars (USD)"},
        {"2044", 0.0, 150.0, "Year-End FX Gain - Dollars (USD)"},
    };
    EXPECT_EQ(lines_of(gain_journal), expected);

    // Reversing the closing takes its revaluation with it.
    ASSERT_TRUE(db().reverse_year_end_closing("2027-12-31").ok);
    EXPECT_TRUE(lines_of(gain_journal).empty());
    // With the 150.00 adjustment gone, the bank is back at its value after the 2025 revaluation.
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::dollar_account(), "2027-12-31"), 750.0);
}

// The closing and the profit calculation must agree on which entries count and in which group, so
// the book mixes unusual balances, tax, exchange differences and a receipt present both as a
// journal and as a bank line.
TEST_F(YearEndClosingTest, TheClosedProfitIsTheProfitOfTheYearsTrialBalance)
{
    // A refund, a rebate, a tax charge, an exchange gain and a receipt its journal covers.
    const qint64 bank = book.add_bank_account("Current", LedgerBook::current_account());
    trade("2025-02-01", 1000.0, 300.0);
    book.add_journal("2025-03-01",
                     {{LedgerBook::other_income(), 40.0, 0.0}, {LedgerBook::current_account(), 0.0, 40.0}});
    book.add_journal("2025-03-02", {{LedgerBook::purchases(), 0.0, 15.0}, {LedgerBook::current_account(), 15.0, 0.0}});
    book.add_journal("2025-03-03", {{LedgerBook::corporation_tax(), 100.0, 0.0}, {LedgerBook::creditors(), 0.0, 100.0}});
    book.add_journal("2025-03-04", {{LedgerBook::current_account(), 7.0, 0.0}, {LedgerBook::fx(), 0.0, 7.0}});
    book.add_journal("2025-03-05", {{LedgerBook::current_account(), 60.0, 0.0}, {LedgerBook::sales(), 0.0, 60.0}},
                     "RCP-RCP-00001");
    // The same 60.00 as the journal above, whose reference carries this receipt's number. It
    // counts once, so sales come to 1060.00 and not 1120.00.
    book.add_bank_line(bank, "2025-03-05", 60.0, LedgerBook::sales(), "Receipt RCP-00001");

    const NetIncome year = db().calculate_net_income("2025-01-01", "2025-12-31");
    const YearEndClosingResult result = db().perform_year_end_closing("2025-12-31");
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // The sum comes to 642.00. It is taken before the closing, so the comparison below does not
    // depend on how a closed year is read.
    EXPECT_DOUBLE_EQ(year.net_income, 1060.0 - 40.0 - 300.0 + 15.0 + 7.0 - 100.0);
    EXPECT_DOUBLE_EQ(result.net_profit, year.net_income);
    EXPECT_DOUBLE_EQ(result.total_revenue, year.total_revenue);
    // The profit calculation keeps tax apart from expenses, while the closing has one expense
    // total, so the 100.00 of tax has to be added here.
    EXPECT_DOUBLE_EQ(result.total_expenses, year.total_expenses + year.taxation);
    EXPECT_DOUBLE_EQ(closing_row_result("2025-12-31"), year.net_income);
    // Sums of several postings can leave a binary remainder, and EXPECT_DOUBLE_EQ allows
    // practically none around zero, hence the fixed tolerance.
    for (const QString& code : {LedgerBook::sales(), LedgerBook::other_income(), LedgerBook::purchases(),
                                LedgerBook::rent(), LedgerBook::fx(), LedgerBook::corporation_tax(),
                                LedgerBook::income_summary()})
        EXPECT_NEAR(db().get_account_balance(code, "2025-12-31"), 0.0, 1e-9) << code.toStdString();
}

TEST_F(YearEndClosingTest, RedoingTheClosingsTakesInAJournalWrittenIntoAClosedYear)
{
    trade("2024-06-30", 1000.0, 400.0);
    trade("2025-06-30", 500.0, 100.0);
    ASSERT_TRUE(db().perform_year_end_closing("2024-12-31").ok);
    ASSERT_TRUE(db().perform_year_end_closing("2025-12-31").ok);
    YearEndClosingService closings(db());
    // A closing is listed when its year end is on or after the date given, oldest first. From 1
    // January 2025 the 2024 closing no longer qualifies, as its year cannot contain that day.
    EXPECT_EQ(closings.closings_from("2024-12-30"), QStringList({"2024-12-31", "2025-12-31"}));
    EXPECT_EQ(closings.closings_from("2025-01-01"), QStringList({"2025-12-31"}));
    EXPECT_TRUE(closings.closings_from("2026-01-01").isEmpty());

    // Goes into a year already closed, so the 2024 closing no longer empties the rent account
    // until it is done again.
    book.add_journal("2024-12-30", {{LedgerBook::rent(), 50.0, 0.0}, {LedgerBook::creditors(), 0.0, 50.0}});
    const YearEndClosingService::Redo redo = closings.redo_year_end_closings("2024-12-30");
    ASSERT_TRUE(redo.ok) << redo.message.toStdString();
    EXPECT_EQ(redo.year_end_dates, QStringList({"2024-12-31", "2025-12-31"}));
    // 1000 - 400 - 50 is 550 for 2024, and 2025 stays at 500 - 100 = 400. Together they make the
    // 950 on retained earnings below.
    EXPECT_DOUBLE_EQ(closing_row_result("2024-12-31"), 550.0);
    EXPECT_DOUBLE_EQ(closing_row_result("2025-12-31"), 400.0);
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::rent(), "2024-12-31"), 0.0);
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::retained_earnings(), "2025-12-31"), -950.0);
    // The closings are replaced, not added beside the old ones.
    EXPECT_EQ(book.count("year_end_closings"), 2);
    EXPECT_TRUE(db().is_period_locked("2025-12-31"));

    // A closing that cannot be written again leaves both as they were.
    book.add_journal("2024-12-30", {{LedgerBook::rent(), 5.0, 0.0}, {LedgerBook::creditors(), 0.0, 5.0}});
    // Refuses the 2025 row but lets the 2024 one through, so a redo that kept whatever part had
    // succeeded would differ from the dump.
    db().execute("CREATE TRIGGER refuse_closing BEFORE INSERT ON year_end_closings WHEN NEW.year_end_date = '2025-12-31' "
                 "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    // Taken after the extra journal and the trigger are in place, so a difference can come only
    // from the redo.
    const QString before = testing_support::dump_database(db());
    const YearEndClosingService::Redo failed = closings.redo_year_end_closings("2024-12-30");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, QString("disk is full"));
    EXPECT_EQ(testing_support::dump_database(db()), before);
}

TEST_F(YearEndClosingTest, ClosingDoesNotChangeProfitOrRetainedEarnings)
{
    trade("2025-06-30", 1000.0, 400.0);
    const NetIncome before = db().calculate_net_income("2025-01-01", "2025-12-31");
    // Asked for a day in the following year, when the profit of 2025 already belongs to retained
    // earnings. Once closed, that profit is also posted on 7001, and counting both would double
    // the 600.
    const double retained_before = db().calculate_retained_earnings("2026-06-30");
    ASSERT_TRUE(db().perform_year_end_closing("2025-12-31").ok);
    const NetIncome after = db().calculate_net_income("2025-01-01", "2025-12-31");
    EXPECT_DOUBLE_EQ(after.net_income, before.net_income);
    EXPECT_DOUBLE_EQ(after.total_revenue, before.total_revenue);
    EXPECT_DOUBLE_EQ(db().calculate_retained_earnings("2026-06-30"), retained_before);
    // Pins the real figure, since the comparisons above would also hold if both readings were
    // zero.
    EXPECT_DOUBLE_EQ(before.net_income, 600.0);
}

TEST_F(YearEndClosingTest, ClosingTwiceIsRefused)
{
    trade("2024-06-30", 100.0, 0.0);
    ASSERT_TRUE(db().perform_year_end_closing("2024-12-31").ok);
    // Counted after the first closing, so the refused second one must leave no journal, not even
    // an empty one.
    const qint64 journals = book.count("journal_entries");
    const YearEndClosingResult again = db().perform_year_end_closing("2024-12-31");
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, QString("Year ending 2024-12-31 has already been closed."));
    EXPECT_EQ(book.count("journal_entries"), journals);
    EXPECT_EQ(book.count("year_end_closings"), 1);
}

TEST_F(YearEndClosingTest, UnreadableDateIsRefused)
{
    // A month 13, day-first order, an unpadded month, an empty text and 29 February of a common
    // year: the date must be both a real day and written as yyyy-MM-dd. One book serves them all
    // because none may write to it, which the counts after the loop check.
    for (const char* date : {"2024-13-01", "31/12/2024", "2024-2-28", "", "2023-02-29"}) {
        const YearEndClosingResult result = db().perform_year_end_closing(date);
        EXPECT_FALSE(result.ok) << date;
        EXPECT_EQ(result.message, QString("Invalid year-end date: ") + date);
    }
    EXPECT_EQ(book.count("journal_entries"), 0);
    EXPECT_EQ(book.count("year_end_closings"), 0);
}

// The lock does not depend on there being lines: a year without any trade is closed, and its
// period locked, like any other.
TEST_F(YearEndClosingTest, YearWithNothingToCloseStillCloses)
{
    const YearEndClosingResult result = db().perform_year_end_closing("2025-12-31");
    ASSERT_TRUE(result.ok);
    EXPECT_DOUBLE_EQ(result.net_profit, 0.0);
    EXPECT_TRUE(lines_of(result.journal_entry_id).empty());
    EXPECT_TRUE(db().is_period_locked("2025-12-31"));
}

TEST_F(YearEndClosingTest, BinaryNoiseIsNotClosedAsMoney)
{
    // 0.10 + 0.20 - 0.30 is 5.6e-17 in binary, not a balance to close.
    book.add_journal("2025-03-01", {{LedgerBook::current_account(), 0.10, 0.0}, {LedgerBook::sales(), 0.0, 0.10}});
    book.add_journal("2025-03-02", {{LedgerBook::current_account(), 0.20, 0.0}, {LedgerBook::sales(), 0.0, 0.20}});
    // Sales are left with only the binary remainder, so they must get no closing pair at all.
    book.add_journal("2025-03-03", {{LedgerBook::sales(), 0.30, 0.0}, {LedgerBook::current_account(), 0.0, 0.30}});
    // Income 0.10 + 0.20 against expenses of 0.30: no profit, though the difference is not 0.0.
    book.add_journal("2025-04-01", {{LedgerBook::current_account(), 0.10, 0.0}, {LedgerBook::other_income(), 0.0, 0.10}});
    book.add_journal("2025-04-02", {{LedgerBook::current_account(), 0.20, 0.0}, {LedgerBook::other_income(), 0.0, 0.20}});
    book.add_journal("2025-04-03", {{LedgerBook::rent(), 0.30, 0.0}, {LedgerBook::current_account(), 0.0, 0.30}});

    const YearEndClosingResult result = db().perform_year_end_closing("2025-12-31");
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // Exactly zero is asked for, not nearly: the profit has to be rounded before it is returned
    // and stored.
    EXPECT_EQ(result.net_profit, 0.0);
    EXPECT_EQ(closing_row_result("2025-12-31"), 0.0);
    const std::vector<WrittenLine> lines = lines_of(result.journal_entry_id);
    // Two lines each for other income and rent, both 0.30. Sales have no pair, and with no profit
    // there is no transfer to retained earnings either.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].account_code, LedgerBook::other_income());
    EXPECT_EQ(lines[2].account_code, LedgerBook::rent());
}

TEST_F(YearEndClosingTest, MissingAccountLeavesNothingBehind)
{
    struct Case {
        const char* missing;
        const char* bank_code;  // a dollar account to revalue, or none
    };
    // The first two cases lack an account the closing itself posts to. The last two lack one side
    // of the revaluation: the exchange account, or the bank's own code.
    for (const Case& c : {Case{"7002", nullptr}, Case{"7001", nullptr}, Case{"2044", "5030"}, Case{"5099", "5099"}}) {
        SCOPED_TRACE(c.missing);
        LedgerBook fresh;
        // A profit of 100 makes both 7002 and 7001 necessary; in a year without a balance their
        // absence need not matter.
        fresh.add_journal("2025-06-30", {{LedgerBook::debtors(), 100.0, 0.0}, {LedgerBook::sales(), 0.0, 100.0}});
        if (c.bank_code) {
            // Lets a bank account point at a code the chart lacks, as an older file might.
            fresh.db().execute("PRAGMA foreign_keys = OFF");
            const qint64 usd = fresh.add_bank_account("Dollars", c.bank_code, "USD");
            fresh.add_rate("USD", "2025-01-01", 0.8);
            fresh.add_rate("USD", "2025-12-31", 0.75);
            // Coded to debtors, so the line brings no income of its own; what matters is the
            // dollar balance, worth 800.00 when booked and 750.00 at year end, which forces a
            // revaluation.
            fresh.add_bank_line(usd, "2025-01-15", 1000.0, LedgerBook::debtors(), "Takings");
        }
        fresh.remove_account(c.missing);
        // Counted after the setup, so that even a revaluation journal written before the refusal
        // would show.
        const qint64 journals = fresh.count("journal_entries");
        const qint64 lines = fresh.count("journal_entry_lines");

        const YearEndClosingResult result = fresh.db().perform_year_end_closing("2025-12-31");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, QString("Account ") + c.missing + " is missing from the chart of accounts.");
        EXPECT_EQ(fresh.count("journal_entries"), journals);
        EXPECT_EQ(fresh.count("journal_entry_lines"), lines);
        EXPECT_EQ(fresh.count("year_end_closings"), 0);
        EXPECT_FALSE(fresh.db().is_period_locked("2025-06-30"));
    }
}

TEST_F(YearEndClosingTest, DatabaseFailureRollsTheWholeClosingBack)
{
    trade("2025-06-30", 100.0, 10.0);
    // RAISE(ABORT) undoes the statement that fired it but leaves the transaction open with its
    // earlier changes. Journal rows written before this insert disappear only if the closing rolls
    // back its own transaction.
    db().execute("CREATE TRIGGER refuse_closing BEFORE INSERT ON year_end_closings "
                 "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    const YearEndClosingResult result = db().perform_year_end_closing("2025-12-31");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, QString("disk is full"));
    // Just the two journals and four lines that trade() wrote.
    EXPECT_EQ(book.count("journal_entries"), 2);
    EXPECT_EQ(book.count("journal_entry_lines"), 4);
}

TEST_F(YearEndClosingTest, PeriodIsLockedOnAndBeforeTheLatestClosing)
{
    EXPECT_FALSE(db().is_period_locked("2000-01-01"));
    EXPECT_FALSE(db().get_latest_year_end_closing().has_value());
    ASSERT_TRUE(db().perform_year_end_closing("2024-12-31").ok);
    // An earlier year can still be closed; the lock follows the greatest date.
    ASSERT_TRUE(db().perform_year_end_closing("2023-12-31").ok);
    // The day after the latest closing is the first open one. There is no lower limit: 2019 lies
    // before both closed years and is locked all the same.
    const struct {
        const char* date;
        bool locked;
    } cases[] = {{"2024-12-31", true}, {"2025-01-01", false}, {"2024-06-30", true}, {"2019-01-01", true}};
    for (const auto& c : cases)
        EXPECT_EQ(db().is_period_locked(c.date), c.locked) << c.date;
    // The 2023 closing was written last, so choosing by id instead of by date would return the
    // wrong row.
    EXPECT_EQ(db().get_latest_year_end_closing()->value("year_end_date").toString(), QString("2024-12-31"));
}

TEST_F(YearEndClosingTest, ReversalRemovesTheClosingAndTheLockFallsBack)
{
    trade("2024-06-30", 100.0, 0.0);
    ASSERT_TRUE(db().perform_year_end_closing("2023-12-31").ok);
    const YearEndClosingResult latest = db().perform_year_end_closing("2024-12-31");
    ASSERT_TRUE(latest.ok);

    const YearEndClosingResult reversed = db().reverse_year_end_closing("2024-12-31");
    ASSERT_TRUE(reversed.ok) << reversed.message.toStdString();
    // Header and lines are checked separately, since deleting the header alone could leave lines
    // that still count in balances.
    EXPECT_TRUE(db().query("SELECT id FROM journal_entries WHERE id = ?", {latest.journal_entry_id}).isEmpty());
    EXPECT_TRUE(lines_of(latest.journal_entry_id).empty());
    EXPECT_FALSE(db().is_period_locked("2024-06-30"));
    // The lock falls back to the 2023 closing instead of disappearing, so the days up to its year
    // end stay shut.
    EXPECT_TRUE(db().is_period_locked("2023-12-31"));
    // The sales of 100 are back on their account as a credit, no longer emptied by the closing
    // journal.
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::sales(), "2024-12-31"), -100.0);

    const YearEndClosingResult unknown = db().reverse_year_end_closing("2022-12-31");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.message, QString("No closing found for 2022-12-31"));

    ASSERT_TRUE(db().reverse_year_end_closing("2023-12-31").ok);
    // With the last closing reversed no date is locked, as in a new book.
    EXPECT_FALSE(db().is_period_locked("2000-01-01"));
    // The year is open again and can be closed once more.
    EXPECT_TRUE(db().perform_year_end_closing("2024-12-31").ok);
}

}  // namespace
