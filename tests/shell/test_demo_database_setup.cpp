#include "services/shell/demo_database_setup.h"

#include "installation/data_folders.h"
#include "installation/database_files.h"
#include "installation/database_opener.h"
#include "installation/incoming_books.h"
#include "storage/bank_line_totals.h"
#include "storage/database.h"
#include "storage/sqlite_connection.h"
#include "support/fixtures.h"
#include "support/packaged_layout.h"
#include "support/scripted_user_interaction.h"
#include "support/shell_fixtures.h"
#include "windows/shell_databases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kDemo = QStringLiteral("bookkeeping_demo.db");

QStringList files_in(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

}  // namespace

TEST(DemoDatabaseSetup, HoldsDataOnlyWithAtLeastOneBankTransaction)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(kDemo);
    testing_support::make_sample_database(path, QStringLiteral("Empty Ltd"), 0);
    EXPECT_FALSE(demo_database_has_data(*open_mode_database(kDemo, folder.path())));
    testing_support::make_sample_database(path, QStringLiteral("Sample Ltd"), 1);
    const auto demo = open_mode_database(kDemo, folder.path());
    EXPECT_TRUE(demo_database_has_data(*demo));

    // Bank lines that cannot be read are no reason to replace the book.
    demo->execute(QStringLiteral("DELETE FROM bank_transactions"));
    demo->execute(QStringLiteral("ALTER TABLE bank_transactions RENAME TO unreadable_lines"));
    testing_support::ConsoleCapture console;
    EXPECT_TRUE(demo_database_has_data(*demo));
    EXPECT_TRUE(console.contains(QStringLiteral("it is kept as it is"))) << console.text().toStdString();
}

TEST(DemoDatabaseSetup, ANewDemoDatabaseIsFilledInPlaceAndOneWithEntriesIsMovedAsideFirst)
{
    const struct {
        const char* name;
        bool with_entries;
    } cases[] = {{"new and empty", false}, {"a customer but no bank line", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedDataHome home;
        const QString demo_book = QDir(get_product_data_dir()).filePath(QStringLiteral("bookkeeping_demo_default.db"));
        testing_support::make_sample_database(demo_book, QStringLiteral("Sample Ltd"), 3);
        // As at a first start: the start-up mode is read from a demo database the opener makes.
        open_mode_database(kDemo)->close();
        if (c.with_entries) {
            SqliteConnection connection(home.demo_db_path(), SqliteConnection::OpenMode::ReadWrite);
            connection.execute(QStringLiteral("INSERT INTO customers (code, name) VALUES ('C1', 'Kept Ltd')"));
        }

        testing_support::ConsoleCapture console;
        auto db = initialize_demo_database(kDemo);
        EXPECT_EQ(db->db_path(), home.demo_db_path());
        EXPECT_EQ(db->query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions")).first().value("n").toInt(), 3);
        db->close();
        EXPECT_EQ(testing_support::company_name_of(home.demo_db_path()), QStringLiteral("Sample Ltd"));
        EXPECT_TRUE(QFile::exists(demo_book)) << "a source outside the executable's folder stays";

        // No staging copy is left behind; a file with entries is moved aside, never deleted.
        const QString demo_folder = QFileInfo(home.demo_db_path()).absolutePath();
        QStringList moved;
        for (const QString& name : files_in(demo_folder)) {
            EXPECT_FALSE(name.contains(QStringLiteral("incoming"))) << name.toStdString();
            if (name.startsWith(kDemo + QStringLiteral(".replaced_")) && !name.endsWith(QStringLiteral("-wal")) &&
                !name.endsWith(QStringLiteral("-shm")))
                moved.append(QDir(demo_folder).filePath(name));
        }
        EXPECT_EQ(console.contains(QStringLiteral("moved aside")), c.with_entries) << console.text().toStdString();
        ASSERT_EQ(moved.size(), c.with_entries ? 1 : 0) << files_in(demo_folder).join(' ').toStdString();
        if (c.with_entries)
            EXPECT_EQ(testing_support::count_rows(moved.first(), QStringLiteral("customers")), 1);
    }
}

TEST(DemoDatabaseSetup, ADemoDatabaseWithDataOrWithoutASourceIsLeftAlone)
{
    testing_support::ScopedDataHome home;
    testing_support::make_sample_database(home.demo_db_path(), QStringLiteral("Own Ltd"), 1);
    const QString saved_default = QDir(get_product_data_dir()).filePath(QStringLiteral("bookkeeping_demo_default.db"));
    testing_support::make_sample_database(saved_default, QStringLiteral("Sample Ltd"), 3);
    initialize_demo_database(kDemo)->close();
    EXPECT_EQ(testing_support::company_name_of(home.demo_db_path()), QStringLiteral("Own Ltd"));

    testing_support::ScopedDataHome bare;
    testing_support::ConsoleCapture console;
    auto db = initialize_demo_database(kDemo);
    EXPECT_TRUE(db->is_open());
    EXPECT_EQ(db->db_path(), bare.demo_db_path());
    // However the program was started, the start says what fills the empty demo database.
    EXPECT_FALSE(console.contains(QStringLiteral("WARNING: No demo database found")));
    EXPECT_TRUE(console.contains(
        QStringLiteral("WARNING: No demo book found at ") +
        QDir(get_product_data_dir()).filePath(QStringLiteral("bookkeeping_demo_default.db")) +
        QStringLiteral(", so demo mode starts without a sample company. To put a sample company in the demo database, "
                       "open Admin, tab \"Reset Demo\", and click \"Reset Demo to Default\".")))
        << console.text().toStdString();
}

TEST(DemoDatabaseSetup, AFailedCopyLeavesTheOldFileInPlace)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(kDemo);
    testing_support::make_sample_database(target, QStringLiteral("Empty Ltd"), 0);
    const QStringList before = files_in(folder.path());

    QString error;
    const QString missing = folder.filePath(QStringLiteral("missing.db"));
    EXPECT_FALSE(fill_demo_database(target, missing, RuntimeEnvironment(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(testing_support::company_name_of(target), QStringLiteral("Empty Ltd"));
    EXPECT_EQ(files_in(folder.path()), before);
}

TEST(DemoDatabaseSetup, AFilledDatabaseNeverMeetsALogLeftBehindByAnEarlierFile)
{
    // The demo file was deleted while its log stayed: SQLite would replay that log into the
    // new file.
    QTemporaryDir folder;
    const QString target = folder.filePath(kDemo);
    testing_support::make_chart_database(target, 4, QStringLiteral("Old Ltd"));
    testing_support::add_uncheckpointed_rows(target, 5);
    ASSERT_GT(QFileInfo(target + QStringLiteral("-wal")).size(), 0);
    ASSERT_TRUE(QFile::remove(target));

    const QString source = folder.filePath(QStringLiteral("source.db"));
    testing_support::make_sample_database(source, QStringLiteral("Sample Ltd"), 1);
    QString error;
    ASSERT_TRUE(fill_demo_database(target, source, RuntimeEnvironment(), &error)) << error.toStdString();

    EXPECT_EQ(testing_support::company_name_of(target), QStringLiteral("Sample Ltd"));
    EXPECT_EQ(testing_support::count_rows(target, QStringLiteral("wal_rows")), -1);
}

TEST(DemoDatabaseSetup, ASourceBesideTheExecutableIsHandedOverOnlyByAPortableCopy)
{
    const struct {
        bool installed;
        bool source_kept;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed ? "installed" : "portable");
        QTemporaryDir root;
        const QString exe_dir = root.filePath(QStringLiteral("exe"));
        const QString source = QDir(exe_dir).filePath(QStringLiteral("bookkeeping_demo_default.db"));
        testing_support::make_sample_database(source, QStringLiteral("Sample Ltd"), 1);
        RuntimeEnvironment environment;
        environment.packaged = true;
        environment.executable_dir = exe_dir;
        environment.bundle_dir = exe_dir;
        if (c.installed)
            environment.installed_prefixes = QStringList(root.path());

        const QString target = root.filePath(QStringLiteral("data/") + kDemo);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QString error;
        ASSERT_TRUE(fill_demo_database(target, source, environment, &error)) << error.toStdString();
        EXPECT_EQ(testing_support::company_name_of(target), QStringLiteral("Sample Ltd"));
        EXPECT_EQ(QFile::exists(source), c.source_kept);
    }
}

TEST(DemoDatabaseSetup, APackagedCopyWithoutAnySourceSaysSo)
{
    testing_support::PackagedLayout layout;
    testing_support::ConsoleCapture console;
    auto db = initialize_demo_database(kDemo);
    EXPECT_TRUE(console.contains(QStringLiteral(
        "WARNING: No demo database found in EXE bundle. Demo mode will be empty. Rebuild the EXE with "
        "'Demo data to include in EXE' set to a demo profile or Default.")))
        << console.text().toStdString();
    EXPECT_EQ(db->db_path(), layout.demo_db());
}

namespace {

// The saved demo book an empty demo database is filled from, with three bank lines.
QString make_saved_demo_book()
{
    const QString book = QDir(get_product_data_dir()).filePath(QStringLiteral("bookkeeping_demo_default.db"));
    testing_support::make_sample_database(book, QStringLiteral("Sample Ltd"), 3);
    return book;
}

// The files beside `path` whose names begin with its own and go on with `infix`.
QStringList files_beside(const QString& path, const QString& infix)
{
    const QFileInfo info(path);
    return info.dir().entryList({info.fileName() + infix + QLatin1Char('*')}, QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

TEST(DemoDatabaseSetup, AStartAfterACopyOfTheSampleWasCutShortRemovesTheUnfinishedCopyAndKeepsTheBook)
{
    testing_support::ScopedDataHome home;
    const QString sample = make_saved_demo_book();
    testing_support::make_sample_database(home.demo_db_path(), QStringLiteral("Own Ltd"), 2);
    // What a copy of the sample killed at each step leaves beside the book: the copy being
    // written with its journal, and the whole copy not yet put in place.
    const QString demo = home.demo_db_path();
    const QStringList unfinished = {demo + QStringLiteral(".incoming.Ab12Cd.part"),
                                    demo + QStringLiteral(".incoming.Ab12Cd.part-journal"),
                                    demo + QStringLiteral(".incoming"), demo + QStringLiteral(".x9Y8z7.part")};
    for (const QString& path : unfinished)
        ASSERT_TRUE(QFile::copy(sample, path));

    testing_support::ConsoleCapture console;
    auto db = initialize_demo_database(kDemo);
    EXPECT_EQ(db->query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions")).first().value("n").toInt(), 2);
    db->close();

    EXPECT_EQ(testing_support::company_name_of(demo), QStringLiteral("Own Ltd"));
    for (const QString& path : unfinished)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(files_beside(demo, QStringLiteral(".replaced_")).isEmpty());
    EXPECT_TRUE(QFile::exists(sample));
}

TEST(DemoDatabaseSetup, AStartAfterASaveWasKilledKeepsTheBookAsLastCommitted)
{
    const struct {
        const char* name;
        bool write_ahead_log;
    } cases[] = {{"rollback journal", false}, {"write-ahead log", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedDataHome home;
        make_saved_demo_book();
        const QString demo = home.demo_db_path();
        testing_support::make_sample_database(demo, QStringLiteral("Own Ltd"), 52);
        testing_support::leave_interrupted_write(demo, c.write_ahead_log);
        ASSERT_TRUE(QFileInfo::exists(demo + (c.write_ahead_log ? QStringLiteral("-wal") : QStringLiteral("-journal"))));

        auto db = initialize_demo_database(kDemo);
        EXPECT_EQ(db->query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions")).first().value("n").toInt(),
                  52);
        EXPECT_EQ(db->query(QStringLiteral("SELECT COUNT(*) AS n FROM document_activity_log WHERE activity_type = "
                                           "'Killed'"))
                      .first()
                      .value("n")
                      .toInt(),
                  0);
        db->close();
        EXPECT_EQ(testing_support::company_name_of(demo), QStringLiteral("Own Ltd"));
        EXPECT_TRUE(files_beside(demo, QStringLiteral(".replaced_")).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(demo + QStringLiteral("-journal")));
    }
}

namespace {

QByteArray bytes_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 bank_line_count(DatabaseService& db)
{
    return db.query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_transactions")).first().value("n").toLongLong();
}

}  // namespace

// The demo book is taken in as a restore takes a backup: a trigger or view of its own would run
// in the demo books, or stand where the program keeps its counts, and a table of the books
// declared otherwise would change what their writes do, so the file is refused by name, and both
// the demo database and the demo book stay as they were.
TEST(DemoDatabaseSetup, ADemoBookWithATriggerAViewOrAnAlteredTableIsRefusedByNameAndNothingChanges)
{
    const QString not_made = QStringLiteral("database objects this program does not make, which could change the "
                                            "books unseen: ");
    const QString altered = QStringLiteral("database objects under this program's own names but altered from what "
                                           "it makes, which could change the books unseen: ");
    const struct {
        const char* name;
        const char* schema;
        QString held;
    } cases[] = {
        {"a trigger",
         "CREATE TRIGGER take_transfer_lines AFTER DELETE ON journal_entries BEGIN "
         "DELETE FROM journal_entry_lines WHERE journal_entry_id < OLD.id; END;",
         not_made + QStringLiteral("trigger \"take_transfer_lines\"")},
        {"a view", "CREATE VIEW open_invoices AS SELECT * FROM sales_invoices",
         not_made + QStringLiteral("view \"open_invoices\"")},
        {"a view named bank_line_changes",
         "DROP TRIGGER bank_line_changes_insert; DROP TRIGGER bank_line_changes_delete; "
         "DROP TRIGGER bank_line_changes_update; DROP TABLE bank_line_changes; "
         "CREATE VIEW bank_line_changes AS SELECT id AS bank_account_id, 0 AS changes FROM bank_accounts;",
         not_made + QStringLiteral("view \"bank_line_changes\"")},
        {"journal lines that go with the bank line they name",
         "ALTER TABLE journal_entry_lines ADD COLUMN bank_line_id INTEGER REFERENCES bank_transactions(id) "
         "ON DELETE CASCADE",
         altered + QStringLiteral("table \"journal_entry_lines\" (a foreign key from bank_line_id to "
                                  "bank_transactions(id) ON DELETE CASCADE)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedDataHome home;
        const QString book = make_saved_demo_book();
        SqliteConnection(book).execute_script(QString::fromLatin1(c.schema));
        const QByteArray book_before = bytes_of(book);
        // As at a first start: the demo database is new and holds nothing yet.
        open_mode_database(kDemo)->close();
        const QString demo_folder = QFileInfo(home.demo_db_path()).absolutePath();
        const QStringList files_before = files_in(demo_folder);

        testing_support::ConsoleCapture console;
        take_untold_book_refusals();
        auto db = initialize_demo_database(kDemo);

        const QString reason = QStringLiteral("it holds ") + c.held;
        const QVector<RefusedBookFile> refused = take_untold_book_refusals();
        ASSERT_EQ(refused.size(), 1);
        EXPECT_EQ(refused.first().source, book);
        EXPECT_EQ(refused.first().target, home.demo_db_path());
        EXPECT_EQ(refused.first().reason, reason);
        EXPECT_TRUE(console.contains(QStringLiteral("ERROR: ") + book + QStringLiteral(" was not used for ") +
                                     home.demo_db_path() + QStringLiteral(": ") + reason))
            << console.text().toStdString();

        EXPECT_EQ(db->db_path(), home.demo_db_path());
        EXPECT_EQ(bank_line_count(*db), 0);
        EXPECT_TRUE(db->query(QStringLiteral("SELECT name FROM sqlite_master WHERE name IN ('take_transfer_lines', "
                                             "'open_invoices') OR type = 'view'"))
                        .isEmpty());
        db->close();
        EXPECT_NE(testing_support::company_name_of(home.demo_db_path()), QStringLiteral("Sample Ltd"));
        EXPECT_EQ(files_in(demo_folder), files_before);
        EXPECT_TRUE(bytes_of(book) == book_before);
    }
}

// The counts of each bank account's line writes that a demo book carries were kept by another
// copy of the books, and may be past counting (the largest whole number, a real or a text that
// adding one no longer changes): the demo database starts with a new book's counts, and a write
// is counted.
TEST(DemoDatabaseSetup, TheCountsADemoBookCarriesAreMadeAnewSoTheNextWriteIsCounted)
{
    const struct {
        const char* name;
        const char* count;
    } cases[] = {{"the largest whole number", "9223372036854775807"},
                 {"a real", "1.0e19"},
                 {"a text", "'9223372036854775807 and more'"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedDataHome home;
        const QString book = make_saved_demo_book();
        SqliteConnection(book).execute_script(
            QStringLiteral("UPDATE bank_line_changes SET changes = %1; "
                           "INSERT INTO bank_line_changes (bank_account_id, changes) VALUES (424242, 31337);")
                .arg(QString::fromLatin1(c.count)));

        testing_support::ConsoleCapture console;
        take_untold_book_refusals();
        auto db = initialize_demo_database(kDemo);
        EXPECT_TRUE(take_untold_book_refusals().isEmpty());
        ASSERT_EQ(bank_line_count(*db), 3) << console.text().toStdString();
        const qint64 account = db->query(QStringLiteral("SELECT bank_account_id AS id FROM bank_transactions LIMIT 1"))
                                   .first()
                                   .value(QStringLiteral("id"))
                                   .toLongLong();

        EXPECT_EQ(db->query(QStringLiteral("SELECT COUNT(*) AS n FROM bank_line_changes")).first().value("n").toInt(), 0);
        EXPECT_EQ(bank_line_totals::line_changes(*db, account), 0);
        db->execute(QStringLiteral("INSERT INTO bank_transactions (bank_account_id, transaction_date, amount) "
                                   "VALUES (?, '2026-01-06', 4)"),
                    {account});
        EXPECT_EQ(bank_line_totals::line_changes(*db, account), 1);
        EXPECT_EQ(bank_line_totals::line_changes(*db, 424242), 0);
    }
}

// The start-up tells the user, in words of its own, which file was refused and why, that no other
// was taken in its place, and what fills the demo database however the program was started: not
// the restore's answer, which asks for another backup.
TEST(DemoDatabaseSetup, TheStartUpSaysWhyTheDemoBookWasRefusedAndWhatFillsTheDemoDatabase)
{
    testing_support::ScopedDataHome home;
    const QString book = make_saved_demo_book();
    SqliteConnection(book).execute_script(QStringLiteral("CREATE VIEW open_invoices AS SELECT * FROM sales_invoices"));
    take_untold_book_refusals();
    testing_support::ScriptedUserInteraction ui;

    auto db = shell_databases::initialize_demo_database(kDemo, nullptr);

    ASSERT_EQ(ui.calls().size(), 1) << ui.transcript().toStdString();
    EXPECT_EQ(ui.calls().first().kind, testing_support::ScriptedUserInteraction::Kind::Warning);
    EXPECT_EQ(ui.calls().first().title, QStringLiteral("Demo Book Refused"));
    EXPECT_EQ(ui.calls().first().text,
              book + QStringLiteral(" was not used for the demo database ") + home.demo_db_path() +
                  QStringLiteral(", because it holds database objects this program does not make, which could change "
                                 "the books unseen: view \"open_invoices\".\n\nThe file has been left as it is. No "
                                 "other sample passed in its place, so demo mode starts without a sample company.\n\n"
                                 "To put a sample company in the demo database, open Admin, tab \"Reset Demo\", and "
                                 "click \"Reset Demo to Default\"."));
    EXPECT_EQ(bank_line_count(*db), 0);
}

// The demo book is read as it lies before anything is copied: one with bytes after its pages is
// refused from its header, and one kept in a write-ahead log is refused without its log being
// merged into it or removed.
TEST(DemoDatabaseSetup, ARefusedDemoBookIsNeitherCopiedWholeNorChanged)
{
    const struct {
        const char* name;
        bool write_ahead_log;
        const char* reason;
    } cases[] = {
        {"a gigabyte of zeros after its pages", false, "(1,073,741,824 bytes more): it is damaged or has had something"},
        {"a trigger, with rows in its write-ahead log", true, "table \"wal_rows\", trigger \"take_lines\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedDataHome home;
        const QString book = make_saved_demo_book();
        if (c.write_ahead_log) {
            testing_support::add_trigger(book, QStringLiteral("take_lines"));
            testing_support::add_uncheckpointed_rows(book, 3);
            ASSERT_GT(QFileInfo(book + QStringLiteral("-wal")).size(), 0);
        } else {
            testing_support::pad_file(book, qint64(1) << 30);
        }
        // The padded file is compared by its size: reading a gigabyte twice proves nothing more.
        const auto as_it_lies = [&book, &c]() -> QVector<QByteArray> {
            if (!c.write_ahead_log)
                return {QByteArray::number(QFileInfo(book).size())};
            return {bytes_of(book), bytes_of(book + QStringLiteral("-wal")), bytes_of(book + QStringLiteral("-shm"))};
        };
        const QVector<QByteArray> before = as_it_lies();
        const qint64 staged = database_bytes_staged();
        take_untold_book_refusals();

        auto db = initialize_demo_database(kDemo);

        const QVector<RefusedBookFile> refused = take_untold_book_refusals();
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused.first().reason.contains(QString::fromLatin1(c.reason))) << refused.first().reason.toStdString();
        if (!c.write_ahead_log)
            EXPECT_EQ(database_bytes_staged(), staged);
        EXPECT_TRUE(as_it_lies() == before);
        EXPECT_EQ(bank_line_count(*db), 0);
    }
}
