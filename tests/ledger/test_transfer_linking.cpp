// The first opening of a book an older version kept links the transfers it wrote without their
// link, where the link is certain: a money-out line, a money-in line of another bank and a
// transfer's journal ("TRF-") of the same day and text whose figures on the two banks' codes are
// the lines' amounts at the day's rate, twins first with first; whatever else stays unlinked,
// however alone a line is on its day or whatever a rate stored since might explain, and the book
// is never read for links again. A link is followed only to the line's own transfer, a journal
// a transfer wrote, never one typed by hand.
#include "support/ledger_book.h"
#include "support/statement_count.h"

#include "ledger/transfer_linking.h"
#include "storage/database.h"
#include "storage/database_schema.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>

using testing_support::LedgerBook;

namespace {

const QString kDay = QStringLiteral("2025-03-10");
const QString kStoredAt = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Twin: a pound account on the current account's chart code.
enum Bank { Current, Savings, Dollars, Reserve, Uncoded, Twin };

struct OlderLine {
    Bank bank;
    double amount;
    const char* description = "Sweep";
    // Stored without a nominal code, as a transfer line may be.
    bool uncoded = false;
};

struct OlderJournal {
    QVector<LedgerBook::Line> lines;
    const char* description = "Sweep";
    const char* reference = "TRF-1";
    const char* date = "2025-03-10";
    // Typed on the journals page: its lines keep the texts given, where a transfer writes its own
    // on the banks' lines.
    bool by_hand = false;
};

// The journal's lines as written: a transfer's bank lines read "Transfer received from …" where
// they debit the bank and "Transfer to …" where they credit it.
QVector<LedgerBook::Line> as_written(const OlderJournal& journal)
{
    QVector<LedgerBook::Line> lines = journal.lines;
    const QStringList banks{LedgerBook::current_account(), LedgerBook::savings_account(), LedgerBook::dollar_account(),
                            QStringLiteral("5040")};
    for (LedgerBook::Line& line : lines) {
        if (!journal.by_hand && line.description.isNull() && banks.contains(line.account_code))
            line.description = line.debit > 0 ? QStringLiteral("Transfer received from Current")
                                              : QStringLiteral("Transfer to Savings");
    }
    return lines;
}

struct LinkCase {
    const char* name;
    QVector<OlderLine> lines;
    QVector<OlderJournal> journals;
    // The journal (its place in `journals`) each line ends up linked to; -1 for none.
    QVector<int> expected;
    // The dollar's rate stored for the day, as the book holds it when it is opened (0: only the
    // book's older rate of 0.79), stored before the journals were written or since.
    double day_rate = 0.0;
    bool rate_stored_since = false;
};

// A transfer of `amount` from the current account to savings as an older version posted it.
OlderJournal to_savings(double amount) { return {{{"5020", amount, 0}, {"5010", 0, amount}}}; }
// From the current account to dollars, valued at `into` in pounds.
OlderJournal to_dollars(double amount, double into) { return {{{"5030", into, 0}, {"5010", 0, amount}}}; }

const LinkCase kCases[] = {
    {"OneTransfer", {{Current, -100}, {Savings, 100}}, {to_savings(100)}, {0, 0}},
    {"TwinsFirstWithFirst",
     {{Current, -100}, {Savings, 100}, {Current, -100}, {Savings, 100}},
     {to_savings(100), to_savings(100)},
     {0, 0, 1, 1}},
    // The journal of the third values what arrived at what left, as an older version did: 117.00
    // dollars at 0.79 are not its 100.00, so nothing ties the one dollar line of the day and text
    // to it, and three current-account lines alike are more than the two journals that take them.
    {"TwinsBesideAThirdOutOfTheSameBank",
     {{Current, -100}, {Savings, 100}, {Current, -100}, {Savings, 100}, {Current, -100}, {Dollars, 117}},
     {to_savings(100), to_savings(100), to_dollars(100, 100)},
     {-1, -1, -1, -1, -1, -1}},
    {"AcrossCurrenciesEachFigureIsItsLineAtTheDaysRate",
     {{Current, -200}, {Dollars, 260}, {Current, -100}, {Dollars, 130}},
     {to_dollars(100, 102.70), to_dollars(200, 205.40)},
     {1, 1, 0, 0}},
    {"WithCharges",
     {{Current, -102.50}, {Savings, 100}},
     {{{{"5020", 100, 0}, {"3000", 2.50, 0}, {"5010", 0, 102.50}}}},
     {0, 0}},
    // 102.00 dollars at 0.79 leave as 80.58 pounds, charges of 2.00 as 1.58, and 80.00 pounds arrive.
    {"WithChargesFromAForeignBankAndAnExchangeGain",
     {{Dollars, -102}, {Current, 80}},
     {{{{"5010", 80, 0}, {"3000", 1.58, 0}, {"2044", 0, 1.00}, {"5030", 0, 80.58}}}},
     {0, 0}},
    {"IntoOneBankFromTwo",
     {{Savings, -100}, {Current, 100}, {Dollars, -130}, {Current, 100}},
     {{{{"5010", 100, 0}, {"5020", 0, 100}}}, {{{"5010", 100, 0}, {"5030", 0, 102.70}}}},
     {0, 0, 1, 1}},
    // 100.50 dollars with 0.50 of charges: what leaves is 79.79, the charges 0.40, so 79.39 arrives,
    // where the line alone is 79.40.
    {"BetweenTwoForeignBanksAPennyEitherWay",
     {{Dollars, -101}, {Reserve, 100.50}},
     {{{{"5040", 79.39, 0}, {"3000", 0.40, 0}, {"5030", 0, 79.79}}}},
     {0, 0}},
    {"AHomeCurrencyFigureAPennyOff",
     {{Current, -100}, {Savings, 100}},
     {{{{"5020", 99.99, 0}, {"3000", 0.01, 0}, {"5010", 0, 100}}}},
     {-1, -1}},
    {"ItsJournalGone", {{Current, -100}, {Savings, 100}}, {}, {-1, -1}},
    {"AThirdLineAlike", {{Current, -100}, {Savings, 100}, {Savings, 100}}, {to_savings(100)}, {-1, -1, -1}},
    {"TwoJournalsForOneTransfer", {{Current, -100}, {Savings, 100}}, {to_savings(100), to_savings(100)}, {-1, -1}},
    {"TwinsMissingAJournal",
     {{Current, -100}, {Savings, 100}, {Current, -100}, {Savings, 100}},
     {to_savings(100)},
     {-1, -1, -1, -1}},
    {"NoLineOfTheFigure", {{Current, -100}, {Savings, 90}, {Savings, 110}}, {to_savings(100)}, {-1, -1, -1}},
    {"AnotherText", {{Current, -100}, {Savings, 100}}, {{to_savings(100).lines, "Sweep 2"}}, {-1, -1}},
    {"AnotherDay", {{Current, -100}, {Savings, 100}}, {{to_savings(100).lines, "Sweep", "TRF-1", "2025-03-11"}}, {-1, -1}},
    {"BothMoneyOut", {{Current, -100}, {Savings, -100}}, {to_savings(100)}, {-1, -1}},
    {"ABankWithoutAChartCode", {{Current, -100}, {Uncoded, 100}}, {to_savings(100)}, {-1, -1}},
    // Only a journal a transfer wrote is one: a manual one of the day and text, of the lines' very
    // figures, is not.
    {"AManualJournalOfTheDayAndText",
     {{Current, -30}, {Savings, 30}},
     {{to_savings(30).lines, "Sweep", "MJ-2", "2025-03-10", true}},
     {-1, -1}},
    {"AManualJournalBesideLinesEnteredByHand",
     {{Current, -20}, {Savings, 30}},
     {{to_savings(500).lines, "Sweep", "MJ-1", "2025-03-10", true}},
     {-1, -1}},
    // A transfer's reference typed by hand, or one of its two texts, makes no transfer's journal.
    {"AManualJournalOfATransfersReference",
     {{Current, -30}, {Savings, 30}},
     {{to_savings(30).lines, "Sweep", "TRF-9", "2025-03-10", true}},
     {-1, -1}},
    {"AManualJournalOfATransfersReferenceAndOneOfItsTexts",
     {{Current, -30}, {Savings, 30}},
     {{{{"5020", 30, 0, "Savings"}, {"5010", 0, 30, "Transfer to Savings"}}, "Sweep", "TRF-9", "2025-03-10", true}},
     {-1, -1}},
    // Two transfers into dollars whose journals valued what arrived at what left: 120.00 and
    // 118.17 dollars at the day's 0.84 are 100.80 and 99.26, neither journal's figure.
    {"TwoOlderJournalsIntoDollarsValuedAtWhatLeft",
     {{Current, -100}, {Dollars, 120}, {Current, -101}, {Dollars, 118.17}},
     {to_dollars(100, 100), to_dollars(101, 101)},
     {-1, -1, -1, -1},
     0.84},
    // Out of dollars at 0.85 (85.00, 93.50, 102.00), the day's rate stored again as 0.94 since.
    {"ThreeOutOfDollarsWhoseRateWasStoredAgain",
     {{Dollars, -100}, {Current, 85}, {Dollars, -110}, {Current, 93.50}, {Dollars, -120}, {Current, 102}},
     {{{{"5010", 85, 0}, {"5030", 0, 85}}}, {{{"5010", 93.50, 0}, {"5030", 0, 93.50}}},
      {{{"5010", 102, 0}, {"5030", 0, 102}}}},
     {-1, -1, -1, -1, -1, -1},
     0.94, true},
    {"ALineEnteredByHandBesideATransferWhoseRateWasStoredAgain",
     {{Dollars, -100}, {Current, 85}, {Dollars, -110}},
     {{{{"5010", 85, 0}, {"5030", 0, 85}}}},
     {-1, -1, -1},
     0.78, true},
    {"AMoneyOutLineGoneAndOneEnteredByHand", {{Current, -20}, {Savings, 50}}, {to_savings(50)}, {-1, -1}},
    {"OneWithoutItsJournalOneWithoutItsMoneyOutLine",
     {{Current, -40}, {Savings, 40}, {Savings, 60}},
     {to_savings(60)},
     {-1, -1, -1}},
    {"ATextChangedAndAJournalADayLater",
     {{Current, -548.97}, {Savings, 548.97, "Sweep (changed)"}, {Current, -781.27}, {Savings, 781.27}},
     {to_savings(548.97), {to_savings(781.27).lines, "Sweep", "TRF-2", "2025-03-11"}},
     {-1, -1, -1, -1}},
    // 100.00 pounds into 117.00 dollars at the day's 0.8547, and an uncoded line of 115.00
    // dollars: the figure chooses; with the day's rate stored again as 0.87 it cannot.
    {"AnUncodedLineBesideATransferIntoDollars",
     {{Current, -100}, {Dollars, 117}, {Dollars, 115, "Sweep", true}},
     {to_dollars(100, 100)},
     {0, 0, -1},
     0.8547},
    {"AnUncodedLineBesideATransferIntoDollarsWhoseRateWasStoredAgain",
     {{Current, -100}, {Dollars, 117}, {Dollars, 115, "Sweep", true}},
     {to_dollars(100, 100)},
     {-1, -1, -1},
     0.87, true},
    // Out of dollars whose money-out line is gone, and one of the day and text entered by hand:
    // 110.00 dollars at the day's 0.85, stored before the journal, are not its 85.00.
    {"AForeignLineOtherThanItsFigureWhoseRateStands",
     {{Dollars, -110}, {Current, 85}},
     {{{{"5010", 85, 0}, {"5030", 0, 85}}}},
     {-1, -1},
     0.85},
    // A rate stored since explains nothing: the one line of its bank, day and text is not taken.
    {"AForeignLineOtherThanItsFigureWhoseRateWasStoredAgain",
     {{Dollars, -100}, {Current, 85}},
     {{{{"5010", 85, 0}, {"5030", 0, 85}}}},
     {-1, -1},
     0.94, true},
    // Into dollars, with the exchange difference on 2044 as this version writes it: the uncoded
    // 115.00 dollars at 0.8547 are 98.29, not the 98.00 that arrived.
    {"ALineIntoDollarsOtherThanTheFigureOfAJournalWithItsExchangeDifference",
     {{Current, -100}, {Dollars, 115, "Sweep", true}},
     {{{{"5030", 98, 0}, {"2044", 2, 0}, {"5010", 0, 100}}}},
     {-1, -1},
     0.8547},
    {"ALineIntoDollarsWhoseRateWasStoredAgainSinceAJournalWithItsExchangeDifference",
     {{Current, -100}, {Dollars, 117}},
     {{{{"5030", 98, 0}, {"2044", 2, 0}, {"5010", 0, 100}}}},
     {-1, -1},
     0.87, true},
    {"TheOneDollarLineWhoseRateWasStoredAgainIsNotTaken",
     {{Current, -100}, {Dollars, 117}},
     {to_dollars(100, 100)},
     {-1, -1},
     0.87, true},
};

class TransferLinkingTest : public ::testing::Test {
protected:
    TransferLinkingTest()
    {
        book.add_rate(QStringLiteral("USD"), QStringLiteral("2024-01-01"), 0.79);
        book.add_account(QStringLiteral("5040"), QStringLiteral("Dollar Reserve"), QStringLiteral("Bank & Cash"));
        banks[Current] = book.add_bank_account(QStringLiteral("Current"), LedgerBook::current_account());
        banks[Savings] = book.add_bank_account(QStringLiteral("Savings"), LedgerBook::savings_account());
        banks[Dollars] = book.add_bank_account(QStringLiteral("Dollars"), LedgerBook::dollar_account(), QStringLiteral("USD"));
        banks[Reserve] = book.add_bank_account(QStringLiteral("Reserve"), QStringLiteral("5040"), QStringLiteral("USD"));
        banks[Uncoded] = book.add_bank_account(QStringLiteral("Cash box"), QString());
        // A book an older version kept has never been read for links.
        transfer_linking::link_at_next_opening(db());
    }

    DatabaseService& db() { return book.db(); }

    qint64 add_line(Bank bank, double amount, const char* description = "Sweep", bool uncoded = false)
    {
        return book.add_bank_line(banks[bank], kDay, amount, uncoded ? QVariant() : QVariant(LedgerBook::transfers()),
                                  QLatin1String(description));
    }

    QVector<qint64> write(const LinkCase& c, QVector<qint64>& journals)
    {
        // The journals are written now.
        if (c.day_rate > 0)
            book.add_rate(QStringLiteral("USD"), kDay, c.day_rate,
                          c.rate_stored_since ? QDateTime::currentDateTimeUtc().addDays(1).toString(kStoredAt)
                                              : QStringLiteral("2025-03-10 08:00:00"));
        QVector<qint64> lines;
        for (const OlderLine& line : c.lines)
            lines << add_line(line.bank, line.amount, line.description, line.uncoded);
        for (const OlderJournal& journal : c.journals)
            journals << book.add_journal(QLatin1String(journal.date), as_written(journal),
                                         QLatin1String(journal.reference), QLatin1String(journal.description));
        return lines;
    }

    void clear()
    {
        db().execute(QStringLiteral("DELETE FROM bank_transactions"));
        db().execute(QStringLiteral("DELETE FROM journal_entry_lines"));
        db().execute(QStringLiteral("DELETE FROM journal_entries"));
        db().execute(QStringLiteral("DELETE FROM exchange_rates WHERE effective_date = ?"), {kDay});
        transfer_linking::link_at_next_opening(db());
    }

    qint64 link_of(qint64 line)
    {
        return db()
            .query(QStringLiteral("SELECT IFNULL(transfer_journal_id, 0) AS link FROM bank_transactions WHERE id = ?"),
                   {line})
            .first()
            .value(QStringLiteral("link"))
            .toLongLong();
    }

    LedgerBook book;
    qint64 banks[6] = {};
};

TEST_F(TransferLinkingTest, EachOlderTransferIsLinkedOnlyWhenItsLinesAndJournalPairForCertain)
{
    for (const LinkCase& c : kCases) {
        SCOPED_TRACE(c.name);
        clear();
        QVector<qint64> journals;
        const QVector<qint64> lines = write(c, journals);
        int transfers = 0;
        for (const int j : c.expected)
            transfers += j >= 0;
        EXPECT_EQ(transfer_linking::link_older_transfers(db()), transfers / 2);
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_EQ(link_of(lines[i]), c.expected[i] < 0 ? 0 : journals[c.expected[i]]) << "line " << i + 1;
        EXPECT_TRUE(transfer_linking::transfers_were_linked(db()));
    }
}

TEST_F(TransferLinkingTest, AJournalAnotherLineLinksToIsNeverTaken)
{
    const qint64 linked_out = add_line(Current, -100);
    const qint64 linked_in = add_line(Savings, 100);
    const qint64 journal =
        book.add_journal(kDay, as_written(to_savings(100)), QStringLiteral("TRF-1"), QStringLiteral("Sweep"));
    db().execute(QStringLiteral("UPDATE bank_transactions SET transfer_journal_id = ? WHERE id IN (?, ?)"),
                 {journal, linked_out, linked_in});
    const qint64 out = add_line(Current, -100);
    const qint64 in = add_line(Savings, 100);
    EXPECT_EQ(transfer_linking::link_older_transfers(db()), 0);
    EXPECT_EQ(link_of(out), 0);
    EXPECT_EQ(link_of(in), 0);
}

// Once passed, a book is never read for links again: lines entered later, such as a pair coded
// 5001 by hand beside a journal of the day, text and figures, are nobody's older transfer, and the
// lines the pass left are not read at every opening.
TEST_F(TransferLinkingTest, ABookIsReadForLinksOnceAndLinesEnteredLaterAreNeverTaken)
{
    // Lines of one day and text both ways, which no journal's figures fit.
    for (int i = 0; i < 3; ++i) {
        add_line(Current, -(10 + i));
        add_line(Savings, 20 + i);
    }
    book.add_journal(kDay, as_written(to_savings(50)), QStringLiteral("TRF-1"), QStringLiteral("Sweep"));
    const int first = testing_support::statements_run(db(), [this] { EXPECT_EQ(transfer_linking::link_older_transfers(db()), 0); });
    const int second = testing_support::statements_run(db(), [this] { EXPECT_EQ(transfer_linking::link_older_transfers(db()), 0); });
    EXPECT_GT(first, 4);
    EXPECT_EQ(second, 1);

    const qint64 out = add_line(Current, -30, "Moved by hand");
    const qint64 in = add_line(Savings, 30, "Moved by hand");
    book.add_journal(kDay, as_written(to_savings(30)), QStringLiteral("TRF-2"), QStringLiteral("Moved by hand"));
    book.reopen();
    EXPECT_EQ(link_of(out), 0);
    EXPECT_EQ(link_of(in), 0);
    EXPECT_EQ(transfer_linking::link_older_transfers(db()), 0);
}

// The opening that adds the column reads the book whatever an earlier pass marked in it.
TEST_F(TransferLinkingTest, TheOpeningThatAddsTheLinkColumnLinksAPassedBook)
{
    const qint64 out = add_line(Current, -100);
    const qint64 in = add_line(Savings, 100);
    const qint64 journal =
        book.add_journal(kDay, as_written(to_savings(100)), QStringLiteral("TRF-1"), QStringLiteral("Sweep"));
    db().execute(QStringLiteral("INSERT INTO app_settings (setting_key, setting_value) VALUES (?, '1')"),
                 {schema::transfers_linked_key()});
    for (const Record& index : db().query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                                         "sql LIKE '%transfer_journal_id%'")))
        db().execute(QStringLiteral("DROP INDEX ") + index.value(QStringLiteral("name")).toString());
    db().execute(QStringLiteral("ALTER TABLE bank_transactions DROP COLUMN transfer_journal_id"));
    book.reopen();
    EXPECT_EQ(link_of(out), journal);
    EXPECT_EQ(link_of(in), journal);
    EXPECT_TRUE(transfer_linking::transfers_were_linked(db()));
}

TEST_F(TransferLinkingTest, ItReadsInAFixedNumberOfStatementsAndOnlyAnIndexWhenNothingIsUnlinked)
{
    const auto statements_for = [this](int transfers) {
        clear();
        for (int i = 0; i < transfers; ++i) {
            const QString day = QStringLiteral("2025-03-%1").arg(10 + i);
            book.add_bank_line(banks[Current], day, -(100 + i), LedgerBook::transfers(), "Sweep");
            book.add_bank_line(banks[Dollars], day, 130 + i, LedgerBook::transfers(), "Sweep");
            // What arrived at the dollar's 0.79.
            const OlderJournal journal{{{"5030", std::round((130 + i) * 79.0) / 100.0, 0}, {"5010", 0, 100.0 + i}}};
            book.add_journal(day, as_written(journal), QStringLiteral("TRF-1"), QStringLiteral("Sweep"));
        }
        int linked = 0;
        const int statements =
            testing_support::statements_run(db(), [&] { linked = transfer_linking::link_older_transfers(db()); });
        EXPECT_EQ(linked, transfers);
        return statements;
    };
    EXPECT_EQ(statements_for(1), statements_for(6));
    // The mark and the empty index, and the mark written.
    clear();
    const int unlinked_none =
        testing_support::statements_run(db(), [this] { EXPECT_EQ(transfer_linking::link_older_transfers(db()), 0); });
    EXPECT_LT(unlinked_none, statements_for(1));

    QString plan;
    for (const Record& row : db().query(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM bank_transactions WHERE ") +
                                        schema::unlinked_transfer_lines_condition()))
        plan += row.value(QStringLiteral("detail")).toString();
    EXPECT_TRUE(plan.contains(QLatin1String("idx_bank_transactions_unlinked_transfers"))) << plan.toStdString();
}

}  // namespace

namespace {

// A line of a book of this version that carries a link, or none.
constexpr int kNoLink = -2;
constexpr int kGone = -1;

struct NamingLine {
    Bank bank;
    double amount;
    int journal;  // its place in the case's journals; kGone for a journal no longer there, kNoLink
    const char* date = "2025-03-10";
};

struct TrustCase {
    const char* name;
    QVector<OlderJournal> journals;
    // Written in this order, each id one after the last.
    QVector<NamingLine> lines;
    // Whether each line's link is followed.
    QVector<bool> followed;
    // The dollar's rates stored before the book was written, by day.
    QVector<QPair<const char*, double>> rates = {};
    // The rate of 10/03 stored again as this since (0: not).
    double stored_again = 0.0;
};

OlderJournal on(const char* date, const QVector<LedgerBook::Line>& lines) { return {lines, "Sweep", "TRF-1", date}; }

const char* const k12th = "2025-03-12";

// At the dollar's 0.80 on 10/03, 125.00 dollars are 100.00 pounds.
const TrustCase kTrustCases[] = {
    {"ATransferAsWritten", {to_savings(100)}, {{Current, -100, 0}, {Savings, 100, 0}}, {true, true}},
    {"AMoneyOutLineNamingAnotherDaysTransfer",
     {on(k12th, to_savings(200).lines)},
     {{Current, -100, 0}, {Current, -200, 0, k12th}, {Savings, 200, 0, k12th}},
     {false, true, true}},
    {"AMoneyInLineNamingAnotherDaysTransfer",
     {on(k12th, to_savings(200).lines)},
     {{Savings, 100, 0}, {Current, -200, 0, k12th}, {Savings, 200, 0, k12th}},
     {false, true, true}},
    // Its own transfer's lines stay followed: the stray line is not the journal's by its figure.
    {"ALineNamingASameDayTransferOfAnotherFigure",
     {to_savings(200)},
     {{Current, -100, 0}, {Current, -200, 0}, {Savings, 200, 0}},
     {false, true, true}},
    // Two lines of each side of one figure: which are the journal's cannot be told.
    {"BothLinesOfOneTransferNamingAnothersOfItsFigure",
     {to_savings(100), to_savings(100)},
     {{Current, -100, 1}, {Savings, 100, 1}, {Current, -100, 1}, {Savings, 100, 1}},
     {false, false, false, false}},
    {"AManualJournalCreditingOneBankAndDebitingAnother",
     {{{{"5020", 250, 0}, {"5010", 0, 250}, {"2000", 40, 0}, {"1100", 0, 40}}, "Rent", "MJ-1", "2025-03-10", true}},
     {{Current, -100, 0}},
     {false}},
    // Typed on the journals page with the figures of the lines' own day and amounts: not a journal
    // a transfer wrote, whatever its reference, nor with only one of a transfer's texts.
    {"AManualJournalOfTheLinesDayAndFigures",
     {{to_savings(100).lines, "Sweep", "TRF-1", "2025-03-10", true}},
     {{Current, -100, 0}, {Savings, 100, 0}},
     {false, false}},
    {"AManualJournalWithOnlyTheSendingText",
     {{{{"5020", 100, 0, "Savings"}, {"5010", 0, 100, "Transfer to Savings"}}, "Sweep", "MJ-3", "2025-03-10", true}},
     {{Current, -100, 0}, {Savings, 100, 0}},
     {false, false}},
    {"AManualJournalWithOnlyTheReceivingText",
     {{{{"5020", 100, 0, "Transfer received from Current"}, {"5010", 0, 100}}, "Sweep", "MJ-4", "2025-03-10", true}},
     {{Current, -100, 0}, {Savings, 100, 0}},
     {false, false}},
    {"AJournalNoLongerThere", {}, {{Current, -100, kGone}}, {false}},
    {"TwoBanksOnOneChartCode", {{{{"5010", 100, 0}, {"5010", 0, 100}}}}, {{Current, -100, 0}, {Twin, 100, 0}}, {false, false}},
    {"IntoDollarsAtTheDaysRate",
     {to_dollars(100, 100)},
     {{Current, -100, 0}, {Dollars, 125, 0}},
     {true, true},
     {{"2025-03-10", 0.80}}},
    // Alone, a foreign line is proved by its figure at the day's rate, a penny either way.
    {"ADollarLineAPennyOffTheDaysRate", {to_dollars(100, 100.01)}, {{Dollars, 125, 0}}, {true}, {{"2025-03-10", 0.80}}},
    {"ADollarLineTwoPenniesOffTheDaysRate", {to_dollars(100, 100.02)}, {{Dollars, 125, 0}}, {false}, {{"2025-03-10", 0.80}}},
    {"IntoDollarsWhoseRateWasStoredAgain",
     {to_dollars(100, 100)},
     {{Current, -100, 0}, {Dollars, 125, 0}},
     {true, true},
     {{"2025-03-10", 0.80}},
     0.85},
    {"OutOfDollarsWhoseRateWasStoredAgain",
     {{{{"5010", 100, 0}, {"5030", 0, 100}}}},
     {{Dollars, -125, 0}, {Current, 100, 0}},
     {true, true},
     {{"2025-03-10", 0.80}},
     0.85},
    // Moved from 10/03 with its journal: valued at 0.80, on a day of 0.85.
    {"IntoDollarsMovedToADayOfAnotherRate",
     {on(k12th, to_dollars(100, 100).lines)},
     {{Current, -100, 0, k12th}, {Dollars, 125, 0, k12th}},
     {true, true},
     {{"2025-03-10", 0.80}, {"2025-03-12", 0.85}}},
    // The pound line proves only a dollar line written with it.
    {"ADollarLineWrittenApartFromItsPoundLineWhoseRateWasStoredAgain",
     {to_dollars(100, 100)},
     {{Current, -100, 0}, {Savings, 5, kNoLink}, {Dollars, 125, 0}},
     {true, false, false},
     {{"2025-03-10", 0.80}},
     0.85},
    {"ADollarLineAloneWhoseRateWasStoredAgain",
     {to_dollars(100, 100)},
     {{Dollars, 125, 0}},
     {false},
     {{"2025-03-10", 0.80}},
     0.85},
    // Another transfer's dollar line, its pound line standing: not written with it.
    {"ADollarLineNamingAnotherTransferWhoseRateWasStoredAgain",
     {to_dollars(100, 100), to_dollars(200, 200)},
     {{Current, -100, 0}, {Dollars, 125, 1}, {Current, -200, 1}},
     {true, false, true},
     {{"2025-03-10", 0.80}},
     0.85},
    {"BetweenTwoDollarBanksAtTheDaysRate",
     {{{{"5040", 100, 0}, {"5030", 0, 100}}}},
     {{Dollars, -125, 0}, {Reserve, 125, 0}},
     {true, true},
     {{"2025-03-10", 0.80}}},
    // Neither side is proved by its figure any more: which rate valued them is not kept.
    {"BetweenTwoDollarBanksWhoseRateWasStoredAgain",
     {{{{"5040", 100, 0}, {"5030", 0, 100}}}},
     {{Dollars, -125, 0}, {Reserve, 125, 0}},
     {false, false},
     {{"2025-03-10", 0.80}},
     0.85},
};

class TransferLinkTrustRuleTest : public TransferLinkingTest {};

// Judged on the book as it stands, as a deletion, a move and a book brought in judge them.
TEST_F(TransferLinkTrustRuleTest, ALinkIsFollowedOnlyToTheLinesOwnTransfer)
{
    banks[Twin] = book.add_bank_account(QStringLiteral("Current 2"), LedgerBook::current_account());
    for (const TrustCase& c : kTrustCases) {
        SCOPED_TRACE(c.name);
        clear();
        db().execute(QStringLiteral("DELETE FROM exchange_rates WHERE effective_date > '2025-01-01'"));
        for (const auto& rate : c.rates)
            book.add_rate(QStringLiteral("USD"), QLatin1String(rate.first), rate.second);
        QVector<qint64> journals;
        for (const OlderJournal& journal : c.journals)
            journals << book.add_journal(QLatin1String(journal.date), as_written(journal),
                                         QLatin1String(journal.reference), QLatin1String(journal.description));
        QVector<qint64> lines;
        for (const NamingLine& line : c.lines) {
            lines << book.add_bank_line(banks[line.bank], QLatin1String(line.date), line.amount,
                                        LedgerBook::transfers(), QStringLiteral("Sweep"));
            if (line.journal != kNoLink)
                db().execute(QStringLiteral("UPDATE bank_transactions SET transfer_journal_id = ? WHERE id = ?"),
                             {line.journal == kGone ? 999999 : journals[line.journal], lines.last()});
        }
        if (c.stored_again > 0)
            db().execute(QStringLiteral("UPDATE exchange_rates SET rate_to_default = ?, updated_at = ? "
                                        "WHERE currency_code = 'USD' AND effective_date = ?"),
                         {c.stored_again, QDateTime::currentDateTimeUtc().addDays(1).toString(kStoredAt), kDay});

        const QVector<qint64> untrusted = transfer_linking::untrusted_links(db().connection());
        for (int i = 0; i < lines.size(); ++i) {
            const bool linked = c.lines[i].journal != kNoLink;
            EXPECT_EQ(linked && !untrusted.contains(lines[i]), c.followed[i]) << "line " << i + 1;
        }
    }
}

}  // namespace
