/*
 * Tests how a packaged program puts its demo and live databases in place at start, and the file
 * operations on which that rests. A deployment takes a template from beside the executable, the
 * bundle, the data folder or an earlier kept copy, decides whether an existing database stays or
 * is moved aside, and reports the outcome in a status read afterwards. One test kills a child
 * process at successive steps of this work and checks that the next start completes it. The later
 * groups work on plain files: moving and copying with the write-ahead log, clearing unfinished
 * copies, and finding and marking damage. The last test covers how the executable's folder is
 * detected.
 */
#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "core/durable_files.h"
#include "installation/deployment.h"
#include "installation/intake_turn.h"
#include "installation/runtime_environment.h"
#include "storage/sqlite_connection.h"

#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/packaged_layout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <csignal>
#include <unistd.h>

using testing_support::ConsoleCapture;
using testing_support::FixedClock;
using testing_support::PackagedLayout;
using testing_support::count_rows;
using testing_support::database_label;
using testing_support::make_backup_database;
using testing_support::make_chart_database;
using testing_support::unfinished_copies;

namespace {

// Templates are dated well before the fixed present, so a copy that kept its template's
// modification time can be told from one stamped when it was written.
const QDateTime kTemplateTime(QDate(2025, 3, 1), QTime(9, 30, 0));
const QDateTime kNow(QDate(2026, 12, 14), QTime(10, 15, 0));

// Opening read-only is enough to change the time and leaves the contents alone. A failed ASSERT
// leaves only this helper, not the test that called it, though the test is still recorded as
// failed.
void set_modified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Every test gets its own folders and a clock stopped at 10:15:00 on 2026-12-14, so a database
// moved aside ends in .replaced_20261214_101500. Tests that need a second layout create it inside
// their own body, and the deployment then works on that one.
class DeploymentTest : public ::testing::Test {
protected:
    QString demo_template() const { return layout.exe_dir() + QStringLiteral("/bookkeeping_demo_default.db"); }
    QString live_template() const { return layout.exe_dir() + QStringLiteral("/bookkeeping_live_default.db"); }
    QString original(const char* name) const
    {
        return layout.data_dir() + QStringLiteral("/OriginalDBs/") + QString::fromLatin1(name);
    }
    // The templates differ in label and account count, so a test can tell from a deployed file
    // where it came from. The times are set last because writing the databases would change them
    // again.
    void make_templates()
    {
        make_backup_database(demo_template(), 60, QStringLiteral("demo template"));
        make_backup_database(live_template(), 12, QStringLiteral("live template"), true, 400000);
        set_modified(demo_template(), kTemplateTime);
        set_modified(live_template(), kTemplateTime);
    }
    // Runs one start and returns its report. If there is no report, the failure is recorded and a
    // default one is returned, so the test goes on to its other checks without reading an empty
    // optional.
    PortableDeployStatus deploy()
    {
        deploy_portable_dbs();
        const auto status = get_portable_deploy_status();
        EXPECT_TRUE(status.has_value());
        return status.value_or(PortableDeployStatus{});
    }

    PackagedLayout layout;
    FixedClock clock{kNow};
};

TEST_F(DeploymentTest, PortableFirstRunDeploysBothDatabasesAndHandsOverTheTemplates)
{
    make_templates();
    const PortableDeployStatus status = deploy();

    EXPECT_TRUE(status.deployed_demo);
    EXPECT_TRUE(status.deployed_live);
    EXPECT_FALSE(status.had_existing_demo);
    EXPECT_FALSE(status.had_existing_live);
    EXPECT_EQ(database_label(layout.demo_db()), QStringLiteral("demo template"));
    EXPECT_EQ(database_label(layout.live_db()), QStringLiteral("live template"));
    // Deployment carries over the template's modification time, so a deployed file does not look
    // as if it had been changed today.
    EXPECT_EQ(QFileInfo(layout.demo_db()).lastModified(), kTemplateTime);
    EXPECT_EQ(QFileInfo(layout.live_db()).lastModified(), kTemplateTime);
    EXPECT_EQ(database_label(original("bookkeeping_demo_default.db")), QStringLiteral("demo template"));
    EXPECT_EQ(database_label(original("bookkeeping_live_default.db")), QStringLiteral("live template"));
    // Handing over means that the template leaves the executable's folder once its copy is in
    // OriginalDBs. A later start then relies on those copies.
    EXPECT_FALSE(QFileInfo::exists(demo_template()));
    EXPECT_FALSE(QFileInfo::exists(live_template()));
}

TEST_F(DeploymentTest, InstalledCopyKeepsItsTemplates)
{
    make_templates();
    // Naming the layout's root as an installation prefix makes the program count as installed.
    // Deployment itself runs as before; only the removal of the templates is left out.
    layout.set_installed_prefixes({layout.root()});
    const PortableDeployStatus status = deploy();

    EXPECT_TRUE(status.deployed_demo);
    EXPECT_TRUE(status.deployed_live);
    EXPECT_TRUE(QFileInfo::exists(demo_template()));
    EXPECT_TRUE(QFileInfo::exists(live_template()));
}

TEST_F(DeploymentTest, TemplatesInASeparateBundleFolderAreDeployedAndKept)
{
    PackagedLayout bundled(true);
    const QString demo = bundled.bundle_dir() + QStringLiteral("/bookkeeping_demo_default.db");
    make_backup_database(demo, 60, QStringLiteral("bundle demo"));
    deploy_portable_dbs();

    EXPECT_TRUE(get_portable_deploy_status()->deployed_demo);
    // There is no live template here, so only the demo is deployed: the two databases are handled
    // independently, and the lack of one does not hold up the other.
    EXPECT_FALSE(get_portable_deploy_status()->deployed_live);
    EXPECT_EQ(database_label(bundled.demo_db()), QStringLiteral("bundle demo"));
    EXPECT_TRUE(QFileInfo::exists(demo));
}

TEST_F(DeploymentTest, ALiveDatabaseIsKeptFromTenAccountsAndMovedAsideBelow)
{
    struct Case {
        int accounts;
        bool kept;
    };
    // The limit is inclusive. With 10 accounts the file counts as the user's and stays; with 9 it
    // is moved aside and the template takes its place, although it still holds data.
    for (const Case& c : {Case{10, true}, Case{9, false}}) {
        SCOPED_TRACE(c.accounts);
        PackagedLayout fresh;
        make_backup_database(fresh.exe_dir() + QStringLiteral("/bookkeeping_live_default.db"), 12,
                             QStringLiteral("live template"), true, 400000);
        make_chart_database(fresh.live_db(), c.accounts, QStringLiteral("user data"));
        // These rows sit in the write-ahead log and not yet in the main file. Moving the main file
        // alone would lose them, which the check at the end of the loop would show.
        testing_support::add_uncheckpointed_rows(fresh.live_db(), 3);
        ConsoleCapture console;

        deploy_portable_dbs();

        const auto status = get_portable_deploy_status();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->had_existing_live, c.kept);
        EXPECT_EQ(status->deployed_live, !c.kept);
        const QString aside = fresh.live_db() + QStringLiteral(".replaced_20261214_101500");
        if (c.kept) {
            EXPECT_EQ(database_label(fresh.live_db()), QStringLiteral("user data"));
            EXPECT_FALSE(QFileInfo::exists(aside));
            continue;
        }
        EXPECT_EQ(database_label(fresh.live_db()), QStringLiteral("live template"));
        EXPECT_EQ(count_rows(aside, QStringLiteral("chart_of_accounts")), 9);
        EXPECT_TRUE(console.contains(QStringLiteral("moved aside to ") + aside));
        // No companion may stay under the live name: SQLite finds a log by the database's name, so
        // an old one would lie beside the new file as if it belonged to it.
        for (const QString& companion : database_companion_paths(fresh.live_db()))
            EXPECT_FALSE(QFileInfo::exists(companion)) << qPrintable(companion);
        // The rows that sat in the write-ahead log went aside with the file.
        EXPECT_EQ(count_rows(aside, QStringLiteral("wal_rows")), 3);
    }
}

TEST_F(DeploymentTest, FilesThatAreNoUsableDatabaseAreReplaced)
{
    struct Case {
        const char* name;
        QByteArray content;
    };
    // The empty file matters because SQLite opens a file of zero bytes as a valid, empty database.
    // Being able to open it is therefore no proof that it is usable.
    for (const Case& c : {Case{"text", QByteArray("not a database\n")}, Case{"empty", QByteArray()}}) {
        SCOPED_TRACE(c.name);
        PackagedLayout fresh;
        make_backup_database(fresh.exe_dir() + QStringLiteral("/bookkeeping_demo_default.db"), 60,
                             QStringLiteral("demo template"));
        testing_support::write_file(fresh.demo_db(), c.content);

        deploy_portable_dbs();

        EXPECT_TRUE(get_portable_deploy_status()->deployed_demo);
        EXPECT_EQ(database_label(fresh.demo_db()), QStringLiteral("demo template"));
        QFile aside(fresh.demo_db() + QStringLiteral(".replaced_20261214_101500"));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        // Even content that is no database is kept byte for byte, so nothing the user had under
        // that name is lost through the replacement.
        EXPECT_EQ(aside.readAll(), c.content);
    }
}

TEST_F(DeploymentTest, ASecondRunDeploysTheCopiesKeptInOriginalDBs)
{
    make_templates();
    deploy();
    // Makes sure that OriginalDBs is what the second run draws on: with a template still beside
    // the executable, the test would pass without touching the kept copies.
    ASSERT_FALSE(QFileInfo::exists(demo_template()));
    ASSERT_TRUE(QFile::remove(layout.demo_db()));
    ASSERT_TRUE(QFile::remove(layout.live_db()));

    const PortableDeployStatus status = deploy();

    EXPECT_TRUE(status.deployed_demo);
    EXPECT_TRUE(status.deployed_live);
    EXPECT_EQ(database_label(layout.demo_db()), QStringLiteral("demo template"));
    EXPECT_EQ(database_label(layout.live_db()), QStringLiteral("live template"));
}

TEST_F(DeploymentTest, AStartRemovesTheUnfinishedCopyOfATemplateThatAnEarlierStartLeft)
{
    make_templates();
    deploy();
    // Such names are the target's name, a dot, six random characters and .part, with a journal
    // suffix in the second case. A killed start leaves them because nothing was left running to
    // remove them.
    const QStringList unfinished = {original("bookkeeping_demo_default.db") + QStringLiteral(".Ab12Cd.part"),
                                    original("bookkeeping_live_default.db") + QStringLiteral(".Xy34Zw.part-journal")};
    for (const QString& path : unfinished)
        testing_support::write_file(path, QByteArray(4096, 'x'));

    const PortableDeployStatus status = deploy();

    // Both databases are already in place, so this start has nothing to deploy. The leftovers must
    // be removed all the same and the finished copies beside them left alone.
    EXPECT_TRUE(status.had_existing_demo);
    for (const QString& path : unfinished)
        EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
    EXPECT_EQ(database_label(original("bookkeeping_demo_default.db")), QStringLiteral("demo template"));
}

TEST_F(DeploymentTest, ASmallLiveTemplateGivesWayToASavedDefault)
{
    make_backup_database(live_template(), 12, QStringLiteral("skeleton"));
    // Checks the premise: if the skeleton reached the full size, it would no longer give way and
    // the rest of the test would mean nothing.
    ASSERT_LT(QFileInfo(live_template()).size(), kFullLiveTemplateBytes);
    {
        // First the counter-example: with no saved default available, the small template is good
        // enough and is deployed. The block has to end before the second half, because the
        // deployment works on the current layout and must return to the fixture's.
        PackagedLayout other;
        make_backup_database(other.exe_dir() + QStringLiteral("/bookkeeping_live_default.db"), 12,
                             QStringLiteral("skeleton"));
        deploy_portable_dbs();
        EXPECT_EQ(database_label(other.live_db()), QStringLiteral("skeleton"));
    }
    const QString saved = layout.app_data_dir() + QStringLiteral("/Corvella/bookkeeping_live_default.db");
    make_backup_database(saved, 40, QStringLiteral("saved default"), true, kFullLiveTemplateBytes);

    const PortableDeployStatus status = deploy();

    EXPECT_TRUE(status.deployed_live);
    EXPECT_EQ(database_label(layout.live_db()), QStringLiteral("saved default"));
    EXPECT_GE(QFileInfo(layout.live_db()).size(), kFullLiveTemplateBytes);
    // The copy kept in OriginalDBs is that of the database deployed, not the small template found
    // beside the executable. Otherwise a later start could bring the skeleton back.
    EXPECT_EQ(database_label(original("bookkeeping_live_default.db")), QStringLiteral("saved default"));
}

// Kills its own process at one of the file layer's calls, before or after making it: each call
// is a step of putting a file in place (the staged copy written to disk, renamed over the target,
// the folder written), and the steps between two calls (a copy staged and checked, a template
// handed over) are what a kill at the next call finds done.
class KillingFileLayer : public durable_files::FileLayer {
public:
    // Calls are counted from 1 and across all three operations together, so kill_at 3 means the
    // third call of whatever kind it is.
    KillingFileLayer(int kill_at, bool after) : kill_at_(kill_at), after_(after) {}
    bool sync_file(const QString& path, QString* error) override
    {
        // The qualified name calls the base class's real operation. Without it the call would come
        // back to this override and never end.
        return step([&] { return FileLayer::sync_file(path, error); });
    }
    bool rename_over(const QString& from, const QString& to, QString* error) override
    {
        return step([&] { return FileLayer::rename_over(from, to, error); });
    }
    bool sync_folder(const QString& path, QString* error) override
    {
        return step([&] { return FileLayer::sync_folder(path, error); });
    }

private:
    // With kill_at 2 and after false, the first call runs normally and the second raises the count
    // to 2 and dies before doing anything; with after true it does its work and dies before
    // reporting back. SIGKILL cannot be caught, so no destructor or cleanup runs, much as when a
    // process is ended from outside.
    bool step(const std::function<bool()>& call)
    {
        const bool here = ++calls_ == kill_at_;
        if (here && !after_)
            ::kill(::getpid(), SIGKILL);
        const bool done = call();
        if (here)
            ::kill(::getpid(), SIGKILL);
        return done;
    }

    int kill_at_;
    bool after_;
    int calls_ = 0;
};

// A first start in a process of its own, killed at a step of its intake: the arguments are the
// packaged layout's folder, the file layer call to kill at, and "after" to kill once it is made.
const testing_support::ChildProcessEntry killed_first_start(
    "first start killed at a step", [](const QStringList& arguments) {
        // The child has no fixture, so it takes its environment from the folder of the layout that
        // the parent has prepared. Both processes thereby work on the same files.
        RuntimeEnvironment::set_current(testing_support::packaged_environment_at(arguments.value(0)));
        KillingFileLayer layer(arguments.value(1).toInt(), arguments.value(2) == QLatin1String("after"));
        const durable_files::FileLayerScope installed(layer);
        deploy_portable_dbs();
        // Reached only when the start made fewer calls than the number to kill at. The normal exit
        // tells the parent that there are no more steps to try.
        return 0;
    });

// A portable copy's first start with a small live template beside it and the saved books of full
// size in the data folder, killed at every step of its intake (staging and checking a copy,
// writing it to disk, renaming it into place, keeping the copy in OriginalDBs, handing the
// template over): the next start ends with the saved books as the live database, never the small
// template taken for existing data, and with everything the first start was to do done once.
TEST(FirstStartKilledTest, TheNextStartEndsWithTheSavedBooksWhereverTheFirstWasKilled)
{
    // Made once, copied into each layout.
    QTemporaryDir made;
    const QString demo_made = made.filePath(QStringLiteral("demo.db"));
    const QString small_made = made.filePath(QStringLiteral("small.db"));
    const QString saved_made = made.filePath(QStringLiteral("saved.db"));
    make_backup_database(demo_made, 60, QStringLiteral("demo template"));
    make_backup_database(small_made, 12, QStringLiteral("small template"));
    make_backup_database(saved_made, 40, QStringLiteral("saved books"), true, kFullLiveTemplateBytes);
    int killed = 0;
    bool finished = false;
    // The number of calls is not written down here: the loop moves on by one call at a time until
    // a child survives, so a step added to the intake is covered without changing the test.
    for (int call = 1; !finished; ++call) {
        for (const bool after : {false, true}) {
            SCOPED_TRACE(QStringLiteral("killed %1 file layer call %2").arg(after ? "after" : "at").arg(call).toStdString());
            // A fresh layout for each kill, since a state left by an earlier round would hide what
            // this particular kill leaves behind.
            PackagedLayout layout;
            const QString demo_template = layout.exe_dir() + QStringLiteral("/bookkeeping_demo_default.db");
            const QString live_template = layout.exe_dir() + QStringLiteral("/bookkeeping_live_default.db");
            const QString originals = layout.data_dir() + QStringLiteral("/OriginalDBs/");
            ASSERT_TRUE(QFile::copy(demo_made, demo_template));
            ASSERT_TRUE(QFile::copy(small_made, live_template));
            const QString product = layout.app_data_dir() + QStringLiteral("/Corvella");
            ASSERT_TRUE(QDir().mkpath(product));
            ASSERT_TRUE(QFile::copy(saved_made, product + QStringLiteral("/bookkeeping_live_default.db")));

            QProcess first_start;
            testing_support::start_child_process(first_start, "first start killed at a step",
                                                 {layout.root(), QString::number(call),
                                                  after ? QStringLiteral("after") : QStringLiteral("at")});
            ASSERT_TRUE(testing_support::wait_for_child_end(first_start)) << first_start.readAll().toStdString();
            // Qt reports a process ended by a signal as CrashExit, so a normal exit means the kill
            // was never reached. An exit code other than 0 is then a real failure and must not be
            // taken for the end of the steps.
            if (first_start.exitStatus() == QProcess::NormalExit) {
                ASSERT_EQ(first_start.exitCode(), 0) << first_start.readAll().toStdString();
                finished = true;
                break;
            }
            ++killed;

            // The next start runs in the test's own process with the ordinary file layer. It finds
            // only what the killed child left on disk.
            deploy_portable_dbs();

            EXPECT_EQ(database_label(layout.live_db()), QStringLiteral("saved books"));
            EXPECT_EQ(database_label(layout.demo_db()), QStringLiteral("demo template"));
            EXPECT_EQ(database_label(originals + QStringLiteral("bookkeeping_live_default.db")),
                      QStringLiteral("saved books"));
            EXPECT_EQ(database_label(originals + QStringLiteral("bookkeeping_demo_default.db")),
                      QStringLiteral("demo template"));
            EXPECT_FALSE(QFileInfo::exists(demo_template));
            EXPECT_FALSE(QFileInfo::exists(live_template));
            // Whatever partial copies the child had staged must be gone, and so must the lock of
            // its intake, which the killed process could not release by itself.
            EXPECT_TRUE(unfinished_copies(layout.root()).isEmpty()) << unfinished_copies(layout.root()).join(' ').toStdString();
            EXPECT_FALSE(QFileInfo::exists(intake_lock_path()));
        }
    }
    // Each database's intake puts two files in place, of three calls each.
    EXPECT_GE(killed, 24);
}

TEST_F(DeploymentTest, WithoutAnyTemplateNothingIsDeployedAndTheUsersFileStays)
{
    // Three accounts are below the limit of ten, so a template would replace this file. With none
    // available it stays where it is, since moving it aside would leave no live database at all.
    make_chart_database(layout.live_db(), 3, QStringLiteral("user data"));
    const PortableDeployStatus status = deploy();

    EXPECT_FALSE(status.deployed_demo);
    EXPECT_FALSE(status.deployed_live);
    EXPECT_EQ(database_label(layout.live_db()), QStringLiteral("user data"));
    EXPECT_TRUE(QFileInfo(layout.data_dir() + QStringLiteral("/OriginalDBs")).isDir());
}

TEST_F(DeploymentTest, TheUnpackagedBuildDeploysNothing)
{
    make_templates();
    // The packaged run first leaves a status and deployed files behind. The unpackaged run must
    // then clear that status, or a caller would read the report of an earlier start, and must not
    // restore the removed live database.
    deploy();
    layout.set_packaged(false);
    QFile::remove(layout.live_db());

    deploy_portable_dbs();

    EXPECT_FALSE(get_portable_deploy_status().has_value());
    EXPECT_FALSE(QFileInfo::exists(layout.live_db()));
}

TEST_F(DeploymentTest, ADatabaseLockedByAnotherConnectionIsKept)
{
    make_templates();
    // Two accounts would not be enough to keep this file if it could be judged. The lock held
    // through the deployment is what has to prevent its replacement.
    make_chart_database(layout.live_db(), 2, QStringLiteral("busy"));
    SqliteConnection holder(layout.live_db());
    holder.execute_script(QStringLiteral("BEGIN EXCLUSIVE"));

    const PortableDeployStatus status = deploy();

    // The lock is released before the checks, because reading the label opens the file through
    // another connection.
    holder.execute_script(QStringLiteral("ROLLBACK"));
    EXPECT_FALSE(status.deployed_live);
    // Neither flag is set: the file was not replaced, but it was not recognised as an existing
    // database either. Its template also stays in place, so a later start can decide again.
    EXPECT_FALSE(status.had_existing_live);
    EXPECT_EQ(database_label(layout.live_db()), QStringLiteral("busy"));
    EXPECT_TRUE(QFileInfo::exists(live_template()));
}

TEST_F(DeploymentTest, BuildFindersPassOverSkeletonsAndTakeTheFirstCandidate)
{
    const QString project = layout.root() + QStringLiteral("/project");
    const QString product = layout.app_data_dir() + QStringLiteral("/Corvella");
    EXPECT_TRUE(get_live_db_for_build(project).isEmpty());
    EXPECT_TRUE(get_demo_db_for_build(project).isEmpty());

    // One byte short of the default minimum, while the file in the project has exactly 400000 and
    // is accepted. The contents are no database, so the finders evidently go by path and size
    // alone.
    testing_support::write_file(product + QStringLiteral("/Live Data/bookkeeping.db"), QByteArray(399999, 'x'));
    testing_support::write_file(project + QStringLiteral("/publication/bookkeeping_live_default.db"),
                                QByteArray(400000, 'x'));
    EXPECT_EQ(get_live_db_for_build(project), project + QStringLiteral("/publication/bookkeeping_live_default.db"));
    EXPECT_TRUE(get_live_db_for_build().isEmpty());
    // The minimum can be passed in and is inclusive: lowered to 399999, it admits the file that
    // was too small in the two calls before.
    EXPECT_EQ(get_live_db_for_build(QString(), 399999), product + QStringLiteral("/Live Data/bookkeeping.db"));

    // One byte is enough here: the demo finder has no such minimum as the live one. With a project
    // folder given, its file comes before the one in the product folder.
    testing_support::write_file(product + QStringLiteral("/bookkeeping_demo_default.db"), QByteArray(1, 'x'));
    testing_support::write_file(project + QStringLiteral("/Assets/DB/bookkeeping_demo.db"), QByteArray(1, 'x'));
    EXPECT_EQ(get_demo_db_for_build(project), project + QStringLiteral("/Assets/DB/bookkeeping_demo.db"));
    EXPECT_EQ(get_demo_db_for_build(), product + QStringLiteral("/bookkeeping_demo_default.db"));
}

// These functions are given their paths, so a temporary folder replaces the packaged layout. The
// fixed clock is still needed for the names of files moved aside.
class DatabaseFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FixedClock clock{kNow};
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(DatabaseFilesTest, ADatabaseMovesAsideWithItsLog)
{
    make_chart_database(path("books.db"), 4, QStringLiteral("books"));
    testing_support::add_uncheckpointed_rows(path("books.db"), 5);
    // Makes sure that the log really holds something. If it had already been written back into the
    // main file, moving that file alone would pass the test.
    ASSERT_GT(QFileInfo(path("books.db-wal")).size(), 0);

    const QString aside = move_database_aside(path("books.db"));

    EXPECT_EQ(aside, path("books.db.replaced_20261214_101500"));
    for (const QString& companion : database_companion_paths(path("books.db")))
        EXPECT_FALSE(QFileInfo::exists(companion));
    EXPECT_EQ(count_rows(aside, QStringLiteral("wal_rows")), 5);

    // The clock stands still, so the second move within the same second meets a name already taken
    // and gets _2 added. The first file moved aside is not overwritten.
    make_chart_database(path("books.db"), 1);
    EXPECT_EQ(move_database_aside(path("books.db")), path("books.db.replaced_20261214_101500_2"));
    EXPECT_TRUE(move_database_aside(path("missing.db")).isEmpty());
}

TEST_F(DatabaseFilesTest, ACopyNeverMeetsTheTargetsOldLog)
{
    make_chart_database(path("target.db"), 4, QStringLiteral("old"));
    testing_support::add_uncheckpointed_rows(path("target.db"), 5);
    make_chart_database(path("source.db"), 7, QStringLiteral("new"));

    QString error;
    ASSERT_TRUE(copy_database_file(path("source.db"), path("target.db"), &error)) << qPrintable(error);

    EXPECT_EQ(database_label(path("target.db")), QStringLiteral("new"));
    // A count of -1 stands for a table that does not exist. If the target's old log had survived,
    // its pages could have been applied to the new file and brought wal_rows back.
    EXPECT_EQ(count_rows(path("target.db"), QStringLiteral("wal_rows")), -1);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files).size(), 0);
}

TEST_F(DatabaseFilesTest, EveryUnfinishedCopyBesideTheBooksIsRemovedAndNothingElse)
{
    const QStringList unfinished = {
        "bookkeeping.db.aB3dE9.part", "bookkeeping.db.aB3dE9.part-journal", "bookkeeping.db.aB3dE9.part-wal",
        // a restore's safety copy, a backup made beside the books
        "bookkeeping.db.old_20250131_175010.Zz9Yy8.part", "bookkeeping_backup_20250131_175010.db.Qq1Ww2.part",
        // the sample an older start copied in
        "bookkeeping.db.incoming.Ab12Cd.part", "bookkeeping.db.incoming", "bookkeeping.db.incoming-journal"};
    // Each name kept is a near miss: finished copies, files moved aside, the live log, the partial
    // copy of a different database, and one whose random part has five characters instead of six.
    // A looser pattern would delete one of these.
    const QStringList kept = {"bookkeeping.db", "bookkeeping.db-wal", "bookkeeping.db.old_20250131_175010",
                              "bookkeeping.db.replaced_20250131_175010", "bookkeeping_backup_20250131_175010.db",
                              "bookkeeping_demo.db.aB3dE9.part", "bookkeeping.db.aB3dE.part", "notes.part"};
    for (const QString& name : unfinished + kept)
        testing_support::write_file(dir.filePath(name), QByteArray(64, 'x'));

    // The removed files are returned, and their number has to match the list exactly, so an extra
    // deletion shows here as well as in the checks by name.
    EXPECT_EQ(remove_unfinished_copies(path("bookkeeping.db")).size(), unfinished.size());

    for (const QString& name : unfinished)
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << qPrintable(name);
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << qPrintable(name);

    // Any copy removes what an earlier copy to its own target left.
    make_chart_database(path("source.db"), 4, QStringLiteral("source"));
    testing_support::write_file(path("copy.db.Xx1234.part"), QByteArray(64, 'x'));
    QString error;
    ASSERT_TRUE(copy_database_file(path("source.db"), path("copy.db"), &error)) << qPrintable(error);
    EXPECT_FALSE(QFileInfo::exists(path("copy.db.Xx1234.part")));
}

TEST_F(DatabaseFilesTest, ACopyOfADatabaseWithALogHoldsTheLoggedRows)
{
    make_chart_database(path("source.db"), 4, QStringLiteral("source"));
    testing_support::add_uncheckpointed_rows(path("source.db"), 5);
    QString error;
    ASSERT_TRUE(copy_database_file(path("source.db"), path("copy.db"), &error)) << qPrintable(error);
    // The rows existed only in the source's log when it was copied. A copy of the main file's
    // bytes alone would lack them.
    EXPECT_EQ(count_rows(path("copy.db"), QStringLiteral("wal_rows")), 5);
}

TEST_F(DatabaseFilesTest, AFileFoundUsableIsReadAgainOnlyOnceItHasChanged)
{
    make_chart_database(path("books.db"), 4, QStringLiteral("books"));
    // A rollback journal, so that a writer's exclusive lock keeps readers out.
    SqliteConnection(path("books.db")).execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
    // This first check does the reading, and its result is remembered. The next one, under the
    // lock, can then answer without opening the file.
    ASSERT_EQ(check_database_health(path("books.db")).state, DatabaseFileHealth::State::Usable);

    // Another connection holds the file locked: reading it now would find it unreachable.
    SqliteConnection holder(path("books.db"));
    holder.execute(QStringLiteral("PRAGMA busy_timeout = 0"));
    holder.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    const DatabaseFileHealth unchanged = check_database_health(path("books.db"));
    EXPECT_EQ(unchanged.state, DatabaseFileHealth::State::Usable) << qPrintable(unchanged.reason);
    holder.execute(QStringLiteral("CREATE TABLE later (x)"));
    holder.execute(QStringLiteral("COMMIT"));
    EXPECT_EQ(check_database_health(path("books.db")).state, DatabaseFileHealth::State::Usable);

    // Damage after the check is found: the changed file is read again.
    QFile file(path("books.db"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Overwrites the 100 bytes of SQLite's file header, so the file no longer passes as a
    // database. It is closed before the check so that the new bytes have reached the file.
    ASSERT_TRUE(file.seek(0));
    file.write(QByteArray(100, 'x'));
    file.close();
    EXPECT_EQ(check_database_health(path("books.db")).state, DatabaseFileHealth::State::Damaged);
}

TEST_F(DatabaseFilesTest, TheCheckReadsEachTreesEdgesAndLeavesItsMiddleToTheFirstReadThatReachesIt)
{
    using testing_support::TreePage;
    using State = DatabaseFileHealth::State;
    // A damaged header, or one cell of the page (not the edge entry the check reads) pointing off it.
    enum class Damage { Header, Cells };
    // The cases set the limits of the quick check. Roots and the first and last leaves of tables
    // and indexes are read, so damage there is found at once. A middle leaf is found damaged only
    // in the schema; in an ordinary table it passes as usable, which the second half of this test
    // takes up.
    const struct {
        const char* file;
        const char* tree;
        TreePage page;
        Damage damage;
        State found;
    } cases[] = {
        {"table_root.db", "journal_entry_lines", TreePage::Root, Damage::Header, State::Damaged},
        {"table_last_leaf.db", "journal_entry_lines", TreePage::LastLeaf, Damage::Header, State::Damaged},
        {"table_first_leaf_cells.db", "journal_entry_lines", TreePage::FirstLeaf, Damage::Cells, State::Damaged},
        {"table_last_leaf_cells.db", "journal_entry_lines", TreePage::LastLeaf, Damage::Cells, State::Damaged},
        {"index_root.db", "idx_journal_entry_lines_account", TreePage::Root, Damage::Header, State::Damaged},
        {"index_last_leaf.db", "idx_journal_entry_lines_account", TreePage::LastLeaf, Damage::Header, State::Damaged},
        {"index_first_leaf_cells.db", "idx_journal_entry_lines_account", TreePage::FirstLeaf, Damage::Cells,
         State::Damaged},
        {"schema.db", "sqlite_schema", TreePage::MiddleLeaf, Damage::Header, State::Damaged},
        {"table_middle.db", "journal_entry_lines", TreePage::MiddleLeaf, Damage::Header, State::Usable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Opening through the program creates the tables and indexes of the books. The connection
        // is closed again before any page is damaged, so no open cache hides or overwrites the
        // damage.
        open_mode_database(QString::fromLatin1(c.file), dir.path())->close();
        const QString file = path(c.file);
        // The journal has to be long enough for its trees to have leaves between the first and the
        // last, or there would be no middle leaf to damage.
        testing_support::add_long_journal(file, 3000);
        const int page = testing_support::page_of(file, QString::fromLatin1(c.tree), c.page);
        // Page 1 holds the file header and the root of the schema. Damage there would hit the
        // whole database and not the one tree that the case is about.
        ASSERT_GT(page, 1);
        if (c.damage == Damage::Header)
            testing_support::damage_page(file, page);
        else
            testing_support::damage_cells(file, page);

        const DatabaseFileHealth health = check_database_health(file);

        EXPECT_EQ(health.state, c.found) << qPrintable(health.reason);
        if (c.found == State::Damaged)
            EXPECT_EQ(health.reason, QStringLiteral("database disk image is malformed"));
    }

    // The middle of a table fails the first read that reaches it, which marks the file; its next
    // check reads it whole and names the page.
    const QString file = path("table_middle.db");
    {
        // The opening itself succeeds, because its check does not reach the middle of the table.
        // The damage comes to light in the query.
        const auto db = open_mode_database(QStringLiteral("table_middle.db"), dir.path());
        ConsoleCapture console;
        // Counting a column makes SQLite read the rows of the table. A plain COUNT(*) could be
        // answered from a smaller index and would miss the damaged leaf.
        EXPECT_THROW(db->query(QStringLiteral("SELECT COUNT(description) FROM journal_entry_lines")), DatabaseError);
        EXPECT_TRUE(console.contains(QStringLiteral("ERROR: The database ") + file +
                                     QStringLiteral(" is damaged (database disk image is malformed)")))
            << console.text().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral("-damaged")));
    const DatabaseFileHealth marked = check_database_health(file);
    EXPECT_EQ(marked.state, DatabaseFileHealth::State::Damaged);
    EXPECT_TRUE(marked.reason.contains(QStringLiteral("Page "))) << qPrintable(marked.reason);
    // The mark outlives a check that still finds damage, so the file goes on being read whole at
    // later checks.
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral("-damaged")));

    // A marked file that reads whole without a fault loses its mark.
    open_mode_database(QStringLiteral("sound.db"), dir.path())->close();
    // The mark is written by hand onto an undamaged file. It only asks for a full reading and is
    // no verdict: once that finds nothing wrong, the mark is removed.
    testing_support::write_file(path("sound.db-damaged"), "database disk image is malformed\n");
    EXPECT_EQ(check_database_health(path("sound.db")).state, DatabaseFileHealth::State::Usable);
    EXPECT_FALSE(QFileInfo::exists(path("sound.db-damaged")));
}

TEST_F(DatabaseFilesTest, DamageMetByAnyStatementOfTheBooksConnectionsMarksTheFile)
{
    open_mode_database(QStringLiteral("books.db"), dir.path())->close();
    const QString file = path("books.db");
    testing_support::add_long_journal(file, 3000);
    testing_support::damage_page(
        file, testing_support::page_of(file, QStringLiteral("journal_entry_lines"), testing_support::TreePage::MiddleLeaf));
    const QString read = QStringLiteral("SELECT COUNT(description) FROM journal_entry_lines");
    const auto db = open_mode_database(QStringLiteral("books.db"), dir.path());
    // Marking must not depend on the route a statement takes: through the database object, a
    // reader, the connection beneath either of them, or a reader used on another thread. Each
    // entry runs the same failing query.
    const struct {
        const char* name;
        std::function<void()> statement;
    } cases[] = {
        {"the book's connection, used directly", [&] { db->connection().query(read); }},
        {"a reader", [&] { db->open_reader()->query(read); }},
        {"a reader's connection, used directly", [&] { db->open_reader()->connection().query(read); }},
        {"a reader on another thread", [&] {
             // An exception that leaves a thread's function ends the whole process. It is
             // therefore caught there, carried out and thrown again after the join, which also
             // makes the variable safe to read on this thread.
             std::exception_ptr failure;
             std::thread reader([&] {
                 try {
                     db->open_reader()->connection().query(read);
                 } catch (...) {
                     failure = std::current_exception();
                 }
             });
             reader.join();
             if (failure)
                 std::rethrow_exception(failure);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the mark of the previous case. Otherwise that file would still be there and the
        // check would pass for a statement that marks nothing.
        QFile::remove(database_damage_marker(file));
        EXPECT_THROW(c.statement(), DatabaseError);
        EXPECT_TRUE(QFileInfo::exists(database_damage_marker(file)));
    }
}

// SQLite's whole-file check names the database on a line of its own before its finding: the
// console tells the finding on one line, while the mark keeps SQLite's words as they came.
TEST_F(DatabaseFilesTest, TheConsoleTellsADamageFindingOnOneLineAndTheMarkKeepsItWhole)
{
    // The line naming the database is dropped and the findings left are joined with a semicolon,
    // so two findings on separate lines become "Page 5: ...; Page 7: never used". A finding of one
    // line is told unchanged.
    const struct {
        const char* finding;
        const char* told;
    } cases[] = {
        {"database disk image is malformed", "database disk image is malformed"},
        {"*** in database main ***\nMultiple uses for byte 1017 of page 2", "Multiple uses for byte 1017 of page 2"},
        {"*** in database main ***\nPage 5: btreeInitPage() returns error code 11\nPage 7: never used",
         "Page 5: btreeInitPage() returns error code 11; Page 7: never used"},
    };
    open_mode_database(QStringLiteral("books.db"), dir.path())->close();
    const QString file = path("books.db");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finding);
        QFile::remove(database_damage_marker(file));
        ConsoleCapture console;

        mark_database_damaged(file, QString::fromUtf8(c.finding));

        // Comparing the whole list of lines also shows that nothing else was printed. The mark is
        // read back below with its line breaks and the database line intact.
        EXPECT_EQ(console.lines(), QStringList{QStringLiteral("ERROR: The database ") + file +
                                               QStringLiteral(" is damaged (") + QString::fromUtf8(c.told) +
                                               QStringLiteral("); it will be read whole at its next opening.")});
        EXPECT_EQ(database_damage_found(file).value_or(QString()), QString::fromUtf8(c.finding));
    }
}

TEST_F(DatabaseFilesTest, TheProgramsOwnOpeningAndClosingLeaveTheFileCheckedOnce)
{
    // A file the program has not opened before: its opening builds and upgrades it.
    make_chart_database(path("books.db"), 4, QStringLiteral("books"));
    // The counter belongs to the process and may already include the reads of earlier tests, so
    // only the difference is compared.
    const qint64 reads = database_structure_reads();

    auto db = open_mode_database(QStringLiteral("books.db"), dir.path());
    db->execute(QStringLiteral("UPDATE company_settings SET business_name = 'changed'"));
    db->close();
    open_mode_database(QStringLiteral("books.db"), dir.path())->close();
    EXPECT_EQ(check_database_health(path("books.db")).state, DatabaseFileHealth::State::Usable);

    // Two openings, an upgrade, an update and a check add up to a single reading. The program's
    // own writes must therefore renew what is remembered about the file; otherwise each would look
    // like a change from outside and cost another full check.
    EXPECT_EQ(database_structure_reads() - reads, 1);
}

}  // namespace

TEST(RuntimeEnvironmentTest, TheOneFileLauncherNamesTheFolderOfTheFileTheUserStarted)
{
    QTemporaryDir launcher_dir;
    const QString own_dir = QCoreApplication::applicationDirPath();
    struct Case {
        QByteArray value;
        QString executable_dir;
    };
    // Three values of the variable: an existing folder is taken over, while a missing one and an
    // empty value both fall back to the folder of the running program.
    for (const Case& c : {Case{launcher_dir.path().toUtf8(), launcher_dir.path()},
                          Case{launcher_dir.path().toUtf8() + "/missing", own_dir}, Case{QByteArray(), own_dir}}) {
        SCOPED_TRACE(c.value.toStdString());
        qputenv(RuntimeEnvironment::kExecutableDirVariable, c.value);
        const RuntimeEnvironment environment = RuntimeEnvironment::detect();
        EXPECT_EQ(environment.executable_dir, c.executable_dir);
        // The files unpacked with the program, the marker among them, stay where it runs.
        EXPECT_EQ(environment.bundle_dir, own_dir);
        // Naming a launcher folder does not by itself make the program count as packaged.
        EXPECT_FALSE(environment.packaged);
    }
    // The variable belongs to the whole process, so it has to be removed or later tests that
    // detect the environment would see it. Failed EXPECT checks do not leave the test early, so
    // they do not skip this line.
    qunsetenv(RuntimeEnvironment::kExecutableDirVariable);
}
