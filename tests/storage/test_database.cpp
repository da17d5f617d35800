#include "support/fixtures.h"

#include "installation/data_folders.h"
#include "installation/database_opener.h"
#include "installation/demo_database_settings.h"
#include "storage/bulk_write.h"
#include "storage/database.h"
#include "storage/opening_state.h"
#include "storage/prefix_ranges.h"

#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include <sqlite3.h>

#include <gtest/gtest.h>

using testing_support::ConsoleCapture;
using testing_support::TempDatabase;

namespace {

// Two plain tables for the statement tests; the schema has made the others.
void ensure_tables(DatabaseService& db)
{
    // AUTOINCREMENT keeps SQLite from handing out the id of a deleted row again. IF NOT EXISTS
    // matters for the demo file, which may already hold these tables from an earlier run.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS parent_rows (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)"));
    // parent_id may be NULL, and a NULL reference passes the foreign key check; tests that need
    // just amounts rely on this and insert no parent.
    db.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS child_rows (id INTEGER PRIMARY KEY AUTOINCREMENT, "
        "parent_id INTEGER REFERENCES parent_rows(id), amount REAL)"));
}

// GoogleTest builds a new fixture object for each test, so temp is constructed before the body and
// destroyed after it, and no state held in the fixture passes from one test to the next.
class DatabaseServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service is first used here, so the schema and whatever the opening seeds are in
        // place before the deletes below remove rows from them.
        ensure_tables(temp.db());
        // These tests start from a file without a company row or settings; the seeded row and the
        // mark of the opening's reading of the transfer lines are removed.
        db().execute(QStringLiteral("DELETE FROM company_settings"));
        db().execute(QStringLiteral("DELETE FROM app_settings"));
        // A fatal failure in SetUp keeps the test body from running. Later tests compare the exact
        // number of settings rows, so a leftover row would make them fail for the wrong reason.
        ASSERT_EQ(count(QStringLiteral("app_settings")), 0);
    }
    DatabaseService& db() { return temp.db(); }
    // A table name cannot be bound as a parameter, so it is joined into the text; pass literals
    // here, not input. COUNT gives one row even for an empty table, so first() has a row to read.
    qint64 count(const QString& table)
    {
        return db().query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).first().value("n").toLongLong();
    }
    // Owns the service that db() returns by reference, so that reference must not be kept past the
    // end of the test.
    TempDatabase temp;
};

TEST_F(DatabaseServiceTest, RecordsAreKeyedByColumnNameAndTheFirstDuplicateWins)
{
    // Column a appears twice, with 1 and then 3, and the record must keep the 1. The blob starts
    // with a zero byte, so a reading that stopped at a terminator would give an empty value
    // instead of two bytes.
    const Records rows = db().query(QStringLiteral("SELECT 1 AS a, 'two' AS b, 3 AS a, NULL AS c, 2.5 AS d, x'00ff' AS e"));
    ASSERT_EQ(rows.size(), 1);
    const Record& row = rows.first();
    EXPECT_EQ(row.value("a").toLongLong(), 1);
    EXPECT_EQ(row.value("b").toString(), QStringLiteral("two"));
    // A NULL column is present in the record with a null value. Checking contains() as well tells
    // it apart from a column the query did not return, which would also read as null.
    EXPECT_TRUE(row.contains("c"));
    EXPECT_TRUE(row.value("c").isNull());
    EXPECT_DOUBLE_EQ(row.value("d").toDouble(), 2.5);
    EXPECT_EQ(row.value("e").toByteArray(), QByteArray::fromHex("00ff"));
}

TEST_F(DatabaseServiceTest, ExecuteCountsChangedRowsAndReturnIdGivesNewIds)
{
    const qint64 first = db().execute_return_id(QStringLiteral("INSERT INTO parent_rows (name) VALUES (?)"), {QStringLiteral("a")});
    const qint64 second = db().execute_return_id(QStringLiteral("INSERT INTO parent_rows (name) VALUES (?)"), {QStringLiteral("b")});
    EXPECT_EQ(second, first + 1);
    db().execute_return_id(QStringLiteral("INSERT INTO parent_rows (name) VALUES (?)"), {QStringLiteral("c")});

    // Three rows exist with consecutive ids, and the condition takes in the second and third, so
    // the count is 2. The next line shows that matching nothing gives 0 and is not an error.
    EXPECT_EQ(db().execute(QStringLiteral("UPDATE parent_rows SET name = 'x' WHERE id >= ?"), {second}), 2);
    EXPECT_EQ(db().execute(QStringLiteral("UPDATE parent_rows SET name = 'x' WHERE id = -1")), 0);
    // The first row was left out of the update, so 3 here also shows that the delete counts the
    // rows it removes and does not repeat the count of an earlier statement.
    EXPECT_EQ(db().execute(QStringLiteral("DELETE FROM parent_rows")), 3);
}

TEST_F(DatabaseServiceTest, ParametersBindByTypeAndEmptyTextIsNotNull)
{
    db().execute(QStringLiteral("CREATE TABLE kinds (t TEXT, n INTEGER, r REAL, b BLOB, d TEXT, f INTEGER)"));
    // The six values cover a null QString, an integer, a real, bytes, a date and a bool. The null
    // QString must be stored as empty text, while the invalid QVariant of the next insert must be
    // stored as NULL.
    db().execute(QStringLiteral("INSERT INTO kinds VALUES (?, ?, ?, ?, ?, ?)"),
                 {QString(), 42, 1.25, QByteArray("\x01\x02", 2), QDate(2026, 3, 1), true});
    db().execute(QStringLiteral("INSERT INTO kinds (t) VALUES (?)"), {QVariant()});
    // Ordering by rowid gives insertion order, so rows[0] is the full row and rows[1] the NULL
    // one. typeof() asks SQLite for the stored type, since an empty string and a NULL could look
    // alike once read into a QString.
    const Records rows = db().query(QStringLiteral("SELECT t, typeof(t) AS tt, n, r, b, d, f FROM kinds ORDER BY rowid"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("tt").toString(), QStringLiteral("text"));
    EXPECT_EQ(rows[0].value("n").toLongLong(), 42);
    EXPECT_DOUBLE_EQ(rows[0].value("r").toDouble(), 1.25);
    EXPECT_EQ(rows[0].value("b").toByteArray(), QByteArray("\x01\x02", 2));
    // A date is stored as ISO text, year first, so that sorting and comparing the column as text
    // follows the calendar.
    EXPECT_EQ(rows[0].value("d").toString(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(rows[0].value("f").toLongLong(), 1);
    EXPECT_TRUE(rows[1].value("t").isNull());
}

TEST_F(DatabaseServiceTest, ForeignKeysAreEnforced)
{
    EXPECT_THROW(db().execute(QStringLiteral("INSERT INTO child_rows (parent_id, amount) VALUES (999, 1.0)")),
                 DatabaseError);
    const qint64 parent = db().execute_return_id(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('p')"));
    db().execute(QStringLiteral("INSERT INTO child_rows (parent_id, amount) VALUES (?, 1.0)"), {parent});
    // The reference declares no ON DELETE action, so SQLite refuses to remove a parent that a
    // child row still points to.
    EXPECT_THROW(db().execute(QStringLiteral("DELETE FROM parent_rows WHERE id = ?"), {parent}), DatabaseError);
}

// A file from outside may carry schema that calls functions; no connection trusts it.
TEST_F(DatabaseServiceTest, EveryConnectionDistrustsTheSchemaOfItsFile)
{
    const auto trusted = [](SqliteConnection& connection) {
        return connection.query(QStringLiteral("PRAGMA trusted_schema")).first().first().toLongLong();
    };
    EXPECT_EQ(trusted(db().connection()), 0);
    // A second connection in the other open mode, so the setting is shown to hold for connections
    // made directly and not just for the one the service opens.
    SqliteConnection read_only(temp.path(), SqliteConnection::OpenMode::ReadOnly);
    EXPECT_EQ(trusted(read_only), 0);
}

// SQLite takes no lock around a connection's calls, so one thread's connection is refused to
// every other thread; a worker opens its own.
TEST_F(DatabaseServiceTest, AConnectionServesOnlyTheThreadThatOpenedIt)
{
    // SQLite returns no mutex for a connection opened without serialized locking. The refusal
    // tested below is then what keeps two threads from using one connection at once.
    EXPECT_EQ(sqlite3_db_mutex(db().connection().handle()), nullptr);
    QString refusal;
    bool refused_script = false;
    // Starts at -1 so that a worker which never got as far as counting is told apart from one that
    // found an empty table.
    qint64 own_count = -1;
    // The refusals are caught inside the worker because an exception leaving a thread's function
    // ends the whole program. The results are plain variables, which is sound because the test
    // reads them after join().
    std::thread worker([&] {
        try {
            db().query(QStringLiteral("SELECT COUNT(*) FROM chart_of_accounts"));
        } catch (const DatabaseError& error) {
            refusal = error.message();
        }
        try {
            db().connection().execute_script(QStringLiteral("SELECT 1"));
        } catch (const DatabaseError&) {
            refused_script = true;
        }
        // The connection is constructed in the worker itself, since the thread that opens it is
        // the one it will serve.
        SqliteConnection own(temp.path());
        own_count = own.query(QStringLiteral("SELECT COUNT(*) FROM chart_of_accounts")).first().first().toLongLong();
    });
    worker.join();
    EXPECT_TRUE(refusal.contains(QStringLiteral("another thread"))) << refusal.toStdString();
    EXPECT_TRUE(refused_script);
    EXPECT_GT(own_count, 0);
    // The refusal left the connection as it was for its own thread.
    EXPECT_EQ(db().query(QStringLiteral("SELECT COUNT(*) FROM chart_of_accounts")).first().first().toLongLong(), own_count);
}

// Another thread abandons a reading under way through the flag the reading's connection watches.
TEST_F(DatabaseServiceTest, AStopFlagEndsAReadingUnderWayAsInterrupted)
{
    // The reading connection is given a pointer to this flag, so the flag must outlive it; the
    // thread is joined before the flag goes out of scope.
    std::atomic<bool> stop{false};
    // Marks the point where the first query has finished. Without this wait the flag could go up
    // during the first count and end that one instead of the long one.
    std::promise<void> first_read;
    qint64 accounts = -1;
    QString failure;
    std::thread reading([&] {
        SqliteConnection reader(temp.path(), SqliteConnection::OpenMode::ReadOnly);
        reader.stop_when(&stop);
        accounts = reader.query(QStringLiteral("SELECT COUNT(*) FROM chart_of_accounts")).first().first().toLongLong();
        first_read.set_value();
        try {
            // Some seconds of counting, unless stopped.
            reader.query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                        "WHERE i < 300000000) SELECT COUNT(*) FROM n"));
        } catch (const DatabaseError& error) {
            failure = error.message();
        }
    });
    first_read.get_future().wait();
    // Wherever the counting has got to, it stops.
    stop = true;
    reading.join();
    EXPECT_EQ(accounts, count(QStringLiteral("chart_of_accounts"))) << "read in full while the flag is down";
    // SQLite's own message for a statement ended by an interrupt, so a reading that failed for
    // some other reason does not pass.
    EXPECT_EQ(failure, QStringLiteral("interrupted"));
}

TEST_F(DatabaseServiceTest, EachConnectionSizesItsPageCacheToTheFile)
{
    // SQLite reports a cache size given in KiB as a negative number and one given in pages as a
    // positive number. The sign is turned here, so 2048 stands for 2 MiB.
    const auto cache_kib = [this] { return -db().query(QStringLiteral("PRAGMA cache_size")).first().first().toLongLong(); };
    // A small book pays for no more than SQLite's own default.
    EXPECT_EQ(cache_kib(), 2 * 1024);
    db().execute(QStringLiteral("CREATE TABLE bulk (b BLOB)"));
    // Eight blobs of 1 MiB bring the file above 8192 KiB, well over the 2048 KiB of a small file,
    // so the next check cannot pass with the smallest cache.
    for (int i = 0; i < 8; ++i)
        db().execute(QStringLiteral("INSERT INTO bulk VALUES (zeroblob(1024 * 1024))"));
    // A reopened connection is a new one: it sizes the cache to the file as it finds it.
    db().close();
    // Measured after the close, because in write-ahead mode new pages can stay in the log until
    // the last connection closes and the main file would look too small. The query inside
    // cache_kib() then opens the connection again.
    const qint64 file_kib = QFileInfo(db().db_path()).size() / 1024;
    EXPECT_GE(cache_kib(), file_kib);
    EXPECT_LE(cache_kib(), 64 * 1024);
    // A book of this size is also read through a map of the whole file, with room to grow.
    const auto mapped = [this] { return db().query(QStringLiteral("PRAGMA mmap_size")).first().first().toLongLong(); };
    // With a file of a little over 8 MiB the map must allow at least twice that, about 16 MiB, so
    // the file can double before parts of it fall outside the map.
    EXPECT_GE(mapped(), 2 * QFileInfo(db().db_path()).size());
    // A large one is not: mapped pages count in the program's memory, so it is read through the
    // cache alone, which keeps its size.
    db().execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                                "INSERT INTO bulk SELECT zeroblob(1024 * 1024) FROM n"));
    db().close();
    // The 8 blobs from before and these 60 make 68 MiB, just over the 64 MiB limit. The assertion
    // guards the two checks below, which mean nothing for a smaller file.
    ASSERT_GT(QFileInfo(db().db_path()).size(), qint64(64) * 1024 * 1024);
    // A map size of 0 is how SQLite reports that memory mapping is off.
    EXPECT_EQ(mapped(), 0);
    EXPECT_EQ(cache_kib(), 64 * 1024);
}

TEST_F(DatabaseServiceTest, TheDataVersionMovesOnWithEveryWriteOfAnyConnectionAndNotWithReads)
{
    const DataVersion start = data_version(db());
    db().query(QStringLiteral("SELECT COUNT(*) FROM parent_rows"));
    // No row has id -1, so the statement runs as a write but changes nothing. A version that
    // counted statements instead of changed rows would move here.
    db().execute(QStringLiteral("UPDATE parent_rows SET name = 'x' WHERE id = -1"));
    EXPECT_EQ(data_version(db()), start) << "reads and writes that change no row leave it";

    db().execute(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('a')"));
    const DataVersion own = data_version(db());
    EXPECT_NE(own, start);

    {
        // Another connection to the same file, as a restore or a tool would make.
        SqliteConnection other(db().db_path());
        other.execute(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('b')"));
    }
    // The service's own connection wrote nothing since the last version was taken, so a version
    // built from its own count of changes alone would not notice this row.
    const DataVersion theirs = data_version(db());
    EXPECT_NE(theirs, own);

    db().close();
    EXPECT_NE(data_version(db()), theirs) << "a new connection is a new start";
}

// Rows a transaction wrote are counted when written: what was read inside it is not what the file
// holds once it is committed (other connections see the rows) or rolled back (nobody does).
TEST_F(DatabaseServiceTest, AVersionTakenInsideATransactionDiffersFromAnyAfterItsCommitOrRollback)
{
    // The same steps are run with both endings, on the same file, so the second round starts from
    // the row that the first one committed.
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        const DataVersion before = data_version(db());
        // Declared outside the block because the scope's destructor does the rollback: the version
        // after it can be taken once the block has ended.
        DataVersion inside;
        {
            TransactionScope scope(db());
            db().execute(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('a')"));
            inside = data_version(db());
            EXPECT_EQ(data_version(db()), inside) << "nothing written since";
            if (commit)
                scope.commit();
        }
        const DataVersion after = data_version(db());
        EXPECT_NE(after, inside);
        // After a rollback the table holds the same rows as before, yet the version still differs:
        // it moves on and is not wound back with the data.
        EXPECT_NE(after, before);
    }
}

TEST_F(DatabaseServiceTest, ARepairRunsOncePerOpeningUnlessItStoppedAtItsLimitOrIsAskedAgain)
{
    int runs = 0;
    bool more_left = false;
    // Its return value says whether work was left over. Both variables are captured by reference,
    // so changing more_left below changes what the next run reports.
    const auto repair = [&] {
        ++runs;
        return more_left;
    };
    // The result tells whether the repair was run by this call, not whether it found anything to
    // do; the second call returns false and leaves runs at 1.
    EXPECT_TRUE(repair_once_this_opening(db(), QStringLiteral("task"), repair));
    EXPECT_FALSE(repair_once_this_opening(db(), QStringLiteral("task"), repair));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(repair_once_this_opening(db(), QStringLiteral("other"), repair)) << "each task on its own";

    // Forgets that the task was finished, so the next call runs it again although the connection
    // has not been reopened.
    ask_again_this_opening(db(), QStringLiteral("task"));
    more_left = true;
    EXPECT_TRUE(repair_once_this_opening(db(), QStringLiteral("task"), repair));
    more_left = false;
    // The run before reported work left over, so the task was not marked as finished. This run
    // reports none, and the call after it is skipped.
    EXPECT_TRUE(repair_once_this_opening(db(), QStringLiteral("task"), repair)) << "it had stopped at its limit";
    EXPECT_FALSE(repair_once_this_opening(db(), QStringLiteral("task"), repair));
    // Four runs in all: the first of task, one of other, and two of task after it was asked again.
    // The two skipped calls add nothing.
    EXPECT_EQ(runs, 4);

    // A failed repair is tried again at the next call.
    EXPECT_THROW(repair_once_this_opening(db(), QStringLiteral("failing"), []() -> bool { throw DatabaseError("x"); }),
                 DatabaseError);
    // Had the exception marked the task as finished, this call would return false.
    EXPECT_TRUE(repair_once_this_opening(db(), QStringLiteral("failing"), repair));

    // A new connection is a new opening.
    db().close();
    // The task was finished and skipped above, so a true here can come from the reopening alone.
    EXPECT_TRUE(repair_once_this_opening(db(), QStringLiteral("task"), repair));
}

TEST_F(DatabaseServiceTest, ErrorsCarryTheEnginesMessage)
{
    try {
        db().query(QStringLiteral("SELECT * FROM no_such_table"));
        // Without this line a query that succeeded would leave the test green, because the check
        // below runs just when an exception is caught.
        FAIL() << "expected a DatabaseError";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("no such table: no_such_table")));
    }
}

TEST_F(DatabaseServiceTest, SettingsReadBackAsStoredText)
{
    struct Case {
        const char* key;
        QVariant value;
        const char* read_back;
    };
    // Values go in with their own types and come back as text. A bool becomes 1 or 0, not a word,
    // and false gives the text 0 rather than nothing, so it is not mistaken for a missing setting.
    const Case cases[] = {
        {"plain", QStringLiteral("hello"), "hello"},
        {"number", 5, "5"},
        {"real", 2.5, "2.5"},
        {"truth", true, "1"},
        {"falsehood", false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Constructed anew for each case, so a message is reported under the key that caused it. A
        // successful save is expected to print nothing.
        ConsoleCapture console;
        EXPECT_TRUE(db().set_app_setting(QString::fromLatin1(c.key), c.value));
        EXPECT_TRUE(console.lines().isEmpty()) << console.text().toStdString();
        EXPECT_EQ(db().get_app_setting(QString::fromLatin1(c.key), QStringLiteral("default")),
                  QString::fromLatin1(c.read_back));
    }
}

TEST_F(DatabaseServiceTest, EmptyOrMissingSettingReadsAsTheDefault)
{
    ASSERT_TRUE(db().set_app_setting(QStringLiteral("blank"), QString()));
    EXPECT_EQ(db().get_app_setting(QStringLiteral("blank"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_EQ(db().get_app_setting(QStringLiteral("missing"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    // Without a default the answer is a null string, not merely an empty one.
    EXPECT_TRUE(db().get_app_setting(QStringLiteral("missing")).isNull());
    EXPECT_TRUE(db().set_app_setting(QStringLiteral("nothing"), QVariant()));
    EXPECT_EQ(db().get_app_setting(QStringLiteral("nothing"), QStringLiteral("dflt")), QStringLiteral("dflt"));

    // The single getter cannot tell a blank setting from a missing one. The full map can: it has a
    // key for each stored row, and blank is there with an empty value.
    const QVariantMap all = db().get_all_app_settings();
    EXPECT_TRUE(all.contains(QStringLiteral("blank")));
    EXPECT_EQ(all.value(QStringLiteral("blank")).toString(), QString());
}

TEST_F(DatabaseServiceTest, SavingASettingTwiceKeepsOneRowAndTurnsOnWriteAheadLogging)
{
    ASSERT_TRUE(db().set_app_setting(QStringLiteral("k"), QStringLiteral("one")));
    // Remembered to learn how the second save works. The later id is greater, so the old row is
    // replaced by a new one rather than changed in place, and the id of a setting is not a lasting
    // reference to it.
    const qint64 first_id = db().query(QStringLiteral("SELECT id FROM app_settings WHERE setting_key = 'k'")).first().value("id").toLongLong();
    ASSERT_TRUE(db().set_app_setting(QStringLiteral("k"), QStringLiteral("two")));
    const Records rows = db().query(QStringLiteral("SELECT id, setting_value FROM app_settings WHERE setting_key = 'k'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_GT(rows.first().value("id").toLongLong(), first_id);
    EXPECT_EQ(rows.first().value("setting_value").toString(), QStringLiteral("two"));
    EXPECT_EQ(db().query(QStringLiteral("PRAGMA journal_mode")).first().value("journal_mode").toString(), QStringLiteral("wal"));
    EXPECT_TRUE(QFileInfo::exists(temp.path() + QStringLiteral("-wal")));
}

TEST_F(DatabaseServiceTest, ASettingsListIsWrittenWholeOrNotAtAll)
{
    // An earlier value for one of the listed keys. It lets the test tell a restored value from one
    // that was simply never written.
    ASSERT_TRUE(db().set_app_setting(QStringLiteral("b"), QStringLiteral("old b")));
    // The order matters: a and b come before c, so when c is refused there are already two writes
    // to undo.
    const SettingsList settings = {{QStringLiteral("a"), QStringLiteral("1")},
                                   {QStringLiteral("b"), QStringLiteral("new b")},
                                   {QStringLiteral("c"), true},
                                   {QStringLiteral("d"), QString()}};
    // The trigger makes the insert of c fail with a chosen message, which stands in for a real
    // failure halfway through the list.
    db().execute(QStringLiteral("CREATE TRIGGER refuse_c BEFORE INSERT ON app_settings WHEN NEW.setting_key = 'c' "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    ConsoleCapture console;
    const SettingsWriteResult failed = db().set_app_settings(settings);
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.failed_key, QStringLiteral("c"));
    EXPECT_TRUE(failed.error.contains(QStringLiteral("disk full")));
    // a had no row before the call, so its insert must be gone, and b must be back at its old text
    // instead of the new one.
    EXPECT_EQ(db().get_app_setting(QStringLiteral("a")), QString());
    EXPECT_EQ(db().get_app_setting(QStringLiteral("b")), QStringLiteral("old b"));

    db().execute(QStringLiteral("DROP TRIGGER refuse_c"));
    // A write that does not read back as written is a failure too.
    db().execute(QStringLiteral("CREATE TRIGGER bend_a AFTER INSERT ON app_settings WHEN NEW.setting_key = 'a' "
                                "BEGIN UPDATE app_settings SET setting_value = 'bent' WHERE setting_key = 'a'; END"));
    // The insert of a succeeds this time, but the trigger then turns its value 1 into another
    // text. SQLite reports no error, so the failure can be noticed just by reading the value back.
    const SettingsWriteResult bent = db().set_app_settings(settings);
    EXPECT_FALSE(bent.success);
    EXPECT_EQ(bent.failed_key, QStringLiteral("a"));
    EXPECT_EQ(db().get_app_setting(QStringLiteral("b")), QStringLiteral("old b"));

    db().execute(QStringLiteral("DROP TRIGGER bend_a"));
    ASSERT_TRUE(db().set_app_settings(settings).success);
    EXPECT_EQ(db().get_app_setting(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(db().get_app_setting(QStringLiteral("b")), QStringLiteral("new b"));
    EXPECT_EQ(db().get_app_setting(QStringLiteral("c")), QStringLiteral("1"));
    // One row for each of a, b, c and d: b was replaced and not doubled, and the blank d still has
    // a row of its own.
    EXPECT_EQ(count(QStringLiteral("app_settings")), 4);
    // 2 is SQLite's FULL level. In write-ahead mode it syncs the log at each commit, so a saved
    // setting outlasts a loss of power and not just a crash of the program.
    EXPECT_EQ(db().query(QStringLiteral("PRAGMA synchronous")).first().value("synchronous").toInt(), 2);
}

TEST_F(DatabaseServiceTest, AfterCloseQueryReopensButExecuteReturnIdRaises)
{
    db().set_app_setting(QStringLiteral("k"), QStringLiteral("v"));
    db().close();
    // The three calls that do not reopen the connection come first. The query after them does
    // reopen it, and from then on they would work, as the last line of the test shows.
    EXPECT_THROW(db().execute_return_id(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('x')")), DatabaseError);
    // The settings writer reports the closed connection by returning false and the branding reader
    // by returning null, while the insert above throws. Callers have to check for each in its own
    // way.
    EXPECT_FALSE(db().set_app_setting(QStringLiteral("k2"), QStringLiteral("v")));
    EXPECT_TRUE(db().get_branding_blob(QStringLiteral("software_icon")).isNull());
    EXPECT_EQ(db().query(QStringLiteral("SELECT setting_value FROM app_settings WHERE setting_key = 'k'")).size(), 1);
    EXPECT_TRUE(db().is_open());
    EXPECT_GT(db().execute_return_id(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('x')")), 0);
}

TEST_F(DatabaseServiceTest, ExecuteAlsoReopensAClosedConnection)
{
    db().close();
    EXPECT_EQ(db().execute(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('x')")), 1);
}

TEST_F(DatabaseServiceTest, BrandingBlobsRoundTrip)
{
    // The first byte, 0x89, cannot begin a character in UTF-8, so a blob that passed through text
    // on its way would not come back the same.
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a");
    EXPECT_TRUE(db().set_branding_blob(QStringLiteral("software_icon"), png));
    EXPECT_EQ(db().get_branding_blob(QStringLiteral("software_icon")), png);
    EXPECT_TRUE(db().get_branding_blob(QStringLiteral("developer_logo")).isNull());
}

TEST_F(DatabaseServiceTest, CompanySettingsAreTheNewestRow)
{
    // With no row in the table the result is an empty optional, not an empty record, so a caller
    // must test it before reading.
    EXPECT_FALSE(db().get_company_settings().has_value());
    db().execute(QStringLiteral("INSERT INTO company_settings (business_name) VALUES ('Old Ltd')"));
    db().execute(QStringLiteral("INSERT INTO company_settings (business_name, default_currency) VALUES ('New Ltd', 'EUR')"));
    const auto settings = db().get_company_settings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->value("business_name").toString(), QStringLiteral("New Ltd"));
}

TEST_F(DatabaseServiceTest, UpdateCompanySettingsWritesTheNewestRowAndKeepsTheLogo)
{
    // Two rows, so that an update which hit the older one, or both, would show in the last check
    // of the test.
    db().execute(QStringLiteral("INSERT INTO company_settings (business_name) VALUES ('Old Ltd')"));
    db().execute(QStringLiteral("INSERT INTO company_settings (business_name) VALUES ('Current Ltd')"));
    QVariantMap settings{{"business_name", "Acme Ltd"}, {"year_end", "31/03/2026"}, {"default_currency", "GBP"},
                         {"logo_data", QByteArray("logo")}, {"maintain_logo_aspect", true}};
    EXPECT_EQ(db().update_company_settings(settings).value("success").toBool(), true);

    // Without its key the stored logo must stay as it is. A caller can so save the other fields
    // without loading the logo and handing it back.
    settings.remove("logo_data");
    settings.insert("header_logo_size", 48);
    EXPECT_EQ(db().update_company_settings(settings).value("success").toBool(), true);

    // Dereferenced without a check because the two inserts above guarantee a row.
    const Record row = *db().get_company_settings();
    EXPECT_EQ(row.value("business_name").toString(), QStringLiteral("Acme Ltd"));
    EXPECT_EQ(row.value("year_end").toString(), QStringLiteral("31/03/2026"));
    EXPECT_EQ(row.value("logo_data").toByteArray(), QByteArray("logo"));
    EXPECT_EQ(row.value("header_logo_size").toInt(), 48);
    // Neither map named this field or show_logo_in_header, yet both have a value to read, whereas
    // the address, also not named, stays NULL.
    EXPECT_EQ(row.value("invoice_logo_width").toInt(), 150);
    EXPECT_EQ(row.value("show_logo_in_header").toInt(), 1);
    EXPECT_TRUE(row.value("company_address").isNull());
    EXPECT_EQ(db().query(QStringLiteral("SELECT business_name FROM company_settings ORDER BY id LIMIT 1")).first().value("business_name").toString(),
              QStringLiteral("Old Ltd"));
}

TEST_F(DatabaseServiceTest, UpdateCompanySettingsWithoutARowReportsFailure)
{
    // The update changes an existing row and does not create one: the table is still empty
    // afterwards, and the caller gets an error text instead of an exception.
    const QVariantMap result = db().update_company_settings({{"business_name", "Acme Ltd"}});
    EXPECT_FALSE(result.value("success").toBool());
    EXPECT_EQ(result.value("error").toString(), QStringLiteral("No company settings row to update."));
    EXPECT_EQ(count(QStringLiteral("company_settings")), 0);
}

TEST_F(DatabaseServiceTest, AScopeDestroyedUncommittedLeavesNothing)
{
    {
        // The block ends without a commit, so the destructor must undo all three writes. The last
        // one goes through the settings writer, which therefore has to join the open transaction
        // and not commit on its own.
        TransactionScope scope(db());
        db().execute(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('a')"));
        db().execute_return_id(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('b')"));
        db().set_app_setting(QStringLiteral("inside"), QStringLiteral("1"));
    }
    EXPECT_EQ(count(QStringLiteral("parent_rows")), 0);
    EXPECT_EQ(count(QStringLiteral("app_settings")), 0);
    EXPECT_FALSE(db().in_transaction());
}

TEST_F(DatabaseServiceTest, AnExceptionInsideAScopeRollsItBack)
{
    try {
        TransactionScope scope(db());
        db().execute(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('a')"));
        // Parent 12345 does not exist, so this throws and the commit is skipped. The scope is
        // destroyed while the exception leaves the try block, and the first insert goes with it.
        db().execute(QStringLiteral("INSERT INTO child_rows (parent_id) VALUES (12345)"));
        scope.commit();
    } catch (const DatabaseError&) {
    }
    EXPECT_EQ(count(QStringLiteral("parent_rows")), 0);
}

TEST_F(DatabaseServiceTest, NestedScopesRollBackOnlyTheirOwnPart)
{
    {
        TransactionScope outer(db());
        db().execute(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('outer')"));
        {
            // Ends without a commit inside an open outer scope, so just its own insert is undone
            // and the outer row stays pending.
            TransactionScope inner(db());
            db().execute(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('inner-dropped')"));
        }
        {
            TransactionScope inner(db());
            db().execute(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('inner-kept')"));
            // Keeps the row as part of the outer transaction; it reaches the file through the
            // outer commit that follows.
            inner.commit();
        }
        outer.commit();
    }
    QStringList names;
    for (const Record& row : db().query(QStringLiteral("SELECT name FROM parent_rows ORDER BY id")))
        names << row.value("name").toString();
    EXPECT_EQ(names, (QStringList{"outer", "inner-kept"}));
}

TEST_F(DatabaseServiceTest, NoOperationInsideAScopeCommitsIt)
{
    {
        // The writes below go through each kind of writer the service has in these tests. If one
        // of them ended the transaction, its rows and those before it would survive the block and
        // the counts at the end would not be 0.
        TransactionScope outer(db());
        db().execute(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('a')"));
        db().execute_return_id(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('b')"));
        EXPECT_TRUE(db().set_app_setting(QStringLiteral("s"), QStringLiteral("v")));
        db().set_branding_blob(QStringLiteral("software_icon"), QByteArray("x"));
        db().execute(QStringLiteral("INSERT INTO company_settings (business_name) VALUES ('c')"));
        db().update_company_settings({{"business_name", "d"}});
        {
            // A service that commits its own scope inside another's transaction commits nothing yet.
            TransactionScope inner(db());
            db().execute(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('c')"));
            inner.commit();
        }
        // A second connection sees none of it while the outer scope is open.
        SqliteConnection other(temp.path());
        // Three parent rows are pending at this point, one of them from the committed inner scope,
        // and the other connection still counts 0.
        EXPECT_EQ(other.query(QStringLiteral("SELECT COUNT(*) AS n FROM parent_rows")).first().value("n").toLongLong(), 0);
    }
    EXPECT_EQ(count(QStringLiteral("parent_rows")), 0);
    EXPECT_EQ(count(QStringLiteral("app_settings")), 0);
    EXPECT_EQ(count(QStringLiteral("branding_assets")), 0);
    EXPECT_EQ(count(QStringLiteral("company_settings")), 0);
}

TEST_F(DatabaseServiceTest, ACommittedScopeIsVisibleToOtherConnections)
{
    {
        TransactionScope scope(db());
        db().execute(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('a')"));
        scope.commit();
    }
    SqliteConnection other(temp.path());
    EXPECT_EQ(other.query(QStringLiteral("SELECT COUNT(*) AS n FROM parent_rows")).first().value("n").toLongLong(), 1);
}

TEST_F(DatabaseServiceTest, AScopeOutlivingItsConnectionDoesNoHarm)
{
    {
        TransactionScope scope(db());
        db().execute(QStringLiteral("INSERT INTO parent_rows (name) VALUES ('a')"));
        // Closing a connection with a transaction open makes SQLite roll it back, so the row is
        // lost before the scope knows of it.
        db().close();
        // The commit has to throw, since returning normally would tell the caller that the row was
        // saved. The destructor then runs with its connection gone and must cope with having
        // nothing to roll back.
        EXPECT_THROW(scope.commit(), DatabaseError);
    }
    EXPECT_EQ(count(QStringLiteral("parent_rows")), 0);
}

TEST_F(DatabaseServiceTest, StreamedRowsMatchTheQuery)
{
    for (int i = 0; i < 5; ++i)
        db().execute(QStringLiteral("INSERT INTO child_rows (amount) VALUES (?)"), {i * 1.5});
    double total = 0;
    int rows = 0;
    // The rows are handed over one at a time and columns are read by position, so column 0 is
    // amount. The reference to the row is used inside the callback and not kept.
    db().query_each(QStringLiteral("SELECT amount FROM child_rows"), {}, [&](const RowView& row) {
        total += row.real(0);
        // A nested statement of the same text works while the outer one is stepping.
        db().query(QStringLiteral("SELECT amount FROM child_rows"));
        ++rows;
    });
    EXPECT_EQ(rows, 5);
    // The amounts are 0, 1.5, 3, 4.5 and 6, which add up to 15. A row skipped or repeated by the
    // nested query would change the sum or the count.
    EXPECT_DOUBLE_EQ(total, 15.0);
}

TEST_F(DatabaseServiceTest, AStatementRunAfterManyOthersStaysPreparedForItsNextCall)
{
    // Walks SQLite's own list of the statements that exist on this connection; a null statement
    // starts the walk. A finalized statement leaves the list, so finding the text means that the
    // statement is still prepared.
    const auto prepared = [&](const QString& sql) {
        for (sqlite3_stmt* stmt = sqlite3_next_stmt(db().connection().handle(), nullptr); stmt;
             stmt = sqlite3_next_stmt(db().connection().handle(), stmt)) {
            if (QString::fromUtf8(sqlite3_sql(stmt)) == sql)
                return true;
        }
        return false;
    };
    // A hundred different texts, because running one text again would reuse its statement and
    // would not fill the cache.
    for (int i = 0; i < 100; ++i)
        db().query(QStringLiteral("SELECT %1 AS n").arg(i));
    const QString update = QStringLiteral("UPDATE child_rows SET amount = ? WHERE id = ?");
    // No row has to match: what counts is that the statement was run last, after all the others.
    db().execute(update, {1.0, 1});
    EXPECT_TRUE(prepared(update));
}

TEST_F(DatabaseServiceTest, AFullStatementCacheKeepsTheStatementsOfALoop)
{
    // How often each kept statement has run: one prepared anew counts only its last run.
    const auto runs = [&](const QString& sql) {
        sqlite3* handle = db().connection().handle();
        for (sqlite3_stmt* stmt = sqlite3_next_stmt(handle, nullptr); stmt; stmt = sqlite3_next_stmt(handle, stmt)) {
            // The final 0 reads the counter without resetting it. The counter belongs to the
            // prepared statement, so dropping a statement and preparing it again starts from 0.
            if (QString::fromUtf8(sqlite3_sql(stmt)) == sql)
                return sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_RUN, 0);
        }
        return 0;
    };
    for (int i = 0; i < 100; ++i)
        db().query(QStringLiteral("SELECT %1 AS start").arg(i));
    // Each row runs the loop's statements and one never seen before, which finds the cache full:
    // whichever statements come first in the cache's own order, the loop's are the newest used.
    QStringList loop;
    for (int i = 0; i < 20; ++i)
        loop << QStringLiteral("SELECT %1 AS loop").arg(i);
    constexpr int kRows = 200;
    for (int row = 0; row < kRows; ++row) {
        for (const QString& sql : qAsConst(loop))
            db().query(sql);
        db().query(QStringLiteral("SELECT %1 AS once").arg(row));
    }
    // Each loop statement ran once per row, 200 times. A statement dropped from the cache even
    // once would show fewer runs, so equality proves that it was kept throughout.
    for (const QString& sql : qAsConst(loop))
        EXPECT_EQ(runs(sql), kRows) << sql.toStdString();
}

TEST_F(DatabaseServiceTest, ABulkWriteKeepsItsJournalsInMemoryAndThenGivesTheSettingsBack)
{
    const auto pragma = [this](const char* name) {
        return db().query(QStringLiteral("PRAGMA ") + QLatin1String(name)).first().first().toLongLong();
    };
    // Both settings are read beforehand, because the test demands the same values back and not
    // some fixed default.
    const qint64 cache = pragma("cache_size");
    const qint64 temp_store = pragma("temp_store");
    // 2 is SQLite's MEMORY setting. If it already applied, the checks inside the scope would pass
    // without the scope doing anything.
    ASSERT_NE(temp_store, 2);
    {
        // Must be made before the transaction scope below, since inside a transaction it changes
        // nothing. Being declared first it is also destroyed last, when the transaction is over
        // and the settings can be given back.
        const BulkWriteScope bulk(db());
        EXPECT_EQ(pragma("temp_store"), 2);
        EXPECT_EQ(pragma("cache_size"), -BulkWriteScope::kPageCacheKib);
        TransactionScope scope(db());
        for (int i = 0; i < 50; ++i) {
            // A nested scope for each row, with text of 5000 characters, gives SQLite something to
            // journal for each inner part of the transaction.
            TransactionScope row(db());
            db().execute(QStringLiteral("INSERT INTO parent_rows (name) VALUES (?)"), {QString(5000, QLatin1Char('x'))});
            row.commit();
        }
        scope.commit();
    }
    EXPECT_EQ(count(QStringLiteral("parent_rows")), 50);
    EXPECT_EQ(pragma("cache_size"), cache);
    EXPECT_EQ(pragma("temp_store"), temp_store);
    // Inside a caller's transaction SQLite keeps its temporary storage: the scope changes nothing.
    TransactionScope outer(db());
    // The opposite order to the block above: the transaction is already open when this scope is
    // made, so both settings must read as they did at the start.
    const BulkWriteScope inside(db());
    EXPECT_EQ(pragma("temp_store"), temp_store);
    EXPECT_EQ(pragma("cache_size"), cache);
}

TEST(DemoDatabasePath, IsDecidedByTheFileNameOnly)
{
    struct Case {
        const char* path;
        bool demo;
    };
    // A folder called demo does not count, and neither does the case of the letters. The path with
    // backslashes has to be split at them as well, or its whole text would be taken for a file
    // name containing demo.
    const Case cases[] = {
        {"bookkeeping_demo_temp.db", true},
        {"/home/demo/Live Data/bookkeeping.db", false},
        {"/data/Demo Data/bookkeeping_DEMO.db", true},
        {"C:\\Users\\demo\\bookkeeping.db", false},
        {"bookkeeping.db", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_demo_database_path(QString::fromLatin1(c.path)), c.demo) << c.path;
}

TEST(DemoDatabaseFunctions, AnswerTheDefaultWithoutCreatingAMissingFile)
{
    const QString path = _get_demo_db_path();
    // The demo path is shared with other tests, which may have left a file there. The result is
    // not checked because it is fine if there was none.
    QFile::remove(path);
    EXPECT_EQ(get_app_setting_from_demo_db(QStringLiteral("x"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    EXPECT_TRUE(get_branding_from_demo_db(QStringLiteral("software_icon")).isNull());
    // The writers refuse as well instead of making a file. SQLite creates a missing file when
    // asked to open one for writing in the usual way, hence the check at the end that none has
    // appeared.
    EXPECT_FALSE(set_app_setting_to_demo_db(QStringLiteral("x"), QStringLiteral("v")));
    EXPECT_FALSE(set_branding_to_demo_db(QStringLiteral("software_icon"), QByteArray("x")));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(DemoDatabaseFunctions, ReadAndWriteTheDemoFileWhateverTheService)
{
    // Opening by this name creates the demo file if needed. The service stays open for the whole
    // test, so the functions below work beside another open connection to the same file.
    const auto opened = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
    DatabaseService& demo = *opened;
    ensure_tables(demo);
    EXPECT_EQ(demo.db_path(), _get_demo_db_path());

    EXPECT_TRUE(set_app_setting_to_demo_db(QStringLiteral("software_name"), QStringLiteral("Corvella")));
    EXPECT_TRUE(set_app_setting_to_demo_db(QStringLiteral("flag"), false));
    EXPECT_EQ(get_app_setting_from_demo_db(QStringLiteral("software_name")), QStringLiteral("Corvella"));
    // A false written by these functions reads back as the default, unlike one saved through the
    // service, which reads back as 0. Code that moves between the two must not expect the same
    // answer.
    EXPECT_EQ(get_app_setting_from_demo_db(QStringLiteral("flag"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    // Read through the service's own connection, so the value was really committed to the file and
    // not just remembered by the functions.
    EXPECT_EQ(demo.get_app_setting(QStringLiteral("software_name")), QStringLiteral("Corvella"));

    // With its table gone, the branding writer has to make the table again before it can store the
    // image; the read that follows shows that it did.
    demo.execute(QStringLiteral("DROP TABLE branding_assets"));
    EXPECT_TRUE(set_branding_to_demo_db(QStringLiteral("developer_logo"), QByteArray("png")));
    EXPECT_EQ(get_branding_from_demo_db(QStringLiteral("developer_logo")), QByteArray("png"));
}

TEST(DataFolders, DatabasesLiveInTheUsersDataFolder)
{
    const QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // Stops the test before anything is opened. The live database is created further down, and it
    // belongs in the folder set for the test run.
    ASSERT_FALSE(base.isEmpty());
    EXPECT_EQ(get_app_data_dir(), base);
    EXPECT_EQ(_get_live_db_path(), base + QStringLiteral("/Corvella/Live Data/bookkeeping.db"));
    EXPECT_EQ(_get_demo_db_path(), base + QStringLiteral("/Corvella/Demo Data/bookkeeping_demo.db"));

    const auto live = open_mode_database(QStringLiteral("bookkeeping.db"));
    EXPECT_EQ(live->db_path(), _get_live_db_path());
    EXPECT_TRUE(QFileInfo::exists(_get_live_db_path()));
}

TEST(DataFolders, EmailSettingsOfAnotherFile)
{
    TempDatabase temp;
    // An older file without the one-row-per-mode rule.
    temp.db().execute(QStringLiteral("DROP TABLE email_settings"));
    // No unique rule on mode, so two rows for live can be stored, and the later of them must win.
    temp.db().execute(QStringLiteral("CREATE TABLE email_settings (id INTEGER PRIMARY KEY AUTOINCREMENT, mode TEXT, smtp_server TEXT)"));
    temp.db().execute(QStringLiteral("INSERT INTO email_settings (mode, smtp_server) VALUES ('live', 'old.example')"));
    temp.db().execute(QStringLiteral("INSERT INTO email_settings (mode, smtp_server) VALUES ('live', 'new.example')"));
    const auto live = get_email_settings_from_db_path(temp.path(), QStringLiteral("live"));
    ASSERT_TRUE(live.has_value());
    EXPECT_EQ(live->value("smtp_server").toString(), QStringLiteral("new.example"));
    // No row for the mode, a file that does not exist and an empty path all give an empty
    // optional, so a caller handles them in the same way.
    EXPECT_FALSE(get_email_settings_from_db_path(temp.path(), QStringLiteral("demo")).has_value());
    EXPECT_FALSE(get_email_settings_from_db_path(temp.folder() + QStringLiteral("/missing.db"), QStringLiteral("live")).has_value());
    EXPECT_FALSE(get_email_settings_from_db_path(QString(), QStringLiteral("live")).has_value());
}

}  // namespace

// The ranges must find exactly what LIKE finds, and through the index.
TEST_F(DatabaseServiceTest, IdsBeginningWithAPrefixAreLikesRowsReadThroughTheIndex)
{
    // The column has SQLite's default collation, which compares case, whereas LIKE ignores the
    // case of ASCII letters. The ranges must therefore cover the spellings in both cases to find
    // the same rows.
    db().execute(QStringLiteral("CREATE TABLE refs (id INTEGER PRIMARY KEY, reference TEXT)"));
    db().execute(QStringLiteral("CREATE INDEX idx_refs_reference ON refs(reference)"));
    // Near misses stand among the matches: RC is too short, RCQ comes just after the prefix in
    // order, and xRCP holds it further in. Others mix upper and lower case, or have an accented
    // letter inside or right after the prefix.
    const QStringList references = {"RCP-1", "rcp-2", "Rcp",  "RC",    "RCQ",  "xRCP", "RCP",  "RCP\u00e9",
                                    "\u0158CP",   "PAY-1", "rcP-", "TRF-9", "trf-", "TRF",  "TRF.1", "DN-1",
                                    "dN-2",  "DN",    "DNX-3", "",     "R'CP", "it's", "IT'S-1"};
    for (const QString& reference : references)
        db().execute(QStringLiteral("INSERT INTO refs (reference) VALUES (?)"), {reference});
    // NULL matches no LIKE pattern, so this row must not appear through the ranges either.
    db().execute(QStringLiteral("INSERT INTO refs (reference) VALUES (NULL)"));
    // Sorted because the two queries may give their rows in different orders, and the comparison
    // is about which rows are found.
    const auto ids = [this](const QString& sql) {
        QList<qint64> found;
        for (const Record& row : db().query(sql))
            found << row.value(QStringLiteral("id")).toLongLong();
        std::sort(found.begin(), found.end());
        return found;
    };
    for (const QString prefix : {"RCP", "PAY", "TRF-", "DN-", "It's"}) {
        const QString ranges = ids_beginning_with(QStringLiteral("refs"), QStringLiteral("reference"), prefix);
        QString like = prefix;
        // A quote inside an SQL literal is written twice, so It's becomes It''s. The prefixes hold
        // neither a percent sign nor an underscore, so LIKE takes them literally.
        like.replace(QLatin1Char('\''), QLatin1String("''"));
        // LIKE is the measure for the ranges. For TRF- it finds TRF-9 and trf- but neither TRF nor
        // TRF.1, which lack the dash.
        const QList<qint64> expected =
            ids(QStringLiteral("SELECT id FROM refs WHERE reference LIKE '") + like + QStringLiteral("%'"));
        // Two empty lists would be equal as well, so each prefix must have at least one match for
        // the comparison to mean something.
        EXPECT_FALSE(expected.isEmpty()) << prefix.toStdString();
        EXPECT_EQ(ids(QStringLiteral("SELECT id FROM refs WHERE id IN (") + ranges + QLatin1Char(')')), expected)
            << prefix.toStdString();
        QString plan;
        for (const Record& row : db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + ranges))
            plan += row.value(QStringLiteral("detail")).toString() + QLatin1Char('\n');
        // SQLite's plan says SCAN where it walks a whole table or index and SEARCH where it goes
        // straight to a range, so the ranges must give searches alone.
        EXPECT_FALSE(plan.contains(QLatin1String("SCAN"))) << plan.toStdString();
    }
}
