// The engine's operations for the reports against its present ones: several trial balances in
// one pass, the net income of a trial balance already made, and the posting stream with and
// without an account.
#include "support/fixtures.h"
#include "support/generated_book.h"
#include "support/ledger_book.h"

#include "ledger/ledger.h"
#include "ledger/sliced_trial_balances.h"
#include "storage/database.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::GeneratedBookCodes;
using testing_support::GeneratedBookShape;
using testing_support::LedgerBook;
using testing_support::TempDatabase;
using Line = LedgerBook::Line;

namespace {

// Compares two trial balances account by account. The account lists have to agree first, since
// value() on a missing account would answer with an empty row, and a lost account with zero totals
// would pass unseen.
void expect_same(const TrialBalance& got, const TrialBalance& expected, const std::string& what)
{
    // ASSERT_EQ leaves this helper only; the calling test goes on to its next comparison.
    ASSERT_EQ(got.keys(), expected.keys()) << what;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // The tolerance is relative above 1 and absolute below it: a debit of 5,000,000 may differ
        // by 0.005, a debit of 0.20 by 1e-9. Sums added in another order can differ in their last
        // bits, which this allows for.
        EXPECT_NEAR(got.value(it.key()).debit, it->debit, 1e-9 * std::max(1.0, std::fabs(it->debit)))
            << what << " " << it.key().toStdString();
        EXPECT_NEAR(got.value(it.key()).credit, it->credit, 1e-9 * std::max(1.0, std::fabs(it->credit)))
            << what << " " << it.key().toStdString();
    }
}

// GoogleTest builds a new fixture for each test, so every test here gets its own generated book
// and may add rows without disturbing the others.
class LedgerWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The size matters to the tests below: the compact postings test needs more than 1000
        // postings between February and November 2024.
        GeneratedBookShape shape;
        shape.journals = 1200;
        shape.bank_lines = 600;
        testing_support::generate_book(db(), shape);
        // A padded code beside the plain one, and a journal dated long before it was entered.
        db().execute("INSERT INTO chart_of_accounts (code, name, category) VALUES (' 1000', 'Padded sales', 'Income')");
        // Inserted after the generated journals but dated in February 2024, so insertion order and
        // date order disagree for this row.
        const qint64 id = db().execute_return_id("INSERT INTO journal_entries (entry_date, reference, description) "
                                                 "VALUES ('2024-02-10', 'JNL-LATE', 'Late entry')");
        // The id is bound twice, once for each row. The two lines balance at 75.5, and the second
        // has a NULL description, so readers of the book meet both cases.
        db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit, description) "
                     "VALUES (?, ' 1000', 0, 75.5, 'Padded line'), (?, '5010', 75.5, 0, NULL)",
                     {id, id});
    }
    DatabaseService& db() { return temp.db(); }

    TempDatabase temp;
};

// The results must come back in the order of the windows, since each is compared by position with
// a separate get_trial_balance call for the same dates and flags.
TEST_F(LedgerWindowsTest, SeveralTrialBalancesInOnePassAreEachTheirOwn)
{
    LedgerEngine engine(db());
    // The fields are from, to, period_balances_only and exclude_year_end_closing. The years 2024
    // and 2025 each appear twice with a different period flag, and February 2024 lies inside the
    // year windows, so one posting has to be counted in several windows at once.
    const std::vector<TrialBalanceWindow> windows = {
        {"2025-01-01", "2025-12-31", true, false},  {"2024-01-01", "2024-12-31", true, true},
        {"2025-01-01", "2025-12-31", false, false}, {"2024-01-01", "2024-12-31", false, true},
        {"2024-02-01", "2024-02-29", true, false},  {"2030-01-01", "2030-12-31", true, false},
    };
    const std::vector<TrialBalance> together = engine.get_trial_balances(windows);
    // Stops the test before together[i] could be read past its end.
    ASSERT_EQ(together.size(), windows.size());
    for (size_t i = 0; i < windows.size(); ++i) {
        const TrialBalanceWindow& w = windows[i];
        expect_same(together[i],
                    engine.get_trial_balance(w.from_date, w.to_date, w.period_balances_only, w.exclude_year_end_closing),
                    QString(w.from_date + " " + w.to_date).toStdString());
    }
    EXPECT_TRUE(engine.get_trial_balances({}).empty());
}

// Takes the one-pass result as the reference and requires the same balances however the days are
// divided. The rows are committed before the comparison, because an open transaction rules slices
// out.
TEST_F(LedgerWindowsTest, TrialBalancesReadInSlicesOfDaysAreThoseOfOnePass)
{
    // A closing journal, one stored without its flag, and a journal on every day of 2024 whose
    // date carries a time: wherever a slice ends, each day's rows stay in one slice.
    for (const auto& [reference, flag] : {std::pair<const char*, int>{"YEAR-END-CLOSING", 1}, {"YEAR-END-CLOSING", 0}}) {
        // Both journals carry the closing reference but differ in is_year_end, so windows that
        // exclude closings and windows that keep them meet both forms.
        const qint64 closing = db().execute_return_id(
            "INSERT INTO journal_entries (entry_date, reference, is_year_end) VALUES ('2024-12-31', ?, ?)",
            {QString::fromLatin1(reference), flag});
        db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                     "VALUES (?, '1000', 500, 0), (?, '7001', 0, 500)", {closing, closing});
    }
    // One transaction holds the 366 daily journals of the leap year 2024 and their 732 lines.
    TransactionScope scope(db());
    for (QDate day(2024, 1, 1); day.year() == 2024; day = day.addDays(1)) {
        // As text, '2024-02-29 10:00' sorts after '2024-02-29' and before '2024-03-01'. A slice
        // boundary that compared the plain day with the stored text could lose such a row or count
        // it twice.
        const qint64 journal = db().execute_return_id(
            "INSERT INTO journal_entries (entry_date, reference) VALUES (?, 'TIMED')",
            {QString(day.toString("yyyy-MM-dd") + " 10:00")});
        // 1.25 has an exact binary form, so these lines add no rounding of their own: over the
        // year they come to 366 * 1.25 = 457.5 on each side.
        db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                     "VALUES (?, '2000', 1.25, 0), (?, '5010', 0, 1.25)", {journal, journal});
    }
    // Has to come before the sliced reads below, which would otherwise fall back to one pass and
    // compare it with itself.
    scope.commit();
    // Besides whole years there are windows with a null from date, which are cumulative, a window
    // of a single day, and one whose end lies before its start. Slicing must not change the answer
    // for any of them.
    const std::vector<TrialBalanceWindow> windows = {
        {"2025-01-01", "2025-12-31", true, true},   {"2024-01-01", "2024-12-31", true, true},
        {QString(), "2025-12-31", false, false},    {QString(), "2025-06-30", false, true},
        {"2024-02-29", "2024-02-29", true, false},  {"2025-12-31", "2025-06-30", true, false},
    };
    const std::vector<TrialBalance> one_pass = LedgerEngine(db()).get_trial_balances(windows);
    // Guards against a comparison of empty results: the cumulative window up to the end of 2025
    // must hold something.
    ASSERT_FALSE(one_pass[2].isEmpty());
    // Different slice counts put the boundaries on different days, so a row mishandled at a
    // boundary has several chances to show.
    for (const int slices : {2, 3, 4}) {
        const std::vector<TrialBalance> sliced = get_trial_balances_in_slices(db(), windows, slices);
        ASSERT_EQ(sliced.size(), windows.size());
        for (size_t i = 0; i < windows.size(); ++i)
            expect_same(sliced[i], one_pass[i], std::to_string(slices) + " slices, window " + std::to_string(i));
    }
    // A small book is read in one pass when nothing asks for slices.
    expect_same(get_trial_balances_in_slices(db(), windows)[2], one_pass[2], "by size");

    // Writes not yet committed are seen by one pass only: inside a transaction there are no slices.
    TransactionScope open(db());
    // Dated inside window 2, which runs from the beginning to 2025-12-31, and left uncommitted
    // while the balances are read.
    const qint64 journal = db().execute_return_id(
        "INSERT INTO journal_entries (entry_date, reference) VALUES ('2025-05-05', 'OPEN')");
    db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                 "VALUES (?, '2000', 999, 0), (?, '5010', 0, 999)", {journal, journal});
    // Three slices are asked for, yet the uncommitted 999 must be in the result. one_pass was read
    // before this journal existed, so the debit of 2000 has to be exactly that much higher.
    EXPECT_NEAR(get_trial_balances_in_slices(db(), windows, 3)[2].value("2000").debit,
                one_pass[2].value("2000").debit + 999, 1e-6);
}

// Checks the bulk balances against one get_account_balance call per code, then the bulk call
// limited to a few codes against the unlimited one.
TEST_F(LedgerWindowsTest, EveryAccountsBalanceAtOnceIsEachAccountsOwnBalance)
{
    // A receipt line covered on the bank only: its nominal side still counts on the nominal code.
    const qint64 journal = db().execute_return_id("INSERT INTO journal_entries (entry_date, reference) "
                                                  "VALUES ('2025-03-03', 'RCP-RCP-09999')");
    // The journal of the receipt debits the bank code 5010 and credits 1100 with 40.
    db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                 "VALUES (?, '5010', 40, 0), (?, '1100', 0, 40)", {journal, journal});
    // The bank line repeats the receipt's day, amount and number but names nominal code 5500,
    // while the journal used 1100. The mismatch is what separates the bank side from the nominal
    // side. The SELECT supplies the id of the bank account kept on 5010.
    db().execute("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, nominal_code) "
                 "SELECT id, '2025-03-03', 'Receipt RCP-09999 - Invoice INV-1', 40, '5500' FROM bank_accounts "
                 "WHERE coa_code = '5010'");
    LedgerEngine engine(db());
    QStringList codes;
    for (const Record& row : db().query("SELECT code FROM chart_of_accounts"))
        codes << row.value("code").toString();
    // An extra code beside those read from the chart. value() on the hash gives 0.0 for an absent
    // code, so the single call has to answer 0 for it as well if the bulk call leaves it out.
    codes << "9999";
    struct Case {
        QString date;
        bool exclude_closing;
        bool bank_side;
    };
    // The first date lies after the receipt and counts it, the second lies before it and tests the
    // closing exclusion at year end, and the third is the receipt's own day with the bank side
    // switched off.
    for (const Case& c : {Case{"2025-06-30", false, true}, Case{"2024-12-31", true, true}, Case{"2025-03-03", false, false}}) {
        const QHash<QString, double> all = engine.get_account_balances(c.date, c.exclude_closing, true, c.bank_side);
        for (const QString& code : codes)
            EXPECT_NEAR(all.value(code), engine.get_account_balance(code, c.date, c.exclude_closing, true, c.bank_side), 1e-9)
                << code.toStdString() << " " << c.date.toStdString();
        // Asked for a few codes only (the receipt's bank and nominal codes among them): the same
        // balances, and no others.
        const QStringList few = {"5010", "5500", "1100", " 1000", "9999"};
        // ' 1000' is asked for with its leading blank while the plain '1000' is not, so the filter
        // has to handle the code as it is stored.
        const QHash<QString, double> some = engine.get_account_balances(c.date, c.exclude_closing, true, c.bank_side, few);
        for (const QString& code : few)
            EXPECT_NEAR(some.value(code), all.value(code), 1e-9) << code.toStdString() << " " << c.date.toStdString();
        // value() cannot reveal surplus entries, so the keys are checked as well: a code that was
        // not asked for must not appear.
        for (const QString& code : some.keys())
            EXPECT_TRUE(few.contains(code)) << code.toStdString();
    }
}

// EXPECT_EQ on doubles asks for identical values, not near ones. Both routes therefore have to add
// the same amounts in a way that rounds alike.
TEST_F(LedgerWindowsTest, NetIncomeOfATrialBalanceIsTheNetIncomeOfItsPeriod)
{
    LedgerEngine engine(db());
    for (const auto& [from, to] : {std::make_pair("2024-01-01", "2024-12-31"), std::make_pair("2025-04-01", "2025-06-30")}) {
        const NetIncome direct = engine.calculate_net_income(from, to);
        // The two true flags limit the trial balance to the period and leave out year-end
        // closings. A trial balance made with other flags would not describe the same income.
        const NetIncome of_tb = engine.net_income_of(engine.get_trial_balance(from, to, true, true));
        EXPECT_EQ(of_tb.net_income, direct.net_income) << from;
        EXPECT_EQ(of_tb.total_revenue, direct.total_revenue) << from;
        EXPECT_EQ(of_tb.total_expenses, direct.total_expenses) << from;
    }
}

// Filters the whole stream by hand and requires the stream of one account to match it posting by
// posting, order included.
TEST_F(LedgerWindowsTest, StreamOfAnAccountIsTheAccountsPartOfTheWholeStream)
{
    LedgerEngine engine(db());
    const QString from = "2024-01-01", to = "2024-12-31";
    std::vector<LedgerPosting> all;
    engine.for_each_posting(from, to, {}, [&all](const LedgerPosting& p) { all.push_back(p); });
    // A second, independent check: the postings of an account must add up to its balance here.
    const TrialBalance tb = engine.get_trial_balance(from, to);
    for (const QString& code : {GeneratedBookCodes::pound_bank(), GeneratedBookCodes::dollar_bank(), QString("5500"),
                                QString("6000"), QString("1000"), QString("2044"), QString("5001")}) {
        SCOPED_TRACE(code.toStdString());
        PostingStreamOptions options;
        options.account_code = code;
        std::vector<LedgerPosting> own;
        engine.for_each_posting(from, to, options, [&own](const LedgerPosting& p) { own.push_back(p); });
        std::vector<LedgerPosting> expected;
        for (const LedgerPosting& p : all) {
            // The code is trimmed, so the line that SetUp stored under ' 1000' in February 2024
            // belongs to '1000'. A stream that compared the raw code would come out one posting
            // short.
            if (p.account_code.trimmed() == code)
                expected.push_back(p);
        }
        // Both vectors are indexed together below, so a difference in length has to end the test
        // here.
        ASSERT_EQ(own.size(), expected.size());
        double debit = 0.0, credit = 0.0;
        for (size_t i = 0; i < own.size(); ++i) {
            EXPECT_EQ(own[i].source, expected[i].source) << i;
            EXPECT_EQ(own[i].source_id, expected[i].source_id) << i;
            EXPECT_EQ(own[i].line_id, expected[i].line_id) << i;
            EXPECT_EQ(own[i].account_code, expected[i].account_code) << i;
            EXPECT_EQ(own[i].date, expected[i].date) << i;
            EXPECT_EQ(own[i].description, expected[i].description) << i;
            EXPECT_EQ(own[i].reference, expected[i].reference) << i;
            EXPECT_DOUBLE_EQ(own[i].debit, expected[i].debit) << i;
            EXPECT_DOUBLE_EQ(own[i].credit, expected[i].credit) << i;
            debit += own[i].debit;
            credit += own[i].credit;
        }
        // Ties the stream to the trial balance: debits less credits of the account's own postings
        // give its balance, within the rounding of a long sum.
        EXPECT_NEAR(debit - credit, tb.value(code).balance(), 1e-6);
    }
}

// The general ledger's one pass: the period's postings as numbers are the stream's postings, and
// its trial balances are each get_trial_balance's.
TEST_F(LedgerWindowsTest, CompactPostingsAreTheStreamsPostingsBesideTheirTrialBalances)
{
    LedgerEngine engine(db());
    for (const bool exclude_closing : {false, true}) {
        SCOPED_TRACE(exclude_closing);
        const QString from = "2024-02-01", to = "2024-11-30";
        // The first argument is the window whose postings are wanted, the second the list of trial
        // balances to make beside them. Both of those are cumulative, one up to the day before
        // From and one up to To.
        const CompactPostings compact = engine.get_compact_postings(
            {from, to, true, exclude_closing}, {{QString(), "2024-01-31", false, false}, {QString(), to, false, false}});
        // From lies after 2024-01-31 here. With the period flag false the result must still equal
        // that of the window without a from date.
        expect_same(compact.trial_balances.at(0), engine.get_trial_balance(from, "2024-01-31", false), "before From");
        expect_same(compact.trial_balances.at(1), engine.get_trial_balance(from, to, false), "at To");

        PostingStreamOptions options;
        options.exclude_year_end_closing = exclude_closing;
        QStringList expected;
        engine.for_each_posting(from, to, options, [&expected](const LedgerPosting& p) {
            // Each posting becomes one line of text so that whole lists can be compared. Seventeen
            // significant digits are enough to tell any two doubles apart, so equal text means
            // equal amounts: 0.1 is written as 0.10000000000000001.
            expected << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                            .arg(p.source, QString::number(p.source_id), QString::number(p.line_id), p.account_code,
                                 p.date, QString::number(p.debit, 'g', 17), QString::number(p.credit, 'g', 17));
        });
        QStringList got;
        for (const CompactPosting& p : compact.postings) {
            // Turns the enum back into the source names that the stream uses, so that both lists
            // are spelled alike.
            const QString source = p.source == CompactPosting::Source::Journal ? "journal"
                                   : p.source == CompactPosting::Source::Bank  ? "bank"
                                                                               : "bank_nominal";
            // A compact posting holds numbers in place of texts: account is an index into
            // account_codes, and day is a key into day_text.
            got << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(source, QString::number(p.source_id), QString::number(p.line_id),
                            compact.account_codes.at(static_cast<size_t>(p.account)), compact.day_text.value(p.day),
                            QString::number(p.debit, 'g', 17), QString::number(p.credit, 'g', 17));
        }
        // Sorting removes the order from the comparison but keeps duplicates, so a posting
        // delivered twice still fails.
        expected.sort();
        got.sort();
        // Without this, two empty lists would count as agreement.
        EXPECT_GT(expected.size(), 1000);
        EXPECT_EQ(got, expected);
    }
}

// The bank cards' trial balance of a few accounts, read through their own rows, is those
// accounts' part of the whole one: lines stored with blanks around a code included, and a code
// without any line absent.
TEST_F(LedgerWindowsTest, TrialBalanceOfAFewAccountsIsTheirPartOfTheWholeOne)
{
    // Two trailing blanks here complement the leading blank of the ' 1000' line from SetUp.
    const QString padded = GeneratedBookCodes::pound_bank() + "  ";
    db().execute("INSERT INTO chart_of_accounts (code, name, category) VALUES (?, 'Padded bank', 'Bank & Cash')",
                 {padded});
    const qint64 id = db().execute_return_id("INSERT INTO journal_entries (entry_date, reference, description) "
                                             "VALUES ('2025-03-03', 'JNL-PAD', 'Padded bank')");
    // The other side goes to 6000, which is not among the codes asked for, so the 12.25 must show
    // on the bank account alone.
    db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                 "VALUES (?, ?, 12.25, 0), (?, '6000', 0, 12.25)",
                 {id, padded, id});
    LedgerEngine engine(db());
    const QSet<QString> codes = {GeneratedBookCodes::pound_bank(), GeneratedBookCodes::dollar_bank(), "1000", "5490",
                                 "9999"};
    for (const bool cumulative : {true, false}) {
        SCOPED_TRACE(cumulative);
        // The third argument asks for the period's balances only, hence the negated flag; the same
        // value goes to the partial call below.
        const TrialBalance whole = engine.get_trial_balance("2025-01-01", "2025-12-31", !cumulative);
        TrialBalance expected;
        for (auto it = whole.cbegin(); it != whole.cend(); ++it) {
            if (codes.contains(it.key()))
                expected.insert(it.key(), it.value());
        }
        // Proves that the filtered expectation is not empty before anything is compared with it.
        EXPECT_TRUE(expected.contains(GeneratedBookCodes::dollar_bank()));
        expect_same(engine.get_trial_balance_of(codes, "2025-01-01", "2025-12-31", !cumulative), expected,
                    cumulative ? "cumulative" : "the year");
    }
}

// Uses a small handmade book, so that each posting can be listed by hand together with its
// position in the stream.
TEST(LedgerStream, PostingsCarryTheirJournalsReferenceAndTheirOwnDescription)
{
    LedgerBook book;
    const qint64 bank = book.add_bank_account("Current", LedgerBook::current_account());
    // One line has a description of its own and the other has none. The stream must leave the
    // second blank and must not fill in the reference.
    const qint64 journal = book.add_journal("2025-03-10",
                                            {{LedgerBook::debtors(), 0.0, 40.0, "Paid in full"},
                                             {LedgerBook::current_account(), 40.0, 0.0}},
                                            "RCP-RCP-00001", "Receipt RCP-00001");
    // Covered by the receipt's journal: no postings of its own.
    book.add_bank_line(bank, "2025-03-10", 40.0, LedgerBook::debtors(), "Receipt RCP-00001 - Invoice INV-00001");
    // No journal names this line, so it yields two postings: one on the bank's code and one on the
    // sales code.
    const qint64 takings = book.add_bank_line(bank, "2025-03-11", 12.5, LedgerBook::sales(), "Takings");
    // Flagged as a year-end closing. It lies inside the range read below, yet default options must
    // leave it out.
    book.add_journal("2025-12-31", {{LedgerBook::sales(), 12.5, 0.0}, {LedgerBook::income_summary(), 0.0, 12.5}},
                     "YEAR-END-CLOSING", "Closing", true);

    std::vector<LedgerPosting> postings;
    LedgerEngine(book.db()).for_each_posting("2025-01-01", "2025-12-31", {},
                                             [&postings](const LedgerPosting& p) { postings.push_back(p); });
    // Two postings from the receipt's journal and two from the takings make 4; the covered bank
    // line and the closing journal add nothing.
    ASSERT_EQ(postings.size(), 4u);
    // The order is part of the expectation: journal lines first, in the order they were added,
    // then the bank posting and its nominal counterpart.
    const struct {
        const char* source;
        qint64 source_id;
        const char* code;
        const char* description;
        const char* reference;
    } expected[] = {
        {"journal", journal, "5500", "Paid in full", "RCP-RCP-00001"},
        {"journal", journal, "5010", "", "RCP-RCP-00001"},
        {"bank", takings, "5010", "Takings", ""},
        {"bank_nominal", takings, "1000", "Takings", ""},
    };
    for (size_t i = 0; i < postings.size(); ++i) {
        EXPECT_EQ(postings[i].source, QString(expected[i].source)) << i;
        EXPECT_EQ(postings[i].source_id, expected[i].source_id) << i;
        EXPECT_EQ(postings[i].account_code, QString(expected[i].code)) << i;
        EXPECT_EQ(postings[i].description, QString(expected[i].description)) << i;
        EXPECT_EQ(postings[i].reference, QString(expected[i].reference)) << i;
    }
    // The engine's old list keeps showing the reference where a line has no description.
    EXPECT_EQ(book.db().get_gl_postings("2025-01-01", "2025-12-31")[1].description, QString("RCP-RCP-00001"));
}

}  // namespace
