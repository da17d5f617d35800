/*
 * Checks where the program looks for its logos, names, chart file and database templates. The
 * lookups take no folder: they read the current RuntimeEnvironment, so each packaged test points
 * that at a temporary folder, writes files there and compares the paths or names that come back.
 * The environment is shared by the whole process and has to be put back after each test, as the
 * last test relies on the unpackaged one.
 */
#include "installation/assets.h"
#include "installation/runtime_environment.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A packaged layout in a temporary folder: the executable's folder with its own Assets.
class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before it is replaced, so that TearDown() can put it back even when a test stops
        // at a failed ASSERT.
        saved_ = RuntimeEnvironment::current();
        RuntimeEnvironment environment;
        environment.packaged = true;
        environment.executable_dir = dir_.path();
        RuntimeEnvironment::set_current(environment);
        QDir(dir_.path()).mkpath(QStringLiteral("Assets"));
    }
    void TearDown() override { RuntimeEnvironment::set_current(saved_); }

    QString assets() const { return dir_.path() + QStringLiteral("/Assets"); }
    // Folders in the name are made first, so "DB/bookkeeping.db" works before DB exists. The check
    // is an EXPECT because an ASSERT cannot stand in a function that returns a value.
    QString write(const QString& name, const QByteArray& content = QByteArray("x"))
    {
        const QString path = assets() + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir dir_;
    RuntimeEnvironment saved_;
};

TEST_F(AssetsTest, ThePackagedBuildReadsTheAssetsBesideTheExecutable)
{
    EXPECT_EQ(get_assets_dir(), assets());
}

TEST_F(AssetsTest, ResolveAssetKeepsOnlyThePlainFileName)
{
    const QString logo = write(QStringLiteral("logo.png"));
    write(QStringLiteral("sub/other.png"));
    // Only the last part of the name counts, after trimming and with either slash: "sub/logo.png"
    // becomes logo.png and finds the one in Assets, though sub holds no such file.
    for (const char* name : {"Assets\\logo.png", "assets/logo.png", "logo.png", "  ASSETS//logo.png ", "sub/logo.png"})
        EXPECT_EQ(resolve_asset(QString::fromLatin1(name)), logo) << name;
    // sub/other.png does exist, yet it is cut to other.png, which Assets itself does not hold.
    for (const char* name : {"", "   ", "sub/other.png", "missing.png", "..", "../Assets"})
        EXPECT_TRUE(resolve_asset(QString::fromLatin1(name)).isEmpty()) << name;
}

TEST_F(AssetsTest, FindersTakeTheFirstNameOfTheirList)
{
    EXPECT_TRUE(get_software_logo_path().isEmpty());
    const QString icon = write(QStringLiteral("software_icon.png"));
    EXPECT_EQ(get_software_logo_path(), icon);
    // Written after the icon but earlier in the finder's list, so it wins while both are there.
    const QString logo = write(QStringLiteral("software_logo.png"));
    EXPECT_EQ(get_software_logo_path(), logo);

    EXPECT_TRUE(get_company_logo_path().isEmpty());
    const QString live = write(QStringLiteral("live_logo.png"));
    EXPECT_EQ(get_company_logo_path(), live);

    EXPECT_TRUE(get_coa_csv_path().isEmpty());
    EXPECT_EQ(get_coa_csv_path(), QString());
    // The misses above are not remembered: a file that appears later is found at the next call.
    const QString coa = write(QStringLiteral("Import_CoA_bookkeepig.csv"));
    EXPECT_EQ(get_coa_csv_path(), coa);
}

TEST_F(AssetsTest, LogoFindersFallBackToTheFolderListing)
{
    write(QStringLiteral("notes.txt"));
    const QString developer = write(QStringLiteral("my_developer_mark.jpg"));
    EXPECT_TRUE(get_software_logo_path().isEmpty());
    EXPECT_EQ(get_developer_logo_path(), developer);
    // Taken despite the capitals in its name and extension, while the developer's picture written
    // before it was not.
    const QString brand = write(QStringLiteral("Brand_Logo.PNG"));
    EXPECT_EQ(get_software_logo_path(), brand);
}

TEST_F(AssetsTest, DatabaseTemplatesComeFromTheDbFolder)
{
    EXPECT_TRUE(get_assets_db_dir().isEmpty());
    EXPECT_TRUE(get_demo_db_from_assets().isEmpty());
    const QString old_demo = write(QStringLiteral("DB/bookkeeping_demo.db"));
    const QString live = write(QStringLiteral("DB/bookkeeping.db"));
    EXPECT_EQ(get_demo_db_from_assets(), old_demo);
    EXPECT_EQ(get_live_db_from_assets(), live);
    // The _default name goes before bookkeeping_demo.db, which is still in the folder.
    const QString demo = write(QStringLiteral("DB/bookkeeping_demo_default.db"));
    EXPECT_EQ(get_demo_db_from_assets(), demo);
}

TEST_F(AssetsTest, NamesAreTheTrimmedFirstLine)
{
    EXPECT_FALSE(get_software_name().has_value());
    // The three leading bytes are a UTF-8 byte order mark; they are dropped along with the spaces
    // around the name.
    write(QStringLiteral("software_name.txt"), QByteArray("\xEF\xBB\xBF  Corvella Books \nsecond line\n"));
    ASSERT_TRUE(get_software_name().has_value());
    EXPECT_EQ(*get_software_name(), QStringLiteral("Corvella Books"));

    // A blank first line gives an empty name, not an absent one, and the second line is not read
    // in its place.
    write(QStringLiteral("developer_name.txt"), QByteArray("   \nQuillon Brevan Ltd\n"));
    ASSERT_TRUE(get_developer_name().has_value());
    EXPECT_EQ(*get_developer_name(), QString());
}

// A packaged copy whose Assets folder went missing reads nothing from any other folder (the
// makers' source tree least of all) and names each file it misses, once a run.
TEST(AssetsPackagedWithoutAssets, NothingIsReadFromElsewhereAndEachMissingFileIsNamedOnce)
{
    QTemporaryDir dir;
    // Only EXPECTs stand between here and the line that puts this back: an ASSERT would return
    // early and leave the packaged environment to later tests.
    const RuntimeEnvironment saved = RuntimeEnvironment::current();
    RuntimeEnvironment environment;
    environment.packaged = true;
    environment.executable_dir = dir.path();
    RuntimeEnvironment::set_current(environment);
    testing_support::ConsoleCapture console;
    // The second round asks for the same files and must add no lines, so each name is counted once
    // over both rounds.
    for (int run = 0; run < 2; ++run) {
        EXPECT_FALSE(QDir::cleanPath(get_assets_dir()).startsWith(QDir::cleanPath(QStringLiteral(CORVELLA_SOURCE_ROOT))))
            << get_assets_dir().toStdString();
        EXPECT_TRUE(get_coa_csv_path().isEmpty());
        EXPECT_TRUE(get_software_logo_path().isEmpty());
        EXPECT_TRUE(get_app_icon_path().isEmpty());
        EXPECT_FALSE(get_software_name().has_value());
        EXPECT_TRUE(resolve_asset(QStringLiteral("company_logo.png")).isEmpty());
    }
    RuntimeEnvironment::set_current(saved);
    for (const char* name : {"Import_CoA_bookkeepig.csv", "software_logo.png", "app_icon.ico", "software_name.txt",
                             "company_logo.png"}) {
        EXPECT_EQ(console.lines().filter(QString::fromLatin1(name)).size(), 1) << name << "\n"
                                                                             << console.text().toStdString();
    }
    for (const QString& line : console.lines())
        EXPECT_TRUE(line.contains(QDir(dir.path()).filePath(QStringLiteral("Assets")))) << line.toStdString();
}

TEST(AssetsUnpackaged, TheSourceTreeAssetsFolderIsUsed)
{
    // Holds only if the tests before this one put the environment back.
    ASSERT_FALSE(RuntimeEnvironment::current().packaged);
    EXPECT_EQ(QDir::cleanPath(get_assets_dir()), QDir::cleanPath(QStringLiteral(CORVELLA_SOURCE_ROOT "/Assets")));
}

}  // namespace
