/*
 * Damages the live or the demo database file, opens a MainWindow on it and checks what the user is
 * told, which mode opens and what is left on disk. DamagedHome builds two healthy books, stores
 * the start-up mode, damages one file and keeps its bytes for comparison. A live file that fails
 * is left alone and the demo mode offered; a demo file with unreadable contents is moved aside and
 * made anew, while one that access rights block is left as it is. Questions come while the window
 * is being built, so the scripted answers have to be queued before it is opened.
 */
#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "storage/database.h"
#include "support/fixtures.h"
#include "support/packaged_layout.h"
#include "support/restricted_access.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "windows/main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>

using testing_support::PageCallLog;
using testing_support::recording_page_factory;
using testing_support::ScopedDataHome;
using testing_support::ScriptedUserInteraction;
using Kind = ScriptedUserInteraction::Kind;

namespace {

// The name handed to store_app_setting: the start-up mode is kept in the demo book, for a live
// start too.
const QString kDemo = QStringLiteral("bookkeeping_demo.db");
const QString kLive = QStringLiteral("bookkeeping.db");

// A file that cannot be opened gives an empty array, just like a file of no bytes. Compared with
// bytes that are not empty, a file that has gone therefore counts as changed.
QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The seed is fixed, so a given size yields the same bytes on each run and a failure can be
// repeated. The array starts uninitialised, which is sound because the loop writes each byte, with
// values from 0 to 255.
QByteArray random_bytes(int size)
{
    QRandomGenerator random(15);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}

// A damaged root page is found by the check at opening; a damaged page in the middle of a table
// by the first read that reaches it.
enum class Damage { RandomBytes, Truncated, ZeroBytes, UnwritableFolder, TableRoot, FirstLeafCells, MiddleOfATable };
// What must be found at the damaged path once the window is closed: the same bytes; a usable new
// file with the old bytes beside it under another name; or a usable new file with nothing set
// aside.
enum class Left { Unchanged, MovedAsideAndMadeAnew, NewDatabase };

// One data home with healthy books in both modes and a start-up mode, then damage to one file.
struct DamagedHome {
    // The order matters. The books are filled and the start-up mode stored while both files are
    // still healthy, since the demo file that holds the mode may be the one damaged. The bytes are
    // read last.
    DamagedHome(const QString& startup, const QString& damaged_mode, Damage damage)
    {
        testing_support::make_sample_database(home.demo_db_path(), QStringLiteral("Demo Ltd"), 3);
        testing_support::make_sample_database(home.live_db_path(), QStringLiteral("Live Ltd"), 3);
        // Enough pages that half the file is a database cut short, not an empty one.
        for (const QString& path : {home.demo_db_path(), home.live_db_path()}) {
            SqliteConnection books(path);
            // The recursion counts i from 1 to 100, and each row stores 1000 random bytes, so the
            // table adds about 100,000 bytes to the file.
            books.execute_script(QStringLiteral(
                "CREATE TABLE padding (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                "WHERE i < 100) INSERT INTO padding SELECT randomblob(1000) FROM n;"));
            testing_support::add_long_journal(path, 3000);
        }
        testing_support::store_app_setting(kDemo, QStringLiteral("default_startup_mode"), startup);
        // A mode other than "live" counts as demo; `other` is the book of the opposite mode.
        damaged = damaged_mode == QLatin1String("live") ? home.live_db_path() : home.demo_db_path();
        other = damaged_mode == QLatin1String("live") ? home.demo_db_path() : home.live_db_path();
        switch (damage) {
        case Damage::RandomBytes:
            // The whole file is replaced, its SQLite header included, which is why the expected
            // words are "file is not a database".
            testing_support::write_file(damaged, random_bytes(16384));
            break;
        case Damage::Truncated: {
            // The contents are read in full before the same path is written. The first half keeps
            // the header, so SQLite still takes the file for a database and then finds it
            // malformed.
            const QByteArray whole = read_bytes(damaged);
            testing_support::write_file(damaged, whole.left(whole.size() / 2));
            break;
        }
        case Damage::ZeroBytes:
            testing_support::write_file(damaged, QByteArray());
            break;
        // The file itself stays healthy here. The test restricts the folder around the opening
        // alone, so that the rights are back when the results are read.
        case Damage::UnwritableFolder:
            break;
        case Damage::FirstLeafCells:
            // Works on the cells of the table's first leaf, where the two cases below go for a
            // page as a whole.
            testing_support::damage_cells(
                damaged, testing_support::page_of(damaged, QStringLiteral("journal_entry_lines"),
                                                  testing_support::TreePage::FirstLeaf));
            break;
        case Damage::TableRoot:
        case Damage::MiddleOfATable:
            testing_support::damage_page(
                damaged, testing_support::page_of(damaged, QStringLiteral("journal_entry_lines"),
                                                  damage == Damage::TableRoot ? testing_support::TreePage::Root
                                                                              : testing_support::TreePage::MiddleLeaf));
            break;
        }
        // Read after the damage, so "unchanged" later means that the window left the damaged file
        // as it found it. For an unwritable folder these are the bytes of a healthy book.
        before = read_bytes(damaged);
        other_before = read_bytes(other);
    }

    // "{live}", "{demo}", "{live_dir}" and "{demo_dir}" in a text, filled in for this home.
    QString fill(QString text) const
    {
        // The text is a copy, so the chained replacements leave the caller's string alone. The
        // closing brace is part of each placeholder, so "{live}" does not match inside
        // "{live_dir}".
        return text.replace(QStringLiteral("{live_dir}"), QFileInfo(home.live_db_path()).absolutePath())
            .replace(QStringLiteral("{demo_dir}"), QFileInfo(home.demo_db_path()).absolutePath())
            .replace(QStringLiteral("{live}"), home.live_db_path())
            .replace(QStringLiteral("{demo}"), home.demo_db_path());
    }

    // The files named "<name>.replaced_..." beside `path`, without their log files.
    static QStringList moved_aside(const QString& path)
    {
        const QFileInfo info(path);
        // The names come back without their folder, so a caller that opens one has to join it to
        // the folder again.
        QStringList moved = info.dir().entryList({info.fileName() + QStringLiteral(".replaced_*")}, QDir::Files);
        // SQLite's log files carry the database's name with a suffix. With them dropped the count
        // is that of databases moved: "bookkeeping.db.replaced_x" counts,
        // "bookkeeping.db.replaced_x-wal" does not.
        moved.erase(std::remove_if(moved.begin(), moved.end(),
                                   [](const QString& name) {
                                       return name.endsWith(QLatin1String("-wal")) ||
                                              name.endsWith(QLatin1String("-shm"));
                                   }),
                    moved.end());
        return moved;
    }

    ScopedDataHome home;
    QString damaged;
    QString other;
    QByteArray before;
    QByteArray other_before;
};

class DamagedDatabaseTest : public ::testing::Test {
protected:
    // The database is opened inside the MainWindow constructor, so the startup questions are asked
    // during this call and StartupDeclined or DatabaseOpenError comes out of it.
    std::unique_ptr<MainWindow> open_window() { return std::make_unique<MainWindow>(recording_page_factory(log)); }

    // The pages write into this log. As a member of the fixture it outlives the windows, which are
    // locals of the test bodies, and it starts empty for each test.
    PageCallLog log;
};

}  // namespace

// Each row is one start on a fresh data home. The damage is done, the window opened and closed
// again, and then the messages, the mode and both files are compared with the row.
TEST_F(DamagedDatabaseTest, EachDamagedFileIsNamedAndNeverCostsTheOtherMode)
{
    const struct {
        const char* name;
        // The stored setting, not a promise of the mode that opens: with the demo file damaged the
        // setting cannot be read, and a row with "live" here can start in demo mode.
        const char* startup;
        const char* damaged;
        Damage damage;
        // The one question asked (answered Yes) or notice shown, and what its text holds.
        Kind told;
        // Null means that the start must pass without a message. Such rows carry Kind::Report in
        // `told`, which is then not compared.
        const char* title;
        // Each fragment must occur in the message, in no set order, after DamagedHome::fill has
        // put in this home's paths.
        QStringList told_fragments;
        const char* opens;
        Left left;
    } cases[] = {
        {"live of random bytes, live start", "live", "live", Damage::RandomBytes, Kind::Question,
         "Database Cannot Be Opened",
         {"The live database cannot be opened.", "{live}", "file is not a database",
          "The file has been left as it is.", "Open the demo database instead?"},
         "demo", Left::Unchanged},
        {"truncated live, live start", "live", "live", Damage::Truncated, Kind::Question, "Database Cannot Be Opened",
         {"{live}", "malformed"}, "demo", Left::Unchanged},
        {"live with a damaged table root, live start", "live", "live", Damage::TableRoot, Kind::Question,
         "Database Cannot Be Opened",
         {"{live}", "database disk image is malformed", "The file has been left as it is."}, "demo", Left::Unchanged},
        {"live with damaged cells on a table's first page, live start", "live", "live", Damage::FirstLeafCells,
         Kind::Question, "Database Cannot Be Opened", {"{live}", "database disk image is malformed"}, "demo",
         Left::Unchanged},
        // A file SQLite never wrote to holds no books: it becomes a new database, as a missing one.
        {"live of zero bytes, live start", "live", "live", Damage::ZeroBytes, Kind::Report, nullptr, {}, "live",
         Left::NewDatabase},
        {"live of random bytes, demo start", "demo", "live", Damage::RandomBytes, Kind::Report, nullptr, {}, "demo",
         Left::Unchanged},
        {"unwritable live folder, live start", "live", "live", Damage::UnwritableFolder, Kind::Question,
         "Database Cannot Be Opened", {"The folder {live_dir} cannot be written", "Open the demo database instead?"},
         "demo", Left::Unchanged},
        {"demo of random bytes, demo start", "demo", "demo", Damage::RandomBytes, Kind::Information,
         "Demo Database Replaced", {"The demo database {demo} could not be read (file is not a database)."}, "demo",
         Left::MovedAsideAndMadeAnew},
        {"truncated demo, demo start", "demo", "demo", Damage::Truncated, Kind::Information, "Demo Database Replaced",
         {"{demo}", "malformed"}, "demo", Left::MovedAsideAndMadeAnew},
        {"demo with a damaged table root, demo start", "demo", "demo", Damage::TableRoot, Kind::Information,
         "Demo Database Replaced", {"{demo}", "database disk image is malformed"}, "demo", Left::MovedAsideAndMadeAnew},
        {"demo of zero bytes, demo start", "demo", "demo", Damage::ZeroBytes, Kind::Report, nullptr, {}, "demo",
         Left::NewDatabase},
        // The start-up mode was kept in the damaged file, so the start is in demo mode.
        {"demo of random bytes, live start", "live", "demo", Damage::RandomBytes, Kind::Information,
         "Demo Database Replaced", {"{demo}"}, "demo", Left::MovedAsideAndMadeAnew},
        {"unwritable demo folder, demo start", "demo", "demo", Damage::UnwritableFolder, Kind::Question,
         "Database Cannot Be Opened",
         {"The demo database cannot be opened.", "The folder {demo_dir} cannot be written",
          "Open the live database instead?"},
         "live", Left::Unchanged},
        {"unwritable demo folder, live start", "live", "demo", Damage::UnwritableFolder, Kind::Question,
         "Database Cannot Be Opened", {"The folder {demo_dir} cannot be written"}, "live", Left::Unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DamagedHome files(QString::fromLatin1(c.startup), QString::fromLatin1(c.damaged), c.damage);
        ScriptedUserInteraction ui;
        // An answer is queued just for the rows that expect a question; the others expect a notice
        // or silence.
        if (c.told == Kind::Question)
            ui.answer_yes();
        testing_support::ConsoleCapture console;

        // Declared outside the block below, so the window lives on after the folder's rights have
        // been restored.
        std::unique_ptr<MainWindow> window;
        {
            std::unique_ptr<testing_support::RestrictedPath> unwritable;
            // The pointer stays null for other kinds of damage. When set, it lifts the restriction
            // at the end of the block, right after the opening and before the files are examined.
            if (c.damage == Damage::UnwritableFolder)
                unwritable = std::make_unique<testing_support::RestrictedPath>(files.home.path(),
                                                                               QFileInfo(files.damaged).absolutePath());
            EXPECT_NO_THROW(window = open_window());
        }
        // If the opening threw, the pointer is still null and the checks below would dereference
        // it.
        ASSERT_TRUE(window);

        if (c.title) {
            // Exactly one message: a second question or a repeated notice fails the row. As an
            // assertion it also guards the calls to first() that follow.
            ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString() << console.text().toStdString()
                                            << window->current_mode.toStdString();
            EXPECT_EQ(ui.calls().first().kind, c.told);
            EXPECT_EQ(ui.calls().first().title, QString::fromLatin1(c.title));
            for (const QString& fragment : c.told_fragments)
                EXPECT_TRUE(ui.calls().first().text.contains(files.fill(fragment)))
                    << files.fill(fragment).toStdString() << "\n" << ui.transcript().toStdString();
        } else {
            EXPECT_TRUE(ui.calls().isEmpty()) << ui.transcript().toStdString();
        }
        EXPECT_EQ(window->current_mode, QString::fromLatin1(c.opens));
        // The mode's name alone would not show which file is in use, so the open connection's path
        // is checked against it.
        EXPECT_EQ(window->db->db_path(), files.fill(c.opens == QLatin1String("live") ? "{live}" : "{demo}"));
        // The opened book must answer a query too, which shows that its tables are there.
        EXPECT_NO_THROW(window->db->query(QStringLiteral("SELECT COUNT(*) FROM chart_of_accounts")));
        // Closing the window ends its connection, so the files are compared after its last write.
        window.reset();

        switch (c.left) {
        case Left::Unchanged:
            // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both files' contents on a
            // failure.
            EXPECT_TRUE(read_bytes(files.damaged) == files.before) << "the file changed";
            EXPECT_TRUE(DamagedHome::moved_aside(files.damaged).isEmpty());
            break;
        case Left::MovedAsideAndMadeAnew: {
            const QStringList moved = DamagedHome::moved_aside(files.damaged);
            // Stops the test before first() is called on an empty list, and fails if the file was
            // set aside twice.
            ASSERT_EQ(moved.size(), 1);
            EXPECT_TRUE(read_bytes(QFileInfo(files.damaged).dir().filePath(moved.first())) == files.before);
            // The notice has to give the new name of the old file, or the user could not find it
            // again.
            EXPECT_TRUE(ui.calls().first().text.contains(moved.first())) << ui.transcript().toStdString();
            EXPECT_EQ(check_database_health(files.damaged).state, DatabaseFileHealth::State::Usable);
            // SQLite opens an empty file without complaint, so the size is checked beside the
            // health.
            EXPECT_GT(QFileInfo(files.damaged).size(), 0);
            break;
        }
        case Left::NewDatabase:
            EXPECT_EQ(check_database_health(files.damaged).state, DatabaseFileHealth::State::Usable);
            EXPECT_GT(QFileInfo(files.damaged).size(), 0);
            // A file of no bytes has nothing worth keeping, so no copy is set aside.
            EXPECT_TRUE(DamagedHome::moved_aside(files.damaged).isEmpty());
            break;
        }
        // The other mode's books are never moved.
        EXPECT_TRUE(DamagedHome::moved_aside(files.other).isEmpty());
        // Usable is as much as can be asked: this may be the book the window opened and wrote to,
        // so its bytes may differ.
        EXPECT_EQ(check_database_health(files.other).state, DatabaseFileHealth::State::Usable);
    }
}

TEST_F(DamagedDatabaseTest, DamageInTheMiddleOfATableIsToldAtTheFirstReadAndNamedAtTheNextStart)
{
    DamagedHome files(QStringLiteral("live"), QStringLiteral("live"), Damage::MiddleOfATable);
    {
        ScriptedUserInteraction ui;
        auto window = open_window();
        // The check at opening does not reach a leaf in the middle of a table, so this start
        // passes in silence.
        EXPECT_TRUE(ui.calls().isEmpty()) << ui.transcript().toStdString();
        ASSERT_EQ(window->current_mode, QStringLiteral("live"));

        // The first read that reaches the page fails with SQLite's words, as a page's loader would
        // show them; the user is told what it means once that work is done.
        try {
            // COUNT(description) has to look at the column in each row, so the scan runs into the
            // damaged leaf. A COUNT(*) could be answered from an index without touching the table.
            window->db->query(QStringLiteral("SELECT COUNT(description) FROM journal_entry_lines"));
            ADD_FAILURE() << "the damaged page was read";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("database disk image is malformed"));
        }
        // No message may appear while the failing read is still unwinding. The notice waits for
        // the event loop, which processEvents runs next.
        EXPECT_TRUE(ui.calls().isEmpty());
        QCoreApplication::processEvents();
        ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
        EXPECT_EQ(ui.calls().first().kind, Kind::Warning);
        EXPECT_EQ(ui.calls().first().title, QStringLiteral("Database Damaged"));
        EXPECT_TRUE(ui.calls().first().text.startsWith(QStringLiteral("The database file ") + files.damaged +
                                                       QStringLiteral(" is damaged (database disk image is "
                                                                      "malformed).")))
            << ui.transcript().toStdString();
        EXPECT_TRUE(ui.calls().first().text.contains(QStringLiteral("checked in full when it is next opened")));

        // Told once, however many reads fail.
        EXPECT_THROW(window->db->query(QStringLiteral("SELECT MAX(description) FROM journal_entry_lines")), DatabaseError);
        // The event loop has to run again before the count: a second notice would otherwise still
        // be waiting and go unseen.
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.calls().size(), 1);
    }

    // The next start reads the marked file whole, names it with the page SQLite found, and leaves it.
    const QByteArray marked = read_bytes(files.damaged);
    ScriptedUserInteraction ui;
    // Accepts the offer of the other mode, which is why the start ends in demo mode below.
    ui.answer_yes();
    testing_support::ConsoleCapture console;
    auto window = open_window();
    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.calls().first().title, QStringLiteral("Database Cannot Be Opened"));
    EXPECT_TRUE(ui.calls().first().text.contains(files.damaged)) << ui.transcript().toStdString();
    EXPECT_TRUE(ui.calls().first().text.contains(QStringLiteral("Page "))) << ui.transcript().toStdString();
    // The console names it on one line, SQLite's finding and all.
    const auto named = std::find_if(console.lines().cbegin(), console.lines().cend(), [&files](const QString& line) {
        return line.startsWith(QStringLiteral("ERROR: ")) && line.contains(files.damaged);
    });
    // Ends the test before the iterator is dereferenced when no console line matched.
    ASSERT_NE(named, console.lines().cend()) << console.text().toStdString();
    EXPECT_TRUE(named->contains(QStringLiteral("Page "))) << named->toStdString();
    EXPECT_FALSE(named->contains(QLatin1Char('\n'))) << named->toStdString();
    EXPECT_EQ(window->current_mode, QStringLiteral("demo"));
    window.reset();
    // Compared with the bytes left by the first session, not with files.before, since marking the
    // file for a full check may itself change it.
    EXPECT_TRUE(read_bytes(files.damaged) == marked);
    EXPECT_TRUE(DamagedHome::moved_aside(files.damaged).isEmpty());
}

TEST_F(DamagedDatabaseTest, AStartReadsItsBookOnce)
{
    testing_support::ScopedDataHome home;
    testing_support::make_sample_database(home.demo_db_path(), QStringLiteral("Demo Ltd"), 3);
    // A table the program makes at its opening: the first opening writes, as on an older file.
    SqliteConnection(home.demo_db_path()).execute(QStringLiteral("DROP TABLE document_activity_log"));
    // The counter runs on for the whole process, so the test takes a difference. Reading it after
    // the sample book is ready leaves the preparation out.
    const qint64 reads = database_structure_reads();
    ScriptedUserInteraction ui;

    auto window = open_window();

    // Reading the structure again after the missing table is written would make this 2.
    EXPECT_EQ(database_structure_reads() - reads, 1);
}

TEST_F(DamagedDatabaseTest, DecliningTheOtherModeEndsTheStartAndLeavesBothFilesAlone)
{
    DamagedHome files(QStringLiteral("live"), QStringLiteral("live"), Damage::RandomBytes);
    const QByteArray demo_before = read_bytes(files.home.demo_db_path());
    ScriptedUserInteraction ui;
    ui.answer_no();

    // The refusal leaves the constructor as an exception, so there is no window to close.
    EXPECT_THROW(open_window(), StartupDeclined);

    // One question in total: a No is final and is not followed by another offer.
    EXPECT_EQ(ui.calls().size(), 1);
    EXPECT_TRUE(read_bytes(files.damaged) == files.before);
    EXPECT_EQ(testing_support::company_name_of(files.home.demo_db_path()), QStringLiteral("Demo Ltd"));
}

TEST_F(DamagedDatabaseTest, WhenNeitherModeOpensTheStartFailsNamingTheLastFileTried)
{
    DamagedHome files(QStringLiteral("live"), QStringLiteral("live"), Damage::RandomBytes);
    ScriptedUserInteraction ui;
    ui.answer_yes();
    // Stays in force until the test ends. Being declared after `files`, it is destroyed first, so
    // the rights are restored before the data home is cleared away.
    testing_support::RestrictedPath unwritable(files.home.path(), QFileInfo(files.home.demo_db_path()).absolutePath());
    // Caught by hand instead of with EXPECT_THROW, because the path and text the error carries are
    // checked as well.
    try {
        open_window();
        ADD_FAILURE() << "the window opened";
    } catch (const DatabaseOpenError& error) {
        // The start-up mode could not be read from the demo file: demo, then the live file asked for.
        EXPECT_EQ(ui.calls().size(), 1);
        EXPECT_EQ(error.db_path(), files.home.live_db_path());
        EXPECT_TRUE(error.message().contains(files.home.live_db_path())) << error.message().toStdString();
    }
}

TEST_F(DamagedDatabaseTest, ASwitchToADamagedLiveFileNamesItAndStaysInDemoMode)
{
    testing_support::ScopedDataHome home;
    auto window = open_window();
    // The file is written while the window is in demo mode, so the damage is first met by the
    // switch and not by the start.
    testing_support::write_file(home.live_db_path(), random_bytes(8192));
    const QByteArray before = read_bytes(home.live_db_path());
    // Created after the window, so it records what the switch says and nothing from the start.
    ScriptedUserInteraction ui;
    ui.answer_yes();

    window->toggle_mode();

    // An assertion, since the next check takes the first critical message and needs one to exist.
    // The calls are searched by kind because the switch may ask something before it acts.
    ASSERT_TRUE(ui.saw(Kind::Critical, QStringLiteral("Error"), QStringLiteral("Could not switch to Live mode:\n")))
        << ui.transcript().toStdString();
    EXPECT_TRUE(ui.calls_of(Kind::Critical).first().text.contains(home.live_db_path() + QStringLiteral(" cannot be "
                                                                                                       "opened: file "
                                                                                                       "is not a "
                                                                                                       "database")))
        << ui.transcript().toStdString();
    EXPECT_EQ(window->current_mode, QStringLiteral("demo"));
    EXPECT_TRUE(read_bytes(home.live_db_path()) == before);
}

TEST_F(DamagedDatabaseTest, ASwitchToADamagedDemoFileReplacesItWithANotice)
{
    testing_support::ScopedDataHome home;
    // Starting in live mode keeps the demo file out of use while it is overwritten below.
    testing_support::store_app_setting(kDemo, QStringLiteral("default_startup_mode"), QStringLiteral("live"));
    auto window = open_window();
    ASSERT_EQ(window->current_mode, QStringLiteral("live"));
    testing_support::write_file(home.demo_db_path(), random_bytes(8192));
    ScriptedUserInteraction ui;
    ui.answer_yes();

    window->toggle_mode();

    EXPECT_TRUE(ui.saw(Kind::Information, QStringLiteral("Demo Database Replaced"),
                       QStringLiteral("The demo database ") + home.demo_db_path()))
        << ui.transcript().toStdString();
    EXPECT_EQ(window->current_mode, QStringLiteral("demo"));
    // Unlike a live file in the same state, the damaged demo file is set aside once and the switch
    // goes through.
    EXPECT_EQ(DamagedHome::moved_aside(home.demo_db_path()).size(), 1);
}

TEST_F(DamagedDatabaseTest, ADemoBookThatCannotBeReadIsNamedAndNeverReplaced)
{
    testing_support::ScopedDataHome home;
    // A sample to fill an empty demo book from is at hand.
    const QString sample = QFileInfo(home.demo_db_path()).absoluteDir().absoluteFilePath(
        QStringLiteral("../bookkeeping_demo_default.db"));
    testing_support::make_sample_database(sample, QStringLiteral("Sample Ltd"), 3);
    testing_support::make_sample_database(home.demo_db_path(), QStringLiteral("Own Ltd"), 5);
    testing_support::make_sample_database(home.live_db_path(), QStringLiteral("Live Ltd"), 1);
    // Taken while the file can still be read; inside the restricted block this would give an empty
    // array.
    const QByteArray before = read_bytes(home.demo_db_path());
    ScriptedUserInteraction ui;
    ui.answer_yes();

    std::unique_ptr<MainWindow> window;
    {
        // Mode 0000 takes the rights from the file itself, not from its folder. The block ends as
        // soon as the window is open, because the comparison below has to read the file again.
        testing_support::RestrictedPath unreadable(home.path(), home.demo_db_path(), 0000, 0600);
        window = open_window();
    }

    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.calls().first().title, QStringLiteral("Database Cannot Be Opened"));
    for (const QString& fragment : {QStringLiteral("The demo database cannot be opened."), home.demo_db_path(),
                                    QStringLiteral("The file has been left as it is."),
                                    QStringLiteral("Open the live database instead?")})
        EXPECT_TRUE(ui.calls().first().text.contains(fragment)) << ui.transcript().toStdString();
    EXPECT_EQ(window->current_mode, QStringLiteral("live"));
    window.reset();
    // Contents that cannot be read for lack of rights are not taken for damage or for an empty
    // book: the file keeps its bytes, is not filled from the sample, and nothing is moved aside.
    EXPECT_TRUE(read_bytes(home.demo_db_path()) == before);
    EXPECT_TRUE(DamagedHome::moved_aside(home.demo_db_path()).isEmpty());
}
