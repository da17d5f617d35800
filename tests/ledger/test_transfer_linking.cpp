// The opening links the transfers an older version wrote without their link: each money-out
// line with one money-in line of another bank and one journal of the same day and text, chosen
// by the journal's figures on the two banks' codes, twins first with first; whatever cannot be
// paired for certain stays unlinked.
#include "support/ledger_book.h"
#include "support/statement_count.h"

#include "ledger/transfer_linking.h"
#include "storage/database.h"
#include "storage/database_schema.h"

#include <gtest/gtest.h>

using testing_support::LedgerBook;

namespace {

const QString kDay = QStringLiteral("2025-03-10");

enum Bank { Current, Savings, Dollars, Uncoded };

struct OlderLine {
    Bank bank;
    double amount;
    const char* description = "Sweep";
    const char* date = "2025-03-10";
};

struct OlderJournal {
    QVector<LedgerBook::Line> lines;
    const char* description = "Sweep";
};

struct LinkCase {
    const char* name;
    QVector<OlderLine> lines;
    QVector<OlderJournal> journals;
    // The journal (its place in `journals`) each line ends up linked to; -1 for none.
    QVector<int> expected;
};

// A transfer of `amount` from the current account to savings as an older version posted it.
OlderJournal to_savings(double amount) { return {{{"5020", amount, 0}, {"5010", 0, amount}}}; }

const LinkCase kCases[] = {
    {"OneTransfer", {{Current, -100}, {Savings, 100}}, {to_savings(100)}, {0, 0}},
    {"TwinsFirstWithFirst",
     {{Current, -100}, {Savings, 100}, {Current, -100}, {Savings, 100}},
     {to_savings(100), to_savings(100)},
     {0, 0, 1, 1}},
    // The journal of the third values what arrived at what left, as an older version did.
    {"TwinsBesideAThirdOutOfTheSameBank",
     {{Current, -100}, {Savings, 100}, {Current, -100}, {Savings, 100}, {Current, -100}, {Dollars, 117}},
     {to_savings(100), to_savings(100), {{{"5030", 100, 0}, {"5010", 0, 100}}}},
     {0, 0, 1, 1, 2, 2}},
    {"AcrossCurrenciesTheFiguresChooseWithoutBeingEqual",
     {{Current, -200}, {Dollars, 260}, {Current, -100}, {Dollars, 130}},
     {{{{"5030", 100, 0}, {"5010", 0, 100}}}, {{{"5030", 200, 0}, {"5010", 0, 200}}}},
     {1, 1, 0, 0}},
    {"WithCharges",
     {{Current, -102.50}, {Savings, 100}},
     {{{{"5020", 100, 0}, {"3000", 2.50, 0}, {"5010", 0, 102.50}}}},
     {0, 0}},
    {"IntoOneBankFromTwo",
     {{Savings, -100}, {Current, 100}, {Dollars, -130}, {Current, 100}},
     {{{{"5010", 100, 0}, {"5020", 0, 100}}}, {{{"5010", 100, 0}, {"5030", 0, 102.70}}}},
     {0, 0, 1, 1}},
    {"ItsJournalGone", {{Current, -100}, {Savings, 100}}, {}, {-1, -1}},
    {"AThirdLineAlike", {{Current, -100}, {Savings, 100}, {Savings, 100}}, {to_savings(100)}, {-1, -1, -1}},
    {"TwoJournalsForOneTransfer", {{Current, -100}, {Savings, 100}}, {to_savings(100), to_savings(100)}, {-1, -1}},
    {"TwinsMissingAJournal",
     {{Current, -100}, {Savings, 100}, {Current, -100}, {Savings, 100}},
     {to_savings(100)},
     {-1, -1, -1, -1}},
    {"TwoAmountsEquallyNearTheJournal",
     {{Current, -100}, {Savings, 90}, {Savings, 110}},
     {to_savings(100)},
     {-1, -1, -1}},
    {"AnotherText", {{Current, -100}, {Savings, 100}}, {{to_savings(100).lines, "Sweep 2"}}, {-1, -1}},
    {"AnotherDay", {{Current, -100}, {Savings, 100, "Sweep", "2025-03-11"}}, {to_savings(100)}, {-1, -1}},
    {"BothMoneyOut", {{Current, -100}, {Savings, -100}}, {to_savings(100)}, {-1, -1}},
    {"ABankWithoutAChartCode", {{Current, -100}, {Uncoded, 100}}, {to_savings(100)}, {-1, -1}},
};

class TransferLinkingTest : public ::testing::Test {
protected:
    TransferLinkingTest()
    {
        book.add_rate(QStringLiteral("USD"), QStringLiteral("2024-01-01"), 0.79);
        banks[Current] = book.add_bank_account(QStringLiteral("Current"), LedgerBook::current_account());
        banks[Savings] = book.add_bank_account(QStringLiteral("Savings"), LedgerBook::savings_account());
        banks[Dollars] = book.add_bank_account(QStringLiteral("Dollars"), LedgerBook::dollar_account(), QStringLiteral("USD"));
        banks[Uncoded] = book.add_bank_account(QStringLiteral("Cash box"), QString());
    }

    DatabaseService& db() { return book.db(); }

    QVector<qint64> write(const LinkCase& c, QVector<qint64>& journals)
    {
        QVector<qint64> lines;
        for (const OlderLine& line : c.lines)
            lines << book.add_bank_line(banks[line.bank], QLatin1String(line.date), line.amount, LedgerBook::transfers(),
                                        QLatin1String(line.description));
        for (const OlderJournal& journal : c.journals)
            journals << book.add_journal(kDay, journal.lines, QStringLiteral("TRF-1"), QLatin1String(journal.description));
        return lines;
    }

    void clear()
    {
        db().execute(QStringLiteral("DELETE FROM bank_transactions"));
        db().execute(QStringLiteral("DELETE FROM journal_entry_lines"));
        db().execute(QStringLiteral("DELETE FROM journal_entries"));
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
    qint64 banks[4] = {};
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
        // Whatever is left is asked again at the next opening and stays as it is.
        EXPECT_EQ(transfer_linking::link_older_transfers(db()), 0);
    }
}

TEST_F(TransferLinkingTest, AJournalAnotherLineLinksToIsNeverTaken)
{
    const qint64 linked_out = book.add_bank_line(banks[Current], kDay, -100, LedgerBook::transfers(), "Sweep");
    const qint64 linked_in = book.add_bank_line(banks[Savings], kDay, 100, LedgerBook::transfers(), "Sweep");
    const qint64 journal = book.add_journal(kDay, to_savings(100).lines, QStringLiteral("TRF-1"), QStringLiteral("Sweep"));
    db().execute(QStringLiteral("UPDATE bank_transactions SET transfer_journal_id = ? WHERE id IN (?, ?)"),
                 {journal, linked_out, linked_in});
    const qint64 out = book.add_bank_line(banks[Current], kDay, -100, LedgerBook::transfers(), "Sweep");
    const qint64 in = book.add_bank_line(banks[Savings], kDay, 100, LedgerBook::transfers(), "Sweep");
    EXPECT_EQ(transfer_linking::link_older_transfers(db()), 0);
    EXPECT_EQ(link_of(out), 0);
    EXPECT_EQ(link_of(in), 0);
}

TEST_F(TransferLinkingTest, ItReadsInAFixedNumberOfStatementsAndOnlyAnIndexWhenNothingIsUnlinked)
{
    const auto statements_for = [this](int transfers) {
        clear();
        for (int i = 0; i < transfers; ++i) {
            const QString day = QStringLiteral("2025-03-%1").arg(10 + i);
            book.add_bank_line(banks[Current], day, -(100 + i), LedgerBook::transfers(), "Sweep");
            book.add_bank_line(banks[Dollars], day, 130 + i, LedgerBook::transfers(), "Sweep");
            book.add_journal(day, {{"5030", 100.0 + i, 0}, {"5010", 0, 100.0 + i}}, QStringLiteral("TRF-1"),
                             QStringLiteral("Sweep"));
        }
        int linked = 0;
        const int statements =
            testing_support::statements_run(db(), [&] { linked = transfer_linking::link_older_transfers(db()); });
        EXPECT_EQ(linked, transfers);
        return statements;
    };
    EXPECT_EQ(statements_for(1), statements_for(6));
    EXPECT_EQ(testing_support::statements_run(db(), [this] { transfer_linking::link_older_transfers(db()); }), 1);

    QString plan;
    for (const Record& row : db().query(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM bank_transactions WHERE ") +
                                        schema::unlinked_transfer_lines_condition()))
        plan += row.value(QStringLiteral("detail")).toString();
    EXPECT_TRUE(plan.contains(QLatin1String("idx_bank_transactions_unlinked_transfers"))) << plan.toStdString();
}

}  // namespace
