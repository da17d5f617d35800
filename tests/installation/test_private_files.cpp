/*
 * Checks the POSIX permission bits of data folders, databases, backups and restored files: 0700
 * for new folders, 0600 for new files, and no change to what already exists. Tests open the umask
 * first, work in a temporary data home, and compare modes read back through stat.
 */
#include "core/private_files.h"
#include "installation/backup_restore.h"
#include "installation/database_opener.h"
#include "storage/database.h"
#include "support/shell_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Masks off the file type and keeps the permission and special bits. A failed stat yields 07777,
// which no test expects, so a missing file fails the comparison.
unsigned mode_of(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 07777;
    return info.st_mode & 07777;
}

// The most open umask there is, so nothing private comes from the umask by chance.
class OpenUmask {
public:
    // umask returns the former mask as it sets the new one. The mask belongs to the whole process,
    // so the destructor must put it back for later tests.
    OpenUmask() : previous_(::umask(0)) {}
    ~OpenUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

}  // namespace

TEST(PrivateFiles, NewDataFoldersAndDatabaseFilesAreTheOwnersAlone)
{
    // Declared before the data home, so the home's own folders are also made without help from the
    // umask. Under a mask of 0077, for example, an ordinary 0666 creation would give 0600 and pass
    // by chance.
    OpenUmask umask;
    testing_support::ScopedDataHome home;
    const QString live_dir = QFileInfo(home.live_db_path()).absolutePath();
    const QString product_dir = QFileInfo(live_dir).absolutePath();

    const auto db = open_mode_database(QStringLiteral("bookkeeping.db"));
    // Writing a setting switches to the write-ahead log: its files take the database's mode.
    ASSERT_TRUE(db->set_app_setting(QStringLiteral("probe"), QStringLiteral("1")));
    for (const QString& folder : QStringList{product_dir, live_dir})
        EXPECT_EQ(mode_of(folder), 0700u) << folder.toStdString();
    // Checked while the connection is open, because SQLite normally removes the -wal and -shm
    // files when the last connection closes.
    for (const QString& file : QStringList{home.live_db_path(), home.live_db_path() + QStringLiteral("-wal"),
                                           home.live_db_path() + QStringLiteral("-shm")})
        EXPECT_EQ(mode_of(file), 0600u) << file.toStdString();

    // Neither Backups nor 2026 exists yet, so both levels are created and both must be private.
    const QString backup_dir = QDir(product_dir).filePath(QStringLiteral("Backups/2026"));
    const BackupResult backup = BackupRestoreService::backup_database(home.live_db_path(), backup_dir);
    ASSERT_TRUE(backup.success) << backup.error.toStdString();
    EXPECT_EQ(mode_of(QFileInfo(backup_dir).absolutePath()), 0700u);
    EXPECT_EQ(mode_of(backup_dir), 0700u);
    EXPECT_EQ(mode_of(backup.backup_path), 0600u);

    // The live file is about to be replaced, so its connection is closed first.
    db->close();
    const RestoreResult restore = BackupRestoreService::restore_database(backup.backup_path, home.live_db_path());
    ASSERT_TRUE(restore.success) << restore.error.toStdString();
    EXPECT_EQ(mode_of(home.live_db_path()), 0600u);
    // The restore keeps the former database as a safety copy, which holds the same private data
    // and needs the same mode.
    const QStringList safety = QDir(live_dir).entryList({QStringLiteral("bookkeeping.db.old_*")}, QDir::Files);
    ASSERT_EQ(safety.size(), 1);
    EXPECT_EQ(mode_of(QDir(live_dir).filePath(safety.first())), 0600u);
}

TEST(PrivateFiles, ExistingFoldersAndFilesKeepTheirModes)
{
    OpenUmask umask;
    testing_support::ScopedDataHome home;
    const QString demo_dir = QFileInfo(home.demo_db_path()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(demo_dir));
    ::chmod(QFile::encodeName(demo_dir).constData(), 0750);
    // The first opening creates the file, so that its mode can be loosened before the second
    // opening, the one under test.
    open_mode_database(QStringLiteral("bookkeeping_demo.db"))->close();
    ::chmod(QFile::encodeName(home.demo_db_path()).constData(), 0640);

    open_mode_database(QStringLiteral("bookkeeping_demo.db"))->close();

    EXPECT_EQ(mode_of(demo_dir), 0750u);
    EXPECT_EQ(mode_of(home.demo_db_path()), 0640u);
}

TEST(PrivateFiles, MakingAFolderOrFileTwiceIsHarmless)
{
    OpenUmask umask;
    testing_support::ScopedDataHome home;
    const QString nested = QDir(home.path()).filePath(QStringLiteral("a/b/c"));
    ASSERT_TRUE(private_files::make_folder(nested));
    ASSERT_TRUE(private_files::make_folder(nested));
    // The intermediate folders must be private too, not just the last one.
    EXPECT_EQ(mode_of(QDir(home.path()).filePath(QStringLiteral("a"))), 0700u);
    EXPECT_EQ(mode_of(nested), 0700u);

    const QString file = QDir(nested).filePath(QStringLiteral("f.db"));
    ASSERT_TRUE(private_files::create_file(file));
    EXPECT_EQ(mode_of(file), 0600u);
    ::chmod(QFile::encodeName(file).constData(), 0644);
    // Creating a file that exists succeeds but leaves its mode alone: 0644 stays and is not reset
    // to 0600.
    EXPECT_TRUE(private_files::create_file(file));
    EXPECT_EQ(mode_of(file), 0644u);

    QString error;
    // create_file does not make missing parent folders; it returns false and fills in the error
    // text.
    EXPECT_FALSE(private_files::create_file(QDir(nested).filePath(QStringLiteral("missing/f.db")), &error));
    EXPECT_FALSE(error.isEmpty());
}
