/*
 * Runs the ledger's rules on small books: which journals and bank lines post, how amounts are
 * converted and rounded, and how trial balances, account balances, currency revaluation and profit
 * follow from the postings. A test fills a book, asks the database service for a figure and
 * compares it with one worked out by hand, often reaching the same figure by a second path as
 * well. Tables of cases that post build a fresh book for each case, because entries left by one
 * case would change the sums, or cover the bank lines, of the next. The last test replaces
 * hand-made figures with seeded random books and checks that debits equal credits.
 */
#include "support/ledger_book.h"

#include "ledger/account_lookups.h"
#include "ledger/bank_line_figures.h"
#include "ledger/ledger.h"
#include "ledger/receipt_payment_exclusion.h"
#include "storage/money.h"

#include <QDate>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using testing_support::LedgerBook;
using Line = LedgerBook::Line;

namespace {

// Many tests put journals and bank lines on this one day, which matters for receipts and payments:
// a journal covers a bank line only when both have the same date.
const QString kDay = QStringLiteral("2025-03-10");

// GoogleTest constructs the fixture anew for each test, so the book starts without the entries of
// the test before and no cleaning up is needed.
class LedgerTest : public ::testing::Test {
protected:
    DatabaseService& db() { return book.db(); }
    // Leaves the remaining arguments at their defaults, which gives the movements of the period
    // with both end days included.
    TrialBalance year_2025() { return db().get_trial_balance("2025-01-01", "2025-12-31"); }

    LedgerBook book;
};

// Both bank lines of a transfer carry the transfers code and post nothing; the journal alone moves
// the money. If the lines posted too, the current account would show a credit of 200 in place of
// 100, and savings a debit of 200.
TEST_F(LedgerTest, InterbankTransferPostsOnlyThroughItsJournal)
{
    const qint64 a = book.add_bank_account("Current", LedgerBook::current_account());
    const qint64 b = book.add_bank_account("Savings", LedgerBook::savings_account());
    book.add_bank_line(a, kDay, 500.0, LedgerBook::sales(), "Takings");
    // Read after the takings and before the transfer, so it is 500 and the last check expects 400.
    const double before = db().get_account_balance(LedgerBook::current_account(), kDay);

    book.add_bank_line(a, kDay, -100.0, LedgerBook::transfers(), "Transfer to savings");
    book.add_bank_line(b, kDay, 100.0, LedgerBook::transfers(), "Transfer from current");
    book.add_journal(kDay, {{LedgerBook::savings_account(), 100.0, 0.0}, {LedgerBook::current_account(), 0.0, 100.0}},
                     "TRF-00001");

    const TrialBalance tb = year_2025();
    EXPECT_DOUBLE_EQ(tb.value(LedgerBook::current_account()).debit, 500.0);
    EXPECT_DOUBLE_EQ(tb.value(LedgerBook::current_account()).credit, 100.0);
    EXPECT_DOUBLE_EQ(tb.value(LedgerBook::savings_account()).debit, 100.0);
    EXPECT_DOUBLE_EQ(tb.value(LedgerBook::savings_account()).credit, 0.0);
    // The code must be missing from the trial balance, not merely present with two zero sides.
    EXPECT_FALSE(tb.contains(LedgerBook::transfers()));
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::current_account(), kDay), before - 100.0);
}

// Each bank line yields two postings, the bank side first and then the nominal side, converted at
// the latest rate on or before the line's own date. The 100 dollars of 5 March use the rate of 1
// March, giving 80.00; the 10 dollars of 10 March use that day's 0.75, giving 7.50. The balance is
// therefore 80.00 - 7.50 = 72.50.
TEST_F(LedgerTest, BankLinePostsBothSidesConvertedAtItsOwnDate)
{
    const qint64 usd = book.add_bank_account("Dollars", LedgerBook::dollar_account(), "USD");
    book.add_rate("USD", "2025-03-01", 0.8);
    book.add_rate("USD", "2025-03-10", 0.75);
    const qint64 in = book.add_bank_line(usd, "2025-03-05", 100.0, LedgerBook::sales(), "Takings");
    const qint64 out = book.add_bank_line(usd, "2025-03-10", -10.0, LedgerBook::bank_charges(), QVariant());

    const QVector<GlPosting> postings = db().get_gl_postings("2025-03-01", "2025-03-31");
    // An assertion rather than an expectation, since the loop below indexes four postings and
    // would run past the end of a shorter list.
    ASSERT_EQ(postings.size(), 4);
    const struct {
        QString source;
        qint64 id;
        QString code;
        double debit;
        double credit;
        QString description;
    } expected[] = {
        {"bank", in, LedgerBook::dollar_account(), 80.0, 0.0, "Takings"},
        {"bank_nominal", in, LedgerBook::sales(), 0.0, 80.0, "Takings"},
        {"bank", out, LedgerBook::dollar_account(), 0.0, 7.5, ""},
        {"bank_nominal", out, LedgerBook::bank_charges(), 7.5, 0.0, ""},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(postings[i].source, expected[i].source) << i;
        EXPECT_EQ(postings[i].source_id, expected[i].id) << i;
        EXPECT_EQ(postings[i].account_code, expected[i].code) << i;
        EXPECT_DOUBLE_EQ(postings[i].debit, expected[i].debit) << i;
        EXPECT_DOUBLE_EQ(postings[i].credit, expected[i].credit) << i;
        EXPECT_EQ(postings[i].description, expected[i].description) << i;
        // The second line was stored with a null description. Comparing with an empty string does
        // not tell null from empty in Qt, so this separate check is what requires a non-null text.
        EXPECT_FALSE(postings[i].description.isNull()) << i;
    }
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::dollar_account(), "2025-03-31"), 72.5);
    // Balances are debits less credits, which is why income of 80.00 reads as a negative figure.
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::sales(), "2025-03-31"), -80.0);
}

// A posting takes its line's own text first, then the journal's reference, then an empty string.
// In the first journal the rent line keeps \"Rent March\" while the creditors line, which has no
// text, shows BILL000001; the second journal has neither text nor reference, hence the two empty
// strings.
TEST_F(LedgerTest, JournalPostingDescriptionFallsBackToTheReference)
{
    book.add_journal(kDay, {{LedgerBook::rent(), 10.0, 0.0, "Rent March"}, {LedgerBook::creditors(), 0.0, 10.0}},
                     "BILL000001");
    book.add_journal(kDay, {{LedgerBook::rent(), 5.0, 0.0}, {LedgerBook::creditors(), 0.0, 5.0}});
    QStringList descriptions;
    for (const GlPosting& posting : db().get_gl_postings(kDay, kDay))
        descriptions << posting.description;
    EXPECT_EQ(descriptions, QStringList({"Rent March", "BILL000001", "", ""}));
}

// The receipt-and-payment exclusion, on one bank line of the day beside the day's journals.
TEST_F(LedgerTest, ReceiptAndPaymentExclusionCoversOnlyWhatAJournalAlreadyPosts)
{
    struct Journal {
        QString reference;
        QString account;
        QString date;
    };
    struct Case {
        const char* name;
        QVariant description;
        QVector<Journal> journals;
        // When true, the bank line yields no posting on either side; when false it yields both.
        bool covered;
        // The nominal side of an account balance asks about the nominal code (Trade Debtors,
        // on which every journal here has a line), not the bank's.
        bool covered_on_nominal = covered;
    };
    const QString bank = LedgerBook::current_account();
    // With a document number in the description, a journal must carry that very number in its
    // reference, not followed by a further digit: RCP-00007 is found in PAY-XRCP-00007/2 but not
    // in RCP-RCP-000070. Without a number, a journal of the same day and account whose reference
    // begins with RCP or PAY is enough, so PAYROLL-1 covers \"Payment to staff\". Descriptions
    // that do not start with the word and its blank are never covered here.
    const Case cases[] = {
        {"bank charge beside a receipt journal", "Bank charge", {{"RCP-RCP-00007", bank, kDay}}, false},
        {"a receipt's own bank line", "Receipt RCP-00007 - Invoice INV-00001", {{"RCP-RCP-00007", bank, kDay}}, true},
        {"letter case is ignored", "RECEIPT rcp-00007 - Invoice INV-00001", {{"rcp-RCP-00007", bank, kDay}}, true},
        {"bulk receipt beside another receipt of the day", "Receipt RCP-00008 - Invoice INV-00002",
         {{"RCP-RCP-00007", bank, kDay}}, false},
        {"number followed by another digit", "Receipt RCP-00007 - Invoice INV-00001",
         {{"RCP-RCP-000070", bank, kDay}}, false},
        {"own journal on another account", "Receipt RCP-00007 - Invoice INV-00001",
         {{"RCP-RCP-00007", LedgerBook::savings_account(), kDay}}, false, true},
        {"own journal on another day", "Receipt RCP-00007 - Invoice INV-00001",
         {{"RCP-RCP-00007", bank, "2025-03-09"}}, false},
        {"supplier payment's own bank line", "Payment PAY-00001 - Bill BILL000001", {{"PAY-PAY-00001", bank, kDay}},
         true},
        {"no number: any receipt journal of the day covers", "Receipt from customer", {{"RCP-RCP-00003", bank, kDay}},
         true},
        {"no number: prefix rule, PAYROLL-1 covers", "Payment to staff", {{"PAYROLL-1", bank, kDay}}, true},
        {"no number and no journal of the day", "Receipt from customer", {}, false},
        {"no number, journal on another account", "Receipt from customer",
         {{"RCP-RCP-00003", LedgerBook::savings_account(), kDay}}, false, true},
        {"reference not beginning RCP or PAY", "Receipt from customer", {{"INV-00001", bank, kDay}}, false},
        {"no description", QVariant(), {{"RCP-RCP-00003", bank, kDay}}, false},
        {"Receipt without its blank", "Receipts", {{"RCP-RCP-00003", bank, kDay}}, false},
        {"own journal among many of the day", "Receipt RCP-00007",
         {{"RCP-RCP-00006", bank, kDay}, {"RCP-RCP-00007", bank, kDay}, {"RCP-RCP-00070", bank, kDay}}, true},
        {"number inside a longer reference", "Receipt RCP-00007", {{"PAY-XRCP-00007/2", bank, kDay}}, true},
        {"same digits, other leading zeros", "Receipt RCP-0007", {{"RCP-RCP-00007", bank, kDay}}, false},
        {"same digits, other letters", "Receipt PAY-00007", {{"RCP-RCP-00007", bank, kDay}}, false},
        {"reference with letters beyond ASCII", "Receipt RCP-00007", {{"RCP-Zahlung-Ä-RCP-00007", bank, kDay}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built per case, because an RCP journal left over from one case would cover the
        // numberless receipt of another.
        LedgerBook fresh;
        const qint64 account = fresh.add_bank_account("Current", bank);
        for (const Journal& journal : c.journals)
            fresh.add_journal(journal.date, {{journal.account, 50.0, 0.0}, {LedgerBook::debtors(), 0.0, 50.0}},
                              journal.reference);
        // The line is 30 while each journal is 50, so coverage cannot come from equal amounts, and
        // the balance tells what posted: 50 for the journal alone, 30 for the line alone, 80 for
        // both.
        const qint64 line = fresh.add_bank_line(account, kDay, 30.0, LedgerBook::debtors(), c.description);

        int postings = 0;
        for (const GlPosting& posting : fresh.db().get_gl_postings(kDay, kDay))
            postings += posting.source != QLatin1String("journal") && posting.source_id == line;
        EXPECT_EQ(postings, c.covered ? 0 : 2);

        // The bank balance and the trial balance agree with the postings.
        double journal_on_bank = 0.0;
        // Only journals on the bank's own code count towards its balance; in the cases that use
        // the savings account this stays 0 and the bank holds just the 30 of the line.
        for (const Journal& journal : c.journals)
            journal_on_bank += journal.account == bank ? 50.0 : 0.0;
        const double bank_line = c.covered ? 0.0 : 30.0;
        EXPECT_DOUBLE_EQ(fresh.db().get_account_balance(bank, kDay), journal_on_bank + bank_line);
        // Every journal credits the debtors with 50, and an uncovered line credits a further 30.
        // With the receipt's journal on the savings account the result is -50 although the line
        // still posts, since this balance looks for the journal on the debtors code and finds it
        // there.
        EXPECT_DOUBLE_EQ(fresh.db().get_account_balance(LedgerBook::debtors(), kDay),
                         -50.0 * c.journals.size() - (c.covered_on_nominal ? 0.0 : 30.0));
        const TrialBalance tb = fresh.db().get_trial_balance("0001-01-01", kDay);
        EXPECT_DOUBLE_EQ(tb.value(bank).balance(), journal_on_bank + bank_line);
    }
}

// The number is the word straight after Receipt or Payment, in either letter case, made of
// letters, an optional hyphen and digits; a full stop after it is dropped. A bare 2024 has no
// letters, and RCP-00007-2 continues after its digits, so both count as having no number and fall
// under the rule for numberless lines.
TEST_F(LedgerTest, DocumentNumberIsTheWordAfterReceiptOrPayment)
{
    const struct {
        const char* description;
        const char* number;
    } cases[] = {
        {"Receipt RCP-00007 - Invoice INV-00001", "RCP-00007"},
        {"payment PAY-00001", "PAY-00001"},
        {"Receipt RCP00007.", "RCP00007"},
        {"Payment to staff", ""},
        {"Receipt 2024 rent", ""},
        {"Receipt RCP-00007-2", ""},
        {"Refund RCP-00007", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(receipt_payment_document_number(c.description), QString(c.number)) << c.description;
}

// The two closing journals differ only in how they are marked. The flagged one is left out of the
// postings even when closings are not excluded, so the first count is 4: two lines of the
// unflagged closing and two of the invoice. With closings excluded only the invoice's two remain.
// The balance of sales counts both closings, 300 + 20 - 300 = 20, and falls to -300 when they are
// excluded.
TEST_F(LedgerTest, ClosingJournalIsNeverPostedButCountsInBalancesUnlessExcluded)
{
    book.add_journal("2025-12-31", {{LedgerBook::sales(), 300.0, 0.0}, {LedgerBook::income_summary(), 0.0, 300.0}},
                     "YEAR-END-CLOSING", "Year-End Closing for 31/12/2025", true);
    // A closing journal stored without its flag: only the reference test catches it.
    book.add_journal("2025-12-31", {{LedgerBook::sales(), 20.0, 0.0}, {LedgerBook::income_summary(), 0.0, 20.0}},
                     "YEAR-END-CLOSING");
    book.add_journal("2025-06-01", {{LedgerBook::debtors(), 300.0, 0.0}, {LedgerBook::sales(), 0.0, 300.0}}, "INV-1");

    EXPECT_EQ(db().get_gl_postings("2025-01-01", "2025-12-31").size(), 4);
    EXPECT_EQ(db().get_gl_postings("2025-01-01", "2025-12-31", true).size(), 2);
    // The third argument asks for the period's movements and the fourth leaves out closing
    // journals, so neither the 300 nor the 20 may appear as a debit.
    EXPECT_DOUBLE_EQ(db().get_trial_balance("2025-01-01", "2025-12-31", true, true).value(LedgerBook::sales()).debit,
                     0.0);
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::sales(), "2025-12-31"), 20.0);
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::sales(), "2025-12-31", true), -300.0);
}

// With the third argument false the from date is ignored, even when it is later than the to date,
// empty or not a date. Rent is then 40 + 10 = 50 up to 1 January 2025; the 99 of the next day
// stays out.
TEST_F(LedgerTest, CumulativeTrialBalanceStartsAtTheBeginningWhateverTheFromDate)
{
    const qint64 bank = book.add_bank_account("Current", LedgerBook::current_account());
    book.add_journal("2023-05-01", {{LedgerBook::rent(), 40.0, 0.0}, {LedgerBook::creditors(), 0.0, 40.0}});
    book.add_bank_line(bank, "2024-02-01", 75.5, LedgerBook::sales(), "Takings");
    book.add_journal("2025-01-01", {{LedgerBook::rent(), 10.0, 0.0}, {LedgerBook::creditors(), 0.0, 10.0}});
    book.add_journal("2025-01-02", {{LedgerBook::rent(), 99.0, 0.0}, {LedgerBook::creditors(), 0.0, 99.0}});

    const TrialBalance from_start = db().get_trial_balance("0001-01-01", "2025-01-01");
    for (const char* from : {"2025-01-01", "2030-01-01", "", "garbage"}) {
        const TrialBalance cumulative = db().get_trial_balance(from, "2025-01-01", false);
        // Keys are compared first, because reading a missing code gives zeros and would hide an
        // account absent from one side.
        ASSERT_EQ(cumulative.keys(), from_start.keys()) << from;
        for (const QString& code : from_start.keys()) {
            EXPECT_DOUBLE_EQ(cumulative.value(code).debit, from_start.value(code).debit) << from;
            EXPECT_DOUBLE_EQ(cumulative.value(code).credit, from_start.value(code).credit) << from;
        }
    }
    EXPECT_DOUBLE_EQ(from_start.value(LedgerBook::rent()).debit, 50.0);
    EXPECT_DOUBLE_EQ(from_start.value(LedgerBook::sales()).credit, 75.5);
    // A period includes both its ends; movements of the period only.
    EXPECT_DOUBLE_EQ(db().get_trial_balance("2025-01-01", "2025-01-02").value(LedgerBook::rent()).debit, 109.0);
}

// Debits and credits of an account are kept apart, so rent shows 100 and 30 rather than a net 70.
// The line on \" 2100\" is found under \"2100\", and an account without a movement does not
// appear.
TEST_F(LedgerTest, TrialBalanceKeepsBothSidesGrossAndTrimsCodes)
{
    book.add_account(" 2100", "Padded", "Admin Expenses");
    book.add_journal(kDay, {{LedgerBook::rent(), 100.0, 0.0},
                            {LedgerBook::rent(), 0.0, 30.0},
                            {" 2100", 1.0, 0.0},
                            {LedgerBook::creditors(), 0.0, 71.0}});
    const TrialBalance tb = year_2025();
    EXPECT_DOUBLE_EQ(tb.value(LedgerBook::rent()).debit, 100.0);
    EXPECT_DOUBLE_EQ(tb.value(LedgerBook::rent()).credit, 30.0);
    EXPECT_DOUBLE_EQ(tb.value("2100").debit, 1.0);
    EXPECT_FALSE(tb.contains(LedgerBook::sales()));
}

TEST_F(LedgerTest, RateIsTheLatestOnOrBeforeTheDateAndZeroMeansNone)
{
    book.add_rate("USD", "2025-01-10", 0.8, "2025-01-10 09:00:00");
    // A rate of 0 is stored as a row and still counts as the latest one, so it hides the 0.8 of
    // January instead of letting the search go back to it. That is why 10 February finds no rate
    // while 9 February finds 0.8.
    book.add_rate("USD", "2025-02-10", 0.0);
    book.add_rate("USD", "2025-03-10", 0.75);
    book.add_rate("EUR", "2025-05-01", 0.85);
    const struct {
        const char* currency;
        const char* date;
        std::optional<double> rate;
    } cases[] = {
        {"USD", "2025-01-09", std::nullopt},  // never a later rate
        {"USD", "2025-01-10", 0.8},           // on the date
        {"USD", "2025-02-09", 0.8},           // before it
        {"USD", "2025-02-10", std::nullopt},  // 0 counts as no rate
        {"USD", "2025-03-31", 0.75},
        {"USD", "", 0.75},                    // no date: the latest of all
        {"EUR", "2025-04-30", std::nullopt},
        {"JPY", "2025-04-30", std::nullopt},  // nothing stored
        {"GBP", "2025-01-01", 1.0},           // the home currency
        {"", "2025-01-01", 1.0},
    };
    for (const auto& c : cases) {
        const std::optional<double> rate = db().get_exchange_rate_to_default(c.currency, c.date);
        ASSERT_EQ(rate.has_value(), c.rate.has_value()) << c.currency << " " << c.date;
        // When both sides agree that there is no rate there is nothing to compare, and
        // dereferencing the empty optional would be undefined behaviour.
        if (rate) {
            EXPECT_DOUBLE_EQ(*rate, *c.rate) << c.currency << " " << c.date;
        }
    }
    // Without a rate the amount stays in its own currency, rounded.
    EXPECT_DOUBLE_EQ(db().convert_to_default_currency(10.005, "USD", "2025-02-15"), 10.01);
    // The day before the first rate has none, so 100 dollars stay 100.00; on 10 March the 0.75
    // applies and they become 75.00.
    EXPECT_DOUBLE_EQ(db().convert_to_default_currency(100.0, "USD", "2025-01-09"), 100.0);
    EXPECT_DOUBLE_EQ(db().convert_to_default_currency(100.0, "USD", "2025-03-10"), 75.0);
}

// With the euro as home currency the euro itself has rate 1 without a stored row, and the pound
// becomes a foreign currency that needs one: 10 pounds at 1.2 give 12 euros.
TEST_F(LedgerTest, HomeCurrencyFollowsTheCompanySettings)
{
    book.set_home_currency("EUR");
    book.add_rate("GBP", "2025-01-01", 1.2);
    EXPECT_DOUBLE_EQ(*db().get_exchange_rate_to_default("EUR", kDay), 1.0);
    EXPECT_DOUBLE_EQ(*db().get_exchange_rate_to_default("GBP", kDay), 1.2);
    EXPECT_DOUBLE_EQ(db().convert_to_default_currency(10.0, "GBP", kDay), 12.0);
}

TEST_F(LedgerTest, ConversionRoundsHalfToEvenOnTheBinaryValue)
{
    // A half is exact in binary, so the dollar cases are true ties after conversion: 0.25 becomes
    // 0.125 and rounds to 0.12, 0.75 becomes 0.375 and rounds to 0.38.
    book.add_rate("USD", "2025-01-01", 0.5);
    const struct {
        double amount;
        const char* currency;
        double expected;
    } cases[] = {
        {1.005, "GBP", 1.0},   {10.005, "GBP", 10.01}, {0.125, "GBP", 0.12}, {2.675, "GBP", 2.67},
        {-0.125, "GBP", -0.12}, {0.0, "GBP", 0.0},     {0.25, "USD", 0.12},  {0.75, "USD", 0.38},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(db().convert_to_default_currency(c.amount, c.currency, kDay), c.expected)
            << c.amount << " " << c.currency;
}

// Journals and bank lines are rounded apart and then added: 0.125 on each side gives 0.12 + 0.12 =
// 0.24, where rounding the joint sum would give 0.25. The line of the next day, the line of the
// other bank and the line without a nominal code do not reach the current account's balance.
TEST_F(LedgerTest, AccountBalanceRoundsEachPartAndLeavesOutOtherBanksAndLaterLines)
{
    const qint64 bank = book.add_bank_account("Current", LedgerBook::current_account());
    const qint64 other = book.add_bank_account("Savings", LedgerBook::savings_account());
    book.add_journal(kDay, {{LedgerBook::current_account(), 0.125, 0.0}, {LedgerBook::sales(), 0.0, 0.125}});
    book.add_bank_line(bank, kDay, 0.125, LedgerBook::sales(), "Takings");
    book.add_bank_line(bank, "2025-03-11", 1000.0, LedgerBook::sales(), "Later");
    book.add_bank_line(other, kDay, 7.0, LedgerBook::sales(), "Other bank");
    book.add_bank_line(bank, kDay, 5.0, QVariant(), "No nominal code");
    // 0.12 from the journal plus 0.12 from the bank line.
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::current_account(), kDay), 0.24);
    // The last argument set to false leaves one of the two parts, 0.12.
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::current_account(), kDay, false, true, false), 0.12);
    // Sales take the nominal side of both banks' lines: 0.12 from the journal and 0.12 + 7.00 from
    // the lines up to the day, as credits.
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::sales(), kDay), -7.24);
}

// The opening balance runs to the day before the period, so the entry of 1 January belongs to the
// movement: 100 + 0 - 30 = 70.
TEST_F(LedgerTest, AccountPeriodBalanceSplitsTheMovement)
{
    book.add_journal("2024-12-31", {{LedgerBook::rent(), 100.0, 0.0}, {LedgerBook::creditors(), 0.0, 100.0}});
    book.add_journal("2025-01-01", {{LedgerBook::rent(), 0.0, 30.0}, {LedgerBook::creditors(), 30.0, 0.0}});
    const AccountPeriodBalance rent = db().get_account_period_balance(LedgerBook::rent(), "2025-01-01", "2025-12-31");
    EXPECT_DOUBLE_EQ(rent.opening, 100.0);
    EXPECT_DOUBLE_EQ(rent.period_debit, 0.0);
    EXPECT_DOUBLE_EQ(rent.period_credit, 30.0);
    EXPECT_DOUBLE_EQ(rent.closing, 70.0);
}

// The reference must match in full and in letter case, so neither INV-000010 nor inv-00001 is
// touched. An empty or null reference deletes nothing.
TEST_F(LedgerTest, DeletingJournalsOfAReferenceMatchesItExactly)
{
    book.add_journal(kDay, {{LedgerBook::debtors(), 1.0, 0.0}, {LedgerBook::sales(), 0.0, 1.0}}, "INV-00001");
    book.add_journal(kDay, {{LedgerBook::debtors(), 2.0, 0.0}, {LedgerBook::sales(), 0.0, 2.0}}, "INV-00001");
    book.add_journal(kDay, {{LedgerBook::debtors(), 3.0, 0.0}, {LedgerBook::sales(), 0.0, 3.0}}, "INV-000010");
    book.add_journal(kDay, {{LedgerBook::debtors(), 4.0, 0.0}, {LedgerBook::sales(), 0.0, 4.0}}, "inv-00001");

    EXPECT_EQ(db().delete_journals_for_reference(""), 0);
    EXPECT_EQ(db().delete_journals_for_reference(QString()), 0);
    EXPECT_EQ(book.count("journal_entries"), 4);
    {
        // Inside a caller's transaction nothing is committed until the caller commits.
        TransactionScope scope(db());
        // The call reports two journals removed, but the scope ends without a commit and rolls
        // them back, so the count below is 4 again and the next call finds the same two once more.
        EXPECT_EQ(db().delete_journals_for_reference("INV-00001"), 2);
    }
    EXPECT_EQ(book.count("journal_entries"), 4);
    EXPECT_EQ(db().delete_journals_for_reference("INV-00001"), 2);
    EXPECT_EQ(book.count("journal_entries"), 2);
    // The lines go with their journals: two journals of two lines each are left, and the debtors
    // hold 3 + 4 = 7.
    EXPECT_EQ(book.count("journal_entry_lines"), 4);
    EXPECT_DOUBLE_EQ(db().get_account_balance(LedgerBook::debtors(), kDay), 7.0);
}

// A journal of the old date moves when its reference begins with the one asked for, or when its
// description is marked [System] and mentions it, in either letter case. In both places the next
// character must not be a digit, so BT-1-FX goes along with BT-1 while BT-12 and BT-10 stay. X-11
// stays because it lacks the mark.
TEST_F(LedgerTest, MovingSystemJournalsMatchesTheReferenceUpToANonDigit)
{
    struct Journal {
        const char* reference;
        const char* description;
        const char* date;
        bool moves;
    };
    const Journal journals[] = {
        {"BT-1", "[System] Bank Transaction", "2025-03-01", true},
        {"BT-1-FX", "[System] Bank Transaction", "2025-03-01", true},
        {"bt-1", "Manual", "2025-03-01", true},
        {"BT-12", "[System] Bank Transaction BT-12", "2025-03-01", false},
        {"BT-1", "[System] Bank Transaction", "2025-03-02", false},
        {"X-9", "[System] Bank Transaction BT-1 fee", "2025-03-01", true},
        {"X-10", "[system] for bt-1", "2025-03-01", true},
        {"X-11", "Bank Transaction BT-1", "2025-03-01", false},
        {"X-12", "[System] Bank Transaction BT-10", "2025-03-01", false},
    };
    QVector<qint64> ids;
    // The journals are written without lines, as the move depends on date, reference and
    // description. The ids keep the order of the table for the check at the end.
    for (const Journal& journal : journals)
        ids << book.add_journal(journal.date, {}, journal.reference, journal.description);

    // Moving to the same date and moving an empty reference both report 0. They come before the
    // real move, so the five journals are still on the old date when it runs.
    EXPECT_EQ(db().update_system_journal_date("BT-1", "2025-03-01", "2025-03-01", "[System] Bank Transaction BT-1"), 0);
    EXPECT_EQ(db().update_system_journal_date("", "2025-03-01", "2025-04-01", "[System]"), 0);
    EXPECT_EQ(db().update_system_journal_date("BT-1", "2025-03-01", "2025-04-01", "[System] Bank Transaction BT-1"), 5);
    for (int i = 0; i < ids.size(); ++i) {
        const QString date =
            db().query("SELECT entry_date FROM journal_entries WHERE id = ?", {ids[i]}).first().value("entry_date").toString();
        // The count of five could also come from the wrong five, so each journal's stored date is
        // checked as well.
        EXPECT_EQ(date, journals[i].moves ? QString("2025-04-01") : QString(journals[i].date))
            << journals[i].reference << " " << journals[i].description;
    }
}

// A null description switches off the search in descriptions: X-9 mentions BT-1 under the [System]
// mark and still stays, leaving one journal moved.
TEST_F(LedgerTest, MovingWithoutADescriptionMatchesByReferenceOnly)
{
    book.add_journal("2025-03-01", {}, "X-9", "[System] Bank Transaction BT-1");
    book.add_journal("2025-03-01", {}, "BT-1", "[System] Bank Transaction BT-1");
    EXPECT_EQ(db().update_system_journal_date("BT-1", "2025-03-01", "2025-04-01", QString()), 1);
}

// Revaluation: foreign balance at the report rate against the home balance.
TEST_F(LedgerTest, RevaluationComparesTheForeignBalanceAtTheReportRateWithTheHomeBalance)
{
    // The foreign balance is 1000 dollars, posted at 0.8 as 800.00 and worth 750.00 at the report
    // date's 0.75, an adjustment of -50.00. The pound account, the account without a code and the
    // line of 2026 must leave no trace in the result.
    const qint64 usd = book.add_bank_account("Dollars", LedgerBook::dollar_account(), "USD");
    book.add_bank_account("Pounds", LedgerBook::current_account(), "GBP");
    book.add_bank_account("No code", QString(), "USD");
    book.add_rate("USD", "2025-01-01", 0.8);
    book.add_rate("USD", "2025-12-31", 0.75);
    book.add_bank_line(usd, "2025-01-15", 1000.0, LedgerBook::sales(), "Takings");  // 800 at home
    book.add_bank_line(usd, "2026-01-15", 1000.0, LedgerBook::sales(), "Later");

    const FxRevaluations revaluations = db().calculate_unrealized_fx_adjustments("2025-12-31");
    // Asserted before front() is called, which is undefined on an empty list.
    ASSERT_EQ(revaluations.size(), 1u);
    const FxRevaluation& r = revaluations.front();
    EXPECT_EQ(r.coa_code, LedgerBook::dollar_account());
    EXPECT_EQ(r.account_name, QString("Dollars"));
    EXPECT_EQ(r.currency, QString("USD"));
    EXPECT_DOUBLE_EQ(r.foreign_balance, 1000.0);
    EXPECT_DOUBLE_EQ(r.balance_in_default, 800.0);
    EXPECT_DOUBLE_EQ(r.balance_at_report_rate, 750.0);
    EXPECT_DOUBLE_EQ(r.adjustment, -50.0);
}

// An adjustment is listed only from a penny upwards, after rounding. The 0.005 journal is stored
// slightly above the half and makes the home balance 100.01, so the difference is -0.01 and is
// listed; the -0.004 rounds to nothing and leaves both sides at 100. A foreign balance of 0.004 is
// passed over before any comparison.
TEST_F(LedgerTest, RevaluationThresholds)
{
    struct Case {
        const char* name;
        double foreign;      // one bank line in dollars
        double home_extra;   // a journal on the bank account in pounds
        bool listed;
        double adjustment;
    };
    // Rate 1.0 at home, so the adjustment is the foreign balance less the home balance.
    const Case cases[] = {
        {"foreign balance under a penny", 0.004, 0.0, false, 0.0},
        {"difference of 0.004 rounds to nothing", 100.0, -0.004, false, 0.0},
        {"difference of -0.005 rounds to a penny", 100.0, 0.005, true, -0.01},
        {"difference of a penny", 100.0, -0.01, true, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerBook fresh;
        const qint64 usd = fresh.add_bank_account("Dollars", LedgerBook::dollar_account(), "USD");
        fresh.add_rate("USD", "2025-01-01", 1.0);
        fresh.add_bank_line(usd, kDay, c.foreign, LedgerBook::sales(), "Takings");
        // Without an extra amount no journal is written, so the home balance comes from the bank
        // line alone.
        if (c.home_extra != 0.0)
            fresh.add_journal(kDay, {{LedgerBook::dollar_account(), c.home_extra, 0.0}, {LedgerBook::sales(), 0.0, c.home_extra}});
        const FxRevaluations revaluations = fresh.db().calculate_unrealized_fx_adjustments("2025-12-31");
        ASSERT_EQ(revaluations.size(), c.listed ? 1u : 0u);
        if (c.listed) {
            EXPECT_DOUBLE_EQ(revaluations.front().adjustment, c.adjustment);
        }
    }
}

TEST_F(LedgerTest, CoveredReceiptsCountInTheForeignBalance)
{
    // A dollar receipt posted by its journal at the receipt's rate; its own bank line is covered.
    const qint64 usd = book.add_bank_account("Dollars", LedgerBook::dollar_account(), "USD");
    // The 100 dollars are worth 80.00 at this rate, exactly what the journal below posts, so there
    // is nothing to revalue as long as the covered line still counts in the foreign balance.
    book.add_rate("USD", "2025-01-01", 0.8);
    book.add_journal(kDay, {{LedgerBook::dollar_account(), 80.0, 0.0}, {LedgerBook::debtors(), 0.0, 80.0}},
                     "RCP-RCP-00001");
    book.add_bank_line(usd, kDay, 100.0, LedgerBook::debtors(), "Receipt RCP-00001 - Invoice INV-00001");
    EXPECT_TRUE(db().calculate_unrealized_fx_adjustments("2025-12-31").empty());

    // One further, uncovered line; the rate then moves.
    book.add_bank_line(usd, kDay, -10.0, LedgerBook::bank_charges(), "Charges");
    // The home side is 80.00 from the journal less 8.00 for the charges, 72.00. The foreign side
    // is 100 - 10 = 90 dollars, or 81.00 at 0.9, so the adjustment is 9.00. Leaving out the
    // covered line would make the foreign balance -10.
    book.add_rate("USD", "2025-12-31", 0.9);
    const FxRevaluations revaluations = db().calculate_unrealized_fx_adjustments("2025-12-31");
    ASSERT_EQ(revaluations.size(), 1u);
    EXPECT_DOUBLE_EQ(revaluations.front().foreign_balance, 90.0);
    EXPECT_DOUBLE_EQ(revaluations.front().balance_in_default, 72.0);
    EXPECT_DOUBLE_EQ(revaluations.front().adjustment, 9.0);
}

// A book whose foreign bank accounts have every kind of line over several days and rates:
// covered and uncovered receipts, transfers, lines without a nominal code or with an empty one, a
// line of another bank naming a foreign bank's code, two accounts on one code, a line dated '',
// journals on the banks' codes (a year-end flagged one and a closing one among them), amounts
// with more than two decimals and rates with many.
void build_awkward_foreign_book(LedgerBook& book)
{
    // The chart entry comes first because the euro bank account and several lines below refer to
    // its code.
    book.add_account("5040", "Euro Account", "Bank & Cash");
    const qint64 usd = book.add_bank_account("Dollars", LedgerBook::dollar_account(), "USD");
    const qint64 eur = book.add_bank_account("Euros", "5040", "EUR");
    const qint64 gbp = book.add_bank_account("Pounds", LedgerBook::current_account(), "GBP");
    // Shares its code with the first dollar account. The home balance belongs to the code, the
    // foreign balance to each bank account, and this is what makes the listed dollar adjustments
    // so large.
    const qint64 usd_too = book.add_bank_account("Dollars Too", LedgerBook::dollar_account(), "USD");
    book.add_rate("USD", "2025-01-01", 0.79137);
    book.add_rate("USD", "2025-02-14", 0.80291);
    book.add_rate("USD", "2025-03-31", 0.7743);
    book.add_rate("USD", "2025-06-30", 0.78011);
    book.add_rate("EUR", "2025-01-01", 0.85713);
    book.add_rate("EUR", "2025-04-01", 0.84159);
    book.add_rate("EUR", "2025-06-30", 0.86);
    const QString usd_code = LedgerBook::dollar_account();
    struct BankLine {
        qint64 account;
        const char* date;
        double amount;
        QVariant nominal;
        const char* description;
    };
    const BankLine lines[] = {
        {usd, "2025-01-03", 1234.57, LedgerBook::sales(), "Takings"},
        {usd, "2025-01-03", -17.333, LedgerBook::bank_charges(), "Charges"},
        {usd, "2025-02-14", 999.99, LedgerBook::debtors(), "Receipt RCP-00001 - Invoice INV-00001"},
        {usd, "2025-02-15", 450.10, LedgerBook::debtors(), "Receipt RCP-00002 - Invoice INV-00002"},
        {usd, "2025-02-20", -300.0, LedgerBook::transfers(), "Transfer to pounds"},
        {usd, "2025-03-01", 77.77, QVariant(), "No nominal"},
        {usd, "2025-03-31", -0.005, LedgerBook::rent(), "Half a cent"},
        {usd, "2025-04-15", -123.45, LedgerBook::creditors(), "Payment PAY-00001 - Bill BILL000001"},
        {usd, "2025-05-05", 66.6, "5040", "From the euros"},
        {usd, "", 5.55, LedgerBook::sales(), "Undated"},
        {usd_too, "2025-02-01", 250.25, LedgerBook::sales(), "Second dollar account"},
        {usd_too, "2025-05-20", -40.4, LedgerBook::rent(), "Second dollar account"},
        {eur, "2025-01-10", 2000.0, LedgerBook::sales(), "Euro takings"},
        {eur, "2025-04-01", -333.33, LedgerBook::purchases(), "Euro purchase"},
        {eur, "2025-05-05", -66.6, usd_code, "To the dollars"},
        {eur, "2025-06-30", 0.01, LedgerBook::sales(), "A cent"},
        {gbp, "2025-02-15", 100.0, usd_code, "Pounds naming the dollar account"},
        {gbp, "2025-03-01", -55.0, LedgerBook::rent(), "Rent"},
    };
    for (const BankLine& line : lines)
        book.add_bank_line(line.account, QString::fromLatin1(line.date), line.amount, line.nominal,
                           QString::fromLatin1(line.description));
    // An empty nominal code names no account: only a file written without the foreign keys holds one.
    book.db().execute("PRAGMA foreign_keys = OFF");
    book.add_bank_line(usd, "2025-03-01", 12.34, QString(""), "Empty nominal");
    // Turned on again at once, so that the exception covers just the line with the empty code and
    // the journals below are written under the usual checks.
    book.db().execute("PRAGMA foreign_keys = ON");
    // The first receipt's journal covers its line; the second's is dated a day early and does not.
    book.add_journal("2025-02-14", {{usd_code, 802.59, 0.0}, {LedgerBook::debtors(), 0.0, 802.59}}, "RCP-RCP-00001");
    // Dated the day before its receipt's line, so both post. On 15 February the home balance of
    // the dollar code rises from 2331.78 by the line's 450.10 at 0.80291, which is 361.39, and
    // falls by the 100.00 of the pound line that names the code, to 2593.17.
    book.add_journal("2025-02-14", {{usd_code, 361.32, 0.0}, {LedgerBook::debtors(), 0.0, 361.32}}, "RCP-RCP-00002");
    // Same day and number as the payment's bank line, which it therefore covers; its amount is
    // 123.45 at the 0.7743 in force, 95.59.
    book.add_journal("2025-04-15", {{LedgerBook::creditors(), 95.59, 0.0}, {usd_code, 0.0, 95.59}}, "PAY-PAY-00001");
    // Posts the transfer, whose bank line carries the transfers code and posts nothing: 300
    // dollars at 0.80291 are 240.87.
    book.add_journal("2025-02-20", {{LedgerBook::current_account(), 240.87, 0.0}, {usd_code, 0.0, 240.87}},
                     "TRF-20250220");
    book.add_journal("2025-03-15", {{usd_code, 10.004, 0.0}, {LedgerBook::other_income(), 0.0, 10.004}}, "ADJ-1");
    book.add_journal("2025-03-31", {{usd_code, 3.21, 0.0}, {LedgerBook::fx(), 0.0, 3.21}}, "Accountant YE Adj Jnl",
                     "Year-end adjustment", true);
    // Carries the closing reference without the flag and still counts in the home balance. On 31
    // March the euro account holds just its 2000.00 at an unchanged rate, so this 1.50 is the
    // entire euro adjustment listed for that day.
    book.add_journal("2025-03-31", {{"5040", 1.5, 0.0}, {LedgerBook::retained_earnings(), 0.0, 1.5}},
                     "YEAR-END-CLOSING");
    book.add_journal("", {{usd_code, 2.22, 0.0}, {LedgerBook::sales(), 0.0, 2.22}}, "UNDATED");
}

// What the revaluation gives by its rule, from the account balance the ledger reads line by line
// and the foreign balance summed line by line.
FxRevaluations revaluations_line_by_line(DatabaseService& db, const QString& date)
{
    // A second, slower reckoning of the revaluation that reads the bank lines themselves, so that
    // it does not lean on the figures kept per day. It takes the pound as the home currency and
    // works through the accounts by id, as the order of the result depends on it.
    FxRevaluations expected;
    for (const Record& account :
         db.query("SELECT id, name, coa_code, currency FROM bank_accounts WHERE currency <> 'GBP' ORDER BY id")) {
        double foreign = 0.0;
        // Covered lines and transfers count here, since the foreign balance is what the bank
        // holds; only a null nominal code keeps a line out. An empty date sorts before any other
        // text, so the undated 5.55 counts on every report date.
        db.query_each("SELECT amount FROM bank_transactions WHERE bank_account_id = ? AND transaction_date <= ? "
                      "AND nominal_code IS NOT NULL ORDER BY id",
                      {account.value("id"), date}, [&foreign](const RowView& row) { foreign += row.real(0); });
        if (std::fabs(foreign) < 0.01)
            continue;
        const QString code = account.value("coa_code").toString();
        const double home = db.get_account_balance(code, date);
        // At the end of 2024 the undated 5.55 already gives a foreign balance, but the first rate
        // starts in 2025. The account is then skipped, not valued at 1, which is why nothing is
        // listed for that date.
        const std::optional<double> rate = db.get_exchange_rate_to_default(account.value("currency").toString(), date);
        if (!rate)
            continue;
        const double adjustment = round_money(foreign * *rate - home);
        if (std::fabs(adjustment) < 0.01)
            continue;
        const FxRevaluation revaluation{code, adjustment, account.value("name").toString(),
                                        account.value("currency").toString(), foreign, home, foreign * *rate};
        // A later bank account on the same code replaces the earlier result but keeps its place,
        // so the dollar entry stays ahead of the euro one even though the second dollar account
        // comes last by id.
        auto same = std::find_if(expected.begin(), expected.end(),
                                 [&](const FxRevaluation& r) { return r.coa_code == code; });
        if (same != expected.end())
            *same = revaluation;
        else
            expected.push_back(revaluation);
    }
    return expected;
}

TEST_F(LedgerTest, RevaluationOfAnAwkwardBookFollowsItsRuleOnEveryDayAndWhateverTheKeptFigures)
{
    build_awkward_foreign_book(book);
    // Each date with the adjustments listed, by code, before and after a later dollar rate of
    // 2025-05-01.
    using Listed = QVector<QPair<QString, double>>;
    const QString usd = LedgerBook::dollar_account();
    const QString eur = QStringLiteral("5040");
    // By 14 February the second dollar account has replaced the first in the result. Its 250.25
    // dollars are worth 200.93, while the code's home balance is 969.83 + 198.04 + 802.59 + 361.32
    // = 2331.78, so -2130.85 is listed.
    const struct {
        const char* date;
        Listed before;
        // The dollar rate moves the euro figures too, because a dollar line of 5 May names the
        // euro code as its other side: 66.60 dollars credit it with 51.57 at 0.7743 and with 52.69
        // at 0.7911. That 1.12 takes the euro adjustment from 18.99 to 20.11.
        Listed after;
    } cases[] = {
        {"2024-12-31", {}, {}},
        {"2025-01-03", {{usd, -2.15}}, {{usd, -2.15}}},
        {"2025-02-14", {{usd, -2130.85}}, {{usd, -2130.85}}},
        {"2025-02-15", {{usd, -2392.24}}, {{usd, -2392.24}}},
        {"2025-03-31", {{usd, -2181.65}, {eur, -1.5}}, {{usd, -2181.65}, {eur, -1.5}}},
        {"2025-05-05", {{usd, -2193.68}, {eur, 18.99}}, {{usd, -2190.6}, {eur, 20.11}}},
        {"2025-06-30", {{usd, -2192.46}, {eur, 48.45}}, {{usd, -2192.9}, {eur, 49.57}}},
        {"2026-01-01", {{usd, -2192.46}, {eur, 48.45}}, {{usd, -2192.9}, {eur, 49.57}}},
    };
    // Figures the file has not worked out yet, then worked out, then forgotten again by a rate.
    for (int state = 0; state < 3; ++state) {
        if (state == 1)
            bank_line_figures::refresh(db());
        // Added after the figures were worked out, so those that depend on it have to be given up
        // or reckoned anew. Report dates before 1 May must not change.
        if (state == 2)
            book.add_rate("USD", "2025-05-01", 0.7911);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.date) + " state " + std::to_string(state));
            const QString date = QString::fromLatin1(c.date);
            const FxRevaluations actual = db().calculate_unrealized_fx_adjustments(date);
            const FxRevaluations expected = revaluations_line_by_line(db(), date);
            const Listed& listed = state == 2 ? c.after : c.before;
            // Both sizes are asserted before the loop, which indexes the two lists and the table
            // together.
            ASSERT_EQ(actual.size(), static_cast<size_t>(listed.size()));
            ASSERT_EQ(actual.size(), expected.size());
            for (size_t i = 0; i < actual.size(); ++i) {
                EXPECT_EQ(actual[i].coa_code, expected[i].coa_code);
                EXPECT_EQ(actual[i].account_name, expected[i].account_name);
                EXPECT_EQ(actual[i].currency, expected[i].currency);
                EXPECT_DOUBLE_EQ(actual[i].adjustment, expected[i].adjustment);
                EXPECT_DOUBLE_EQ(actual[i].balance_in_default, expected[i].balance_in_default);
                // A sum added in another order can differ in its last bits, so the unrounded
                // balances get a tolerance, while the rounded adjustment is compared as an exact
                // figure.
                EXPECT_NEAR(actual[i].foreign_balance, expected[i].foreign_balance, 1e-9);
                EXPECT_NEAR(actual[i].balance_at_report_rate, expected[i].balance_at_report_rate, 1e-9);
                EXPECT_EQ(actual[i].coa_code, listed[static_cast<int>(i)].first);
                EXPECT_DOUBLE_EQ(actual[i].adjustment, listed[static_cast<int>(i)].second);
            }
        }
    }
}

// Revenue is credits less debits and expenses are debits less credits, each with its sign kept:
// sales of 1000 against refunds of 1200 give a revenue of -200, not an expense. Account 2044
// counts among the expenses on whichever side its balance falls, and taxation is kept apart from
// them, so 100 of sales less 19 of tax is 81.
TEST_F(LedgerTest, NetIncomeIsTheSignedSumOfEveryProfitAndLossAccount)
{
    struct Case {
        const char* name;
        QVector<Line> lines;
        double net;
        double revenue;
        double expenses;
        double taxation;
    };
    const QString cash = LedgerBook::current_account();
    const Case cases[] = {
        {"a refund on income lowers the revenue",
         {{LedgerBook::sales(), 1200.0, 1000.0}, {cash, 0.0, 200.0}}, -200.0, -200.0, 0.0, 0.0},
        {"a rebate on an expense lowers the expenses",
         {{LedgerBook::rent(), 10.0, 60.0}, {cash, 50.0, 0.0}}, 50.0, 0.0, -50.0, 0.0},
        {"income and expenses",
         {{LedgerBook::sales(), 0.0, 1000.0}, {LedgerBook::purchases(), 300.0, 0.0}, {LedgerBook::rent(), 100.0, 0.0},
          {cash, 600.0, 0.0}},
         600.0, 1000.0, 400.0, 0.0},
        {"a refund on one income account against sales on another",
         {{LedgerBook::sales(), 0.0, 1000.0}, {LedgerBook::other_income(), 300.0, 0.0}, {cash, 700.0, 0.0}},
         700.0, 700.0, 0.0, 0.0},
        {"2044 with a net debit is an expense",
         {{LedgerBook::fx(), 50.0, 0.0}, {cash, 0.0, 50.0}}, -50.0, 0.0, 50.0, 0.0},
        {"2044 with a net credit lowers the expenses", {{LedgerBook::fx(), 0.0, 50.0}, {cash, 50.0, 0.0}}, 50.0, 0.0,
         -50.0, 0.0},
        {"taxation is deducted apart from expenses",
         {{LedgerBook::sales(), 0.0, 100.0}, {LedgerBook::corporation_tax(), 19.0, 0.0}, {cash, 81.0, 0.0}},
         81.0, 100.0, 0.0, 19.0},
        {"a tax refund raises the profit", {{LedgerBook::corporation_tax(), 0.0, 12.0}, {cash, 12.0, 0.0}}, 12.0, 0.0,
         0.0, -12.0},
        {"balance-sheet accounts do not count", {{cash, 10.0, 0.0}, {LedgerBook::debtors(), 0.0, 10.0}}, 0.0, 0.0, 0.0,
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerBook fresh;
        fresh.add_journal(kDay, c.lines);
        const NetIncome result = fresh.db().calculate_net_income("2025-01-01", "2025-12-31");
        EXPECT_DOUBLE_EQ(result.net_income, c.net);
        EXPECT_DOUBLE_EQ(result.total_revenue, c.revenue);
        EXPECT_DOUBLE_EQ(result.total_expenses, c.expenses);
        EXPECT_DOUBLE_EQ(result.taxation, c.taxation);
        // Ties the four figures together: profit before tax less taxation must give the net
        // income, also when a refund makes the taxation negative.
        EXPECT_DOUBLE_EQ(result.profit_before_tax() - result.taxation, result.net_income);
        // The cumulative figure follows the same rule.
        EXPECT_DOUBLE_EQ(fresh.db().calculate_retained_earnings("2025-12-31"), c.net);
    }
}

TEST_F(LedgerTest, TheExchangeAccountIsAnExpenseWhereverItIsFiled)
{
    // Files 2044 under income in the chart. The code still decides over the category: its debit of
    // 30 is an expense, where following the chart would give a revenue of 70 and no expenses.
    book.db().execute("UPDATE chart_of_accounts SET category = 'Income' WHERE code = '2044'");
    book.add_journal(kDay, {{LedgerBook::fx(), 30.0, 0.0}, {LedgerBook::sales(), 0.0, 100.0},
                            {LedgerBook::current_account(), 70.0, 0.0}});
    const NetIncome result = db().calculate_net_income("2025-01-01", "2025-12-31");
    EXPECT_DOUBLE_EQ(result.total_revenue, 100.0);
    EXPECT_DOUBLE_EQ(result.total_expenses, 30.0);
    EXPECT_DOUBLE_EQ(result.net_income, 70.0);
}

TEST_F(LedgerTest, NetIncomeSumsOnlyProfitAccountsButReadsThemAsTheTrialBalanceDoes)
{
    // A padded code in the chart and on a line, a bank line on an expense, a covered receipt and
    // a closing journal without its flag: the net income's pass keeps only the profit accounts,
    // and must still agree with the rule applied to the whole trial balance.
    book.add_account(" 2100", "Padded", "Admin Expenses");
    // The profit is 100 of sales less 7 on the padded code and 40 of rent from the bank line, 53
    // in all. The receipt and its covered line touch balance-sheet accounts alone, and counting
    // the closing journal would bring the sales to nil.
    const qint64 bank = book.add_bank_account("Current", LedgerBook::current_account());
    book.add_journal(kDay, {{" 2100", 7.0, 0.0}, {LedgerBook::sales(), 0.0, 100.0}, {LedgerBook::debtors(), 93.0, 0.0}});
    book.add_bank_line(bank, kDay, -40.0, LedgerBook::rent(), "Rent");
    book.add_journal(kDay, {{LedgerBook::current_account(), 93.0, 0.0}, {LedgerBook::debtors(), 0.0, 93.0}},
                     "RCP-RCP-00001");
    book.add_bank_line(bank, kDay, 93.0, LedgerBook::debtors(), "Receipt RCP-00001");
    book.add_journal("2025-12-31", {{LedgerBook::sales(), 100.0, 0.0}, {LedgerBook::income_summary(), 0.0, 100.0}},
                     "YEAR-END-CLOSING");

    const NetIncome result = db().calculate_net_income("2025-01-01", "2025-12-31");
    LedgerEngine engine(db());
    // Applies the same rule to the complete trial balance, with closing journals left out, as a
    // check on the narrower reading.
    const NetIncome whole = engine.net_income_of(engine.get_trial_balance("2025-01-01", "2025-12-31", true, true));
    EXPECT_DOUBLE_EQ(result.net_income, 53.0);
    EXPECT_DOUBLE_EQ(result.total_revenue, 100.0);
    EXPECT_DOUBLE_EQ(result.total_expenses, 47.0);
    EXPECT_DOUBLE_EQ(whole.net_income, result.net_income);
    EXPECT_DOUBLE_EQ(db().calculate_retained_earnings("2025-12-31"), 53.0);
}

// Switching an account off must not alter past profit. The exchange gain of 50 lowers the expenses
// and adds to the 100 of sales, giving 150, and this stays so after each of the two accounts is
// made inactive.
TEST_F(LedgerTest, InactiveAccountsStillCountInProfit)
{
    book.add_journal(kDay, {{LedgerBook::fx(), 0.0, 50.0}, {LedgerBook::sales(), 0.0, 100.0},
                            {LedgerBook::current_account(), 150.0, 0.0}});
    book.set_account_active(LedgerBook::fx(), false);
    EXPECT_DOUBLE_EQ(db().calculate_net_income("2025-01-01", "2025-12-31").net_income, 150.0);
    book.set_account_active(LedgerBook::sales(), false);
    const NetIncome income = db().calculate_net_income("2025-01-01", "2025-12-31");
    EXPECT_DOUBLE_EQ(income.net_income, 150.0);
    EXPECT_DOUBLE_EQ(income.total_revenue, 100.0);
    EXPECT_DOUBLE_EQ(db().calculate_retained_earnings("2025-12-31"), 150.0);
}

// The 30 of rent on 31 December is missing a day earlier and counted on the day itself, 100 - 30 =
// 70; the sale of 1 January is left out of both.
TEST_F(LedgerTest, RetainedEarningsIncludeTheDateItself)
{
    book.add_journal("2024-06-30", {{LedgerBook::sales(), 0.0, 100.0}, {LedgerBook::current_account(), 100.0, 0.0}});
    book.add_journal("2024-12-31", {{LedgerBook::rent(), 30.0, 0.0}, {LedgerBook::current_account(), 0.0, 30.0}});
    book.add_journal("2025-01-01", {{LedgerBook::sales(), 0.0, 5.0}, {LedgerBook::current_account(), 5.0, 0.0}});
    EXPECT_DOUBLE_EQ(db().calculate_retained_earnings("2024-12-30"), 100.0);
    EXPECT_DOUBLE_EQ(db().calculate_retained_earnings("2024-12-31"), 70.0);
}

// One sign is enough. 5550 counts by its type although its hyphenated name, shared with 5540, does
// not match; 05500 counts by its code despite a leading zero and a name that says nothing; 5510
// and 6020 match by name whatever the letter case or number of blanks.
TEST_F(LedgerTest, ControlAccountsAreKnownByTypeCodeOrName)
{
    book.add_account("5510", "TRADE  CREDITORS", "Current Assets");
    book.add_account("5520", "Sales Ledger", "Current Assets");
    book.add_account("5530", "Stock Control", "Current Assets");
    book.add_account("5540", "Trade-Debtors", "Current Assets");
    book.add_account("5550", "Trade-Debtors", "Current Assets", true, "Asset (Control)");
    book.add_account("05500", "Anything", "Current Assets");
    book.add_account("5000", "Bank Control", "Bank & Cash");
    book.add_account("6010", "Accruals", "Current Liabilities");
    book.add_account("6020", "Purchase   ledger", "Current Liabilities");
    const struct {
        const char* code;
        bool control;
    } cases[] = {
        {"5500", true},  {"5510", true},  {"5520", true}, {"5530", true}, {"5540", false},
        {"5550", true},  {"05500", true}, {"6000", true}, {"6010", false}, {"6020", true},
        {"1000", false}, {"9999", false}, {"", false},    {"5000", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db().is_control_account(c.code), c.control) << c.code;
    book.remove_account(LedgerBook::creditors());
    // The code by itself is not enough: once its row is gone from the chart, 6000 is no control
    // account.
    EXPECT_FALSE(db().is_control_account("6000"));
}

TEST_F(LedgerTest, SharedAccountLookupsFollowTheChartOrder)
{
    EXPECT_EQ(find_debtors_account(db()), LedgerBook::debtors());
    EXPECT_EQ(find_creditors_account(db()), LedgerBook::creditors());
    EXPECT_EQ(find_fx_account(db()), LedgerBook::fx());
    EXPECT_EQ(db().get_retained_earnings_account(), LedgerBook::retained_earnings());

    LedgerBook other;
    // With an empty chart the debtors lookup has no fallback and gives an empty code, while the
    // exchange and retained earnings lookups fall back to 2044 and 7001. Accounts added later
    // under a fitting name take precedence over those fallbacks.
    other.db().execute("DELETE FROM chart_of_accounts");
    EXPECT_EQ(find_debtors_account(other.db()), QString());
    EXPECT_EQ(find_fx_account(other.db()), QString("2044"));
    EXPECT_EQ(other.db().get_retained_earnings_account(), QString("7001"));
    other.add_account("6100", "accounts payable", "Current Liabilities");
    other.add_account("2300", "FX differences", "Admin Expenses");
    other.add_account("7300", "Retained earnings b/f", "Equity and Reserves");
    // Added after 7300 but chosen before it, so the order of codes decides and not the order of
    // entry.
    other.add_account("7200", "Retained Earnings reserve", "Equity and Reserves");
    EXPECT_EQ(find_creditors_account(other.db()), QString("6100"));
    EXPECT_EQ(find_fx_account(other.db()), QString("2300"));
    EXPECT_EQ(other.db().get_retained_earnings_account(), QString("7200"));
}

// Generated books without one-sided lines: every bank account has a chart code and every bank
// line a nominal code. Debits must equal credits.
TEST(LedgerProperty, TrialBalanceOfAGeneratedBookBalances)
{
    // Fixed seeds make each book repeatable, and the trace names the seed whose book fails.
    for (quint32 seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        LedgerBook book;
        const QStringList codes = {LedgerBook::sales(),   LedgerBook::other_income(), LedgerBook::purchases(),
                                   LedgerBook::rent(),    LedgerBook::fx(),           LedgerBook::bank_charges(),
                                   LedgerBook::debtors(), LedgerBook::creditors(),    LedgerBook::transfers()};
        const QVector<qint64> banks = {
            book.add_bank_account("Current", LedgerBook::current_account()),
            book.add_bank_account("Dollars", LedgerBook::dollar_account(), "USD"),
            book.add_bank_account("Euros", LedgerBook::savings_account(), "EUR"),
        };
        const QStringList bank_codes = {LedgerBook::current_account(), LedgerBook::dollar_account(),
                                        LedgerBook::savings_account()};
        TransactionScope scope(book.db());  // one commit for the whole book
        // The bound is exclusive, so days run from 1 January to 31 December 2025, and amounts from
        // 0.01 to 19999.99.
        auto day = [&random] { return QDate(2025, 1, 1).addDays(random.bounded(365)).toString("yyyy-MM-dd"); };
        auto money = [&random] { return random.bounded(1, 2000000) / 100.0; };
        // Rates start on 1 January and follow every 12 days up to 15 December, so no bank line
        // falls before the first one and goes unconverted.
        for (int i = 0; i < 30; ++i) {
            const QString rate_day = QDate(2025, 1, 1).addDays(i * 12).toString("yyyy-MM-dd");
            book.add_rate("USD", rate_day, 0.5 + random.bounded(1000) / 1000.0);
            book.add_rate("EUR", rate_day, 0.5 + random.bounded(1000) / 1000.0);
        }
        for (int i = 0; i < 60; ++i) {
            const double a = money(), b = money();
            const int which = random.bounded(bank_codes.size());
            // About a third of the journals look like receipts. Their numbers lie between 0 and
            // 59, the same range the bank line descriptions draw from, so some lines can be
            // covered and others not.
            const QString reference = random.bounded(3) == 0 ? QString("RCP-RCP-%1").arg(i, 5, 10, QChar('0'))
                                                             : QString("JNL-%1").arg(i);
            // The debit is a + b against credits of a and b, so each journal balances by itself
            // and a difference in the total points to the bank lines or the selection.
            book.add_journal(day(), {{codes[random.bounded(codes.size())], a + b, 0.0},
                                     {bank_codes[which], 0.0, a},
                                     {codes[random.bounded(codes.size())], 0.0, b}},
                             reference);
        }
        const QStringList descriptions = {"Receipt RCP-%1 - Invoice INV-1", "Payment to staff", "Bank charge",
                                          "Receipt from customer", "Payment PAY-%1"};
        for (int i = 0; i < 200; ++i) {
            const double amount = random.bounded(2) ? money() : -money();
            // Descriptions without a place marker come back unchanged from arg(), so they serve as
            // lines without a document number.
            book.add_bank_line(banks[random.bounded(banks.size())], day(), amount, codes[random.bounded(codes.size())],
                               descriptions[random.bounded(descriptions.size())].arg(random.bounded(60), 5, 10, QChar('0')));
        }
        // The scope would otherwise roll the book back when it ends.
        scope.commit();
        // Two periods and one cumulative reading, whose empty from date is ignored. A line that
        // lost one of its two sides at a boundary or through the exclusion would show as a
        // difference.
        for (const auto& [from, to, period] :
             {std::make_tuple("2025-01-01", "2025-12-31", true), std::make_tuple("2025-04-01", "2025-06-30", true),
              std::make_tuple("", "2025-09-30", false)}) {
            double debit = 0.0, credit = 0.0;
            const TrialBalance tb = book.db().get_trial_balance(from, to, period);
            for (const TrialBalanceEntry& entry : tb) {
                debit += entry.debit;
                credit += entry.credit;
            }
            // An empty trial balance would balance too, so the sum must be above zero for the next
            // check to mean anything.
            EXPECT_GT(debit, 0.0);
            EXPECT_NEAR(debit, credit, 0.005) << from << " " << to;
        }
    }
}

}  // namespace
