/*
 * Checks that journal lines come out in whole pennies with debits equal to credits, both from the
 * balancing step alone and after a journal is written to a book and replaced there. Lines are
 * compared as text, in order, so a stray fraction or a swapped line shows. The last test covers
 * the penny arithmetic of clearing a document in parts.
 */
#include "ledger/document_clearing.h"
#include "ledger/journal_lines.h"
#include "support/ledger_book.h"

#include <gtest/gtest.h>

using testing_support::LedgerBook;

namespace {

// Six decimals are printed so that a remainder such as 0.004 would still show; two decimals would
// hide it and let an unrounded line pass.
QStringList text_of(const QVector<JournalLine>& lines)
{
    QStringList text;
    for (const JournalLine& line : lines)
        text << QStringLiteral("%1 %2 %3").arg(line.account_code).arg(line.debit, 0, 'f', 6).arg(line.credit, 0, 'f', 6);
    return text;
}

}  // namespace

TEST(JournalLines, RoundsEveryLineAndPutsTheDifferenceOnTheLargestLine)
{
    const struct {
        const char* name;
        QVector<JournalLine> lines;
        QStringList balanced;
    } cases[] = {
        // A credit note of 2.5 x 1,592.27: the debtors line rounds up, revenue down.
        {"half a penny",
         {{"5500", 0.0, 6937.425, {}, true}, {"1000", 6937.425, 0.0, {}}},
         {"5500 0.000000 6937.430000", "1000 6937.430000 0.000000"}},
        // Three revenue groups at a rate: each rounds (28.73, 28.73, 28.74 against 86.21), the
        // largest takes the penny they leave.
        {"groups at a rate",
         {{"5500", 100.0 * 0.8621, 0.0, {}, true}, {"1000", 0.0, 33.33 * 0.8621, {}},
          {"1100", 0.0, 33.33 * 0.8621, {}}, {"2045", 0.0, 33.34 * 0.8621, {}}},
         {"5500 86.210000 0.000000", "1000 0.000000 28.730000", "1100 0.000000 28.730000",
          "2045 0.000000 28.750000"}},
        {"debit note of many decimals",
         {{"6000", 89.991946, 0.0, {}}, {"1500", 0.0, 89.991946, {}}},
         {"6000 89.990000 0.000000", "1500 0.000000 89.990000"}},
        // Every line keeps its amount: the largest gives way all the same.
        {"all kept",
         {{"5010", 10.004, 0.0, {}, true}, {"5500", 0.0, 10.006, {}, true}},
         {"5010 10.000000 0.000000", "5500 0.000000 10.000000"}},
        {"already balanced", {{"5010", 40.0, 0.0, {}}, {"5500", 0.0, 40.0, {}}},
         {"5010 40.000000 0.000000", "5500 0.000000 40.000000"}},
    };
    for (const auto& c : cases) {
        // The balancing works in place and the cases are const, so each run takes its own copy.
        QVector<JournalLine> lines = c.lines;
        balance_journal_lines(lines);
        EXPECT_EQ(text_of(lines), c.balanced) << c.name;
    }
}

TEST(JournalLines, AreWrittenAndReplacedBalanced)
{
    LedgerBook book;
    // Both sides round from 10.004 to 10.00, and the final true of the header is read back below
    // as is_system = 1.
    const qint64 id = write_journal(book.db(), {QStringLiteral("2025-01-31"), QStringLiteral("J-1"), QStringLiteral("Test"), true},
                                    {{LedgerBook::debtors(), 10.004, 0.0, QStringLiteral("Dr")},
                                     {LedgerBook::sales(), 0.0, 10.004, QStringLiteral("Cr")}});
    EXPECT_EQ(text_of(load_journal_lines(book.db(), id)),
              (QStringList{"5500 10.000000 0.000000", "1000 0.000000 10.000000"}));
    EXPECT_EQ(book.db().query(QStringLiteral("SELECT is_system FROM journal_entries WHERE id = ?"), {id}).first().value(QStringLiteral("is_system")).toInt(), 1);

    // Rounded singly, the lines are 3.33 + 3.33 against 6.67; the credit is the largest, so it
    // gives up the penny and becomes 6.66.
    replace_journal_lines(book.db(), id,
                          {{LedgerBook::debtors(), 3.333, 0.0, {}}, {LedgerBook::debtors(), 3.333, 0.0, {}},
                           {LedgerBook::sales(), 0.0, 6.666, {}}});
    EXPECT_EQ(text_of(load_journal_lines(book.db(), id)),
              (QStringList{"5500 3.330000 0.000000", "5500 3.330000 0.000000", "1000 0.000000 6.660000"}));
}

TEST(DocumentClearing, TakesOffWhatTheRoundedBalanceLoses)
{
    // The amount cleared is the rounded open balance less the rounded balance left: 100.00 at
    // 0.8617 is 86.17, the remaining 66.67 is 57.45, so 28.72 goes. The last part leaves nothing
    // and takes 28.73, and 28.72 + 28.72 + 28.73 = 86.17.
    const struct {
        double open;
        double amount;
        double rate;
        double cleared;
    } cases[] = {
        {100.0, 40.0, 1.0, 40.0},
        // Three thirds of a foreign balance clear exactly what it was posted at (86.17).
        {100.0, 33.33, 0.8617, 28.72},
        {66.67, 33.33, 0.8617, 28.72},
        {33.34, 33.34, 0.8617, 28.73},
        {6937.425, 6937.425, 1.0, 6937.43},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(clearing_amount(c.open, c.amount, c.rate), c.cleared) << c.open << " " << c.amount;
}
