// The bank line groups the file keeps: after every kind of write to the bank lines their counts
// and amounts are what a fresh count gives and the figures of the groups written are forgotten; an older
// file, or one whose journal totals were made again, gets them at its opening.
#include "support/fixtures.h"
#include "support/generated_book.h"

#include "storage/bank_line_totals.h"
#include "storage/database.h"
#include "storage/journal_totals.h"

#include <gtest/gtest.h>

#include <functional>

using testing_support::TempDatabase;

namespace {

QStringList counted_groups(DatabaseService& db)
{
    // The yardstick for the kept groups, counted straight from the bank lines. COALESCE puts lines
    // with a NULL code together with those of an empty code, as the kept table has them. total()
    // takes text that is no number as 0, so such a line still counts as a line but adds nothing.
    QStringList rows;
    db.query_each("SELECT bank_account_id, transaction_date, COALESCE(nominal_code, ''), count(*), total(amount) "
                  "FROM bank_transactions GROUP BY 1, 2, 3 ORDER BY 1, 2, 3",
                  {}, [&rows](const RowView& row) {
                      // Nine decimals hide the last-bit differences that arise when the same
                      // amounts are added in another order.
                      rows << QString("%1|%2|%3|%4|%5").arg(row.integer(0)).arg(row.text(1), row.text(2))
                                  .arg(row.integer(3)).arg(row.real(4), 0, 'f', 9);
                  });
    return rows;
}

QStringList kept_groups(DatabaseService& db)
{
    // Written in the same form as counted_groups(), so the two lists match only if accounts, days,
    // codes, counts and amounts all agree, and no group is kept whose lines are gone.
    QStringList rows;
    db.query_each("SELECT bank_account_id, transaction_date, nominal_code, lines, amount FROM bank_line_day_totals "
                  "ORDER BY 1, 2, 3",
                  {}, [&rows](const RowView& row) {
                      rows << QString("%1|%2|%3|%4|%5").arg(row.integer(0)).arg(row.text(1), row.text(2))
                                  .arg(row.integer(3)).arg(row.real(4), 0, 'f', 9);
                  });
    return rows;
}

// The groups whose figures are forgotten.
QStringList forgotten_groups(DatabaseService& db)
{
    QStringList rows;
    // A NULL in postings marks a group whose figures have to be worked out again. A group without
    // a code ends in an empty field, as in "1|2025-01-12|".
    db.query_each("SELECT bank_account_id, transaction_date, nominal_code FROM bank_line_day_totals "
                  "WHERE postings IS NULL ORDER BY 1, 2, 3",
                  {}, [&rows](const RowView& row) {
                      rows << QString("%1|%2|%3").arg(row.integer(0)).arg(row.text(1), row.text(2));
                  });
    return rows;
}

// Starts with two accounts and four lines in three groups: on 10 January the current account has
// two lines of code 1000 adding up to 15 and one of code 2100 at -2; on 11 January the savings
// account has one of code 5001 at 7.
class BankLineTotalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db().execute("PRAGMA foreign_keys = OFF");  // lines on any code and account
        // The ledger codes matter as well as the ids: a later test posts a journal to 5010 and
        // expects the current account's group of that day to be forgotten.
        current = db().execute_return_id("INSERT INTO bank_accounts (name, coa_code, currency) VALUES ('C', '5010', 'GBP')");
        savings = db().execute_return_id("INSERT INTO bank_accounts (name, coa_code, currency) VALUES ('S', '5030', 'GBP')");
        add_line(current, "2025-01-10", 10.0, "1000", "Sale");
        add_line(current, "2025-01-10", 5.0, "1000", "Sale");
        add_line(current, "2025-01-10", -2.0, "2100", "Travel");
        add_line(savings, "2025-01-11", 7.0, "5001", "Transfer");
    }
    DatabaseService& db() { return temp.db(); }

    qint64 add_line(qint64 account, const QString& date, double amount, const QVariant& nominal, const QString& text)
    {
        // The code is bound as a QVariant, so QVariant() stores NULL and QString("") an empty
        // text, two values that must end in the same group.
        return db().execute_return_id("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, "
                                      "amount, nominal_code) VALUES (?, ?, ?, ?, ?)",
                                      {account, date, text, amount, nominal});
    }
    // As if the program had worked every group's figures out.
    void work_out_all() { db().execute("UPDATE bank_line_day_totals SET debit = 0, credit = 0, postings = 0"); }

    TempDatabase temp;
    qint64 current = 0;
    qint64 savings = 0;
};

// An older book's opening counts them in one pass over the bank lines in the table's order: on a
// book entered out of date order, with amounts as text, no nominal code, and an
// account named by no whole number, they are what a fresh count gives.
TEST_F(BankLineTotalsTest, AnAwkwardBookCountedAtItsOpeningIsAFreshCount)
{
    testing_support::GeneratedBookShape shape;
    shape.journals = 600;
    shape.bank_lines = 2500;
    testing_support::generate_book(db(), shape);
    // These two lines must share one group, with a count of 2 and an amount of 0.3.
    add_line(current, "2025-01-10", 0.1, QVariant(), "No code");
    add_line(current, "2025-01-10", 0.2, QString(""), "Empty code");
    // SQLite accepts these values as they are: '12.5' adds 12.5 and 'abc' adds 0, giving a group
    // of two lines worth 12.5, and the two lines of 'not an id' form a group of two worth 7.
    db().execute("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount, nominal_code) "
                 "VALUES (?, '2024-12-01', 'Text', '12.5', '1000'), (?, '2024-12-01', 'Not a number', 'abc', '1000'), "
                 "('not an id', '2024-12-01', 'Odd', 3, '1000'), ('not an id', '2024-12-01', 'Odd', 4, '1000')",
                 {current, current});
    // Up to here the groups were kept write by write. This must hold first, so that a difference
    // after the drop and the reopening can only come from the count made at the opening.
    ASSERT_EQ(kept_groups(db()), counted_groups(db()));

    bank_line_totals::drop(db().connection());
    temp.reopen();
    EXPECT_EQ(kept_groups(db()), counted_groups(db()));
    // Two empty lists would also be equal, so the book must be shown to have produced many groups.
    EXPECT_GT(kept_groups(db()).size(), 1000);
}

TEST_F(BankLineTotalsTest, EveryWriteToTheBankLinesKeepsTheCountsAndAmountsAndForgetsTheGroupsItTouched)
{
    // The cases run in this order on one book and each starts from the lines the earlier ones
    // left, so moving or adding one changes what the later ones expect. A group that loses its
    // last line is removed and so does not appear among the forgotten ones.
    const struct {
        const char* what;
        std::function<void()> write;
        QStringList forgotten;
    } writes[] = {
        {"a line without a nominal code, one to the transfers and one to an empty code",
         [&] {
             // Three lines but two groups, because the line without a code and the one with an
             // empty code fall together.
             add_line(current, "2025-01-12", 1.0, QVariant(), "None");
             add_line(current, "2025-01-12", 1.0, "5001", "Transfer");
             add_line(current, "2025-01-12", 1.0, QString(""), "Empty");
         },
         {QString("%1|2025-01-12|").arg(current), QString("%1|2025-01-12|5001").arg(current)}},
        {"an amount changed",
         [&] { db().execute("UPDATE bank_transactions SET amount = 11 WHERE amount = 10"); },
         {QString("%1|2025-01-10|1000").arg(current)}},
        {"only the running balance changed", [&] { db().execute("UPDATE bank_transactions SET balance = 99"); }, {}},
        {"a line moved to another account, day and code",
         [&] {
             // The line was the only one in its 2100 group, so that group disappears and only the
             // group it moves into is listed.
             db().execute("UPDATE bank_transactions SET bank_account_id = ?, transaction_date = '2025-01-13', "
                          "nominal_code = '4000' WHERE amount = -2",
                          {savings});
         },
         {QString("%1|2025-01-13|4000").arg(savings)}},
        {"a transfer's line given a code", [&] {
             // Limited to the savings account, since the current account also has a 5001 line by
             // now. The savings group of code 5001 is left empty and goes, and one of code 1000
             // takes its place.
             db().execute("UPDATE bank_transactions SET nominal_code = '1000' WHERE nominal_code = '5001' AND "
                          "bank_account_id = ?", {savings});
         },
         {QString("%1|2025-01-11|1000").arg(savings)}},
        {"a line's words changed",
         [&] { db().execute("UPDATE bank_transactions SET description = 'Receipt RCP-1' WHERE amount = 5"); },
         {QString("%1|2025-01-10|1000").arg(current)}},
        {"a line deleted", [&] { db().execute("DELETE FROM bank_transactions WHERE amount = 5"); },
         {QString("%1|2025-01-10|1000").arg(current)}},
        {"a receipt journal on the current account's code that day",
         [&] {
             // No bank line is written here, yet a group is forgotten: its figures also depend on
             // the receipt and payment journals of its day. The code 5010 leads to the current
             // account, while 5500 belongs to neither account.
             const qint64 journal = db().execute_return_id(
                 "INSERT INTO journal_entries (entry_date, reference) VALUES ('2025-01-10', 'RCP-1')");
             db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                          "VALUES (?, '5010', 11, 0), (?, '5500', 0, 11)",
                          {journal, journal});
         },
         {QString("%1|2025-01-10|1000").arg(current)}},
        {"the savings account's code changed",
         [&] { db().execute("UPDATE bank_accounts SET coa_code = '5040' WHERE id = ?", {savings}); },
         {QString("%1|2025-01-11|1000").arg(savings), QString("%1|2025-01-13|4000").arg(savings)}},
        {"a rate from the 12th on",
         [&] {
             // Only groups dated on or after the rate's first day are forgotten, in both accounts
             // and although these are kept in GBP. Those of 10 and 11 January stay worked out.
             db().execute("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                          "VALUES ('USD', 0.8, '2025-01-12')");
         },
         {QString("%1|2025-01-12|").arg(current), QString("%1|2025-01-12|5001").arg(current),
          QString("%1|2025-01-13|4000").arg(savings)}},
        // A row that REPLACE takes out fires the delete triggers only with recursive triggers on.
        {"a line replaced by its id, with recursive triggers on",
         [&] {
             db().execute("PRAGMA recursive_triggers = ON");
             // The line keeps its id but leaves the group of 12 January without a code for a new
             // one on 14 January. The old group is listed too, because the line 'Empty' still
             // belongs to it.
             db().execute("INSERT OR REPLACE INTO bank_transactions (id, bank_account_id, transaction_date, "
                          "description, amount, nominal_code) SELECT id, bank_account_id, '2025-01-14', 'Moved', 3, "
                          "'2100' FROM bank_transactions WHERE description = 'None'");
             db().execute("PRAGMA recursive_triggers = OFF");
         },
         {QString("%1|2025-01-12|").arg(current), QString("%1|2025-01-14|2100").arg(current)}},
        {"every line deleted", [&] { db().execute("DELETE FROM bank_transactions"); }, {}},
    };
    // Ensures that there is something to compare before the writes begin, as a table that kept
    // nothing would otherwise match an empty count.
    ASSERT_EQ(kept_groups(db()).size(), 3);
    EXPECT_EQ(kept_groups(db()), counted_groups(db()));
    for (const auto& write : writes) {
        SCOPED_TRACE(write.what);
        // Has to come before the write: it clears the marks of the earlier cases, so that the
        // forgotten list shows this write alone.
        work_out_all();
        write.write();
        EXPECT_EQ(kept_groups(db()), counted_groups(db()));
        EXPECT_EQ(forgotten_groups(db()), write.forgotten);
    }
    // The last case deleted every line, so no group may remain, not even one with a count of zero.
    EXPECT_TRUE(kept_groups(db()).isEmpty());
}

// The count a register reading compares moves with every write to what a register lists of an
// account's lines, for that account alone, and with nothing else.
TEST_F(BankLineTotalsTest, AnAccountsLineChangesCountWhatARegisterListsOfItsLinesAndNothingElse)
{
    // Most cases change this one line in turn. It is moved to the savings account before it is
    // deleted, which is why the deletion counts for savings and not for current.
    const qint64 sale = add_line(current, "2025-01-12", 4.0, "1000", "Sale");
    // The two numbers say by how much each account's count must rise. Writes that leave the listed
    // values alone, such as a new running balance or an amount set to itself, must not move it, or
    // a register would be read again for nothing.
    const struct {
        const char* what;
        std::function<void()> write;
        qint64 current_moves;
        qint64 savings_moves;
    } writes[] = {
        {"a line added", [&] { add_line(current, "2025-01-12", 1.0, "1000", "Sale"); }, 1, 0},
        {"an amount", [&] { db().execute("UPDATE bank_transactions SET amount = 5 WHERE id = ?", {sale}); }, 1, 0},
        {"a day", [&] { db().execute("UPDATE bank_transactions SET transaction_date = '2025-01-13' WHERE id = ?", {sale}); }, 1, 0},
        {"the words", [&] { db().execute("UPDATE bank_transactions SET description = 'Big sale' WHERE id = ?", {sale}); }, 1, 0},
        {"a nominal code", [&] { db().execute("UPDATE bank_transactions SET nominal_code = '4000' WHERE id = ?", {sale}); }, 1, 0},
        {"every stored running balance", [&] { db().execute("UPDATE bank_transactions SET balance = 99"); }, 0, 0},
        {"an attachment", [&] { db().execute("UPDATE bank_transactions SET attachment_path = '/tmp/a.pdf' WHERE id = ?", {sale}); }, 0, 0},
        {"an amount set to itself", [&] { db().execute("UPDATE bank_transactions SET amount = amount"); }, 0, 0},
        {"a line moved to the other account",
         [&] { db().execute("UPDATE bank_transactions SET bank_account_id = ? WHERE id = ?", {savings, sale}); }, 1, 1},
        {"a line of the other account deleted", [&] { db().execute("DELETE FROM bank_transactions WHERE id = ?", {sale}); }, 0, 1},
        {"a line of an account named by no whole number",
         [&] {
             // Accepted because SetUp() turned the foreign keys off. The line belongs to neither
             // account, so neither count may move.
             db().execute("INSERT INTO bank_transactions (bank_account_id, transaction_date, description, amount) "
                          "VALUES ('not an id', '2025-01-12', 'Odd', 3)");
         },
         0, 0},
        {"the accounts, the rates and the settings",
         [&] {
             // A changed account code or a new rate makes groups forget their figures, as the test
             // above shows, but no bank line changes here and so the line counts stand still.
             db().execute("UPDATE bank_accounts SET coa_code = '5040', opening_balance = 10 WHERE id = ?", {current});
             db().execute("INSERT INTO exchange_rates (currency_code, rate_to_default, effective_date) "
                          "VALUES ('USD', 0.8, '2025-01-12')");
             db().execute("INSERT OR REPLACE INTO app_settings (setting_key, setting_value) VALUES ('x', 'y')");
         },
         0, 0},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(write.what);
        const qint64 current_before = bank_line_totals::line_changes(db(), current);
        const qint64 savings_before = bank_line_totals::line_changes(db(), savings);
        write.write();
        EXPECT_EQ(bank_line_totals::line_changes(db(), current) - current_before, write.current_moves);
        EXPECT_EQ(bank_line_totals::line_changes(db(), savings) - savings_before, write.savings_moves);
    }
    // Undone with the transaction that wrote it.
    const qint64 before = bank_line_totals::line_changes(db(), current);
    {
        // Nothing commits the scope, so leaving the block rolls the added line back. The count
        // must go back with it, which it does only if it is kept in the database and not in the
        // program's memory.
        TransactionScope scope(db());
        add_line(current, "2025-01-12", 1.0, "1000", "Sale");
        EXPECT_EQ(bank_line_totals::line_changes(db(), current), before + 1);
    }
    EXPECT_EQ(bank_line_totals::line_changes(db(), current), before);
}

TEST_F(BankLineTotalsTest, AFileWithoutThemOrWhoseJournalTotalsWereDroppedGetsThemAtItsNextOpening)
{
    // Checks that is_own_object() knows each object in the file whose name begins with bank_line_,
    // by type, name and SQL text, and returns how many there are. Equal counts before and after an
    // opening show that none is missing and none was added.
    const auto own_objects_kept = [this] {
        int count = 0;
        for (const Record& object : db().query("SELECT type, name, sql FROM sqlite_master WHERE name LIKE "
                                               "'bank_line_%'")) {
            EXPECT_TRUE(bank_line_totals::is_own_object(object.value("type").toString(),
                                                        object.value("name").toString(),
                                                        object.value("sql").toString()))
                << object.value("name").toString().toStdString();
            ++count;
        }
        return count;
    };
    const int objects = own_objects_kept();
    // Without a lower bound an empty schema would pass, as the loop would have nothing to check
    // and the counts would still agree.
    EXPECT_GT(objects, 10);

    // The opening works out the figures it made (the program's opening, as the fixture's).
    bank_line_totals::drop(db().connection());
    // Written while the groups are not being kept, so only the count made at the next opening can
    // include this line.
    add_line(current, "2025-01-14", 3.0, "1000", "Sale");
    temp.reopen();
    EXPECT_EQ(kept_groups(db()), counted_groups(db()));
    EXPECT_EQ(own_objects_kept(), objects);
    EXPECT_TRUE(forgotten_groups(db()).isEmpty());

    // The receipt and payment days go with the triggers on them; made again, they are watched again.
    journal_totals::drop(db().connection());
    temp.reopen();
    db().execute("PRAGMA foreign_keys = OFF");
    EXPECT_EQ(own_objects_kept(), objects);
    EXPECT_EQ(kept_groups(db()), counted_groups(db()));
    const qint64 journal =
        db().execute_return_id("INSERT INTO journal_entries (entry_date, reference) VALUES ('2025-01-14', 'PAY-7')");
    db().execute("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) VALUES (?, '5010', 0, 3)",
                 {journal});
    // On 14 January the current account has just the one group of code 1000, from the line added
    // above. If the triggers on the journals had not been made again, this list would be empty.
    EXPECT_EQ(forgotten_groups(db()), QStringList{QString("%1|2025-01-14|1000").arg(current)});

    // A changed trigger is made again; a current file is left as it is.
    db().execute("DROP TRIGGER bank_line_totals_line_insert");
    // The trigger has the expected name but a body that keeps nothing, so an opening that looked
    // only at names would leave it in place.
    db().execute("CREATE TRIGGER bank_line_totals_line_insert AFTER INSERT ON bank_transactions BEGIN SELECT 1; END");
    add_line(current, "2025-01-15", 3.0, "1000", "Sale");
    // Shows that the last line really went uncounted; otherwise the match after the reopening
    // would prove nothing.
    ASSERT_NE(kept_groups(db()), counted_groups(db()));
    temp.reopen();
    EXPECT_EQ(kept_groups(db()), counted_groups(db()));
    EXPECT_EQ(own_objects_kept(), objects);
    // Spoils the counts but leaves the tables and triggers as they should be. The wrong numbers
    // survive the reopening, which shows that a file with its objects in order is not counted
    // afresh each time it is opened.
    db().execute("UPDATE bank_line_day_totals SET lines = lines + 1000");
    temp.reopen();
    EXPECT_NE(kept_groups(db()), counted_groups(db()));
}

}  // namespace
