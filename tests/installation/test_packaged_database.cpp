/*
 * Exercises opening bookkeeping databases under a packaged layout: which template is chosen, when
 * an existing file gives way to it, and where a new chart of accounts comes from. Tests put
 * labelled databases in the bundle, executable, app data or demo places, call open_mode_database,
 * then read the label or rows back to see which source won. The fixture's layout holds the folders
 * and the packaged switch, so files and switches must be set before the opening call. Its fixed
 * clock makes the names of files moved aside predictable.
 */
#include "installation/assets.h"
#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "installation/deployment.h"
#include "installation/incoming_books.h"
#include "storage/database.h"

#include "support/fixtures.h"
#include "support/packaged_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using testing_support::ConsoleCapture;
using testing_support::FixedClock;
using testing_support::PackagedLayout;
using testing_support::count_rows;
using testing_support::database_label;
using testing_support::is_read_only;
using testing_support::make_backup_database;
using testing_support::make_chart_database;

namespace {

// Opening a database in the packaged build: the file is checked and a template put in place
// before the connection is opened.
class PackagedDatabaseTest : public ::testing::Test {
protected:
    // Passed explicitly as the data folder. Tests that leave the argument out get layout.live_db()
    // or layout.demo_db() instead.
    QString folder() const { return layout.root() + QStringLiteral("/books"); }
    // Keeps only the path; the handle is not held past the call, so tests look at the resulting
    // file through its path.
    QString open(const QString& name) { return open_mode_database(name, folder())->db_path(); }

    PackagedLayout layout{true};
    // This moment becomes the suffix 20261214_110000 on files moved aside, which lets the tests
    // name them exactly.
    FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(11, 0, 0))};
};

// Pins the boundary of the account check from both sides: ten accounts keep the user's file, nine
// bring in the template. The old file must survive under its .replaced_ name.
TEST_F(PackagedDatabaseTest, ALiveFileBelowTenAccountsIsReplacedByTheTemplate)
{
    // The size argument matters for live templates: one below kFullLiveTemplateBytes can lose to a
    // saved default elsewhere.
    make_backup_database(layout.bundle_dir() + QStringLiteral("/bookkeeping_live_default.db"), 12,
                         QStringLiteral("template"), true, 400000);
    struct Case {
        int accounts;
        const char* expected;
    };
    for (const Case& c : {Case{10, "user data"}, Case{9, "template"}}) {
        SCOPED_TRACE(c.accounts);
        // Clears the database and any moved-aside copy of the previous pass, since the fixed clock
        // would give both passes the same suffix.
        QDir(folder()).removeRecursively();
        make_chart_database(folder() + QStringLiteral("/bookkeeping.db"), c.accounts, QStringLiteral("user data"));
        const QString path = open(QStringLiteral("bookkeeping.db"));
        EXPECT_EQ(database_label(path), QString::fromLatin1(c.expected));
        // With 10 accounts, 10 < 10 is false and no moved-aside file may exist; with 9 it must.
        EXPECT_EQ(QFileInfo::exists(path + QStringLiteral(".replaced_20261214_110000")), c.accounts < 10);
    }
}

TEST_F(PackagedDatabaseTest, AFileThatIsNoDatabaseIsMovedAsideAndReplaced)
{
    make_backup_database(layout.bundle_dir() + QStringLiteral("/bookkeeping_live_default.db"), 12,
                         QStringLiteral("template"), true, 400000);
    // Five bytes of text cannot hold the SQLite file header, so this fails as a database before
    // any account could be counted.
    testing_support::write_file(folder() + QStringLiteral("/bookkeeping.db"), QByteArray("hello"));

    const QString path = open(QStringLiteral("bookkeeping.db"));

    EXPECT_EQ(database_label(path), QStringLiteral("template"));
    // The replaced file must keep its exact bytes, so that whatever the user had there can still
    // be recovered.
    QFile aside(path + QStringLiteral(".replaced_20261214_110000"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("hello"));
}

// Both passes must end with the template's content in the data folder; they differ in whether the
// source beside the executable survives. A portable copy gives its template away, an installed one
// keeps it.
TEST_F(PackagedDatabaseTest, ATemplateBesideAPortableExecutableIsHandedOverAnInstalledOneStays)
{
    const QString beside_executable = layout.exe_dir() + QStringLiteral("/bookkeeping_demo_default.db");
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        QDir(folder()).removeRecursively();
        // Built anew in each pass because the portable pass, which runs first, uses the template
        // up.
        make_backup_database(beside_executable, 12, QStringLiteral("exe template"));
        // Listing the executable's own folder as an installed prefix makes the copy count as
        // installed; an empty list makes it portable.
        layout.set_installed_prefixes(installed ? QStringList{layout.exe_dir()} : QStringList{});

        const QString path = open(QStringLiteral("bookkeeping_demo_temp.db"));

        EXPECT_EQ(database_label(path), QStringLiteral("exe template"));
        EXPECT_EQ(QFileInfo::exists(beside_executable), installed);
    }
}

TEST_F(PackagedDatabaseTest, TheBundleTemplateComesFirstAndStaysInTheBundle)
{
    const QString in_bundle = layout.bundle_dir() + QStringLiteral("/bookkeeping_live_default.db");
    // Both templates have the same account count and size, so only their location can decide
    // between them.
    make_backup_database(in_bundle, 12, QStringLiteral("bundle"), true, 400000);
    make_backup_database(layout.exe_dir() + QStringLiteral("/bookkeeping_live_default.db"), 12, QStringLiteral("exe"),
                         true, 400000);
    EXPECT_EQ(database_label(open(QStringLiteral("bookkeeping.db"))), QStringLiteral("bundle"));
    EXPECT_TRUE(QFileInfo::exists(in_bundle));
}

// Opens twice: first with only the small bundle template, which is still used when nothing better
// exists, then with a saved default of full size as well, which must win.
TEST_F(PackagedDatabaseTest, ASmallLiveTemplateGivesWayToASavedDefaultOfFullSize)
{
    make_backup_database(layout.bundle_dir() + QStringLiteral("/bookkeeping_live_default.db"), 12,
                         QStringLiteral("skeleton"));
    // Guards the fixture: if the unpadded file ever grew to the threshold, the second half would
    // no longer test a small template.
    ASSERT_LT(QFileInfo(layout.bundle_dir() + QStringLiteral("/bookkeeping_live_default.db")).size(),
              kFullLiveTemplateBytes);
    EXPECT_EQ(database_label(open(QStringLiteral("bookkeeping.db"))), QStringLiteral("skeleton"));

    // The first opening left a database here with enough accounts to be kept, so it must go before
    // a template is chosen again.
    QDir(folder()).removeRecursively();
    // Sized at exactly kFullLiveTemplateBytes, which shows that the threshold itself already
    // counts as full size.
    make_backup_database(layout.app_data_dir() + QStringLiteral("/Corvella/bookkeeping_live_default.db"), 30,
                         QStringLiteral("saved"), true, kFullLiveTemplateBytes);
    EXPECT_EQ(database_label(open(QStringLiteral("bookkeeping.db"))), QStringLiteral("saved"));
    // The saved default is copied and not moved, so it remains for later openings.
    EXPECT_TRUE(QFileInfo::exists(layout.app_data_dir() + QStringLiteral("/Corvella/bookkeeping_live_default.db")));
}

TEST_F(PackagedDatabaseTest, TheUnpackagedBuildOpensWhateverIsThere)
{
    layout.set_packaged(false);
    make_backup_database(layout.bundle_dir() + QStringLiteral("/bookkeeping_live_default.db"), 12,
                         QStringLiteral("template"), true, 400000);
    // Three accounts are well below the ten a packaged build asks for, so this file would be
    // replaced there; here it must stay.
    make_chart_database(folder() + QStringLiteral("/bookkeeping.db"), 3, QStringLiteral("user data"));
    EXPECT_EQ(database_label(open(QStringLiteral("bookkeeping.db"))), QStringLiteral("user data"));
}

TEST_F(PackagedDatabaseTest, OpeningTheDemoDatabaseRestoresItsSampleAndLeavesItReadOnly)
{
    testing_support::make_sample_book(layout.bundle_dir() + QStringLiteral("/bookkeeping_demo_default.db"),
                                      QStringLiteral("sample"));
    // A chart, but no company settings: the safeguard puts the sample back.
    make_chart_database(layout.demo_db(), 12, QString(), 0, false);
    // Capture has to start before the opening, because the restore message is printed during it.
    ConsoleCapture console;
    {
        // The handle lives only in this block, so the checks after it read the file once the
        // handle is gone.
        const auto opened = open_mode_database(QStringLiteral("bookkeeping_demo.db"));
        DatabaseService& db = *opened;
        EXPECT_EQ(db.db_path(), layout.demo_db());
        EXPECT_TRUE(is_read_only(layout.demo_db()));
        // The connection opened in the writable window keeps writing after it.
        db.execute(QStringLiteral("UPDATE company_settings SET business_name = 'changed'"));
    }
    EXPECT_TRUE(console.contains(QStringLiteral("✓ Protected demo database restored from bundle")));
    // The label follows business_name, so this shows that the update reached the file although it
    // was already read-only.
    EXPECT_EQ(database_label(layout.demo_db()), QStringLiteral("changed"));
    // The twelve accounts identify the moved-aside file as the demo database that stood here
    // before the restore.
    EXPECT_EQ(count_rows(layout.demo_db() + QStringLiteral(".replaced_20261214_110000"), QStringLiteral("chart_of_accounts")), 12);
    EXPECT_TRUE(is_read_only(layout.demo_db()));
}

// The demo database's chart: an account whose category exists only there, and columns the
// demo file lacks (parent_code, is_system, created_at).
void make_demo_chart(const QString& path)
{
    // SQLite creates a missing database file but not its folder.
    QDir().mkpath(QFileInfo(path).path());
    SqliteConnection(path).execute_script(QStringLiteral(
        "CREATE TABLE coa_categories (name TEXT, range_from INTEGER, range_to INTEGER);"
        "INSERT INTO coa_categories VALUES ('Income', 1000, 1499), ('Custom', 8000, 8999);"
        "CREATE TABLE chart_of_accounts (code TEXT, name TEXT, type TEXT, category TEXT, is_active INTEGER, "
        "is_locked INTEGER);"
        "INSERT INTO chart_of_accounts VALUES ('1000', 'Demo Sales', 'Income', 'Income', 1, 1), "
        "('2100', 'Demo Rent', 'Expense', 'Admin Expenses', 0, 0), ('8000', 'Odd', 'Other', 'Custom', 1, 0);"));
}

TEST_F(PackagedDatabaseTest, ANewPackagedLiveDatabaseTakesItsChartFromTheDemoDatabase)
{
    // The demo chart must exist before the live database is first opened, since the copy happens
    // during that opening.
    make_demo_chart(layout.demo_db());
    ConsoleCapture console;

    const auto opened = open_mode_database(QStringLiteral("bookkeeping.db"));
    DatabaseService& db = *opened;

    EXPECT_EQ(db.db_path(), layout.live_db());
    // The message counts the three demo rows, while the table below ends up with two: account 8000
    // is the one that does not arrive.
    EXPECT_TRUE(console.contains(QStringLiteral("Copied 3 Chart of Accounts from demo database to live database")));
    EXPECT_FALSE(console.contains(QStringLiteral("Loaded default chart of accounts")));
    const Records accounts = db.query(QStringLiteral(
        "SELECT code, name, category, is_active, is_locked, is_system, parent_code FROM chart_of_accounts ORDER BY code"));
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts[0].value("name").toString(), QStringLiteral("Demo Sales"));
    EXPECT_EQ(accounts[0].value("is_locked").toInt(), 1);
    // The demo table has no is_system or parent_code column, so the copied rows must show 0 and
    // null there.
    EXPECT_EQ(accounts[0].value("is_system").toInt(), 0);
    EXPECT_TRUE(accounts[0].value("parent_code").isNull());
    EXPECT_EQ(accounts[1].value("code").toString(), QStringLiteral("2100"));
    EXPECT_EQ(accounts[1].value("is_active").toInt(), 0);
    // The thirteen categories come first; of the demo's own only the new one is added.
    EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) AS n FROM coa_categories")).first().value("n").toInt(), 14);
    EXPECT_EQ(db.query(QStringLiteral("SELECT range_from FROM coa_categories WHERE name = 'Custom'")).first().value("range_from").toInt(), 8000);
}

TEST_F(PackagedDatabaseTest, AChartCopyThatFailsHalfWayLeavesNoAccountsForTheDefaultChartToMeet)
{
    make_demo_chart(layout.demo_db());
    const auto opened = open_mode_database(QStringLiteral("bookkeeping.db"));
    DatabaseService& db = *opened;
    // The opening has already copied the demo accounts. Emptying the table makes room for the
    // explicit copy below to insert them again.
    db.execute(QStringLiteral("DELETE FROM chart_of_accounts"));
    // The second account fails with an engine error that is no constraint.
    db.execute(QStringLiteral("CREATE TRIGGER fail_on_rent BEFORE INSERT ON chart_of_accounts "
                              "WHEN NEW.code = '2100' BEGIN SELECT abs(-9223372036854775808); END"));
    ConsoleCapture console;

    // The absolute value of the smallest 64-bit integer does not fit in 64 bits, so SQLite raises
    // an overflow error when account 2100 is inserted.
    EXPECT_FALSE(copy_chart_from_demo_database(db));

    EXPECT_TRUE(console.contains(QStringLiteral("Error copying CoA from demo database: ")));
    // Account 1000 is valid by itself, yet it must not remain either: the copy counts as a whole
    // or not at all.
    EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts")).first().value("n").toInt(), 0);
}

TEST_F(PackagedDatabaseTest, WithoutADemoChartTheLiveDatabaseLoadsTheDefaultChart)
{
    // The packaged copy's default chart is the one it carries in its Assets.
    const QString chart = QStringLiteral("Assets/Import_CoA_bookkeepig.csv");
    ASSERT_TRUE(QDir().mkpath(layout.bundle_dir() + QStringLiteral("/Assets")));
    ASSERT_TRUE(QFile::copy(QDir(get_source_root()).filePath(chart), QDir(layout.bundle_dir()).filePath(chart)));
    // The packaged pass has no demo database; the unpackaged pass has one with a chart, which must
    // be ignored. Both therefore load the default chart.
    for (const bool packaged : {true, false}) {
        SCOPED_TRACE(packaged);
        layout.set_packaged(packaged);
        if (!packaged)
            make_demo_chart(_get_demo_db_path());
        ConsoleCapture console;
        // Separate folders /a and /b give each pass a new database, so the second does not find
        // the first one's accounts.
        const auto opened =
            open_mode_database(QStringLiteral("bookkeeping.db"), folder() + (packaged ? QStringLiteral("/a") : QStringLiteral("/b")));
        DatabaseService& db = *opened;
        EXPECT_TRUE(console.contains(QStringLiteral("Loaded default chart of accounts")));
        EXPECT_FALSE(console.contains(QStringLiteral("Copied")));
        // More than 50 accounts can only be the default chart, as the demo chart holds three.
        EXPECT_GT(db.query(QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts")).first().value("n").toInt(), 50);
    }
}

// A template the checks refuse is no template: the live database starts as one without a template
// does, new and with the default chart, and the template stays as it was.
TEST_F(PackagedDatabaseTest, ARefusedTemplateLeavesANewDatabaseWithTheDefaultChart)
{
    const QString chart = QStringLiteral("Assets/Import_CoA_bookkeepig.csv");
    ASSERT_TRUE(QDir().mkpath(layout.bundle_dir() + QStringLiteral("/Assets")));
    ASSERT_TRUE(QFile::copy(QDir(get_source_root()).filePath(chart), QDir(layout.bundle_dir()).filePath(chart)));
    const QString hostile = layout.bundle_dir() + QStringLiteral("/bookkeeping_live_default.db");
    make_backup_database(hostile, 12, QStringLiteral("hostile"), true, 400000);
    // The trigger is what gets this template refused; by account count and size it matches those
    // accepted in other tests.
    testing_support::add_trigger(hostile, QStringLiteral("take_lines"));
    // Read after the trigger is added, so the comparison at the end covers the template exactly as
    // the opening found it.
    const QByteArray before = testing_support::read_file(hostile);
    // Discards refusals still pending, so the count below belongs to this opening alone.
    take_untold_book_refusals();

    const auto opened = open_mode_database(QStringLiteral("bookkeeping.db"), folder());
    DatabaseService& db = *opened;

    EXPECT_NE(database_label(db.db_path()), QStringLiteral("hostile"));
    EXPECT_TRUE(db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'take_lines'")).isEmpty());
    EXPECT_GT(db.query(QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts")).first().value("n").toInt(), 50);
    // Compared as a plain truth value, which keeps a failure from printing the whole file.
    EXPECT_TRUE(testing_support::read_file(hostile) == before);
    const QVector<RefusedBookFile> refusals = take_untold_book_refusals();
    // One opening must report the refused template once, naming both the template and the database
    // it was meant for.
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_EQ(refusals.first().source, hostile);
    EXPECT_EQ(refusals.first().target, db.db_path());
}

}  // namespace
