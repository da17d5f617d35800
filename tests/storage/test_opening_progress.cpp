// The opening of a book tells its slow steps (the kept tables counted afresh, indexes a later
// version adds, the bank lines' figures worked out, the transfers linked to their journals, the
// whole-file read of a marked book) to the listener it is given, each once it has run a moment
// and then how far it has come, however few its rows; a step done sooner, or a current book,
// tells nothing.
#include "support/fixtures.h"
#include "support/generated_book.h"
#include "support/packaged_layout.h"

#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "ledger/transfer_linking.h"
#include "storage/database.h"
#include "storage/opening_progress.h"
#include "storage/sqlite_connection.h"

#include <QFile>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using testing_support::TempDatabase;

namespace {

// Every step told, with the figures told of it. Its clock moves `tick_ms` at each look: 0 stands
// for a fast machine, on which no step lasts; with `show_after_ms` 0 every step is told.
class RecordedProgress : public OpeningProgress {
public:
    struct Step {
        QString what;
        qint64 total = 0;
        QVector<qint64> done;
        bool finished = false;
    };

    RecordedProgress(qint64 show_after_ms, qint64 tick_ms = 0) : show_after_ms_(show_after_ms), tick_ms_(tick_ms) {}
    void step_started(const QString& what, qint64 total) override
    {
        EXPECT_TRUE(steps.isEmpty() || steps.last().finished) << "a step started inside another";
        steps.append({what, total, {}, false});
        if (when_started)
            when_started();
    }
    void step_advanced(qint64 done) override
    {
        ASSERT_FALSE(steps.isEmpty());
        EXPECT_FALSE(steps.last().finished);
        steps.last().done.append(done);
    }
    void step_finished() override
    {
        ASSERT_FALSE(steps.isEmpty());
        steps.last().finished = true;
    }
    qint64 show_after_ms() const override { return show_after_ms_; }
    qint64 clock_ms() const override { return now_ms_ += tick_ms_; }

    QStringList texts() const
    {
        QStringList list;
        for (const Step& step : steps)
            list << step.what;
        return list;
    }

    QVector<Step> steps;
    std::function<void()> when_started;

private:
    qint64 show_after_ms_;
    qint64 tick_ms_;
    mutable qint64 now_ms_ = 0;
};

// A book as an older version left it: no kept tables, none of the indexes the program added to
// the journal and bank lines, no links from the transfers to their journals, never read for them.
void make_older(DatabaseService& db)
{
    testing_support::drop_kept_totals(db);
    db.execute(QStringLiteral("UPDATE bank_transactions SET transfer_journal_id = NULL"));
    transfer_linking::link_at_next_opening(db);
    for (const char* index : {"idx_journal_entry_lines_entry", "idx_journal_entry_lines_account",
                              "idx_bank_transactions_account_date", "idx_journal_entries_shown"})
        db.execute(QStringLiteral("DROP INDEX ") + QLatin1String(index));
}

qint64 rows_of(DatabaseService& db, const char* table)
{
    return db.query(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).first().first().toLongLong();
}

class OpeningProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::GeneratedBookShape shape;
        shape.journals = 1500;
        shape.bank_lines = 750;
        testing_support::generate_book(temp.db(), shape);
        lines = rows_of(temp.db(), "journal_entry_lines");
        bank_lines = rows_of(temp.db(), "bank_transactions");
        make_older(temp.db());
        temp.db().close();
    }

    std::shared_ptr<DatabaseService> open(OpeningProgress* progress)
    {
        return open_mode_database(QStringLiteral("bookkeeping_test.db"), temp.folder(), nullptr, progress);
    }

    TempDatabase temp;
    qint64 lines = 0;
    qint64 bank_lines = 0;
};

// The steps of an older book's opening, in their order.
QStringList older_book_steps()
{
    return {QStringLiteral("Adding the indexes of this version to the book (once)..."),
            QStringLiteral("Counting this book's journals by day for the reports (once)..."),
            QStringLiteral("Counting this book's bank lines by day for the banking page (once)..."),
            QStringLiteral("Working out the ledger figures of this book's bank lines (once)..."),
            QStringLiteral("Linking the transfers of the bank accounts (once)...")};
}

}  // namespace

TEST_F(OpeningProgressTest, AnOlderBooksOpeningTellsEachSlowStepBeforeItRunsAndHowFarItCame)
{
    RecordedProgress progress(0);
    const auto db = open(&progress);
    ASSERT_EQ(progress.texts(),
              older_book_steps());
    // Indexes on the journal lines (two), the journals and the bank lines, counted in their rows.
    EXPECT_EQ(progress.steps[0].total, 2 * lines + rows_of(*db, "journal_entries") + bank_lines);
    EXPECT_EQ(progress.steps[1].total, lines);
    EXPECT_EQ(progress.steps[2].total, bank_lines);
    EXPECT_EQ(progress.steps[3].total, rows_of(*db, "bank_line_day_totals"));
    // Counted in the days and texts of transfers, every one of them linked.
    EXPECT_EQ(progress.steps[4].total,
              db->query(QStringLiteral("SELECT COUNT(DISTINCT transaction_date) FROM bank_transactions "
                                       "WHERE nominal_code = '5001'"))
                  .first()
                  .first()
                  .toLongLong());
    EXPECT_EQ(db->query(QStringLiteral("SELECT COUNT(*) FROM bank_transactions WHERE nominal_code = '5001' "
                                       "AND transfer_journal_id IS NULL"))
                  .first()
                  .first()
                  .toLongLong(),
              0);
    for (const RecordedProgress::Step& step : progress.steps) {
        SCOPED_TRACE(step.what.toStdString());
        EXPECT_TRUE(step.finished);
        ASSERT_FALSE(step.done.isEmpty());
        EXPECT_TRUE(std::is_sorted(step.done.begin(), step.done.end()));
        EXPECT_EQ(step.done.last(), step.total);
        // Told often enough to move a bar, seldom enough not to hold the work.
        EXPECT_GE(step.done.size(), 3);
        EXPECT_LE(step.done.size(), 400);
    }

    // Opened again, there is nothing left to do and nothing is told.
    db->close();
    RecordedProgress again(0);
    open(&again)->close();
    EXPECT_TRUE(again.steps.isEmpty()) << again.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(OpeningProgressTest, AStepDoneBeforeTheWindowWouldComeUpTellsNothing)
{
    RecordedProgress progress(OpeningProgress::kShowAfterMs);
    open(&progress)->close();
    EXPECT_TRUE(progress.steps.isEmpty()) << progress.texts().join(QLatin1Char('\n')).toStdString();
}

// However few its rows, a step still running after the moment the window waits is told, from
// inside its statements, then followed to its end.
TEST_F(OpeningProgressTest, AStepOfFewRowsStillRunningAfterAMomentIsTold)
{
    RecordedProgress progress(OpeningProgress::kShowAfterMs, 100);
    open(&progress)->close();
    ASSERT_EQ(progress.texts(),
              older_book_steps());
    for (const RecordedProgress::Step& step : progress.steps) {
        SCOPED_TRACE(step.what.toStdString());
        EXPECT_TRUE(step.finished);
        ASSERT_FALSE(step.done.isEmpty());
        EXPECT_EQ(step.done.last(), step.total);
    }
}

// SQLite found the book damaged when it was last used: the whole-file read at the next opening is
// a step of its own, whose length cannot be told in advance; it runs aside, and what it finds, or
// fails with, is the check's answer.
TEST(OpeningProgressOfAMarkedBook, TheWholeFileReadIsAStepOfItsOwn)
{
    using State = DatabaseFileHealth::State;
    enum class Book { Sound, DamagedInTheMiddle, NotADatabase };
    const struct {
        const char* name;
        Book book;
        State found;
        const char* reason;
    } cases[] = {
        {"sound", Book::Sound, State::Usable, ""},
        {"damaged in the middle of a table", Book::DamagedInTheMiddle, State::Damaged, "Page "},
        {"not a database", Book::NotADatabase, State::Damaged, "file is not a database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase temp;
        const QString path = temp.path();
        temp.db().close();
        if (c.book == Book::DamagedInTheMiddle) {
            testing_support::add_long_journal(path, 3000);
            testing_support::damage_page(
                path, testing_support::page_of(path, QStringLiteral("journal_entry_lines"),
                                               testing_support::TreePage::MiddleLeaf));
        } else if (c.book == Book::NotADatabase) {
            testing_support::write_file(path, QByteArray(8192, 'x'));
        }
        testing_support::write_file(database_damage_marker(path), "database disk image is malformed\n");

        RecordedProgress progress(0);
        const DatabaseFileHealth health = check_database_health(path, &progress);
        EXPECT_EQ(health.state, c.found);
        EXPECT_TRUE(health.reason.contains(QLatin1String(c.reason))) << health.reason.toStdString();
        ASSERT_EQ(progress.steps.size(), 1);
        EXPECT_EQ(progress.steps[0].what,
                  QStringLiteral("Reading the whole book to check it, as it was found damaged when last used..."));
        EXPECT_EQ(progress.steps[0].total, 0);
        EXPECT_TRUE(progress.steps[0].finished);
        EXPECT_EQ(QFile::exists(database_damage_marker(path)), c.found != State::Usable);
    }
}

// Most of SQLite's check is one call that never looks at the progress handler (some 400 ms on a
// book of 300,000 journals): the step is told while SQLite is at it, however long that call
// takes. Here the check cannot even begin reading until it is told: another connection holds the
// book until then.
TEST(OpeningProgressOfAMarkedBook, TheWholeFileReadIsToldWhileSQLiteIsStillAtIt)
{
    TempDatabase temp;
    const QString path = temp.path();
    temp.db().close();
    testing_support::write_file(database_damage_marker(path), "database disk image is malformed\n");
    SqliteConnection holder(path, SqliteConnection::OpenMode::ReadWrite);
    holder.execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
    holder.execute(QStringLiteral("BEGIN EXCLUSIVE"));

    RecordedProgress progress(OpeningProgress::kShowAfterMs, 100);
    progress.when_started = [&holder] { holder.execute(QStringLiteral("ROLLBACK")); };
    EXPECT_EQ(check_database_health(path, &progress).state, DatabaseFileHealth::State::Usable);
    ASSERT_EQ(progress.steps.size(), 1);
    EXPECT_FALSE(progress.steps[0].done.isEmpty());
    EXPECT_TRUE(progress.steps[0].finished);
    EXPECT_FALSE(holder.in_transaction());
}
