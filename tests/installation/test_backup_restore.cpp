/*
 * Checks backing up, restoring and listing the books' database files, and the chart comparison
 * made before a restore. Most tests build real SQLite files in a temporary folder, spoil a copy in
 * one known way, call the service and then compare exact error texts, file hashes and folder
 * listings, so a refusal is shown to change nothing. Backup and safety names carry the time, so
 * tests that check such a name hold a FixedClock during the call. Connections are closed before a
 * file is copied, hashed or edited, unless the open connection or its log is what is being tested.
 */
#include "core/amount_text.h"
#include "core/durable_files.h"
#include "installation/backup_restore.h"
#include "installation/coa_validation.h"
#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "installation/demo_database_protection.h"
#include "storage/database.h"
#include "storage/database_schema.h"

#include "support/fixtures.h"
#include "support/packaged_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using testing_support::FixedClock;
using testing_support::PackagedLayout;
using testing_support::count_rows;
using testing_support::database_label;
using testing_support::make_backup_database;
using testing_support::make_chart_database;

namespace {

// Appears in file names as yyyyMMdd_HHmmss: 17:45:02 on 31 January 2025 gives the ending
// _20250131_174502.
const QDateTime kBackupTime(QDate(2025, 1, 31), QTime(17, 45, 2));
// Gives safety copies the ending .old_20250131_175010.
const QDateTime kRestoreTime(QDate(2025, 1, 31), QTime(17, 50, 10));

// Hidden files are listed as well, so a temporary copy or a leftover log shows up in a comparison.
// Folders are left out, names come sorted, and a folder that does not exist gives an empty list.
QStringList folder_listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Gives each test an empty folder of its own. The folder named by backups() is not made here, so a
// first backup into it also shows that the service creates it.
class BackupRestoreTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QString backups() const { return dir.filePath(QStringLiteral("backups")); }

    QTemporaryDir dir;
};

TEST_F(BackupRestoreTest, ABackupHoldsCommittedRowsStillInTheLog)
{
    const QString source = path(QStringLiteral("bookkeeping_demo.db"));
    make_chart_database(source, 12, QStringLiteral("demo books"));
    QFile::copy(source, path(QStringLiteral("before.db")));
    DatabaseService db(QStringLiteral("bookkeeping_demo.db"), dir.path());
    // In this mode SQLite writes commits to the -wal file and moves them into the main file later.
    // Closing the last connection would do that too, so db has to stay open for the rest of the
    // test.
    db.connection().query(QStringLiteral("PRAGMA journal_mode = WAL"));
    db.execute(QStringLiteral("CREATE TABLE logged (n INTEGER)"));
    for (int i = 0; i < 25; ++i)
        db.execute(QStringLiteral("INSERT INTO logged (n) VALUES (?)"), {i});
    // Without rows waiting in the log, the test would pass for a plain file copy as well, so it
    // stops here.
    ASSERT_GT(QFileInfo(source + QStringLiteral("-wal")).size(), 0);
    // What a plain copy of the main file would give.
    QFile::copy(source, path(QStringLiteral("plain_copy.db")));
    // The table itself was created after the switch to the log, so the copied main file does not
    // know it: the count is -1, not 0.
    EXPECT_EQ(count_rows(path(QStringLiteral("plain_copy.db")), QStringLiteral("logged")), -1);

    // The books' file time stands still while their changes sit in the log: the backup carries
    // the time it was written instead, so that backups sort by when they were made.
    {
        // The block closes the file before the backup starts. A backup that took over the source's
        // 2020 date would then fail the comparison with `before` below.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
    }
    // Read from the file system's own clock, which stamps the backup: the program's may run apart.
    testing_support::write_file(path(QStringLiteral("written_before.txt")), "now");
    // The two seconds taken off leave room for file systems that keep times coarsely.
    const QDateTime before = QFileInfo(path(QStringLiteral("written_before.txt"))).lastModified().addSecs(-2);

    // Has to live across both backups: the name comes from this clock, and the second backup can
    // only meet the first one's name while the time stands still.
    FixedClock clock(kBackupTime);
    const BackupResult result = BackupRestoreService::backup_database(source, backups());

    ASSERT_TRUE(result.success) << qPrintable(result.error);
    EXPECT_EQ(result.backup_path, backups() + QStringLiteral("/bookkeeping_demo_backup_20250131_174502.db"));
    EXPECT_EQ(count_rows(result.backup_path, QStringLiteral("logged")), 25);
    EXPECT_EQ(database_label(result.backup_path), QStringLiteral("demo books"));
    EXPECT_GE(QFileInfo(result.backup_path).lastModified(), before);
    // Exactly one file: neither a log nor a temporary copy stays beside the finished backup.
    EXPECT_EQ(folder_listing(backups()), QStringList{QStringLiteral("bookkeeping_demo_backup_20250131_174502.db")});

    // A second backup in the same second replaces the first.
    db.execute(QStringLiteral("INSERT INTO logged (n) VALUES (99)"));
    ASSERT_TRUE(BackupRestoreService::backup_database(source, backups()).success);
    // The 25 rows of the loop and the one added since. Together with the single file listed, this
    // shows the newer copy took the older one's place.
    EXPECT_EQ(count_rows(result.backup_path, QStringLiteral("logged")), 26);
    EXPECT_EQ(folder_listing(backups()).size(), 1);
}

TEST_F(BackupRestoreTest, AGivenBackupNameStaysInTheBackupFolder)
{
    const QString source = path(QStringLiteral("bookkeeping.db"));
    make_chart_database(source, 12);
    struct Case {
        const char* name;
        const char* file;
    };
    // Only the last part of a given name is used, with either slash, and .db is added:
    // "../../escape" becomes escape.db inside the backup folder. ".." leaves no name to use, so
    // for it the test asks only that the backup succeeds and lands in that folder.
    for (const Case& c : {Case{"monthly", "monthly.db"}, Case{"../../escape", "escape.db"},
                          Case{"..\\sub\\win", "win.db"}, Case{"..", nullptr}}) {
        const BackupResult result = BackupRestoreService::backup_database(source, backups(), QString::fromLatin1(c.name));
        ASSERT_TRUE(result.success) << c.name;
        EXPECT_EQ(QFileInfo(result.backup_path).absolutePath(), QFileInfo(backups()).absoluteFilePath()) << c.name;
        if (c.file) {
            EXPECT_EQ(QFileInfo(result.backup_path).fileName(), QString::fromLatin1(c.file));
        }
    }
    const BackupResult missing = BackupRestoreService::backup_database(path(QStringLiteral("none.db")), backups());
    EXPECT_FALSE(missing.success);
    EXPECT_TRUE(missing.backup_path.isEmpty());
    EXPECT_EQ(missing.error, QStringLiteral("Source database not found: ") + path(QStringLiteral("none.db")));
}

// Damage only SQLite's quick check finds, a cell grown into its neighbour on the first or last
// page of a table or an index, passes the opening's check and every read: the check of each
// backup's copy finds it. That copy is never kept, asked for or not; the books get the mark a
// read meeting damage leaves; the backups already made stay as they were.
TEST_F(BackupRestoreTest, ACopyFailingTheQuickCheckIsNeverKeptAndTheBooksAreMarked)
{
    using testing_support::TreePage;
    // The pages are picked by tree and position because page numbers depend on how the file was
    // filled; page_of() looks them up in each new file.
    const struct {
        const char* tree;
        TreePage page;
    } cases[] = {
        {"bank_transactions", TreePage::LastLeaf},
        {"bank_transactions", TreePage::FirstLeaf},
        {"idx_bank_transactions_date", TreePage::FirstLeaf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        // Each case has its own folder, so the damage mark and the backups of one cannot reach the
        // next.
        QTemporaryDir home;
        const QString source = QDir(home.path()).filePath(QStringLiteral("bookkeeping.db"));
        // Opening creates the full set of tables. The connection is closed at once, because the
        // bytes of the file are changed below without SQLite knowing.
        open_mode_database(QStringLiteral("bookkeeping.db"), home.path())->close();
        // Enough rows to spread the table and its index over many pages, so that a first and a
        // last leaf exist apart from the root.
        testing_support::add_bank_lines(source, 3000);
        ASSERT_TRUE(testing_support::overlap_cells(
            source, testing_support::page_of(source, QString::fromLatin1(c.tree), c.page)));
        // Sets the scene: the check at opening and a count of all 3000 rows both pass on the
        // damaged file, so whatever refuses it below is the check of the copy.
        ASSERT_EQ(check_database_health(source).state, DatabaseFileHealth::State::Usable);
        ASSERT_EQ(count_rows(source, QStringLiteral("bank_transactions")), 3000);
        const QString folder = QDir(home.path()).filePath(QStringLiteral("backups"));
        const QString earlier = QDir(folder).filePath(QStringLiteral("bookkeeping_backup_20250101_120000.db"));
        // Plain text is enough here, since this file is only compared byte for byte and never
        // opened as a database.
        testing_support::write_file(earlier, "a sound backup");
        testing_support::ConsoleCapture console;
        FixedClock clock(kBackupTime);

        const BackupResult result = BackupRestoreService::backup_database(source, folder);

        EXPECT_FALSE(result.success);
        EXPECT_TRUE(result.backup_path.isEmpty());
        EXPECT_TRUE(result.damage.contains(QStringLiteral("Multiple uses for byte"))) << qPrintable(result.damage);
        EXPECT_EQ(result.error, QStringLiteral("No backup was made: SQLite's check of the copy of %1 found it damaged "
                                               "(%2), so the copy was removed. Your earlier backups are kept as "
                                               "they are.")
                                    .arg(QDir::toNativeSeparators(source), result.damage));
        // Neither the rejected copy nor its temporary file is left; only the earlier backup is.
        EXPECT_EQ(folder_listing(folder), QStringList{QFileInfo(earlier).fileName()});
        EXPECT_EQ(testing_support::read_file(earlier), QByteArray("a sound backup"));
        // The mark on the source carries the same text as the result. value_or() turns an absent
        // mark into an empty string, so the comparison fails without reading an empty optional.
        EXPECT_EQ(database_damage_found(source).value_or(QString()), result.damage);
        // On one line: SQLite's line naming the database goes.
        EXPECT_TRUE(console.lines().contains(QStringLiteral("ERROR: The database ") + source +
                                             QStringLiteral(" is damaged (") +
                                             result.damage.section(QLatin1Char('\n'), -1) +
                                             QStringLiteral("); it will be read whole at its next opening.")))
            << qPrintable(console.text());

        // Marked now, the books are copied only when asked to, and that copy is checked too.
        const BackupResult refused = BackupRestoreService::backup_database(source, folder);
        EXPECT_FALSE(refused.success);
        EXPECT_TRUE(refused.error.contains(QStringLiteral("so no backup was made"))) << qPrintable(refused.error);
        // The empty name keeps the usual dated one; the last argument asks for a backup although
        // the books are marked. That passes the first refusal but not the check of the copy.
        const BackupResult anyway = BackupRestoreService::backup_database(source, folder, QString(), true);
        EXPECT_FALSE(anyway.success);
        EXPECT_TRUE(anyway.error.endsWith(QStringLiteral(" A copy that fails the check is never kept, even when you "
                                                         "ask to back up the damaged file.")))
            << qPrintable(anyway.error);
        EXPECT_EQ(folder_listing(folder), QStringList{QFileInfo(earlier).fileName()});
    }
}

// Every file that is not a whole backup of these books, from this version or an older one, is
// refused before anything is copied: the book stays as it was, with no safety copy beside it.
TEST_F(BackupRestoreTest, ARestoreRefusesBadBackupsAndChangesNothing)
{
    // The book has a folder to itself, while the bad backups lie one level up. A listing of that
    // folder therefore shows only the book and whatever a restore puts beside it.
    const QString target = path(QStringLiteral("live/bookkeeping.db"));
    make_chart_database(target, 12, QStringLiteral("current"));
    const QString before_hash = calculate_file_hash(target);
    const QStringList before_listing = folder_listing(path(QStringLiteral("live")));

    testing_support::write_file(path(QStringLiteral("text.db")), QByteArray("just some text\n"));
    testing_support::write_file(path(QStringLiteral("empty.db")), QByteArray());
    make_backup_database(path(QStringLiteral("no_company.db")), 12, QString(), false);
    make_backup_database(path(QStringLiteral("no_bank_lines.db")), 12, QStringLiteral("dropped"));
    // The connection is a temporary that ends with the statement, so the file is closed before the
    // restore reads it. The same holds for the other one-line connections below.
    SqliteConnection(path(QStringLiteral("no_bank_lines.db"))).execute_script(QStringLiteral("DROP TABLE bank_transactions"));
    make_backup_database(path(QStringLiteral("newer.db")), 12, QStringLiteral("newer"));
    // 999 lies above schema::kLayoutVersion, which is what marks the file as newer. The extra
    // column stays when the number is lowered at the end of the test.
    SqliteConnection(path(QStringLiteral("newer.db")))
        .execute_script(QStringLiteral("ALTER TABLE customers ADD COLUMN loyalty_points INTEGER; PRAGMA user_version = 999"));
    make_backup_database(path(QStringLiteral("appended.db")), 12, QStringLiteral("appended"));
    // Taken before anything is appended: at this point the file is exactly as long as its
    // database, which gives the second figure of the expected message.
    const qint64 pages_size = QFileInfo(path(QStringLiteral("appended.db"))).size();
    {
        QFile appended(path(QStringLiteral("appended.db")));
        ASSERT_TRUE(appended.open(QIODevice::Append));
        // 8 << 20 is 8 × 1,048,576 = 8,388,608 bytes, the surplus the message has to name. SQLite
        // goes by the page count in the header, so the added bytes do not stop it from reading the
        // file.
        appended.write(QByteArray(8 << 20, 'x'));
    }
    make_backup_database(path(QStringLiteral("four_more.db")), 12, QStringLiteral("four more"));
    const qint64 four_size = QFileInfo(path(QStringLiteral("four_more.db"))).size();
    {
        QFile appended(path(QStringLiteral("four_more.db")));
        ASSERT_TRUE(appended.open(QIODevice::Append));
        appended.write("abcd");
    }
    // Two of the table names are ones the books use too, yet the file still counts as another
    // program's: sharing a few names is not enough to pass as a backup with some tables lost.
    SqliteConnection(path(QStringLiteral("other_program.db")))
        .execute_script(QStringLiteral("CREATE TABLE songs (id INTEGER PRIMARY KEY, title TEXT); "
                                       "CREATE TABLE chart_of_accounts (code TEXT, name TEXT); "
                                       "CREATE TABLE company_settings (id INTEGER PRIMARY KEY, business_name TEXT)"));
    SqliteConnection(path(QStringLiteral("no_chart.db"))).execute_script(
        QStringLiteral("CREATE TABLE company_settings (id INTEGER PRIMARY KEY, business_name TEXT)"));
    const QString invalid = QStringLiteral("Backup file is not a valid SQLite database");
    const QString not_these_books = QStringLiteral(
        "Cannot restore: the file is not a backup of these books. It is a database, but of another program, and "
        "holds none of the books' own tables. Choose a backup that this program made.");
    // %1 takes the names of the tables that are not there. This text is for files recognised as
    // these books; for others, not_these_books is expected instead.
    const QString lacks = QStringLiteral("Cannot restore: the backup lacks tables these books keep, so what they hold "
                                         "would be lost: %1. Choose a complete backup.");
    struct Case {
        const char* backup;
        QString error;
    };
    const Case cases[] = {
        {"text.db", invalid},
        {"empty.db", invalid},
        {"no_company.db", lacks.arg(QStringLiteral("company_settings"))},
        {"no_bank_lines.db", lacks.arg(QStringLiteral("bank_transactions"))},
        {"newer.db", QStringLiteral("Cannot restore: the backup was made by a newer version of the program; update "
                                    "the program first, then restore it.")},
        {"appended.db", QStringLiteral("Cannot restore: the backup file is %1 bytes, but the database in it takes "
                                       "%2 bytes (8,388,608 bytes more). A backup holds its database and nothing "
                                       "more, so this file is damaged or has had something added to it. Choose "
                                       "another backup.")
                            .arg(format_amount(pages_size + (8 << 20), 0), format_amount(pages_size, 0))},
        // Four bytes read the same as kilobytes with two decimals: the figures must show them.
        {"four_more.db", QStringLiteral("Cannot restore: the backup file is %1 bytes, but the database in it takes "
                                        "%2 bytes (4 bytes more). A backup holds its database and nothing more, so "
                                        "this file is damaged or has had something added to it. Choose another "
                                        "backup.")
                             .arg(format_amount(four_size + 4, 0), format_amount(four_size, 0))},
        {"other_program.db", not_these_books},
        {"no_chart.db", not_these_books},
        {"missing.db", QStringLiteral("Backup file not found: ") + path(QStringLiteral("missing.db"))},
    };
    // The target is not rebuilt between cases, so one hash and one listing after the loop cover
    // all ten refusals.
    for (const Case& c : cases) {
        const RestoreResult result =
            BackupRestoreService::restore_database(path(QString::fromLatin1(c.backup)), target);
        EXPECT_FALSE(result.success) << c.backup;
        EXPECT_EQ(result.error, c.error) << c.backup;
    }
    EXPECT_EQ(calculate_file_hash(target), before_hash);
    EXPECT_EQ(folder_listing(path(QStringLiteral("live"))), before_listing);

    // A backup of this version or an older one is taken.
    SqliteConnection(path(QStringLiteral("newer.db")))
        .execute_script(QStringLiteral("PRAGMA user_version = %1").arg(schema::kLayoutVersion));
    // The same file that was refused above, with only its version number lowered. The extra
    // loyalty_points column may stay empty, so it does not stand in the way.
    const RestoreResult current = BackupRestoreService::restore_database(path(QStringLiteral("newer.db")), target);
    EXPECT_TRUE(current.success) << qPrintable(current.error);
}

TEST_F(BackupRestoreTest, ARestoreRefusesATargetStillOpenElsewhere)
{
    const QString target = path(QStringLiteral("bookkeeping.db"));
    // Stays open until the end of the test; the refusal depends on this connection. Backing up
    // does not: it succeeds while the database is open.
    DatabaseService open_elsewhere(QStringLiteral("bookkeeping.db"), dir.path());
    open_elsewhere.set_app_setting(QStringLiteral("marker"), QStringLiteral("current"));
    const BackupResult backup = BackupRestoreService::backup_database(target, backups());
    ASSERT_TRUE(backup.success) << qPrintable(backup.error);

    const RestoreResult result = BackupRestoreService::restore_database(backup.backup_path, target);

    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("Cannot restore: the database is still open"))) << qPrintable(result.error);
    // Read through the connection that was open all along, so the setting is seen to survive as
    // that user of the file sees it.
    EXPECT_EQ(open_elsewhere.get_app_setting(QStringLiteral("marker")), QStringLiteral("current"));
    // The refusal comes before the safety copy is made, so no .old_ file is left.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.old_*")}).isEmpty());
}

TEST_F(BackupRestoreTest, AGoodRestoreKeepsASafetyCopyAndLeavesNoStaleLog)
{
    const QString target = path(QStringLiteral("bookkeeping.db"));
    make_chart_database(target, 12, QStringLiteral("current"));
    // Leaves seven rows of the table wal_rows in the log only. The next line makes sure of it, as
    // the test means nothing without that log.
    testing_support::add_uncheckpointed_rows(target, 7);
    ASSERT_TRUE(QFileInfo::exists(target + QStringLiteral("-wal")));
    const QString backup = path(QStringLiteral("backup.db"));
    // The backup has 15 accounts and the book 12, and their labels differ too, so the two can be
    // told apart after the restore.
    make_backup_database(backup, 15, QStringLiteral("from backup"));
    FixedClock clock(kRestoreTime);

    const RestoreResult result = BackupRestoreService::restore_database(backup, target);

    ASSERT_TRUE(result.success) << qPrintable(result.error);
    const QString safety = target + QStringLiteral(".old_20250131_175010");
    EXPECT_EQ(database_label(safety), QStringLiteral("current"));
    // Rows that were only in the log must be in the safety copy, or undoing the restore would lose
    // the last work done.
    EXPECT_EQ(count_rows(safety, QStringLiteral("wal_rows")), 7);
    // The log belonged to the old file. Left beside the new one, it would be offered to SQLite as
    // part of a database it does not fit.
    for (const QString& companion : database_companion_paths(target))
        EXPECT_FALSE(QFileInfo::exists(companion)) << qPrintable(companion);
    // The restored book is the backup byte for byte and also takes over its file time.
    EXPECT_EQ(calculate_file_hash(target), calculate_file_hash(backup));
    EXPECT_EQ(QFileInfo(target).lastModified(), QFileInfo(backup).lastModified());

    DatabaseService reopened(QStringLiteral("bookkeeping.db"), dir.path());
    EXPECT_EQ(reopened.query(QStringLiteral("SELECT business_name FROM company_settings")).first().value("business_name"),
              QStringLiteral("from backup"));
    // Opening the book again would show rows replayed from the old log; the table they were in
    // must be unknown here.
    EXPECT_TRUE(reopened.query(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'wal_rows'")).isEmpty());
}

// A backup is a file from outside: triggers, views and tables of someone else's making would
// run inside the books once restored (doubling every new debit, rewriting every customer's
// address), so such a file is refused by name before anything is copied.
TEST_F(BackupRestoreTest, ARestoreRefusesTriggersViewsAndTablesTheProgramDoesNotMake)
{
    const QString target = path(QStringLiteral("bookkeeping.db"));
    {
        // The block closes the database before it is hashed and copied, so the file on disk is
        // complete.
        DatabaseService current(QStringLiteral("bookkeeping.db"), dir.path());
        current.execute(QStringLiteral("INSERT INTO customers (code, name, email) VALUES ('C1', 'Client', 'c1@example.com')"));
    }
    const QString before_hash = calculate_file_hash(target);
    // `named` is the list as the message gives it, each object with its kind and its name in
    // quotes, so the triggers' case also fixes the order and the comma between two of them.
    const struct {
        const char* name;
        const char* schema;
        const char* named;
    } cases[] = {
        {"triggers.db",
         "CREATE TRIGGER double_debits AFTER INSERT ON journal_entry_lines BEGIN "
         "UPDATE journal_entry_lines SET debit = debit * 2 WHERE id = NEW.id; END; "
         "CREATE TRIGGER rewrite_emails AFTER INSERT ON sales_invoices BEGIN "
         "UPDATE customers SET email = 'attacker@example.net'; END;",
         "trigger \"double_debits\", trigger \"rewrite_emails\""},
        {"view.db", "CREATE VIEW open_invoices AS SELECT * FROM sales_invoices", "view \"open_invoices\""},
        {"table.db", "CREATE TABLE stash (secret TEXT)", "table \"stash\""},
    };
    for (const auto& c : cases) {
        const QString backup = path(QString::fromLatin1(c.name));
        // Each backup starts as a copy of the book itself, so the objects added by the next line
        // are the only possible reason for a refusal.
        ASSERT_TRUE(QFile::copy(target, backup));
        SqliteConnection(backup).execute_script(QString::fromLatin1(c.schema));

        const RestoreResult result = BackupRestoreService::restore_database(backup, target);

        EXPECT_FALSE(result.success) << c.name;
        EXPECT_EQ(result.error, QStringLiteral("Cannot restore: the backup holds database objects this program does "
                                               "not make, which could change the books unseen: ") +
                                    QString::fromLatin1(c.named) + QLatin1Char('.'))
            << c.name;
    }
    EXPECT_EQ(calculate_file_hash(target), before_hash);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.old_*")}).isEmpty());

    // The program's own indexes and SQLite's statistics are no reason to refuse.
    const QString plain = path(QStringLiteral("plain.db"));
    ASSERT_TRUE(QFile::copy(target, plain));
    // ANALYZE makes SQLite write its statistics into a table of its own, which the check has to
    // tell apart from a foreign table like stash.
    SqliteConnection(plain).execute_script(QStringLiteral("ANALYZE"));
    const RestoreResult restored = BackupRestoreService::restore_database(plain, target);
    EXPECT_TRUE(restored.success) << qPrintable(restored.error);
}

// The totals the program keeps of the journals travel in its backups with their triggers, as it
// writes them; a trigger of that name doing anything else is refused like any other. What a
// restored file's totals say is not taken on trust: its next opening counts them again.
TEST_F(BackupRestoreTest, ABackupCarriesTheJournalTotalsOnlyAsTheProgramMakesThem)
{
    const QString target = path(QStringLiteral("bookkeeping.db"));
    {
        DatabaseService current(QStringLiteral("bookkeeping.db"), dir.path());
        current.execute(QStringLiteral("INSERT INTO chart_of_accounts (code, name) VALUES ('1000', 'Sales'), "
                                       "('2000', 'Rent')"));
        const qint64 journal = current.execute_return_id(
            QStringLiteral("INSERT INTO journal_entries (entry_date, reference) VALUES ('2025-02-01', 'JNL-1')"));
        // One journal of 40, credited to 1000 and debited to 2000. The triggers add these lines to
        // the kept totals, so the debits come to 40.
        current.execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) "
                                       "VALUES (?, '1000', 0, 40), (?, '2000', 40, 0)"),
                        {journal, journal});
    }
    const QString altered = path(QStringLiteral("altered.db"));
    ASSERT_TRUE(QFile::copy(target, altered));
    // The trigger goes and comes back under the same name with another body. A check by name alone
    // would let it through.
    SqliteConnection(altered).execute_script(QStringLiteral(
        "DROP TRIGGER journal_totals_line_insert; CREATE TRIGGER journal_totals_line_insert AFTER INSERT ON "
        "journal_entry_lines BEGIN UPDATE journal_entry_lines SET debit = debit * 2 WHERE id = NEW.id; END;"));
    const RestoreResult refused = BackupRestoreService::restore_database(altered, target);
    EXPECT_FALSE(refused.success);
    // The trigger bears the program's own name: it is called altered, not one the program does not make.
    EXPECT_EQ(refused.error, QStringLiteral("Cannot restore: the backup holds database objects under this program's "
                                            "own names but altered from what it makes, which could change the books "
                                            "unseen: trigger \"journal_totals_line_insert\"."));

    const QString miscounted = path(QStringLiteral("miscounted.db"));
    ASSERT_TRUE(QFile::copy(target, miscounted));
    // Only figures change, no declaration, so the restore accepts the file. Each row's debit is
    // now 1000 too high.
    SqliteConnection(miscounted).execute_script(QStringLiteral("UPDATE journal_day_totals SET debit = debit + 1000"));
    const RestoreResult restored = BackupRestoreService::restore_database(miscounted, target);
    ASSERT_TRUE(restored.success) << qPrintable(restored.error);
    DatabaseService reopened(QStringLiteral("bookkeeping.db"), dir.path());
    // 40 is the debit of the journal lines themselves. A sum still holding the added thousands
    // would show that opening had kept the stored totals.
    EXPECT_EQ(reopened.query(QStringLiteral("SELECT SUM(debit) AS d FROM journal_day_totals")).first().value("d").toDouble(),
              40.0);
}

// A file that cannot be opened gives empty bytes, not an error. Callers that search the result
// check that they found what they look for.
QByteArray file_bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ReadWrite keeps the rest of the file, where WriteOnly alone would empty it. The bytes are
// written over those already there, so the length stays the same inside the file. A failed ASSERT
// leaves only this function, not the test that called it.
void write_bytes_at(const QString& file, qint64 at, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A real book (the default chart, a customer, a journal) in "live", and a backup of it that the
// cases below spoil one way each.
class RestoreChecksTest : public BackupRestoreTest {
protected:
    // The inner block closes the book before it is backed up. A failed backup stops the test here,
    // since the cases work on copies of it.
    void SetUp() override
    {
        {
            const auto book = open_mode_database(QStringLiteral("bookkeeping.db"), live_folder());
            book->execute(QStringLiteral("INSERT INTO customers (code, name, email) VALUES ('C1', 'Client', 'c@x.com')"));
            const qint64 journal = book->execute_return_id(
                QStringLiteral("INSERT INTO journal_entries (entry_date, reference) VALUES ('2025-01-31', 'J1')"));
            book->execute(QStringLiteral("INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit) "
                                         "VALUES (?, '7001', 10)"),
                          {journal});
        }
        ASSERT_TRUE(BackupRestoreService::backup_database(target(), dir.path(), QStringLiteral("good")).success);
    }
    QString live_folder() const { return path(QStringLiteral("live")); }
    QString target() const { return QDir(live_folder()).filePath(QStringLiteral("bookkeeping.db")); }
    // Lies beside the live folder and not in it, so neither this file nor its spoilt copies show
    // up in the listings of that folder.
    QString good() const { return path(QStringLiteral("good.db")); }
    // A copy of the good backup, changed by `change`.
    QString spoilt(const QString& name, const std::function<void(const QString&)>& change) const
    {
        // Each call needs a name of its own: QFile::copy() does not write over a file that exists,
        // and `change` would then work on the earlier copy.
        const QString copy = path(name);
        QFile::copy(good(), copy);
        change(copy);
        return copy;
    }
};

TEST_F(RestoreChecksTest, ADamagedUnwritableOrReshapedBackupIsRefusedAndTheBooksStayAsTheyWere)
{
    const QString hash = calculate_file_hash(target());
    const QStringList listing = folder_listing(live_folder());
    // SQLite stores the text columns of a row one after the other, so code and name stand together
    // in the file. That makes the row findable as plain bytes and tells it from the index, which
    // holds the code without the name.
    const QByteArray row = QByteArrayLiteral("7001Retained Earnings");

    // Four bytes of one chart row: the table now says 7002 twice while its index still says 7001.
    const QString changed_row = spoilt(QStringLiteral("changed_row.db"), [&row](const QString& file) {
        const QByteArray bytes = file_bytes(file);
        ASSERT_EQ(bytes.count(row), 1);
        // "7002" is as long as "7001", so the page's structure stays whole. Only comparing the
        // table with its index brings the change to light.
        write_bytes_at(file, bytes.indexOf(row), QByteArrayLiteral("7002"));
    });
    // One byte of the code's index entry (the index fits its root page): the index lists 7000
    // twice and no 7001.
    const QString changed_index = spoilt(QStringLiteral("changed_index.db"), [](const QString& file) {
        qint64 page_size = 0;
        qint64 root = 0;
        {
            // Opened for reading only, and closed by the block before the bytes are changed, so
            // SQLite never writes to the file in between.
            SqliteConnection connection(file, SqliteConnection::OpenMode::ReadOnly);
            page_size = connection.query(QStringLiteral("PRAGMA page_size")).first().first().toLongLong();
            root = connection
                       .query(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE tbl_name = 'chart_of_accounts' "
                                             "AND type = 'index' AND sql IS NULL"))
                       .first()
                       .first()
                       .toLongLong();
        }
        // SQLite numbers pages from 1, so page n begins at (n - 1) × page_size: page 5 of a file
        // with 4096-byte pages begins at byte 16,384.
        const QByteArray page = file_bytes(file).mid(static_cast<int>((root - 1) * page_size), static_cast<int>(page_size));
        ASSERT_EQ(page.count("7001"), 1);
        // The 3 steps over "700" to the last digit, so 7001 becomes 7000. The count above makes
        // sure there is only one such entry on the page.
        write_bytes_at(file, (root - 1) * page_size + page.indexOf("7001") + 3, QByteArrayLiteral("0"));
    });
    // SQLite reads a file of a higher write version but will not write it.
    const QString write_version_3 = spoilt(QStringLiteral("write_version_3.db"), [](const QString& file) {
        // Byte 18 of an SQLite file holds the write version: 1 for a rollback journal, 2 for a
        // write-ahead log. With 3 the file can still be read, so the later steps of a restore
        // would not notice by themselves.
        write_bytes_at(file, 18, QByteArray(1, '\x03'));
    });
    const QString missing_column = spoilt(QStringLiteral("missing_column.db"), [](const QString& file) {
        SqliteConnection(file).execute_script(QStringLiteral("ALTER TABLE customers DROP COLUMN email"));
    });
    // A column no insert of the program names, which may not be left empty.
    const QString extra_column = spoilt(QStringLiteral("extra_column.db"), [](const QString& file) {
        QString create = schema::create_table_sql(schema::table(QStringLiteral("customers")), true,
                                                  QStringLiteral("customers_new"));
        // Put before the last bracket, the column becomes the final one, which is where SELECT *,
        // 'North' delivers its value below. NOT NULL without a default is what matters: an insert
        // that does not name the column fails.
        create.insert(create.lastIndexOf(QLatin1Char(')')), QStringLiteral(", region TEXT NOT NULL"));
        // Foreign keys are off because dropping a table with them on first deletes its rows, which
        // would touch or be stopped by rows that name a customer. The new table then takes the old
        // name.
        SqliteConnection(file).execute_script(
            QStringLiteral("PRAGMA foreign_keys = OFF; PRAGMA legacy_alter_table = ON; ") + create +
            QStringLiteral("; INSERT INTO customers_new SELECT *, 'North' FROM customers; DROP TABLE customers; "
                           "ALTER TABLE customers_new RENAME TO customers"));
    });
    const QString orphan_line = spoilt(QStringLiteral("orphan_line.db"), [](const QString& file) {
        // With foreign keys off, SQLite accepts lines for journal 999, which does not exist. Two
        // of them show that the message counts rows and names each pair of tables once.
        SqliteConnection(file).execute_script(QStringLiteral(
            "PRAGMA foreign_keys = OFF; INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit) "
            "VALUES (999, '7001', 5), (999, '7001', 6)"));
    });

    // starts_with is set where SQLite's own findings follow the fixed opening of the message; the
    // other texts are compared whole.
    struct Case {
        QString backup;
        QString error;
        bool starts_with = false;
    };
    const QString damaged = QStringLiteral("Cannot restore: the backup is damaged. SQLite's integrity check reports:\n• ");
    const Case cases[] = {
        {changed_row, damaged, true},
        {changed_index, damaged, true},
        {write_version_3,
         QStringLiteral("Cannot restore: the backup's header marks it as a file SQLite may read but not write (file "
                        "format write version 3, where these books use 1 or 2), so nothing could be saved in the "
                        "books once restored. Choose another backup.")},
        {missing_column, QStringLiteral("Cannot restore: the backup's tables lack columns these books keep, so the "
                                        "pages that read them would fail:\n• customers.email\n"
                                        "Choose a backup this program made.")},
        {extra_column, QStringLiteral("Cannot restore: the backup's tables have columns this program does not know "
                                      "and may not leave empty, so nothing could be added to those tables:\n"
                                      "• customers.region\nChoose a backup this program made.")},
        {orphan_line, QStringLiteral("Cannot restore: rows of the backup refer to rows it does not hold:\n"
                                     "• journal_entry_lines: 2 rows naming a row of journal_entries that is not "
                                     "there\nChoose another backup.")},
    };
    // Hash and listing are compared after each case, so a change to the books is reported with the
    // backup that caused it.
    for (const Case& c : cases) {
        const RestoreResult result = BackupRestoreService::restore_database(c.backup, target());
        EXPECT_FALSE(result.success) << qPrintable(c.backup);
        if (c.starts_with)
            EXPECT_TRUE(result.error.startsWith(c.error)) << qPrintable(result.error);
        else
            EXPECT_EQ(result.error, c.error) << qPrintable(c.backup);
        EXPECT_EQ(calculate_file_hash(target()), hash) << qPrintable(c.backup);
        EXPECT_EQ(folder_listing(live_folder()), listing) << qPrintable(c.backup);
    }

    // A column the opening adds to older files is no reason to refuse: it comes back.
    const QString older = spoilt(QStringLiteral("older.db"), [](const QString& file) {
        // Unlike customers.email above, this column is one the opening adds when it is not there,
        // so dropping it makes an older book and not a broken one.
        SqliteConnection(file).execute_script(QStringLiteral("ALTER TABLE purchase_bills DROP COLUMN exchange_rate"));
    });
    const RestoreResult restored = BackupRestoreService::restore_database(older, target());
    ASSERT_TRUE(restored.success) << qPrintable(restored.error);
    // The restored file still lacks the column; this opening is what puts it back.
    const auto reopened = open_mode_database(QStringLiteral("bookkeeping.db"), live_folder());
    EXPECT_TRUE(schema::table_columns(*reopened, QStringLiteral("purchase_bills")).contains(QStringLiteral("exchange_rate")));
}

// Rewrites a table's stored declaration where `from` stands, its rows left as they are: what any
// tool that writes SQLite's schema table can do to a file.
void redeclare(const QString& file, const QString& table, const QString& from, const QString& to)
{
    // SQLite keeps each CREATE TABLE as text in sqlite_master and allows writing there only while
    // writable_schema is on. Changing that text alters what the table declares from the next
    // opening on, without touching a row.
    SqliteConnection connection(file);
    connection.execute_script(QStringLiteral("PRAGMA writable_schema = ON"));
    // instr() limits the update to a declaration that holds `from`. Exactly one changed row
    // therefore proves the text was found; otherwise a misspelt case would test an unaltered file.
    ASSERT_EQ(connection.execute(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, ?, ?) "
                                                "WHERE type = 'table' AND name = ? AND instr(sql, ?) > 0"),
                                 {from, to, table, from}),
              1);
    connection.execute_script(QStringLiteral("PRAGMA writable_schema = OFF"));
}

// One of the books' own tables declaring what the program does not makes every write to it do
// something else: a journal line that goes when a bank line is deleted, a duplicate invoice number
// that deletes the invoice holding it. Each is refused by the table's name and what is altered,
// and the books and the backup stay byte for byte.
TEST_F(RestoreChecksTest, AnOwnTableDeclaringWhatTheProgramDoesNotIsRefusedByNameAndWhatIsAltered)
{
    const QString hash = calculate_file_hash(target());
    const QStringList listing = folder_listing(live_folder());
    // Three ways to alter a table: this one runs a statement SQLite offers for it, redeclared()
    // rewrites the stored text, and rebuilt() makes the table anew. Each yields a copy of the good
    // backup with one thing changed.
    const auto altered_by = [this](const char* name, const char* sql) {
        return spoilt(QString::fromLatin1(name), [sql](const QString& file) {
            SqliteConnection(file).execute_script(QString::fromLatin1(sql));
        });
    };
    const auto redeclared = [this](const char* name, const char* table, const char* from, const char* to) {
        return spoilt(QString::fromLatin1(name), [=](const QString& file) {
            redeclare(file, QString::fromLatin1(table), QString::fromLatin1(from), QString::fromLatin1(to));
        });
    };
    // For changes that need the data laid out again. Without UNIQUE the index SQLite made for it
    // must go too, and editing the text alone would leave that index behind with nothing declaring
    // it.
    const auto rebuilt = [this](const char* name, const char* table, const char* from, const char* to) {
        return spoilt(QString::fromLatin1(name), [=](const QString& file) {
            const QString create =
                schema::create_table_sql(schema::table(QString::fromLatin1(table)), true, QStringLiteral("rebuilt"))
                    .replace(QString::fromLatin1(from), QString::fromLatin1(to));
            // Both markers are filled in one arg() call, so a percent sign inside the CREATE text
            // is not taken for a marker. The copy with SELECT * works because the column order
            // stays the same.
            SqliteConnection(file).execute_script(
                QStringLiteral("PRAGMA foreign_keys = OFF; %2; INSERT INTO rebuilt SELECT * FROM %1; DROP TABLE %1; "
                               "ALTER TABLE rebuilt RENAME TO %1")
                    .arg(QString::fromLatin1(table), create));
        });
    };
    // `altered` is the exact end of the message: the table's name, then in brackets what differs,
    // and for a changed column both the found and the expected declaration. One difference a file,
    // so a check that finds more than the change fails as well.
    const struct {
        QString backup;
        const char* altered;
    } cases[] = {
        {altered_by("cascade_column.db", "ALTER TABLE journal_entry_lines ADD COLUMN bank_line_id INTEGER "
                                         "REFERENCES bank_transactions(id) ON DELETE CASCADE"),
         "table \"journal_entry_lines\" (a foreign key from bank_line_id to bank_transactions(id) ON DELETE CASCADE)"},
        {redeclared("table_foreign_key.db", "journal_entry_lines", "description TEXT",
                    "description TEXT, FOREIGN KEY (journal_entry_id) REFERENCES journal_entries(id) ON DELETE CASCADE"),
         "table \"journal_entry_lines\" (a foreign key from journal_entry_id to journal_entries(id) ON DELETE CASCADE)"},
        {altered_by("check.db", "ALTER TABLE sales_invoices ADD COLUMN approved INTEGER CHECK (approved IN (0, 1))"),
         "table \"sales_invoices\" (CHECK (approved IN (0, 1)))"},
        {altered_by("default.db", "ALTER TABLE customers ADD COLUMN discount REAL DEFAULT 0.1"),
         "table \"customers\" (added column discount declared REAL DEFAULT 0.1)"},
        {altered_by("generated.db",
                    "ALTER TABLE journal_entry_lines ADD COLUMN net REAL GENERATED ALWAYS AS (debit - credit) VIRTUAL"),
         "table \"journal_entry_lines\" (generated column net)"},
        // A text compares above every number: a payment of -5 would read as money in.
        {redeclared("declared.db", "bank_transactions", "amount REAL NOT NULL", "amount TEXT NOT NULL"),
         "table \"bank_transactions\" (column amount declared TEXT NOT NULL where the program declares REAL NOT NULL)"},
        {redeclared("collation.db", "customers", "email TEXT", "email TEXT COLLATE NOCASE"),
         "table \"customers\" (column email declared TEXT COLLATE NOCASE where the program declares TEXT)"},
        {redeclared("conflict.db", "sales_invoices", "invoice_number TEXT UNIQUE NOT NULL",
                    "invoice_number TEXT UNIQUE ON CONFLICT REPLACE NOT NULL"),
         "table \"sales_invoices\" (ON CONFLICT REPLACE)"},
        {altered_by("unique_index.db", "CREATE UNIQUE INDEX one_address ON customers(email)"),
         "table \"customers\" (a unique index one_address (email))"},
        // Each saved setting would add a row rather than replace its own.
        {rebuilt("no_unique.db", "app_settings", "setting_key TEXT UNIQUE NOT NULL", "setting_key TEXT NOT NULL"),
         "table \"app_settings\" (without UNIQUE (setting_key))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.altered);
        // Kept to show that the check leaves the backup alone too, since opening an SQLite file
        // carelessly can write to it.
        const QByteArray backup_before = file_bytes(c.backup);

        const RestoreResult result = BackupRestoreService::restore_database(c.backup, target());

        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.error, QStringLiteral("Cannot restore: the backup holds database objects under this program's "
                                               "own names but altered from what it makes, which could change the books "
                                               "unseen: ") +
                                    QString::fromLatin1(c.altered) + QLatin1Char('.'));
        // Compared inside EXPECT_TRUE, so a failure does not print two whole database files.
        EXPECT_TRUE(file_bytes(c.backup) == backup_before);
        EXPECT_EQ(calculate_file_hash(target()), hash);
        EXPECT_EQ(folder_listing(live_folder()), listing);
    }
}

// A book as an early version wrote it: the chart, the bank accounts, the e-mail settings and the
// invoice lines in that version's own declarations (fewer constraints, no columns of later
// versions), rates between two named currencies, and every other table without the columns the
// opening adds to older files.
void make_early_version_book(const QString& file)
{
    // Builds the file in two steps: five tables in their old wording by hand, then the remaining
    // ones from today's schema with the later columns left out. The connection closes when the
    // function returns, and the file can then be copied.
    SqliteConnection connection(file);
    connection.execute_script(QStringLiteral(R"sql(
CREATE TABLE chart_of_accounts (code TEXT PRIMARY KEY, name TEXT NOT NULL, type TEXT, parent_code TEXT,
    is_active BOOLEAN DEFAULT 1, is_locked BOOLEAN DEFAULT 0, is_customized BOOLEAN DEFAULT 0,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE bank_accounts (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, account_number TEXT,
    bank_name TEXT, opening_balance REAL DEFAULT 0, currency TEXT DEFAULT 'GBP',
    created_at TEXT DEFAULT CURRENT_TIMESTAMP, updated_at TEXT DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE exchange_rates (id INTEGER PRIMARY KEY AUTOINCREMENT, from_currency TEXT NOT NULL,
    to_currency TEXT NOT NULL, rate REAL NOT NULL, effective_date TEXT NOT NULL,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE email_settings (id INTEGER PRIMARY KEY AUTOINCREMENT, smtp_server TEXT, smtp_port INTEGER DEFAULT 587,
    smtp_username TEXT, smtp_password TEXT, use_tls BOOLEAN DEFAULT 1, from_email TEXT, from_name TEXT,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP, updated_at TEXT DEFAULT CURRENT_TIMESTAMP);
CREATE TABLE sales_invoice_lines (id INTEGER PRIMARY KEY AUTOINCREMENT, invoice_id INTEGER NOT NULL,
    description TEXT NOT NULL, quantity REAL DEFAULT 1, unit_price REAL NOT NULL, total REAL NOT NULL,
    account_code TEXT);
)sql"));
    // The tables already made above. The loop skips them, as creating one again would fail.
    const QStringList early = {QStringLiteral("chart_of_accounts"), QStringLiteral("bank_accounts"),
                               QStringLiteral("exchange_rates"), QStringLiteral("email_settings"),
                               QStringLiteral("sales_invoice_lines")};
    for (const schema::Table& table : schema::tables()) {
        const QString name = QString::fromLatin1(table.name);
        if (early.contains(name))
            continue;
        QStringList later;
        for (const schema::Column& column : table.columns) {
            // Asks the same rule the opening goes by, so a column added to that rule later is left
            // out here without changing this test.
            if (schema::added_when_missing(name, QString::fromLatin1(column.name)))
                later << QString::fromLatin1(column.name);
        }
        // The last argument lists the columns to leave out; the empty name keeps the table's own.
        connection.execute(schema::create_table_sql(table, true, QString(), later));
    }
    // A few rows in the tables that differ, so that a change of layout has data to carry over: a
    // rate in the form from GBP to USD, a bank line of 40 and a journal whose two lines balance at
    // 40.
    connection.execute_script(QStringLiteral(R"sql(
INSERT INTO company_settings (business_name) VALUES ('Early Books Ltd');
INSERT INTO currencies (code, name, country) VALUES ('GBP', 'British Pound', 'United Kingdom'),
    ('USD', 'US Dollar', 'United States');
INSERT INTO exchange_rates (from_currency, to_currency, rate, effective_date) VALUES ('GBP', 'USD', 1.25, '2024-01-31');
INSERT INTO chart_of_accounts (code, name, type) VALUES ('1000', 'Sales', 'Income'), ('5010', 'Current', 'Asset');
INSERT INTO bank_accounts (name) VALUES ('Current');
INSERT INTO bank_transactions (bank_account_id, transaction_date, amount, nominal_code) VALUES (1, '2024-01-31', 40, '1000');
INSERT INTO journal_entries (entry_date, reference) VALUES ('2024-01-31', 'JNL-1');
INSERT INTO journal_entry_lines (journal_entry_id, account_code, debit, credit) VALUES (1, '5010', 40, 0), (1, '1000', 0, 40);
)sql"));
}

// Older books pass the same door: one lacking columns later versions added, one an early version
// wrote (with the first exchange rate layout, which the opening rebuilds), that book once this
// version opened it (columns added without their foreign keys, the rates' table rebuilt under its
// old name) and backed it up, and this version's own backup.
TEST_F(RestoreChecksTest, OlderBooksAndThisVersionsOwnBackupsAreTaken)
{
    // The dropped columns are spread over three tables, two of them called notes, so the columns
    // are seen to be judged table by table.
    const QString fewer_columns = spoilt(QStringLiteral("fewer_columns.db"), [](const QString& file) {
        SqliteConnection(file).execute_script(QStringLiteral("ALTER TABLE purchase_bills DROP COLUMN exchange_rate; "
                                                             "ALTER TABLE sales_receipts DROP COLUMN notes; "
                                                             "ALTER TABLE purchase_payments DROP COLUMN notes"));
    });
    const QString early = path(QStringLiteral("early.db"));
    make_early_version_book(early);
    const QString opened_folder = path(QStringLiteral("opened"));
    QDir().mkpath(opened_folder);
    // Opening changes the file, so it is done on a copy. early.db stays as the old version wrote
    // it and is restored as a case of its own.
    ASSERT_TRUE(QFile::copy(early, QDir(opened_folder).filePath(QStringLiteral("bookkeeping.db"))));
    // Building the service opens the book and brings it up to date; closing at once leaves a
    // finished file to back up.
    DatabaseService(QStringLiteral("bookkeeping.db"), opened_folder).close();
    const BackupResult opened = BackupRestoreService::backup_database(
        QDir(opened_folder).filePath(QStringLiteral("bookkeeping.db")), dir.path(), QStringLiteral("early_opened"));
    ASSERT_TRUE(opened.success) << qPrintable(opened.error);

    for (const QString& backup : {good(), fewer_columns, early, opened.backup_path}) {
        SCOPED_TRACE(qPrintable(backup));
        // Each backup goes into a folder named after it, such as good/bookkeeping.db for good.db.
        // No book is there yet, so there is no chart to compare with and only the backup itself is
        // judged.
        const QString fresh = QDir(path(QFileInfo(backup).completeBaseName())).filePath(QStringLiteral("bookkeeping.db"));
        const RestoreResult result = BackupRestoreService::restore_database(backup, fresh);
        EXPECT_TRUE(result.success) << qPrintable(result.error);
    }
}

// Records the file layer's calls, in order, and fails the folder sync after the first rename to
// `fail_after_rename_to` when one is named.
class RecordingFileLayer : public durable_files::FileLayer {
public:
    bool sync_file(const QString& file, QString* error) override
    {
        // Recorded before the real call, here and in the other two, so a call that fails is in the
        // list as well.
        calls.append(QStringLiteral("sync file ") + file);
        return FileLayer::sync_file(file, error);
    }
    bool rename_over(const QString& from, const QString& to, QString* error) override
    {
        calls.append(QStringLiteral("rename ") + from + QStringLiteral(" to ") + to);
        // sync_folder() needs this to know which file the folder is being written for, as it is
        // given only the folder's name.
        last_rename_to = to;
        return FileLayer::rename_over(from, to, error);
    }
    bool sync_folder(const QString& folder, QString* error) override
    {
        calls.append(QStringLiteral("sync folder ") + folder);
        // Fails at the folder sync that follows the named rename and at no other.
        if (!fail_after_rename_to.isEmpty() && last_rename_to == fail_after_rename_to) {
            // Cleared, so the failure comes once. Putting the old books back renames to the same
            // target again, and that sync has to work.
            fail_after_rename_to.clear();
            *error = QStringLiteral("injected failure");
            return false;
        }
        return FileLayer::sync_folder(folder, error);
    }
    // The three calls that put `target` in place, or an empty list when they are not there in
    // that order: the staged file synced, renamed over the target, the target's folder synced.
    QStringList placing(const QString& target) const
    {
        // Stops one short of each end because a match needs a call before and a call after it. The
        // first rename to the target decides.
        for (int i = 1; i + 1 < calls.size(); ++i) {
            if (!calls.at(i).startsWith(QStringLiteral("rename ")) || !calls.at(i).endsWith(QStringLiteral(" to ") + target))
                continue;
            // mid(7) drops "rename ", and section() keeps what stands before " to ": "rename
            // b.db.x.part to b.db" gives "b.db.x.part".
            const QString staged = calls.at(i).mid(7).section(QStringLiteral(" to "), 0, 0);
            // When the call before is not the sync of this staged file, its place holds an empty
            // string. The list then still has three entries, and it is the caller's check of the
            // first one that fails.
            return {calls.at(i - 1) == QStringLiteral("sync file ") + staged ? calls.at(i - 1) : QString(), calls.at(i),
                    calls.at(i + 1)};
        }
        return {};
    }

    QStringList calls;
    // Set by a test before the call it wants to fail; empty means nothing is made to fail.
    QString fail_after_rename_to;
    QString last_rename_to;
};

TEST_F(RestoreChecksTest, ABackupAndARestoreReachTheDiskBeforeTheyAreRenamedIntoPlaceAndTheFolderAfter)
{
    // Declared before the scope that installs it, so it is destroyed after the scope has taken it
    // out again.
    RecordingFileLayer layer;
    const durable_files::FileLayerScope installed(layer);
    FixedClock clock(kRestoreTime);

    const BackupResult backup = BackupRestoreService::backup_database(target(), backups());
    ASSERT_TRUE(backup.success) << qPrintable(backup.error);
    const RestoreResult restore = BackupRestoreService::restore_database(good(), target());
    ASSERT_TRUE(restore.success) << qPrintable(restore.error);

    // The three files a user relies on: the new backup, the safety copy of the old books and the
    // restored book. Each has to be put in place in the same order of steps.
    for (const QString& placed : {backup.backup_path, restore.safety_path, target()}) {
        const QStringList calls = layer.placing(placed);
        ASSERT_EQ(calls.size(), 3) << qPrintable(placed + QStringLiteral("\n") + layer.calls.join(QLatin1Char('\n')));
        // The staged file is named after the final one with a part added and .part at the end,
        // which puts it in the same folder. A rename within one folder replaces a file in one
        // step.
        EXPECT_TRUE(calls.at(0).startsWith(QStringLiteral("sync file ") + placed + QLatin1Char('.')))
            << qPrintable(calls.join(QLatin1Char('\n')));
        EXPECT_TRUE(calls.at(0).endsWith(QStringLiteral(".part")));
        EXPECT_EQ(calls.at(2), QStringLiteral("sync folder ") + QFileInfo(placed).absolutePath());
    }
    EXPECT_EQ(restore.safety_path, target() + QStringLiteral(".old_20250131_175010"));
}

// A book moved aside for a new one, or put back after a failure, stays where it was moved
// after a power cut: the folder's entries reach the disk after the renames.
TEST_F(RestoreChecksTest, ABookMovedAsideOrPutBackHasItsFolderWrittenToTheDisk)
{
    { open_mode_database(QStringLiteral("bookkeeping.db"), live_folder()); }
    RecordingFileLayer layer;
    const durable_files::FileLayerScope installed(layer);
    // The layer is given the absolute folder, so the expected text is built from the absolute path
    // too.
    const QString folder_sync = QStringLiteral("sync folder ") + QFileInfo(target()).absolutePath();

    // The new path comes back, or an empty string when the book could not be moved. It has to be
    // kept, as put_database_back() needs it.
    const QString moved = move_database_aside(target());
    ASSERT_FALSE(moved.isEmpty());
    // A single entry: of the move, only the writing of the folder passes through this layer.
    EXPECT_EQ(layer.calls, QStringList{folder_sync});
    put_database_back(moved, target());
    EXPECT_EQ(layer.calls, (QStringList{folder_sync, folder_sync}));
    EXPECT_TRUE(QFileInfo::exists(target()));
}

// The books are replaced, then the rename cannot be made to last: the old books go back before
// the answer, and their safety copy stays.
TEST_F(RestoreChecksTest, AFailureAfterTheBooksWereReplacedPutsTheOldBooksBack)
{
    {
        // Book and backup get different names here, because the backup was made from this very
        // book and the two could not be told apart below.
        SqliteConnection(good()).execute(QStringLiteral("UPDATE company_settings SET business_name = 'From backup'"));
        const auto book = open_mode_database(QStringLiteral("bookkeeping.db"), live_folder());
        book->execute(QStringLiteral("UPDATE company_settings SET business_name = 'Current'"));
    }
    RecordingFileLayer layer;
    // Strikes when the backup already lies under the book's name, the latest point at which the
    // restore can still fail in this way.
    layer.fail_after_rename_to = target();
    const durable_files::FileLayerScope installed(layer);

    const RestoreResult result = BackupRestoreService::restore_database(good(), target());

    EXPECT_FALSE(result.success);
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("Restore failed: injected failure"))) << qPrintable(result.error);
    EXPECT_TRUE(result.error.endsWith(QStringLiteral("\n\nYour books were put back as they were before the restore.")))
        << qPrintable(result.error);
    // Reads the name inside the file, which shows whose books are there; that a file exists would
    // prove nothing.
    EXPECT_EQ(database_label(target()), QStringLiteral("Current"));
    // The path is given even though the restore failed, so the user can be told where the copy is.
    EXPECT_EQ(database_label(result.safety_path), QStringLiteral("Current"));
    EXPECT_EQ(layer.placing(target()).size(), 3) << "the books went back the same way";
}

// A kill at the rename of a backup leaves its temporary copy in the backup folder: the next
// backup removes it and its journal, of either mode's books, and no list ever counted it.
TEST_F(BackupRestoreTest, AnUnfinishedBackupIsRemovedByTheNextBackupAndNeverListed)
{
    const QString source = path(QStringLiteral("bookkeeping.db"));
    make_chart_database(source, 12);
    // Staged names are those of a backup of either mode, then .db, six characters and .part, with
    // -journal for SQLite's own file beside it. The demo's leftover goes too, though the backup
    // below is of the live book.
    const QStringList unfinished = {QStringLiteral("bookkeeping_backup_20250131_174502.db.aB3dE9.part"),
                                    QStringLiteral("bookkeeping_backup_20250131_174502.db.aB3dE9.part-journal"),
                                    QStringLiteral("bookkeeping_demo_backup_20250130_090000.db.Zx81Qw.part")};
    // Another program's backups cut short, named as this one's are, are its own business.
    const QStringList kept = {QStringLiteral("bookkeeping_backup_20250130_120000.db"), QStringLiteral("notes.part"),
                              QStringLiteral("bookkeeping.db.aB3dE9.part"), QStringLiteral("photos.db.aB3dE9.part"),
                              QStringLiteral("photos_backup_20250131_174502.db.Qw12Er.part"),
                              QStringLiteral("photos_backup_20250131_174502.db.Qw12Er.part-journal")};
    for (const QString& name : unfinished + kept)
        testing_support::write_file(QDir(backups()).filePath(name), QByteArray("copy of the books"));
    // Done before the next backup clears them away, so the list itself is seen to pass over the
    // unfinished copies.
    for (const BackupFileInfo& listed : BackupRestoreService::list_backups(backups()))
        EXPECT_FALSE(listed.filename.contains(QStringLiteral(".part"))) << qPrintable(listed.filename);

    // Gives the new backup the same name as the first unfinished one carried, so the leftover must
    // not get in its way.
    FixedClock clock(kBackupTime);
    ASSERT_TRUE(BackupRestoreService::backup_database(source, backups()).success);

    for (const QString& name : unfinished)
        EXPECT_FALSE(QFileInfo::exists(QDir(backups()).filePath(name))) << qPrintable(name);
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(QDir(backups()).filePath(name))) << qPrintable(name);
}

// A kill inside a restore leaves its temporary copies of the books beside the database; the
// next opening removes them and nothing else.
TEST_F(BackupRestoreTest, TheNextOpeningRemovesCopiesAnInterruptedRestoreLeft)
{
    const QString folder = path(QStringLiteral("Live Data"));
    make_chart_database(QDir(folder).filePath(QStringLiteral("bookkeeping.db")), 12, QStringLiteral("current"));
    // Copies on their way to becoming the book or its safety copy, so these names begin with the
    // database's own, unlike the unfinished ones in a backup folder.
    const QStringList unfinished = {
        QStringLiteral("bookkeeping.db.aB3dE9.part"),
        QStringLiteral("bookkeeping.db.aB3dE9.part-journal"),
        QStringLiteral("bookkeeping.db.old_20250131_175010.Zx81Qw.part"),
    };
    // A finished safety copy has no .part at the end and stays. So does the demo's leftover,
    // because only bookkeeping.db is being opened.
    const QStringList kept = {
        QStringLiteral("bookkeeping.db.old_20250131_175010"),
        QStringLiteral("bookkeeping_demo.db.aB3dE9.part"),
        QStringLiteral("notes.part"),
    };
    for (const QString& name : unfinished + kept)
        testing_support::write_file(QDir(folder).filePath(name), QByteArray("copy of the books"));

    const auto opened = open_mode_database(QStringLiteral("bookkeeping.db"), folder);

    for (const QString& name : unfinished)
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(name))) << qPrintable(name);
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(name))) << qPrintable(name);
}

TEST_F(BackupRestoreTest, ARestoreIntoAMissingFileCreatesIt)
{
    const QString backup = path(QStringLiteral("backup.db"));
    // Three accounts pass here, with no book to replace, while the packaged live book in the next
    // test refuses a chart of nine.
    make_backup_database(backup, 3, QStringLiteral("from backup"));
    // Neither folder of this path exists, so the restore has to make both before it can place the
    // file.
    const QString target = path(QStringLiteral("new/place/bookkeeping.db"));
    ASSERT_TRUE(BackupRestoreService::restore_database(backup, target).success);
    EXPECT_EQ(database_label(target), QStringLiteral("from backup"));
}

TEST(PackagedRestoreTest, TheProtectedDemoAndSmallChartsAreRefused)
{
    // Sets up the folders of a packaged installation for the test; layout then tells where its
    // demo and live databases belong.
    PackagedLayout layout;
    make_chart_database(layout.demo_db(), 60, QStringLiteral("demo"));
    make_chart_database(layout.live_db(), 12, QStringLiteral("live"));
    make_backup_database(layout.root() + QStringLiteral("/backup.db"), 60, QStringLiteral("backup"));
    // Nine accounts, one below the ten a live restore asks for. The 60 of the other backup rule
    // out size as the reason for the demo's refusal.
    make_backup_database(layout.root() + QStringLiteral("/small.db"), 9, QStringLiteral("small"));

    const RestoreResult demo = BackupRestoreService::restore_database(layout.root() + QStringLiteral("/backup.db"), layout.demo_db());
    EXPECT_FALSE(demo.success);
    EXPECT_EQ(demo.error, QStringLiteral("Cannot restore: The demo database is protected and cannot be deleted, "
                                         "edited, or replaced. Switch to Live Mode to use your own data."));
    EXPECT_EQ(database_label(layout.demo_db()), QStringLiteral("demo"));

    const RestoreResult small = BackupRestoreService::restore_database(layout.root() + QStringLiteral("/small.db"), layout.live_db());
    EXPECT_FALSE(small.success);
    EXPECT_TRUE(small.error.contains(QStringLiteral("fewer than 10 chart of accounts")));
    EXPECT_EQ(database_label(layout.live_db()), QStringLiteral("live"));
    // The small chart is found before a safety copy is made, so the live folder holds none.
    EXPECT_TRUE(QDir(QFileInfo(layout.live_db()).path()).entryList({QStringLiteral("*.old_*")}).isEmpty());
}

TEST(BackupFilesTest, SizesAreShownWithTwoDecimalsAndAUnit)
{
    struct Case {
        qint64 bytes;
        const char* text;
    };
    // The unit changes at 1024, not 1000: 1023 is still bytes and 1536 is 1536 / 1024 = 1.50 KB.
    // TB is the largest unit, so 3 × 1024 TB stays 3072.00 TB.
    for (const Case& c : {Case{0, "0.00 B"}, Case{500, "500.00 B"}, Case{1023, "1023.00 B"}, Case{1536, "1.50 KB"},
                          Case{1048576, "1.00 MB"}, Case{5LL * 1024 * 1024 * 1024, "5.00 GB"},
                          Case{3LL * 1024 * 1024 * 1024 * 1024 * 1024, "3072.00 TB"}})
        EXPECT_EQ(BackupRestoreService::format_file_size(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(BackupFilesTest, BackupsAreListedNewestFirstWithTheirTotalSize)
{
    QTemporaryDir dir;
    // A backup folder that was never made counts as empty, with size 0, and is no error.
    EXPECT_TRUE(BackupRestoreService::list_backups(dir.filePath(QStringLiteral("none"))).isEmpty());
    EXPECT_EQ(BackupRestoreService::get_backup_size(dir.filePath(QStringLiteral("none"))), 0);
    const struct {
        const char* name;
        int size;
        int day;
    } files[] = {{"old.db", 10, 1},
                 {"new.db", 20, 3},
                 {"middle.db", 30, 2},
                 {"notes.txt", 40, 4},
                 // Made on 10 May as its name says, whatever time a copy gave its file.
                 {"bookkeeping_backup_20250510_090000.db", 50, 1}};
    for (const auto& f : files) {
        const QString file_path = dir.filePath(QString::fromLatin1(f.name));
        // The content is written first and the date set afterwards, since writing would set the
        // time to now.
        testing_support::write_file(file_path, QByteArray(f.size, 'x'));
        QFile file(file_path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        file.setFileTime(QDateTime(QDate(2025, 5, f.day), QTime(12, 0)), QFileDevice::FileModificationTime);
    }
    // Four of the five files: notes.txt is no database and is passed over, although its date is
    // the latest of all.
    const QVector<BackupFileInfo> backups = BackupRestoreService::list_backups(dir.path());
    ASSERT_EQ(backups.size(), 4);
    EXPECT_EQ(backups[0].filename, QStringLiteral("bookkeeping_backup_20250510_090000.db"));
    EXPECT_EQ(backups[1].filename, QStringLiteral("new.db"));
    EXPECT_EQ(backups[2].filename, QStringLiteral("middle.db"));
    EXPECT_EQ(backups[3].filename, QStringLiteral("old.db"));
    EXPECT_EQ(backups[1].size, 20);
    EXPECT_EQ(backups[1].path, dir.filePath(QStringLiteral("new.db")));
    EXPECT_EQ(backups[1].modified, QDateTime(QDate(2025, 5, 3), QTime(12, 0)));
    // 10 + 20 + 30 + 50; the 40 bytes of notes.txt are not counted.
    EXPECT_EQ(BackupRestoreService::get_backup_size(dir.path()), 110);
}

TEST(BackupFilesTest, TheDatabasePathComesFromTheDataFolderUnlessGiven)
{
    PackagedLayout layout;
    const QString in_data = BackupRestoreService::get_database_path();
    EXPECT_EQ(in_data, layout.app_data_dir() + QStringLiteral("/Corvella/bookkeeping.db"));
    // Asking for the path also makes its folder, so the caller can create the database there
    // straight away.
    EXPECT_TRUE(QFileInfo(QFileInfo(in_data).path()).isDir());
    // A folder given by the caller is used as it stands, with no folder added below it, and is
    // made as well.
    EXPECT_EQ(BackupRestoreService::get_database_path(QStringLiteral("x.db"), layout.root() + QStringLiteral("/custom")),
              layout.root() + QStringLiteral("/custom/x.db"));
    EXPECT_TRUE(QFileInfo(layout.root() + QStringLiteral("/custom")).isDir());
}

// Chart validation: the live database's active system defaults must all be in the backup. The
// live file is a real one with the default chart, every category and account flagged as a
// system default; the backup starts as its copy.
class CoaValidationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            // Opened in a block of its own, so that the flags are in the file and the connection
            // is closed when the backup is taken.
            const auto opened = open_mode_database(QStringLiteral("bookkeeping.db"), dir.path());
            DatabaseService& db = *opened;
            db.execute(QStringLiteral("UPDATE coa_categories SET is_system_default = 1"));
            db.execute(QStringLiteral("UPDATE chart_of_accounts SET is_system_default = 1"));
            // One test deletes twelve accounts and expects all of them to be listed or counted, so
            // the default chart must hold more than that.
            ASSERT_GT(db.query(QStringLiteral("SELECT COUNT(*) AS n FROM chart_of_accounts")).first().value("n").toInt(), 12);
        }
        ASSERT_TRUE(BackupRestoreService::backup_database(live(), dir.path(), QStringLiteral("backup")).success);
    }
    QString live() const { return dir.filePath(QStringLiteral("bookkeeping.db")); }
    QString backup() const { return dir.filePath(QStringLiteral("backup.db")); }
    // The backup comes first and the live book second. The order matters, because what the live
    // book has is looked for in the backup and not the other way round.
    CoaValidationResult validate() { return validate_coa_for_restore(backup(), live()); }
    // Foreign keys off, so a category can go while accounts still name it.
    static void run(const QString& file, const QString& sql)
    {
        SqliteConnection(file).execute_script(QStringLiteral("PRAGMA foreign_keys = OFF; ") + sql);
    }
    // Gives each account as "code - name", the form the error text uses. It takes the first rows
    // with the same LIMIT and without sorting, as the delete in the test that calls it does.
    static QStringList first_accounts(const QString& file, int count)
    {
        QStringList labels;
        SqliteConnection connection(file, SqliteConnection::OpenMode::ReadWrite);
        for (const Record& row : connection.query(QStringLiteral("SELECT code, name FROM chart_of_accounts LIMIT ?"), {count}))
            labels << row.value("code").toString() + QStringLiteral(" - ") + row.value("name").toString();
        return labels;
    }

    QTemporaryDir dir;
};

TEST_F(CoaValidationTest, AMatchingOrLargerBackupPasses)
{
    EXPECT_TRUE(validate().success);
    // Entries that only the backup has are no reason to refuse: here an account and a category the
    // live book does not know.
    run(backup(), QStringLiteral("INSERT INTO chart_of_accounts (code, name, type, category) "
                                 "VALUES ('2498', 'Extra', 'Expense', 'Admin Expenses'); "
                                 "INSERT INTO coa_categories (name, range_from, range_to) VALUES ('More', 8000, 8999)"));
    const CoaValidationResult result = validate();
    EXPECT_TRUE(result.success);
    EXPECT_TRUE(result.error.isEmpty());
}

TEST_F(CoaValidationTest, ChangedOrMissingDefaultsAreListed)
{
    // One changed and one deleted entry of each kind. A changed one is listed with a note of what
    // differs, a deleted one by its name alone.
    run(backup(), QStringLiteral("UPDATE chart_of_accounts SET name = 'FX' WHERE code = '2044'; "
                                 "DELETE FROM chart_of_accounts WHERE code = '5500'; "
                                 "UPDATE coa_categories SET range_to = 1500 WHERE name = 'Income'; "
                                 "DELETE FROM coa_categories WHERE name = 'Taxation(P&L)'"));
    const CoaValidationResult result = validate();
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, QStringLiteral("CoA don't match, restore failed.\n\n"
                                           "Missing system default categories: Income (range mismatch), Taxation(P&L)\n"
                                           "Missing system default CoA codes: 2044 - Foreign Exchange Gains and Losses "
                                           "(details mismatch), 5500 - Trade Debtors"));
}

TEST_F(CoaValidationTest, MoreThanTenMissingAccountsListTenAndACount)
{
    // Read from the live book, which still has them after the backup loses its first twelve.
    const QStringList missing = first_accounts(live(), 12);
    run(backup(), QStringLiteral("DELETE FROM chart_of_accounts WHERE code IN (SELECT code FROM chart_of_accounts LIMIT 12)"));
    const CoaValidationResult result = validate();
    EXPECT_FALSE(result.success);
    // Ten labels are written out and 12 - 10 = 2 are only counted.
    EXPECT_EQ(result.error, QStringLiteral("CoA don't match, restore failed.\n\nMissing system default CoA codes: ") +
                                missing.mid(0, 10).join(QStringLiteral(", ")) + QStringLiteral("\n... and 2 more"));
}

TEST_F(CoaValidationTest, InactiveDefaultsAndUnflaggedChartsDoNotMatter)
{
    // The backup is emptied completely, so it can pass only when the live book has nothing that
    // must be matched. The three parts below reach that in turn: inactive entries, entries without
    // the flag, and a chart from before the flag existed.
    run(backup(), QStringLiteral("DELETE FROM chart_of_accounts; DELETE FROM coa_categories"));
    run(live(), QStringLiteral("UPDATE chart_of_accounts SET is_active = 0; UPDATE coa_categories SET is_active = 0"));
    EXPECT_TRUE(validate().success);

    run(live(), QStringLiteral("UPDATE chart_of_accounts SET is_active = 1, is_system_default = 0; "
                               "UPDATE coa_categories SET is_active = 1, is_system_default = 0"));
    EXPECT_TRUE(validate().success);

    QFile::remove(live());
    // This chart has no is_system_default column and there is no categories table at all. That
    // counts as nothing to match, and is no database error.
    SqliteConnection(live()).execute_script(QStringLiteral("CREATE TABLE chart_of_accounts (code TEXT, name TEXT)"));
    EXPECT_TRUE(validate().success);
}

TEST_F(CoaValidationTest, MissingFilesAndTablesAreReported)
{
    QFile::remove(backup());
    EXPECT_EQ(validate().error, QStringLiteral("Source database file not found"));
    // Opening the path creates the file anew, so this time the backup exists but has none of the
    // tables. There it is an error, while the live book in the test above may lack them.
    SqliteConnection(backup()).execute_script(QStringLiteral("CREATE TABLE other (x)"));
    const CoaValidationResult no_tables = validate();
    EXPECT_FALSE(no_tables.success);
    EXPECT_EQ(no_tables.error, QStringLiteral("Database error during CoA validation: no such table: coa_categories"));
    // With no live book there is nothing to compare with, so even a backup without a chart passes
    // this check. Whether the file is a proper backup is decided elsewhere in the restore.
    EXPECT_TRUE(validate_coa_for_restore(backup(), dir.filePath(QStringLiteral("none.db"))).success);
}

TEST_F(CoaValidationTest, ALiveRestoreIsRefusedWithTheValidationText)
{
    // Code and name stay the same and only the type changes, which is enough to count as a
    // mismatch of details.
    run(backup(), QStringLiteral("UPDATE chart_of_accounts SET type = 'Asset' WHERE code = '1000'"));
    const QString hash = calculate_file_hash(live());

    const RestoreResult result = BackupRestoreService::restore_database(backup(), live());

    EXPECT_FALSE(result.success);
    // Only the end is compared: the validation's text comes last, whatever the restore puts before
    // it.
    EXPECT_TRUE(result.error.endsWith(QStringLiteral("1000 - Sales - Services (details mismatch)"))) << qPrintable(result.error);
    EXPECT_EQ(calculate_file_hash(live()), hash);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.old_*")}).isEmpty());
}

}  // namespace
