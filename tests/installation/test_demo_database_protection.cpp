/*
 * Tests the protection of the demo books against a packaged folder layout that each test builds
 * afresh. A sample is recognised by its contents, looked for in a fixed order of folders, copied
 * to the protected path and then kept read-only. The functions under test mostly take no paths:
 * they find their folders through the current runtime environment, so a test must set up its
 * layout and files before it calls them. Later tests cover the short periods in which the
 * protected file may be written, through guards or the settings functions, and check that it ends
 * read-only again.
 */
#include "installation/data_folders.h"
#include "installation/demo_database_protection.h"
#include "installation/demo_database_settings.h"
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
using testing_support::database_label;
using testing_support::is_read_only;
using testing_support::make_chart_database;

namespace {

constexpr qint64 kMiB = 1048576;

// The clock is frozen because the name of a file moved aside carries the time: 2026-12-14 08:00:00
// becomes the suffix .replaced_20261214_080000, which a test below expects letter for letter.
class DemoProtectionTest : public ::testing::Test {
protected:
    // The shipped sample: a company, 60 accounts and books, in a small file.
    QString make_sample(const QString& folder, const QString& name = QStringLiteral("bookkeeping_demo_default.db"))
    {
        const QString path = folder + QLatin1Char('/') + name;
        testing_support::make_sample_book(path, QStringLiteral("sample"));
        return path;
    }

    PackagedLayout layout;
    FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0))};
};

TEST_F(DemoProtectionTest, TheUnpackagedBuildProtectsNothing)
{
    layout.set_packaged(false);
    make_sample(layout.bundle_dir());
    const DemoProtectionResult result = protect_demo_database();

    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, QStringLiteral("Protection only active in EXE mode"));
    EXPECT_TRUE(get_demo_db_protected_path().isEmpty());
    EXPECT_FALSE(is_demo_database_protected(_get_demo_db_path()));
    // Even the product's data folder must not appear: asking for the path or for protection in an
    // unpackaged run leaves the disk as it was.
    EXPECT_FALSE(QFileInfo::exists(layout.app_data_dir() + QStringLiteral("/Corvella")));
}

TEST_F(DemoProtectionTest, ADemoWithDataHoldsACompanyFiftyAccountsAndBooksWhateverItsSize)
{
    struct Case {
        const char* what;
        int accounts;
        bool company;
        bool books;
        qint64 padding;
        bool expected;
    };
    // The first row sits exactly on the lower limit of 50 accounts with no padding. The others
    // each fail one condition: books, account count (49) or company. The second row also has 60
    // accounts and 2 MiB of padding, which shows that size cannot stand in for missing books.
    const Case cases[] = {
        {"the demo book's contents in a small file", 50, true, true, 0, true},
        {"a chart but no books, however large", 60, true, false, 2 * kMiB, false},
        {"49 accounts", 49, true, true, 0, false},
        {"no company", 60, false, true, 0, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = layout.root() + QStringLiteral("/candidate%1.db").arg(n++);
        make_chart_database(path, c.accounts, QStringLiteral("sample"), c.padding, c.company);
        // The table is created but left without rows, so this case tests for a company that is
        // really entered and not just for a table of that name.
        if (!c.company)
            SqliteConnection(path).execute_script(QStringLiteral("CREATE TABLE company_settings (id INTEGER PRIMARY KEY)"));
        if (c.books)
            testing_support::add_sample_books(path);
        EXPECT_EQ(_is_demo_db_with_data(path), c.expected) << c.what << ", " << QFileInfo(path).size() << " bytes";
    }
    // As large as the padded database above but not SQLite at all: the check has to answer false
    // for it, as it does for a missing file, and not throw.
    testing_support::write_file(layout.root() + QStringLiteral("/text.db"), QByteArray(2 * kMiB, 'x'));
    EXPECT_FALSE(_is_demo_db_with_data(layout.root() + QStringLiteral("/text.db")));
    EXPECT_FALSE(_is_demo_db_with_data(layout.root() + QStringLiteral("/missing.db")));
}

TEST_F(DemoProtectionTest, TheShippedSampleIsLookedForInTheBundleThenBesideTheExecutableThenTheDataFolder)
{
    PackagedLayout bundled(true);
    EXPECT_TRUE(get_original_demo_db_path().isEmpty());

    // Samples are added from the last place searched to the first, so each new file has to
    // displace the previous answer. Adding them in the opposite order would prove nothing, since
    // the first find would simply stay.
    const QString in_data = make_sample(bundled.app_data_dir() + QStringLiteral("/Corvella"));
    EXPECT_EQ(get_original_demo_db_path(), in_data);
    const QString beside_executable = make_sample(bundled.exe_dir(), QStringLiteral("my_demo_copy.db"));
    EXPECT_EQ(get_original_demo_db_path(), beside_executable);
    // A large file in the bundle wins even without data; a sample with data beats it.
    make_chart_database(bundled.bundle_dir() + QStringLiteral("/large.db"), 1, QString(), 6 * kMiB);
    EXPECT_EQ(get_original_demo_db_path(), bundled.bundle_dir() + QStringLiteral("/large.db"));
    const QString any = make_sample(bundled.bundle_dir(), QStringLiteral("other.db"));
    EXPECT_EQ(get_original_demo_db_path(), any);
    // Both samples in the bundle now hold data, so contents no longer decide: the file with the
    // bookkeeping_demo name is preferred to other.db.
    const QString named = make_sample(bundled.bundle_dir(), QStringLiteral("bookkeeping_demo_packaged.db"));
    EXPECT_EQ(get_original_demo_db_path(), named);

    // The search depends on the bundle folder being there. Without it the path comes back empty
    // instead of falling back to the sample in the data folder.
    QDir(bundled.bundle_dir()).removeRecursively();
    EXPECT_TRUE(get_original_demo_db_path().isEmpty());
}

TEST_F(DemoProtectionTest, AProtectedFileWithoutCompanySettingsIsReplacedByTheSample)
{
    make_sample(layout.bundle_dir());
    const QString protected_path = get_demo_db_protected_path();
    ASSERT_EQ(protected_path, layout.demo_db());
    make_chart_database(protected_path, 12, QString(), 0, false);
    // The file to be replaced starts out read-only, as a protected one normally is, so the
    // replacement has to cope with that state and not only with a writable file.
    make_read_only(protected_path);
    ConsoleCapture console;

    const DemoProtectionResult result = protect_demo_database();

    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, QStringLiteral("Demo database protected"));
    EXPECT_TRUE(console.contains(QStringLiteral("✓ Protected demo database restored from bundle")));
    EXPECT_EQ(database_label(protected_path), QStringLiteral("sample"));
    // The replaced file is moved aside, not deleted: its 12 accounts are still readable under the
    // name stamped with the fixed clock's time.
    EXPECT_EQ(testing_support::count_rows(protected_path + QStringLiteral(".replaced_20261214_080000"), QStringLiteral("chart_of_accounts")), 12);
}

TEST_F(DemoProtectionTest, AProtectedFileWithCompanySettingsIsKeptWhateverItHolds)
{
    make_sample(layout.bundle_dir());
    // No accounts at all, so only the company settings can be what saves this file. The label
    // tells it apart from the sample waiting in the bundle.
    make_chart_database(layout.demo_db(), 0, QStringLiteral("users own"));
    EXPECT_TRUE(protect_demo_database().success);
    EXPECT_EQ(database_label(layout.demo_db()), QStringLiteral("users own"));

    // With the kept file gone, the same call restores the sample, which shows that the sample was
    // available all along and was passed over on purpose.
    QFile::remove(layout.demo_db());
    EXPECT_TRUE(protect_demo_database().success);
    EXPECT_EQ(database_label(layout.demo_db()), QStringLiteral("sample"));
}

TEST_F(DemoProtectionTest, WithoutASampleNothingIsRestored)
{
    const DemoProtectionResult result = protect_demo_database();
    // A missing sample counts as success with a message of its own, so a caller that looks only at
    // the flag does not see it as an error.
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.message, QStringLiteral("No original demo database found in bundle"));
    EXPECT_FALSE(QFileInfo::exists(layout.demo_db()));
}

TEST_F(DemoProtectionTest, TheProtectedPathIsRecognisedWrittenAnyWay)
{
    const QString path = layout.demo_db();
    const QString folder = QFileInfo(path).path();
    EXPECT_TRUE(is_demo_database_protected(path));
    // Doubled slashes, a dot segment and a detour through the parent folder all name the same
    // file, so the comparison cannot be one of plain strings. The _temp sibling below shows that
    // the folder alone does not make a file protected.
    EXPECT_TRUE(is_demo_database_protected(folder + QStringLiteral("//./bookkeeping_demo.db")));
    EXPECT_TRUE(is_demo_database_protected(folder + QStringLiteral("/../Demo Data/bookkeeping_demo.db")));
    EXPECT_FALSE(is_demo_database_protected(QString()));
    EXPECT_FALSE(is_demo_database_protected(folder + QStringLiteral("/bookkeeping_demo_temp.db")));
    EXPECT_FALSE(can_modify_demo_database(path));
    EXPECT_TRUE(can_modify_demo_database(layout.live_db()));
}

TEST_F(DemoProtectionTest, PermissionsAndHashesOfFiles)
{
    const QString path = layout.root() + QStringLiteral("/file.txt");
    testing_support::write_file(path, QByteArray("abc"));
    // The bits of owner, group and others; the "user" bits depend on who runs the test.
    const auto mode = [&path]() {
        return QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };
    // Nobody but the owner reads the demo books either.
    ASSERT_TRUE(make_read_only(path));
    EXPECT_EQ(mode(), QFileDevice::ReadOwner);
    ASSERT_TRUE(make_writable(path));
    EXPECT_EQ(mode(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(make_read_only(layout.root() + QStringLiteral("/missing")));
    EXPECT_FALSE(make_writable(layout.root() + QStringLiteral("/missing")));

    // The digest is written in lower-case hexadecimal and covers the three bytes stored above; the
    // permission changes in between do not affect it. A file that cannot be read gives an empty
    // string.
    EXPECT_EQ(calculate_file_hash(path), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_TRUE(calculate_file_hash(layout.root() + QStringLiteral("/missing")).isEmpty());
}

TEST_F(DemoProtectionTest, TheWritableWindowClosesWithTheOutermostGuard)
{
    make_chart_database(layout.demo_db(), 12, QStringLiteral("demo"));
    restore_demo_protection();
    ASSERT_TRUE(is_read_only(layout.demo_db()));
    {
        DemoWritableGuard outer(layout.demo_db());
        EXPECT_TRUE(outer.active());
        EXPECT_FALSE(is_read_only(layout.demo_db()));
        {
            // The inner guard ends at once while the outer one still lives. If every guard
            // restored protection on its own, the file would be read-only here and the outer
            // guard's remaining writes would fail.
            DemoWritableGuard inner(layout.demo_db());
        }
        EXPECT_FALSE(is_read_only(layout.demo_db()));
        // A guard on a path other than the protected one stays inactive, so code can create one
        // for whichever database it has open.
        DemoWritableGuard elsewhere(layout.live_db());
        EXPECT_FALSE(elsewhere.active());
    }
    EXPECT_TRUE(is_read_only(layout.demo_db()));
}

TEST_F(DemoProtectionTest, DemoSettingsWritesLeaveTheFileReadOnly)
{
    make_chart_database(layout.demo_db(), 12, QStringLiteral("demo"));
    // The table has to be added before protection is restored, since afterwards the file is
    // read-only to a plain connection like this one.
    SqliteConnection(layout.demo_db()).execute_script(QStringLiteral(
        "CREATE TABLE app_settings (id INTEGER PRIMARY KEY, setting_key TEXT UNIQUE, setting_value TEXT, "
        "updated_at TEXT)"));
    restore_demo_protection();

    // The setter is called on a read-only file without a guard around it, so it must open the
    // writable period itself and close it again, as the last check confirms.
    EXPECT_TRUE(set_app_setting_to_demo_db(QStringLiteral("default_startup_mode"), QStringLiteral("live")));
    EXPECT_EQ(get_app_setting_from_demo_db(QStringLiteral("default_startup_mode")), QStringLiteral("live"));
    EXPECT_TRUE(is_read_only(layout.demo_db()));
}

}  // namespace
