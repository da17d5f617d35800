// The journal totals the file keeps for the reports: after every kind of write to the journals
// they are what a fresh count of the lines gives, an older file gets them at its opening, and a
// file whose triggers were changed gets them made again.
#include "support/fixtures.h"
#include "support/generated_book.h"

#include "storage/database.h"
#include "storage/journal_totals.h"
#include "storage/sqlite_connection.h"

#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using testing_support::TempDatabase;

namespace {

// The totals counted afresh from the journals, and as the file keeps them, as comparable text:
// one entry per row, amounts to 1e-9.
QStringList counted_totals(DatabaseService& db)
{
    QStringList rows;
    // This query defines what the kept totals must equal. The inner join drops lines without a
    // journal, year-end journals are left out, and a missing date or code falls under the empty
    // string. total() gives 0 where sum() would give NULL, and the cast reads text such as "abc"
    // as 0.
    db.query_each("SELECT COALESCE(e.entry_date, ''), COALESCE(l.account_code, ''), total(CAST(l.debit AS REAL)), "
                  "total(CAST(l.credit AS REAL)), count(*) FROM journal_entry_lines l JOIN journal_entries e "
                  "ON e.id = l.journal_entry_id WHERE COALESCE(e.is_year_end, 0) = 0 GROUP BY 1, 2 ORDER BY 1, 2",
                  {}, [&rows](const RowView& row) {
                      // Both texts go into one arg() call so that a percent sign in the first is
                      // not taken for a placeholder. Nine decimals hide the tiny drift between
                      // amounts added and subtracted one by one and amounts summed at once.
                      rows << QString("%1|%2|%3|%4|%5").arg(row.text(0), row.text(1)).arg(row.real(2), 0, 'f', 9)
                                  .arg(row.real(3), 0, 'f', 9).arg(row.integer(4));
                  });
    // Unlike the day totals, this part does not look at the year-end flag. LIKE ignores the case
    // of ASCII letters, so "rcp-..." and "Pay-..." count as well.
    db.query_each("SELECT COALESCE(l.account_code, ''), COALESCE(e.entry_date, ''), e.reference, count(*) "
                  "FROM journal_entry_lines l JOIN journal_entries e ON e.id = l.journal_entry_id "
                  "WHERE e.reference LIKE 'RCP%' OR e.reference LIKE 'PAY%' GROUP BY 1, 2, 3 ORDER BY 1, 2, 3",
                  {}, [&rows](const RowView& row) {
                      rows << QString("R %1|%2|%3|%4").arg(row.text(0), row.text(1), row.text(2)).arg(row.integer(3));
                  });
    return rows;
}

QStringList kept_totals(DatabaseService& db)
{
    QStringList rows;
    // The lists are compared entry by entry, so a kept row whose last line has gone must be
    // deleted and not left at zero: the fresh count has no group for it.
    db.query_each("SELECT entry_date, account_code, debit, credit, lines FROM journal_day_totals ORDER BY 1, 2", {},
                  [&rows](const RowView& row) {
                      rows << QString("%1|%2|%3|%4|%5").arg(row.text(0), row.text(1)).arg(row.real(2), 0, 'f', 9)
                                  .arg(row.real(3), 0, 'f', 9).arg(row.integer(4));
                  });
    db.query_each("SELECT account_code, entry_date, reference, lines FROM receipt_payment_journal_days ORDER BY 1, 2, 3",
                  {}, [&rows](const RowView& row) {
                      rows << QString("R %1|%2|%3|%4").arg(row.text(0), row.text(1), row.text(2)).arg(row.integer(3));
                  });
    return rows;
}

qint64 add_journal(DatabaseService& db, const QString& date, const QVariant& reference, int year_end = 0)
{
    return db.execute_return_id("INSERT INTO journal_entries (entry_date, reference, is_year_end) VALUES (?, ?, ?)",
                                {date, reference, year_end});
}

// The values are variants so that a test can store NULL, an empty code or an amount given as text.
void add_line(DatabaseService& db, qint64 journal, const QVariant& code, const QVariant& debit, const QVariant& credit)
{
    db.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) VALUES (?, ?, ?, ?)",
               {journal, code, debit, credit});
}

class JournalTotalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db().execute("PRAGMA foreign_keys = OFF");  // lines on any code, orphans, changed ids
        sale = add_journal(db(), "2025-01-10", "INV-00001");
        // The two credits on 1000 fall into one kept row for the day, 100.05 + 20.05 = 120.10 with
        // 2 lines.
        add_line(db(), sale, "5500", 120.10, 0);
        add_line(db(), sale, "1000", 0, 100.05);
        add_line(db(), sale, "1000", 0, 20.05);
        // The lower-case start makes this a receipt only if letter case is ignored, and the NULL
        // debit below has to count as 0.
        receipt = add_journal(db(), "2025-01-12", "rcp-RCP-00001");
        add_line(db(), receipt, "5010", 50, 0);
        add_line(db(), receipt, "5500", QVariant(), 50);
        // The flag keeps this journal out of the day totals, and its reference is neither a
        // receipt's nor a payment's, so at first it appears in neither kept table.
        closing = add_journal(db(), "2024-12-31", "YEAR-END-CLOSING", 1);
        add_line(db(), closing, "1000", 300, 0);
        add_line(db(), closing, "7001", 0, 300);
    }
    DatabaseService& db() { return temp.db(); }

    TempDatabase temp;
    qint64 sale = 0;
    qint64 receipt = 0;
    qint64 closing = 0;
};

TEST_F(JournalTotalsTest, EveryWriteToTheJournalsLeavesThemAsAFreshCountGivesThem)
{
    // The writes run in this order on one database and build on each other, so moving or removing
    // one changes what the later ones meet. The ids passed in are those from SetUp, even after a
    // write has changed or deleted the journal.
    const struct {
        const char* what;
        std::function<void(DatabaseService&, qint64 sale, qint64 receipt, qint64 closing)> write;
    } writes[] = {
        {"a line with an empty code and one with amounts as text",
         [](DatabaseService& db, qint64 sale, qint64, qint64) {
             add_line(db, sale, QString(""), 1.5, 0);
             add_line(db, sale, "2000", "12.25", "abc");
         }},
        {"a line's amount and code changed",
         [](DatabaseService& db, qint64 sale, qint64, qint64) {
             // This was the only 5500 line of that day, so its old row has to vanish while a new
             // one for 5510 appears.
             db.execute("UPDATE journal_entry_lines SET debit = 99.99, account_code = '5510' WHERE journal_entry_id = ? "
                        "AND account_code = '5500'", {sale});
         }},
        {"a line moved to the receipt",
         [](DatabaseService& db, qint64 sale, qint64 receipt, qint64) {
             // The line with the highest id is the "2000" one added by the first write. It changes
             // day, and it also enters the receipt and payment rows because its new journal is a
             // receipt.
             db.execute("UPDATE journal_entry_lines SET journal_entry_id = ? WHERE id = (SELECT MAX(id) FROM "
                        "journal_entry_lines WHERE journal_entry_id = ?)", {receipt, sale});
         }},
        {"the sale moved to another day",
         [](DatabaseService& db, qint64 sale, qint64, qint64) {
             db.execute("UPDATE journal_entries SET entry_date = '2025-02-01' WHERE id = ?", {sale});
         }},
        {"the receipt's reference no receipt's, then one again",
         [](DatabaseService& db, qint64, qint64 receipt, qint64) {
             // The first update must take the receipt's lines out of the receipt and payment rows;
             // the second must bring them back under another reference and day at once.
             db.execute("UPDATE journal_entries SET reference = 'JNL-1' WHERE id = ?", {receipt});
             db.execute("UPDATE journal_entries SET reference = 'PAY-9', entry_date = '2025-01-13' WHERE id = ?", {receipt});
         }},
        {"the closing unflagged, the sale flagged",
         [](DatabaseService& db, qint64 sale, qint64, qint64 closing) {
             db.execute("UPDATE journal_entries SET is_year_end = 0 WHERE id = ?", {closing});
             db.execute("UPDATE journal_entries SET is_year_end = 1 WHERE id = ?", {sale});
         }},
        {"a journal given another id, and nothing changed",
         [](DatabaseService& db, qint64, qint64 receipt, qint64) {
             // The lines keep the old journal id, so they lose their journal and must leave the
             // totals. The update after it assigns each value to itself and must change nothing.
             db.execute("UPDATE journal_entries SET id = 900 WHERE id = ?", {receipt});
             db.execute("UPDATE journal_entries SET entry_date = entry_date, reference = reference");
         }},
        {"lines whose journal comes later, and a journal deleted before its lines",
         [](DatabaseService& db, qint64 sale, qint64, qint64) {
             // The line belongs to no journal yet and must not count until the next statement
             // creates journal 777, which then has to pick it up.
             add_line(db, 777, "3000", 5, 0);
             db.execute("INSERT INTO journal_entries (id, entry_date, reference) VALUES (777, '2025-03-03', 'PAY-1')");
             // The sale is flagged as year-end by now, so its lines are already out of the totals,
             // and neither deletion may subtract them a second time.
             db.execute("DELETE FROM journal_entries WHERE id = ?", {sale});
             db.execute("DELETE FROM journal_entry_lines WHERE journal_entry_id = ?", {sale});
         }},
        // A row that REPLACE takes out fires the delete triggers only with recursive triggers on.
        {"a journal and a line replaced by their ids, with recursive triggers on",
         [](DatabaseService& db, qint64, qint64, qint64) {
             db.execute("PRAGMA recursive_triggers = ON");
             db.execute("INSERT OR REPLACE INTO journal_entries (id, entry_date, reference) VALUES (777, "
                        "'2025-03-04', 'RCP-2')");
             // Each line of 777 is replaced under its own id, so the old 5 on 3000 must be taken
             // off before the 7 on 4000 is added.
             db.execute("REPLACE INTO journal_entry_lines (id, journal_entry_id, account_code, debit, credit) "
                        "SELECT id, journal_entry_id, '4000', 7, 0 FROM journal_entry_lines WHERE journal_entry_id = 777");
             db.execute("PRAGMA recursive_triggers = OFF");
         }},
        {"the receipt (id 900 by now) and a line of it written by another connection",
         [](DatabaseService& db, qint64, qint64, qint64) {
             SqliteConnection other(db.db_path(), SqliteConnection::OpenMode::ReadWrite);
             other.execute("PRAGMA foreign_keys = OFF");
             other.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                           "VALUES (900, '5010', 2.5, 0)");
             other.execute("UPDATE journal_entries SET entry_date = '2025-01-20' WHERE id = 900");
         }},
        {"a line deleted, then every line",
         [](DatabaseService& db, qint64, qint64, qint64) {
             db.execute("DELETE FROM journal_entry_lines WHERE id = (SELECT MIN(id) FROM journal_entry_lines)");
             // The loop compares only after a whole entry has run, so the state between the two
             // deletions needs its own check.
             EXPECT_EQ(kept_totals(db), counted_totals(db));
             db.execute("DELETE FROM journal_entry_lines");
         }},
    };
    // Two empty lists would also be equal; this makes sure the comparisons have something to
    // compare.
    ASSERT_FALSE(kept_totals(db()).isEmpty());
    EXPECT_EQ(kept_totals(db()), counted_totals(db()));
    for (const auto& write : writes) {
        write.write(db(), sale, receipt, closing);
        EXPECT_EQ(kept_totals(db()), counted_totals(db())) << write.what;
    }
    EXPECT_TRUE(kept_totals(db()).isEmpty());
}

TEST_F(JournalTotalsTest, AFileWithoutThemGetsThemAtItsNextOpening)
{
    journal_totals::drop(db().connection());
    // The line is written while the file keeps no totals, so only a count at the next opening can
    // include it: 5010 on 2025-01-12 must then show 50 + 7 = 57.
    add_line(db(), receipt, "5010", 7, 0);
    temp.reopen();
    EXPECT_EQ(kept_totals(db()), counted_totals(db()));
    EXPECT_FALSE(kept_totals(db()).isEmpty());
}

// An older book's opening counts them in one pass over the journals and one over the lines, in
// each table's own order: on a book entered out of date order, with lines on no journal or on one
// named by no whole number, amounts as text or missing, empty codes, journals far apart in id,
// receipts and payments in any letter case sharing a day and reference, the closing, and journals
// without lines, they are what a fresh count gives.
TEST_F(JournalTotalsTest, AnAwkwardBookCountedAtItsOpeningIsAFreshCount)
{
    testing_support::GeneratedBookShape shape;
    shape.journals = 2000;
    shape.bank_lines = 300;
    testing_support::generate_book(db(), shape);
    // The ids lie far apart and below zero, and the journals are entered out of date order. One
    // has an empty date and no reference, and "Pay-far" tests the letter case of a payment.
    db().execute("INSERT INTO journal_entries (id, entry_date, reference) VALUES (1000000000000, '2024-02-29', "
                 "'Pay-far'), (-5, '2023-06-01', 'PAY-9'), (-4, '', NULL)");
    add_line(db(), 1000000000000, "5010", 0, 42.5);
    add_line(db(), 1000000000000, "2000", 42.5, 0);
    add_line(db(), -5, "6000", 9.99, 0);
    add_line(db(), -4, "1000", 1, 1);
    // This journal shares day, reference and account with journal -5, so their lines must fold
    // together: 9.99 + 0.01 makes 10 from 2 lines.
    const qint64 twin = add_journal(db(), "2023-06-01", "PAY-9");
    add_line(db(), twin, "6000", 0.01, 0);
    add_line(db(), sale, QString(""), 1.5, 0);
    add_line(db(), sale, "2000", "12.25", "abc");
    // Missing amounts add 0, but the line still counts as a line.
    add_line(db(), sale, "2100", QVariant(), QVariant());
    add_line(db(), 777777, "3000", 5, 0);
    // The text matches no journal id, so the line must be left out, like the one on 777777 above.
    db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit) VALUES ('not an id', '3000', 6)");
    add_journal(db(), "2025-04-04", "JNL-EMPTY");
    // Up to here the totals were kept write by write. Checking them before the drop separates an
    // error in that upkeep from one in the count at the opening.
    ASSERT_EQ(kept_totals(db()), counted_totals(db()));

    journal_totals::drop(db().connection());
    temp.reopen();
    EXPECT_EQ(kept_totals(db()), counted_totals(db()));
    // The size shows that the generated book really spread over many days and accounts, so that
    // equality means more than a match of a few rows.
    EXPECT_GT(kept_totals(db()).size(), 1000);
}

TEST_F(JournalTotalsTest, ChangedTriggersAreMadeAgainAndTheTotalsCountedAfresh)
{
    db().execute("DROP TRIGGER journal_totals_line_insert");
    // The replacement has the right name but does nothing, so the opening can notice it only by
    // looking at the trigger's text and not just at its name.
    db().execute("CREATE TRIGGER journal_totals_line_insert AFTER INSERT ON journal_entry_lines BEGIN SELECT 1; END");
    add_line(db(), sale, "2000", 10, 0);
    // The line just added was not counted. Without this proof that the totals are stale, the
    // equality after reopening would show nothing.
    ASSERT_NE(kept_totals(db()), counted_totals(db()));
    temp.reopen();
    EXPECT_EQ(kept_totals(db()), counted_totals(db()));
    for (const Record& object : db().query("SELECT type, name, sql FROM sqlite_master WHERE name LIKE 'journal_totals%'"))
        EXPECT_TRUE(journal_totals::is_own_object(object.value("type").toString(), object.value("name").toString(),
                                                  object.value("sql").toString()))
            << object.value("name").toString().toStdString();
    // A current file is left as it is at its opening: nothing is counted again.
    db().execute("UPDATE journal_day_totals SET lines = lines + 1000");
    // The extra 1000 lines serve as a mark: a fresh count would wipe them out, so a difference
    // that outlasts the reopening shows that no count took place.
    temp.reopen();
    EXPECT_NE(kept_totals(db()), counted_totals(db()));
}

}  // namespace
